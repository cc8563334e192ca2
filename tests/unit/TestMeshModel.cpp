// Mesh models: the pack read with its checks, the (position, st) render
// vertices, skins, bounds, levels of detail by distance, and an object of a
// mesh queued and filled through the frame pipeline of the null back-end.
#include <functional>

#include "PipelineTest.h"
#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/rendelements/CREMeshModel.h"
#include "tests/support/Files.h"
#include "tests/support/MeshFixtures.h"

namespace
{
// Tests the loading of mesh models and their way to the screen, using small packs written to
// scratch files. A test builds a pack from a fixture, may damage or extend it, writes it and loads
// it by name through the model registry. The base class here registers the skin effector and
// afterwards destroys the models and removes the files. CMeshLods adds files for further levels of
// detail, and CMeshObject places one object in a view and reads back the batches recorded by the
// null back-end. Since models are registered by name, they must be dropped before the same name is
// loaded afresh.
class CMeshModel : public CPipelineTest
{
protected:
  std::string mDir = "/tmp";
  std::string mStem;  // the scratch path without ".tmm"
  // The number of models registered before the test; those from this index on belong to the test.
  int mnFirst = 0;
  CEffector* mpSkin = nullptr;

  void SetUp() override
  {
    // The base class comes first, since the lines below use the renderer it provides.
    CPipelineTest::SetUp();
    mnFirst = gModels.Num();
    const std::string path = ScratchPath("mesh", ".tmm");
    mStem = path.substr(0, path.size() - 4);
    // Keeps a pointer into mDir, so that string must stay unchanged while models are loaded.
    gHost.mszModelsPath = mDir.c_str();
    // The name must match the skin named in the fixture's pack, as the loader finds effectors by
    // name. The same number, 20, is its place in mTable.
    mpSkin = mpRender->mfAddEffector("skins/split", 20);
    mpSkin->mnSort = eS_Opaque;
    mTable[20] = mpSkin;
  }

  void TearDown() override
  {
    // The models go before the base class takes down the renderer. Removing a file that was not
    // written simply fails, so the loop need not know which levels exist.
    DropMeshes();
    for (int n = 0; n <= 3; n++)
      remove(FileOf(n).c_str());
    CPipelineTest::TearDown();
  }

  // Destroys the newest model first, then takes all the slots out together. Models from before the
  // test keep their places.
  void DropMeshes()
  {
    for (int i = gModels.Num() - 1; i >= mnFirst; i--)
      gModels[i]->mfDestroy(1);
    gModels.Remove(mnFirst, gModels.Num() - mnFirst);
  }

  // Level n's file (0: the base).
  std::string FileOf(int n) const { return n ? mStem + "_" + std::to_string(n) + ".tmm" : mStem + ".tmm"; }
  // The name is relative to the models path, so the directory and its slash are cut off.
  std::string Name() const { return FileOf(0).substr(mDir.size() + 1); }

  CRModelMesh* Load(const CLevelFixture& pack)
  {
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. Callers check
    // the pointer for null themselves.
    EXPECT_TRUE(pack.mfWrite(FileOf(0)));
    return static_cast<CRModelMesh*>(CModel::mfForName(Name().c_str(), 0));
  }
};

TEST_F(CMeshModel, APositionWithTwoStSplitsOnce)
{
  CRModelMesh* mesh = Load(MeshSplitSquare().mfPack());
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->meKind, eMK_Mesh);
  ASSERT_NE(mesh->mpElement, nullptr);
  const CREMeshModel& element = *mesh->mpElement;
  EXPECT_EQ(element.mnType, eREType_MeshModel);
  // Each pair is a position and an st. Position 0 is used with st 0 and with st 3: the first
  // pairing keeps number 0, the second gets number 4, the first one after the four positions.
  const int16_t pairs[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 3}};
  ASSERT_EQ(element.mVerts.Num(), 5) << "one extra vertex, numbered from the position count";
  for (int j = 0; j < 5; j++)
  {
    EXPECT_EQ(element.mVerts[j].mnVert, pairs[j][0]) << j;
    EXPECT_EQ(element.mVerts[j].mnSt, pairs[j][1]) << j;
  }
  // The second and third triangles start with 4 where the file has position 0, because they use it
  // with st 3.
  const uint32_t indices[] = {0, 1, 2, 4, 2, 3, 4, 3, 1};
  ASSERT_EQ(element.mIndices.Num(), 9);
  for (int i = 0; i < 9; i++)
    EXPECT_EQ(element.mIndices[i], indices[i]) << i;
  // st are the stored values, unscaled.
  ASSERT_EQ(mesh->mSt.Num(), 8);
  // Two floats are stored for each st, so element 5 is the second value of st 2 and element 7 that
  // of st 3.
  EXPECT_EQ(mesh->mSt[5], -256.0f);
  EXPECT_EQ(mesh->mSt[7], 300.0f);
}

// Same st everywhere: as many render vertices as positions; a position no
// triangle uses keeps its place.
TEST_F(CMeshModel, UnsplitPositionsKeepTheirNumbers)
{
  SMeshFixture fixture = MeshSplitSquare();
  // A triangle is three position indices followed by three st indices. Neither triangle uses
  // position 3, which still gets a render vertex, with st 0.
  fixture.mTris = {{0, 1, 2, 0, 1, 2}, {2, 1, 0, 2, 1, 0}};
  CRModelMesh* mesh = Load(fixture.mfPack());
  ASSERT_NE(mesh, nullptr);
  const CREMeshModel& element = *mesh->mpElement;
  ASSERT_EQ(element.mVerts.Num(), 4);
  EXPECT_EQ(element.mVerts[3].mnVert, 3);
  EXPECT_EQ(element.mVerts[3].mnSt, 0);
  EXPECT_EQ(element.mIndices[3], 2u);
}

TEST_F(CMeshModel, BoundsCoverEveryFrame)
{
  CRModelMesh* mesh = Load(MeshSplitSquare().mfPack());
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->mFrames.Num(), 2);
  // The box is the union over both frames, not that of the first frame alone.
  const float mins[3] = {-10, 0, 4}, maxs[3] = {245, 510, 22};
  for (int k = 0; k < 3; k++)
  {
    EXPECT_EQ(mesh->mMins[k], mins[k]) << k;
    EXPECT_EQ(mesh->mMaxs[k], maxs[k]) << k;
  }
}

// 130 bytes: two names, the two bytes left over are no skin.
TEST_F(CMeshModel, SkinsAreEffectorsByName)
{
  CEffector* second = mpRender->mfAddEffector("skins/other", 21);
  CLevelFixture pack = MeshSplitSquare().mfPack();
  CLevelRecord skins;
  skins.mfName("skins/split", 64).mfName("skins/other", 64).mfBytes({'x', 'y'});
  pack["TMMSkins"] = skins.mBytes;
  CRModelMesh* mesh = Load(pack);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->mSkins.Num(), 2);
  EXPECT_EQ(mesh->mSkins[0], mpSkin);
  EXPECT_EQ(mesh->mSkins[1], second);
  // The choice goes in order: the current effector if one is set, else skin 0, else the default.
  // The lines below remove the skins and then set an effector to reach the other two cases.
  EXPECT_EQ(mesh->mfItemEffector(), mpSkin) << "no effector set: skin 0";
  mesh->mSkins.Free();
  EXPECT_EQ(mesh->mfItemEffector(), gpDefaultEffector) << "no skins: the default effector";
  mesh->mpCurEffector = second;
  EXPECT_EQ(mesh->mfItemEffector(), second);
}

struct SFatalCase
{
  const char* mWhat;
  // Damages a sound pack in one place, so the message can only come from that damage.
  std::function<void(CLevelFixture&)> mfBreak;
  const char* mMessage;
};

TEST_F(CMeshModel, DamagedPacksAreFatal)
{
  // The lambdas capture by copy because they are kept in the table after these parameters are
  // gone.
  auto shorten = [](const char* member, size_t by) {
    return [=](CLevelFixture& p) { p[member].resize(p[member].size() - by); };
  };
  auto header = [](int index, int32_t value) { return [=](CLevelFixture& p) { MeshSetHeader(p, index, value); }; };
  // Writes a 16-bit index, low byte first, at a byte offset. A triangle takes 12 bytes, so 12 + 4
  // is the third position index of triangle 1, and 24 + 10 the third st index of triangle 2.
  auto tri = [](size_t at, int16_t value) {
    return [=](CLevelFixture& p) {
      p["TMMTris"][at] = uint8_t(value);
      p["TMMTris"][at + 1] = uint8_t(uint16_t(value) >> 8);
    };
  };
  // The stride cases rest on a frame being 40 bytes plus 4 for each position: four positions need
  // 56, so 55 is one too few. The triangle limit of 21845 is 65535 corners divided by 3.
  const SFatalCase cases[] = {
      {"version 7", header(1, 7), "has wrong version 7 (must be 8)"},
      {"no positions", header(6, 0), "has no vertices"},
      {"negative st", header(7, -1), "has no st vertices"},
      {"no triangles", header(8, 0), "has no triangles"},
      {"no frames", header(10, 0), "has no frames"},
      {"header of 64 bytes", shorten("TMMHeader", 4), "has a short header (64 bytes, must be 68)"},
      {"1025 positions", header(6, 1025), "has too many vertices (1025, at most 1024)"},
      {"21846 triangles", header(8, 21846), "has too many triangles (21846, at most 21845)"},
      {"st short of its count", shorten("TMMSt", 1), "has a short TMMSt member"},
      {"triangles short of their count", shorten("TMMTris", 2), "has a short TMMTris member"},
      {"frames past the member", shorten("TMMFrames", 1), "has a short TMMFrames member"},
      {"stride below a frame", header(4, 40 + 15), "has a bad frame size 55 (at least 56)"},
      {"negative stride", header(4, -56), "has a bad frame size -56"},
      {"negative position index", tri(2, -1), "has a bad vertex index -1 in triangle 0"},
      {"position index past the count", tri(12 + 4, 4), "has a bad vertex index 4 in triangle 1"},
      {"st index past the count", tri(24 + 10, 4), "has a bad st index 4 in triangle 2"},
  };
  for (const SFatalCase& c : cases)
  {
    // Each case starts from a new pack, so damage does not add up.
    CLevelFixture pack = MeshSplitSquare().mfPack();
    c.mfBreak(pack);
    ASSERT_TRUE(pack.mfWrite(FileOf(0)));
    EXPECT_THROW(CModel::mfForName(Name().c_str(), 0), CHostError) << c.mWhat;
    const std::string fatal = mHost.mLog.mfLastFatal();
    EXPECT_NE(fatal.find(c.mMessage), std::string::npos) << c.mWhat << ": " << fatal;
    EXPECT_NE(fatal.find("Mesh model '" + FileOf(0) + "'"), std::string::npos) << c.mWhat << ": " << fatal;
    // A model that failed to load leaves its record behind, and the next case uses the same name,
    // so the record has to go first.
    DropMeshes();
  }
}

// 512 of 1024 positions, each with 128 st: 65535 corners make more render
// vertices than an index can number.
TEST_F(CMeshModel, TooManyRenderVerticesIsFatal)
{
  SMeshFixture fixture;
  fixture.mFrames.resize(1);
  // Only 512 positions are used, but all 1024 take a render vertex. The corners form 65535
  // different pairs, of which 512 fill the places of their positions and 65023 are added: 1024 +
  // 65023 = 66047, above 65536. Without the unused positions, the total of 65535 would fit.
  fixture.mFrames[0].mVerts.assign(kMeshMaxVerts, {1, 2, 3});
  for (int s = 0; s < 128; s++)
    fixture.mSt.push_back({int16_t(s), 0});
  for (int t = 0; t < kMeshMaxCorners / 3; t++)
  {
    std::array<int16_t, 6> tri{};
    for (int k = 0; k < 3; k++)
    {
      // Splits the corner number into a position and an st. As 512 × 128 is 65536, no pair repeats
      // among the 65535 corners.
      const int corner = 3 * t + k;
      tri[k] = int16_t(corner % 512);
      tri[3 + k] = int16_t(corner / 512 % 128);
    }
    fixture.mTris.push_back(tri);
  }
  ASSERT_TRUE(fixture.mfPack().mfWrite(FileOf(0)));
  EXPECT_THROW(CModel::mfForName(Name().c_str(), 0), CHostError);
  EXPECT_NE(mHost.mLog.mfLastFatal().find("has too many render vertices (more than 65536)"), std::string::npos)
      << mHost.mLog.mfLastFatal();
}

// Level n has 4 + n positions, so the level drawn is told by its count.
class CMeshLods : public CMeshModel
{
protected:
  CRModelMesh* LoadLevels(int levels)
  {
    // Writes all the level files before the base is loaded, since loading the base also follows
    // the chain to the others.
    for (int n = levels; n >= 0; n--)
    {
      SMeshFixture fixture = MeshSplitSquare();
      fixture.mFrames.resize(1);
      // Keeps the four positions of the square and adds n more, so the position count identifies
      // the level.
      fixture.mFrames[0].mVerts.resize(size_t(4 + n), {9, 9, 9});
      EXPECT_TRUE(fixture.mfPack().mfWrite(FileOf(n)));
    }
    return static_cast<CRModelMesh*>(CModel::mfForName(Name().c_str(), 0));
  }
};

struct SLodCase
{
  int mnLevels;
  // The distance covered by one level; zero or less turns the choice off and draws the base.
  float mfBias;
  float mfDistance;
  int mnDrawn;
};

TEST_F(CMeshLods, DistanceAndBiasChooseTheLevel)
{
  // The level is the distance divided by the bias, rounded down and limited to the last level
  // there is: 600 / 250 gives 2, 499 / 250 gives 1 and 249 / 250 gives 0. With a single further
  // level, 600 gives 1, and even 1e30 stays on the last one.
  const SLodCase cases[] = {
      {2, 250, 600, 2}, {1, 250, 600, 1}, {2, 250, 499, 1}, {2, 250, 249, 0}, {2, 250, 1e30f, 2},
      {2, 0, 600, 0},   {2, -5, 600, 0},  {0, 250, 600, 0},
  };
  for (const SLodCase& c : cases)
  {
    CRModelMesh* mesh = LoadLevels(c.mnLevels);
    ASSERT_NE(mesh, nullptr);
    CVarScope bias(CV_r_MeshModelLodBias, c.mfBias);
    EXPECT_EQ(mesh->mfLodFor(c.mfDistance)->mnVerts, 4 + c.mnDrawn)
        << c.mnLevels << " levels, bias " << c.mfBias << ", distance " << c.mfDistance;
    DropMeshes();
    // A later case may have fewer levels, and files left by this one would lengthen its chain.
    for (int n = 0; n <= 3; n++)
      remove(FileOf(n).c_str());
  }
}

TEST_F(CMeshLods, LevelsAreModelsOfTheRegistry)
{
  CRModelMesh* mesh = LoadLevels(2);
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(mesh->mpNextLod, nullptr);
  const std::string first = Name().substr(0, Name().size() - 4) + "_1.tmm";
  EXPECT_EQ(CModel::mfFindName(first.c_str()), mesh->mpNextLod);
  EXPECT_TRUE(mesh->mpNextLod->mbValid);
  ASSERT_NE(mesh->mpNextLod->mpNextLod, nullptr);
  EXPECT_EQ(mesh->mpNextLod->mpNextLod->mpNextLod, nullptr) << "no third file: the chain ends quietly";
  EXPECT_EQ(mesh->mpNextLod->mpNextLod->mnVerts, 6);
}

// A level whose record was tried before and failed is logged and ends the
// chain; the base still loads.
TEST_F(CMeshLods, ALevelThatFailedEndsTheChainWithAWarning)
{
  CLevelFixture broken = MeshSplitSquare().mfPack();
  MeshSetHeader(broken, 1, 7);
  ASSERT_TRUE(broken.mfWrite(FileOf(1)));
  const std::string first = Name().substr(0, Name().size() - 4) + "_1.tmm";
  // The first attempt throws and leaves a failed record under the level's name. The later load of
  // the base meets that record, which leads to the warning instead of another fatal error.
  EXPECT_THROW(CModel::mfForName(first.c_str(), 0), CHostError);
  ASSERT_TRUE(MeshSplitSquare().mfPack().mfWrite(FileOf(0)));
  CRModelMesh* mesh = static_cast<CRModelMesh*>(CModel::mfForName(Name().c_str(), 0));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->mpNextLod, nullptr);
  EXPECT_TRUE(mHost.mLog.mfContains(("Can't load LOD level 1 for Mesh model '" + Name() + "' (skipping)\n").c_str(),
                                    eLogWarning));
}

// An object of the mesh's number in front of the eye: one item with the
// element of the level its distance picks, filled with frame 0.
class CMeshObject : public CMeshLods
{
protected:
  // Held by the test class because mObjects keeps a pointer to it while frames are rendered.
  SRenderObject mObject{};

  // Sets identity axes, so the mesh is neither turned nor scaled. The view is linked last, after
  // the object list has been filled.
  void Place(const CRModelMesh& mesh, float x, float y)
  {
    mObject.mnModel = mesh.mnNumber;
    mObject.mOrigin[0] = x, mObject.mOrigin[1] = y;
    for (int a = 0; a < 3; a++)
      mObject.mAxes[a][a] = 1.0f;
    mObjects = {&mObject};
    mfLinkView();
  }
};

TEST_F(CMeshObject, QueuesAndFillsFrameZero)
{
  CRModelMesh* mesh = Load(MeshSplitSquare().mfPack());
  ASSERT_NE(mesh, nullptr);
  Place(*mesh, 300, -100);
  mpRender->mfRenderFrame(&mView);
  ASSERT_EQ(mpRender->mBatches.size(), 1u);
  const SNullBatch& batch = mpRender->mBatches[0];
  EXPECT_EQ(batch.mpEffector, mpSkin);
  EXPECT_EQ(batch.mpObject, &mObject);
  // Five vertices for four positions, since position 0 is split by its second st.
  EXPECT_EQ(batch.mnVerts, 5);
  EXPECT_EQ(batch.mnIndices, 9);
  // Render vertex 4 is position 0 with st 3; vertex 2 is position 2.
  const std::vector<float>& p = mpRender->mFilledPositions;
  const std::vector<float>& st = mpRender->mFilledTexCoords;
  ASSERT_EQ(p.size(), 15u);
  // Each row is x, y, z followed by s and t. The positions are those of the mesh itself: the
  // object's origin of (300, -100) is not added during the fill.
  const float expected[][5] = {{-10, 0, 4, 0, 300}, {245, 510, 4, 512, -256}};
  const int verts[] = {4, 2};
  for (int i = 0; i < 2; i++)
  {
    for (int k = 0; k < 3; k++)
      EXPECT_FLOAT_EQ(p[size_t(3 * verts[i] + k)], expected[i][k]) << verts[i];
    EXPECT_EQ(st[size_t(2 * verts[i])], expected[i][3]);
    EXPECT_EQ(st[size_t(2 * verts[i] + 1)], expected[i][4]);
  }
}

// A second fill in one batch numbers its indices past the first's vertices;
// a fill that would not fit draws the batch and starts another first.
TEST_F(CMeshObject, FillsFollowTheBatchAndCheckForOverflow)
{
  CRModelMesh* mesh = Load(MeshSplitSquare().mfPack());
  ASSERT_NE(mesh, nullptr);
  mpRender->mfRB_Start(mpSkin, nullptr);
  SRenderBuffer& rb = *mpRender->mpRB;
  mesh->mpElement->mfFillRB();
  mesh->mpElement->mfFillRB();
  ASSERT_EQ(rb.mnIndices, 18);
  for (int i = 0; i < 9; i++)
    EXPECT_EQ(rb.mpIndices[9 + i], rb.mpIndices[i] + 5) << i;
  // Leaves room for four vertices, one less than a fill needs.
  rb.mnVerts = rb.mnMaxVerts - 4;
  mesh->mpElement->mfFillRB();
  ASSERT_EQ(mpRender->mBatches.size(), 2u) << "the full batch was drawn";
  EXPECT_EQ(mpRender->mBatches[0].mnVerts, rb.mnMaxVerts - 4);
  EXPECT_EQ(rb.mnVerts, 5);
  // The same index is 4 in the mesh, so numbering started again from 0 in the new batch.
  EXPECT_EQ(rb.mpIndices[3], 4u);
  mpRender->mfRB_End();
}

struct SQueueCase
{
  const char* mWhat;
  float mX, mY;
  int mnFlags;
  // The values given to r_NoMeshModel and r_Hand while the case runs.
  float mfNoMesh, mfHand;
  int mnVerts;  // the level queued by its render vertex count, 0: none
};

TEST_F(CMeshObject, WhatIsQueued)
{
  // Level 2 has six positions and one split, hence 7 render vertices, against 5 for the base. The
  // object at -600 is as far away as the one at 600, so it is its place behind the eye that keeps
  // it out.
  const SQueueCase cases[] = {
      {"near, in front", 100, 0, 0, 0, 1, 5},
      {"600 away: level 2", 600, 0, 0, 0, 1, 7},
      {"behind the eye", -600, 0, 0, 0, 1, 0},
      {"r_NoMeshModel", 100, 0, 0, 1, 1, 0},
      {"a view model without r_Hand", 100, 0, kObjViewModel, 0, 0, 0},
      {"a view model with r_Hand", 100, 0, kObjViewModel, 0, 1, 5},
  };
  for (const SQueueCase& c : cases)
  {
    // The previous case registered the same names, so its models are dropped before the levels are
    // loaded again.
    DropMeshes();
    CRModelMesh* mesh = LoadLevels(2);
    ASSERT_NE(mesh, nullptr);
    // A bias of 250 keeps the object at 100 on the base and puts the one at 600 on level 2.
    CVarScope noMesh(CV_r_NoMeshModel, c.mfNoMesh), hand(CV_r_Hand, c.mfHand), bias(CV_r_MeshModelLodBias, 250);
    Place(*mesh, c.mX, c.mY);
    mObject.mnFlags = c.mnFlags;
    // Batches from the previous case are cleared, so the count below covers this frame alone.
    mpRender->mBatches.clear();
    mpRender->mfRenderFrame(&mView);
    if (!c.mnVerts)
    {
      EXPECT_TRUE(mpRender->mBatches.empty()) << c.mWhat;
      continue;
    }
    ASSERT_EQ(mpRender->mBatches.size(), 1u) << c.mWhat;
    EXPECT_EQ(mpRender->mBatches[0].mnVerts, c.mnVerts) << c.mWhat;
  }
}
}  // namespace
