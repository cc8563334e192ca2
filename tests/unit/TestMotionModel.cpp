// Motion models: the pack read with its checks (record sizes, every
// cross-reference, the bone cut), scale, the rotation orders and the rest
// matrix's angles, joint deformation, and bones queued as objects of their
// own through the null back-end's frame pipeline.
#include <cmath>
#include <functional>

#include "PipelineTest.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/rendelements/CREMotionBone.h"
#include "tests/support/Files.h"
#include "tests/support/MotionFixtures.h"

namespace
{
class CMotionModel : public CPipelineTest
{
protected:
  std::string mDir = "/tmp";
  std::string mPath;
  int mnFirst = 0;
  CEffector* mpSkin = nullptr;

  void SetUp() override
  {
    CPipelineTest::SetUp();
    mnFirst = gModels.Num();
    mPath = ScratchPath("motion", ".tmd");
    gHost.mszModelsPath = mDir.c_str();
    mpSkin = mpRender->mfAddEffector("skins/body", 21);
    mpSkin->mnSort = eS_Opaque;
    mTable[21] = mpSkin;
  }

  void TearDown() override
  {
    Drop();
    remove(mPath.c_str());
    CPipelineTest::TearDown();
  }

  // One frame of the view with one upright object of `model` at (x, 0, z).
  void RenderObjectAt(const CModel& model, float x, float z = 0.0f)
  {
    mObject = SRenderObject{};
    mObject.mnModel = model.mnNumber;
    mObject.mOrigin[0] = x, mObject.mOrigin[2] = z;
    for (int a = 0; a < 3; a++)
      mObject.mAxes[a][a] = 1.0f;
    mObjects = {&mObject};
    mfLinkView();
    mpRender->mBatches.clear();
    mpRender->mfRenderFrame(&mView);
  }

  SRenderObject mObject{};

  void Drop()
  {
    for (int i = gModels.Num() - 1; i >= mnFirst; i--)
      gModels[i]->mfDestroy(1);
    gModels.Remove(mnFirst, gModels.Num() - mnFirst);
  }

  CRModelMotion* Load(const CLevelFixture& pack)
  {
    Drop();
    EXPECT_TRUE(pack.mfWrite(mPath));
    return static_cast<CRModelMotion*>(CModel::mfForName(mPath.substr(mDir.size() + 1).c_str(), 0));
  }
};

SMotionFixture Squares()
{
  return MotionTwoSquares(10, 30, "skins/body");
}

void ExpectNear(const SVec3& got, const SVec3& want, const char* what, float tolerance = 1e-3f)
{
  for (int k = 0; k < 3; k++)
    EXPECT_NEAR(got[k], want[k], tolerance) << what << " axis " << k;
}

// Both header sizes and all three bone sizes: the fields land where each
// layout puts them.
TEST_F(CMotionModel, HeaderAndBoneSizesAreDetected)
{
  const struct
  {
    bool mbLong;
    int mnBoneSize;
  } cases[] = {{false, 284}, {true, 292}, {true, 324}};
  for (const auto& c : cases)
  {
    SMotionFixture m = Squares();
    m.mbLongHeader = c.mbLong;
    m.mnBoneSize = c.mnBoneSize;
    m.mBones[1].mOffset[2] = 5;
    CRModelMotion* model = Load(m.mfPack());
    ASSERT_NE(model, nullptr) << c.mnBoneSize;
    ASSERT_EQ(model->mBones.Num(), 2);
    const SMBone& arm = *model->mBones[1];
    EXPECT_STREQ(arm.mszName, "arm");
    EXPECT_EQ(arm.mnFirstVert, 4);
    EXPECT_EQ(arm.mnVerts, 4);
    EXPECT_EQ(arm.mFaces.Num(), 2);
    ASSERT_EQ(arm.mParents.Num(), 1);
    EXPECT_EQ(arm.mParents[0], 0);
    ASSERT_EQ(model->mBones[0]->mChilds.Num(), 1);
    EXPECT_EQ(model->mBones[0]->mChilds[0], 1);
    ExpectNear(arm.mRestTrans, {0, 30, 5}, "rest translation plus the offset");
    EXPECT_EQ(arm.mnRotCode, 9);
    // The arm's square at y 30 widens the bounds.
    EXPECT_FLOAT_EQ(model->mMaxs.y, 40);
    EXPECT_FLOAT_EQ(model->mMins.y, -10);
  }
}

struct SDamage
{
  const char* mWhat;
  std::function<void(SMotionFixture&)> mEdit;
  std::function<void(CLevelFixture&)> mEditPack;
  const char* mMessage;
};

// Every damaged size, range and number leaves the model unloaded with a
// warning; none reads past a member.
TEST_F(CMotionModel, DamagedPacksStayUnloaded)
{
  const auto none = [](SMotionFixture&) {};
  const auto nopack = [](CLevelFixture&) {};
  const SDamage cases[] = {
      {"a short header", none, [](CLevelFixture& p) { p["MModelInfo"].resize(100); }, "Incorrect TMD file <"},
      {"version 2", none, [](CLevelFixture& p) { p["MModelInfo"][64] = 2; }, "Incorrect TMD file <"},
      {"a vertex short", none, [](CLevelFixture& p) { p["MVertexes"].resize(p["MVertexes"].size() - 40); },
       "Incorrect size of Vertexes in file <"},
      {"bones of neither long size", none, [](CLevelFixture& p) { p["MBones"].resize(2 * 300); },
       "Incorrect size of Bones in file <"},
      {"an odd face member", none, [](CLevelFixture& p) { p["MFaces"].push_back(0); },
       "Incorrect size of Faces in file <"},
      {"a negative vertex count", none, [](CLevelFixture& p) { MotionSetInfoShort(p, 68, -1); },
       "Incorrect size of Vertexes in file <"},
      {"a face vertex past its bone", [](SMotionFixture& m) { m.mBones[0].mFaces[1][2] = 4; }, nopack, "bad face 1"},
      {"a negative face st", [](SMotionFixture& m) { m.mBones[1].mFaces[0][3] = -1; }, nopack, "bad face 2"},
      {"a vertex range past the member", [](SMotionFixture& m) { m.mBones[1].mnFirstVert = 6; }, nopack,
       "bad vertex range"},
      {"a child past the bones", [](SMotionFixture& m) { m.mBones[0].mChilds = {2}; }, nopack,
       "bad bone number 2 in children"},
      {"a negative parent", [](SMotionFixture& m) { m.mBones[1].mParents = {-1}; }, nopack,
       "bad bone number -1 in parents"},
      {"the root's place past the children", [](SMotionFixture& m) { m.mnRootPos = 9; }, nopack, "the root's place"},
      {"a root past the bones", [](SMotionFixture& m) { m.mRootChilds = {5}; }, nopack, "bad root bone 5"},
      {"a cycle", [](SMotionFixture& m) { m.mBones[1].mChilds = {0}; }, nopack, "reached twice"},
      {"a bone claimed twice", [](SMotionFixture& m) { m.mBones[0].mChilds = {1, 1}; }, nopack, "reached twice"},
      {"a bone of 1025 vertices",
       [](SMotionFixture& m) {
         m.mVerts.resize(1029, m.mVerts[0]);
         m.mBones[1].mnVerts = 1025;
       },
       nopack, "1025 vertices"},
      {"a joint bone past the bones", [](SMotionFixture& m) { m.mJoints = {{0, 7, 0, 1, {}, {}}}; }, nopack,
       "joint 0 names bones 0 and 7"},
      {"a weight vertex past its bone", [](SMotionFixture& m) { m.mJoints = {{0, 1, 0, 1, {{4, 1.0f}}, {}}}; },
       nopack, "weights vertex 4"},
      {"a weight range past the member", [](SMotionFixture& m) { m.mJoints = {{0, 1, 0, 1, {{0, 1.0f}}, {}}}; },
       [](CLevelFixture& p) {
         p["MJoints"][18] = 3;  // three weights of A, one in the file
       },
       "bad weight range"},
      {"a shared vertex of five bones", [](SMotionFixture& m) { m.mDepends = {{5, {}, {}}}; }, nopack,
       "lists 5 bones"},
      {"a shared vertex past its bone", [](SMotionFixture& m) { m.mDepends = {{2, {0, 4}, {0, 1}}}; }, nopack,
       "names vertex 4 of bone 'arm'"},
      {"an effector name past the names",
       [](SMotionFixture& m) {
         m.mEffectorNames = {"skins/one"};
         m.mBones[0].mEffectors = {1};
       },
       nopack, "names effector 1 of 1"},
  };
  for (const SDamage& c : cases)
  {
    SMotionFixture m = Squares();
    c.mEdit(m);
    CLevelFixture pack = m.mfPack();
    c.mEditPack(pack);
    mHost.mLog.mfClear();
    EXPECT_EQ(Load(pack), nullptr) << c.mWhat;
    EXPECT_TRUE(mHost.mLog.mfContains(c.mMessage, eLogWarning)) << c.mWhat;
  }
}

// Bones past 64 are cut as they are read: references to them go, nothing
// else does, and the message comes once.
TEST_F(CMotionModel, SeventyBonesKeepSixtyFourWithoutDanglingReferences)
{
  SMotionFixture m = Squares();
  m.mBones.resize(70, m.mBones[1]);
  for (int i = 2; i < 70; i++)
    m.mBones[i].mName = "b" + std::to_string(i);
  m.mBones[0].mChilds = {1, 65, 2};
  m.mJoints = {{0, 66, 0, 1, {{0, 1.0f}}, {{0, 1.0f}}}, {0, 1, 0, 1, {{1, 0.5f}}, {{1, 0.5f}}}};
  m.mDepends = {{2, {0, 0}, {1, 67}}};
  mHost.mLog.mfClear();
  CRModelMotion* model = Load(m.mfPack());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->mBones.Num(), 64);
  int messages = 0;
  for (const SLogEntry& e : mHost.mLog.mfEntries())
    messages += e.mText.find("has to many bones") != std::string::npos;
  EXPECT_EQ(messages, 1);
  const SMBone& root = *model->mBones[0];
  ASSERT_EQ(root.mChilds.Num(), 2);
  EXPECT_EQ(root.mChilds[0], 1);
  EXPECT_EQ(root.mChilds[1], 2);
  ASSERT_EQ(root.mJoints.Num(), 1) << "the joint with bone 66 went with it";
  EXPECT_EQ(root.mJoints[0].mnOther, 1);
  EXPECT_EQ(model->mBones[1]->mDepends.Num(), 0);
  for (int i = 0; i < model->mBones.Num(); i++)
    for (int j = 0; j < model->mBones[i]->mJoints.Num(); j++)
      EXPECT_LT(model->mBones[i]->mJoints[j].mnOther, 64);
}

TEST_F(CMotionModel, ScaleZeroMeansOne)
{
  const struct
  {
    float mfStored, mfSize;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}};
  for (const auto& c : cases)
  {
    SMotionFixture m = Squares();
    m.mfScale = c.mfStored;
    CRModelMotion* model = Load(m.mfPack());
    ASSERT_NE(model, nullptr);
    EXPECT_FLOAT_EQ(model->mfScale, c.mfSize);
    EXPECT_FLOAT_EQ(model->mBones[1]->mRestTrans.y, 30 * c.mfSize);
    EXPECT_FLOAT_EQ(model->mMaxs.y, 40 * c.mfSize);
  }
}

// A point turned about a unit axis, counter-clockwise seen from its tip.
SVec3 Turn(const SVec3& p, const SVec3& axis, float degrees)
{
  const float r = degrees * 3.14159265358979f / 180.0f;
  return p * std::cos(r) + Cross(axis, p) * std::sin(r) + axis * (Dot(axis, p) * (1 - std::cos(r)));
}

// Each rotation code against the same turns made one after another.
TEST(MotionRotation, EachOrderTurnsInItsSequence)
{
  const SVec3 kY = {0, 1, 0}, kZ = {0, 0, 1}, kX = {1, 0, 0};
  const SVec3 angles = {25, -40, 70};  // about Y, Z, X
  const struct
  {
    int mnCode;
    int mOrder[3];  // angle numbers in the order they turn
  } cases[] = {{1, {0, 1, 2}}, {2, {2, 0, 1}}, {3, {1, 2, 0}}, {4, {2, 1, 0}}, {5, {0, 2, 1}}, {6, {1, 0, 2}}};
  const SVec3 axisOf[3] = {kY, kZ, kX};
  const SVec3 p = {3, -2, 5};
  for (const auto& c : cases)
  {
    SVec3 want = p;
    for (int a : c.mOrder)
      want = Turn(want, axisOf[a], angles[a]);
    ExpectNear(MotionPoint(MotionRotation(c.mnCode, angles), p), want, "code", 1e-4f);
  }
  // The example of code 2: X by 20 then Y by 10, no Z.
  ExpectNear(MotionPoint(MotionRotation(2, {10, 0, 20}), p), Turn(Turn(p, kX, 20), kY, 10), "code 2", 1e-4f);
  for (int code : {0, 7})
    ExpectNear(MotionPoint(MotionRotation(code, angles), p), p, "no rotation");
}

// The angles found in a rest matrix rebuild it in the bone's own order,
// also when the middle turn is a right angle.
TEST(MotionRotation, RestMatrixAnglesRebuildIt)
{
  const SVec3 sets[] = {{25, -40, 70}, {-170, 10, 95}, {0, 90, 30}, {45, -90, 0}};
  for (int code = 1; code <= 6; code++)
    for (const SVec3& angles : sets)
    {
      const SMatrix44 m = MotionRotation(code, angles);
      const SMatrix44 back = MotionRotation(code, MotionAnglesOf(code, m));
      for (int i = 0; i < 16; i++)
        EXPECT_NEAR(back.mElem[i], m.mElem[i], 1e-3f) << "code " << code << " element " << i;
    }
}

// A vertex of the body weighted 1 toward the arm lands where the arm's
// motion since rest carries it; weight 0 leaves it with the body.
TEST_F(CMotionModel, JointWeightsMoveVerticesTowardTheOtherBone)
{
  SMotionFixture m = Squares();
  m.mJoints = {{0, 1, 0, 1, {{0, 1.0f}, {1, 0.0f}, {2, 0.5f}}, {{0, 1.0f}}}};
  CRModelMotion* model = Load(m.mfPack());
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(model->mBones[0]->mnFlags & kBoneRigid);
  EXPECT_FALSE(model->mBones[1]->mnFlags & kBoneRigid);
  model->mBones[1]->mAnimAngles = {90, 0, 0};  // the arm turns about y
  model->mBones[1]->mAnimTrans = {0, 0, 7};
  model->mfPose(SMatrix44::mfIdentity());
  SMotionPose pose{model, {}};
  for (int i = 0; i < 2; i++)
    pose.mBoneToModel[i] = model->mBones[i]->mBoneToModel;
  SMVertex out[4];
  MotionDeformBone(*model, 0, pose, out);
  const SMatrix44& arm = model->mBones[1]->mBoneToModel;
  // At rest the body's vertex 0 is 30 below the arm's origin on y.
  const SVec3 v0 = model->mVerts[0].mPos, v2 = model->mVerts[2].mPos;
  ExpectNear(out[0].mPos, MotionPoint(arm, v0 - SVec3{0, 30, 0}), "weight 1");
  ExpectNear(out[1].mPos, model->mVerts[1].mPos, "weight 0");
  ExpectNear(out[2].mPos, (v2 + MotionPoint(arm, v2 - SVec3{0, 30, 0})) * 0.5f, "weight 0.5");
  ExpectNear(out[3].mPos, model->mVerts[3].mPos, "not weighted");
}

// A shared vertex takes the mean of its copies in the bones that list it.
TEST_F(CMotionModel, SharedVerticesAverageTheirBones)
{
  SMotionFixture m = Squares();
  m.mDepends = {{2, {0, 1}, {0, 1}}};
  CRModelMotion* model = Load(m.mfPack());
  ASSERT_NE(model, nullptr);
  model->mBones[1]->mAnimTrans = {0, 0, 8};
  model->mfPose(SMatrix44::mfIdentity());
  SMotionPose pose{model, {}};
  for (int i = 0; i < 2; i++)
    pose.mBoneToModel[i] = model->mBones[i]->mBoneToModel;
  SMVertex out[4];
  MotionDeformBone(*model, 0, pose, out);
  // Body vertex 0 at (0, 10, 10); arm vertex 1 at (0, -10 + 30, 10 + 8).
  ExpectNear(out[0].mPos, {0, 15, 14}, "mean");
}

// The object of a motion model becomes one object per bone, each drawn in
// the bone's place with the bone's own vertices.
TEST_F(CMotionModel, BonesAreQueuedAsObjectsOfTheirOwn)
{
  CRModelMotion* model = Load(Squares().mfPack());
  ASSERT_NE(model, nullptr);
  RenderObjectAt(*model, 100, 5);
  ASSERT_EQ(mpRender->mBatches.size(), 2u);
  float ys[2];
  for (int i = 0; i < 2; i++)
  {
    const SNullBatch& batch = mpRender->mBatches[size_t(i)];
    EXPECT_EQ(batch.mpEffector, mpSkin);
    EXPECT_EQ(batch.mnVerts, 4);
    EXPECT_EQ(batch.mnIndices, 6);
    ASSERT_NE(batch.mpObject, nullptr);
    ASSERT_NE(batch.mpObject, &mObject);
    EXPECT_FLOAT_EQ(batch.mpObject->mOrigin[0], 100);
    EXPECT_FLOAT_EQ(batch.mpObject->mOrigin[2], 5);
    EXPECT_EQ(batch.mpObject->mnModel, 0) << "a bone object is never occluded again";
    ys[i] = batch.mpObject->mOrigin[1];
  }
  EXPECT_FLOAT_EQ(std::fmin(ys[0], ys[1]), 0);
  EXPECT_FLOAT_EQ(std::fmax(ys[0], ys[1]), 30);
  // The rigid bones' own vertices: the square about each bone's origin.
  const std::vector<float>& p = mpRender->mFilledPositions;
  ASSERT_EQ(p.size(), 24u);
  EXPECT_FLOAT_EQ(p[1], 10);
  EXPECT_FLOAT_EQ(p[12 + 1], 10);
}

struct SMotionQueueCase
{
  const char* mWhat;
  float mX;
  float mfNoMot, mfShadows;
  int mnStencil;
  int mnBatches;
  int mnShadowBatches;
};

TEST_F(CMotionModel, WhatIsQueued)
{
  const SMotionQueueCase cases[] = {
      {"in front", 100, 0, 0, 8, 2, 0},
      {"behind the eye", -100, 0, 0, 8, 0, 0},
      {"r_NoMotModel", 100, 1, 0, 8, 0, 0},
      {"shadows", 100, 0, 1, 8, 4, 2},
      {"shadows without a stencil buffer", 100, 0, 1, 0, 2, 0},
  };
  CRModelMotion* model = Load(Squares().mfPack());
  ASSERT_NE(model, nullptr);
  CEffector shadow{};
  shadow.mnSort = 14;
  shadow.mnSlot = 22;
  mTable[22] = &shadow;
  CEffector* saved = gpStencilShadowEffector;
  gpStencilShadowEffector = &shadow;
  for (const SMotionQueueCase& c : cases)
  {
    CVarScope noMot(CV_r_NoMotModel, c.mfNoMot), shadows(CV_r_Shadows, c.mfShadows);
    mpRender->mnStencilBits = c.mnStencil;
    RenderObjectAt(*model, c.mX);
    EXPECT_EQ(int(mpRender->mBatches.size()), c.mnBatches) << c.mWhat;
    int shadowBatches = 0;
    for (const SNullBatch& b : mpRender->mBatches)
      shadowBatches += b.mpEffector == &shadow;
    EXPECT_EQ(shadowBatches, c.mnShadowBatches) << c.mWhat;
  }
  gpStencilShadowEffector = saved;
}
}  // namespace

namespace
{
// A level of one bone behind a base of two: far objects pose the level with
// the base's values (its missing bone is left out), near ones the base.
TEST_F(CMotionModel, FartherObjectsPoseTheirCoarserLevel)
{
  const std::string level = mPath.substr(0, mPath.size() - 4) + "_1.tmd";
  SMotionFixture coarse = Squares();
  coarse.mBones.resize(1);
  coarse.mBones[0].mChilds.clear();
  coarse.mVerts.resize(4);
  ASSERT_TRUE(coarse.mfPack().mfWrite(level));
  CRModelMotion* model = Load(Squares().mfPack());
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->mpNextLod, nullptr);
  EXPECT_EQ(model->mpNextLod->mBones.Num(), 1);
  model->mBones[0]->mAnimAngles = {0, 0, 30};
  const struct
  {
    float mX;
    size_t mnBatches;
  } cases[] = {{100, 2}, {300, 1}};
  for (const auto& c : cases)
  {
    CVarScope bias(CV_r_MotModelLodBias, 250);
    RenderObjectAt(*model, c.mX);
    EXPECT_EQ(mpRender->mBatches.size(), c.mnBatches) << c.mX;
  }
  EXPECT_FLOAT_EQ(model->mpNextLod->mBones[0]->mAnimAngles.z, 30) << "the level took the base's values";
  remove(level.c_str());
}
}  // namespace
