// The level tool: scenes compiled into level files that the renderer's own
// loader takes without a warning, visibility through doorways, baked light
// and shadow, the page limit, and the checker's verdicts on damaged files.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "DemoScene.h"
#include "LevelTest.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "RenderDll/Common/rendelements/CRECurve.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"
#include "TavroDll/engine/CurvWorld.h"
#include "tools/level/LevelCompile.h"
#include "tools/level/LevelFile.h"

namespace
{
using level::SMembers;

SMembers Compile(const std::string& text)
{
  level::SScene scene;
  std::string error;
  SMembers members;
  EXPECT_TRUE(level::ParseScene(text, scene, error)) << error;
  EXPECT_TRUE(level::CompileLevel(scene, members, error)) << error;
  return members;
}

int32_t Int(const std::vector<uint8_t>& bytes, size_t at)
{
  return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                 uint32_t(bytes[at + 3]) << 24);
}

float Float(const std::vector<uint8_t>& bytes, size_t at)
{
  const int32_t bits = Int(bytes, at);
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

class CLevelTool : public CLevelTest
{
protected:
  std::string Path() const { return mMapsDir + "/" + mName; }

  CModelBsp* Build(const SMembers& members)
  {
    std::string error;
    EXPECT_TRUE(level::WriteLevelPack(Path(), members, error)) << error;
    return static_cast<CModelBsp*>(CModel::mfForName(mName.c_str(), 0));
  }

  int Warnings() const
  {
    int count = 0;
    for (const SLogEntry& entry : mHost.mLog.mfEntries())
      count += entry.mnLevel == eLogWarning;
    return count;
  }

  // "level check" on the file: its exit code and what it printed.
  int Check(std::string& report) const
  {
    FILE* out = tmpfile();
    const int code = level::LevelCheckCommand(Path(), out);
    report.assign(size_t(ftell(out)), 0);
    rewind(out);
    report.resize(fread(report.data(), 1, report.size(), out));
    fclose(out);
    return code;
  }
};

// The demo: four rooms in a U, the vault two turns from the court.
TEST_F(CLevelTool, DemoLoadsThroughTheLoaderWithoutWarnings)
{
  level::SScene scene;
  std::string error;
  ASSERT_TRUE(level::ParseScene(kDemoSceneText, scene, error)) << error;
  const SMembers members = Compile(kDemoSceneText);
  ASSERT_TRUE(level::CheckLevel(members).empty());
  CModelBsp* level = Build(members);
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->mbValid);
  const std::string patchLine = std::to_string(scene.mPatches.size()) + " Curve patches loaded";
  EXPECT_TRUE(mHost.mLog.mfContains(patchLine.c_str(), eLogLoading)) << "the log is kept";
  EXPECT_EQ(Warnings(), 0);
  EXPECT_EQ(level->mnClusters, int(scene.mRooms.size()));
  EXPECT_EQ(level->mSubModels.Num(), 1 + int(scene.mModels.size()));
  EXPECT_EQ(level->mFogs.Num(), 1 + int(scene.mFogs.size()));
  EXPECT_EQ(level->mnLightmaps, int(members.at("SLighting").size() / 49152));
  EXPECT_GE(level->mnLightmaps, 1);
  // Every patch is drawn as a curve and its collision facets are listed in
  // the leaves that hold it.
  int patches = 0, listed = 0;
  for (int i = 0; i < level->mSurfaces.Num(); i++)
  {
    const CREBase* element = level->mSurfaces[i].mpElement;
    if (!element || element->mnType != eREType_Curve)
      continue;
    patches++;
    const SPatchCollide* collide = static_cast<const CRECurve*>(element)->mpCollide;
    ASSERT_NE(collide, nullptr);
    EXPECT_GT(collide->mnFacets, 0);
    EXPECT_EQ(collide->mnCheck, -1);
    for (int l = 0; l < level->mLeaves.Num(); l++)
      for (int k = 0; k < level->mLeaves[l].mnPatchCollides; k++)
        listed += level->mLeaves[l].mpPatchCollides[k] == collide;
  }
  EXPECT_EQ(patches, int(scene.mPatches.size()));
  EXPECT_GE(listed, patches);
  // The world box 832 x 1024 x 256 on 64 x 64 x 128.
  EXPECT_EQ(level->mLightGrid.Num(), 14 * 17 * 3);
  ASSERT_NE(level->mpObjects, nullptr);
  EXPECT_NE(strstr(level->mpObjects, "\"info_player_start\""), nullptr);
  EXPECT_NE(strstr(level->mpObjects, "\"model\" \"*1\""), nullptr);

  // Faces wind clockwise seen from the side they face, the side drawn when
  // front faces (in GL terms) are culled.
  for (int i = 0; i < level->mSurfaces.Num(); i++)
    if (level->mSurfaces[i].meType == eLST_Planar)
    {
      const CREFlatSurf& face = *static_cast<CREFlatSurf*>(level->mSurfaces[i].mpElement);
      const float* p[3] = {face.mVerts[0].mPos, face.mVerts[1].mPos, face.mVerts[2].mPos};
      const SVec3 a{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
      const SVec3 b{p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
      const SVec3 turn{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
      EXPECT_LT(Dot(turn, face.mPlane.mNormal), 0.0f) << "surface " << i;
    }

  // Every room's centre lies in a leaf of its own cluster; between rooms is solid.
  for (size_t r = 0; r < scene.mRooms.size(); r++)
  {
    const level::SBox& box = scene.mRooms[r].mBox;
    const float centre[3] = {float(box.mMins[0] + box.mMaxs[0]) / 2, float(box.mMins[1] + box.mMaxs[1]) / 2, 32};
    EXPECT_EQ(level->mfPointInLeaf(centre)->mnCluster, int(r)) << scene.mRooms[r].mName;
  }
  const float between[3] = {544, 128, 32};  // east of the court, south of the vault
  EXPECT_EQ(level->mfPointInLeaf(between)->mnCluster, -1);
  // The court sees the gallery and the library round one turn, not the vault.
  const uint8_t* row = level->mfClusterPVS(0);
  EXPECT_EQ(row[0] & 0x0F, 0x07);
}

// Straight through three doorways a room sees the fourth; round two closed
// turns it does not, though each room sees round one turn.
TEST_F(CLevelTool, VisibilityFollowsStraightLinesThroughDoorways)
{
  struct SCase
  {
    const char* mszName;
    const char* mszScene;
    std::vector<std::vector<bool>> mVisible;
  };
  const SCase cases[] = {
      {"in a row",
       "room a 0 0 0 256 256 128\nroom b 256 0 0 512 256 128\nroom c 512 0 0 768 256 128\n"
       "room d 768 0 0 1024 256 128\n"
       "doorway a b 256 96 0 256 160 96\ndoorway b c 512 96 0 512 160 96\ndoorway c d 768 96 0 768 160 96\n",
       {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
      {"two turns",
       "room a 0 0 0 256 256 128\nroom b 0 256 0 256 768 128\nroom c 256 512 0 768 768 128\n"
       "room d 512 0 0 768 512 128\n"
       "doorway a b 64 256 0 192 256 96\ndoorway b c 256 576 0 256 704 96\ndoorway c d 576 512 0 704 512 96\n",
       {{1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}}},
  };
  for (const SCase& c : cases)
  {
    level::SScene scene;
    std::string error;
    ASSERT_TRUE(level::ParseScene(c.mszScene, scene, error)) << error;
    const std::vector<std::vector<bool>> visible = level::ClusterVisibility(scene);
    for (size_t a = 0; a < 4; a++)
      for (size_t b = 0; b < 4; b++)
        EXPECT_EQ(visible[a][b], c.mVisible[a][b]) << c.mszName << ": " << a << " sees " << b;
  }
}

// The floor of a hall lit from its west end, with a pillar casting a shadow
// eastwards: luxels dim with distance, and the one behind the pillar gets
// the ambient light only.
TEST_F(CLevelTool, LightmapsFallOffWithDistanceAndPillarsCastShadows)
{
  const SMembers members = Compile("ambient 0.08 0.08 0.08\nluxel 16\nroom hall 0 0 0 512 256 256\n"
                                   "light 64 128 128 1 1 1 800\nmodel pillar stone 192 96 0 208 160 192\n");
  const std::vector<uint8_t>& surfaces = members.at("SSurfaces");
  const std::vector<uint8_t>& light = members.at("SLighting");
  const std::vector<uint8_t>* floor = nullptr;
  size_t at = 0;
  for (size_t s = 0; s < surfaces.size(); s += 136)
    if (Float(surfaces, s + 108) == 1.0f && Float(surfaces, s + 72) == 0.0f)  // normal +z, on z = 0
    {
      floor = &surfaces;
      at = s;
      break;
    }
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(Float(surfaces, at + 76), 1.0f / 16) << "s vector: one luxel per 16 units";
  // The luxel over world (x, y) of the floor, whose luxel 0 lies on the origin.
  const auto luxel = [&](int x, int y) {
    const size_t page = size_t(Int(surfaces, at + 44));
    const size_t lx = size_t(Int(surfaces, at + 48) + x / 16), ly = size_t(Int(surfaces, at + 52) + y / 16);
    return int(light[((page * 128 + ly) * 128 + lx) * 3 + 1]);
  };
  int previous = 256;
  for (int x : {96, 160, 224, 288, 352, 416})
  {
    EXPECT_LT(luxel(x, 32), previous) << "x " << x;
    previous = luxel(x, 32);
  }
  const int ambient = int(std::lround(0.08 * 255));
  EXPECT_EQ(luxel(288, 128), ambient) << "behind the pillar";
  EXPECT_GT(luxel(288, 32), ambient + 40) << "beside the pillar's shadow, farther from the light";

  // The grid point at (128, 128, 128), on 64 x 64 x 128 from the origin over
  // 9 x 5 x 3 points, has the light due west: 90 degrees from +z, 180 round it.
  const std::vector<uint8_t>& grid = members.at("SGridPoints");
  ASSERT_EQ(grid.size(), size_t(9 * 5 * 3 * 8));
  const uint8_t* point = grid.data() + ((1 * 5 + 2) * 9 + 2) * 8;
  EXPECT_EQ(point[0], ambient);
  EXPECT_GT(point[3], 100);
  EXPECT_EQ(point[6], 64);
  EXPECT_EQ(point[7], 128);
}

TEST_F(CLevelTool, MoreLightmapPagesThanTheSortKeyHoldsAreRefused)
{
  level::SScene scene;
  std::string error;
  ASSERT_TRUE(level::ParseScene("luxel 1\nroom huge 0 0 0 2032 2032 2032\n", scene, error)) << error;
  SMembers members;
  EXPECT_FALSE(level::CompileLevel(scene, members, error));
  EXPECT_NE(error.find("at most 63"), std::string::npos) << error;
}

TEST_F(CLevelTool, SceneMistakesNameTheirLine)
{
  const struct
  {
    const char* mszScene;
    const char* mszError;
  } cases[] = {
      {"room a 0 0 0 64 64 64\nroom b 32 0 0 96 64 64\n", "line 2: room 'b' overlaps room 'a'"},
      {"room a 0 0 0 64 64 64\nroom b 64 0 0 128 64 64\ndoorway a b 32 0 0 32 64 32\n", "line 3: the doorway's plane"},
      {"room a 0 0 0 64 64 64\npatch stone 2 3\n", "line 2: patch sides must be odd"},
      {"room a 0 0 0 64 64 64\nlight 1 2 3\n", "line 2: usage: light"},
      {"# nothing but a comment\n", "at least one room"},
      {"room a 0 0 0 64 64 64\nmodel func_x grey 8 8 8 16 16 16 top=glass\n", "line 2: unknown model key 'top'"},
  };
  for (const auto& c : cases)
  {
    level::SScene scene;
    std::string error;
    EXPECT_FALSE(level::ParseScene(c.mszScene, scene, error)) << c.mszScene;
    EXPECT_NE(error.find(c.mszError), std::string::npos) << error;
  }
}

// A sub-model's side takes its own effector (a mirror on one side of a
// box); the others keep the model's.
TEST_F(CLevelTool, ModelSidesTakeTheirOwnEffectors)
{
  level::SScene scene;
  std::string error;
  ASSERT_TRUE(level::ParseScene("room a 0 0 0 64 64 64\nmodel func_x grey 8 8 8 16 16 16 north=glass\n", scene,
                                error)) << error;
  ASSERT_EQ(scene.mModels.size(), 1u);
  for (int side = 0; side < level::eSide_Count; side++)
    EXPECT_EQ(scene.mModels[0].mEffectors[side], side == level::eSide_North ? "glass" : "grey") << side;
  SMembers members;
  ASSERT_TRUE(level::CompileLevel(scene, members, error)) << error;
  CModelBsp* built = Build(members);
  ASSERT_NE(built, nullptr) << mHost.mLog.mfLastFatal();
  const SLevelModel& sub = built->mSubModels[1];
  int glass = 0;
  for (int s = sub.mnFirstSurface; s < sub.mnFirstSurface + sub.mnSurfaces; s++)
  {
    const CREFlatSurf* face = static_cast<const CREFlatSurf*>(built->mSurfaces[s].mpElement);
    const bool isGlass = strcmp(built->mSurfaces[s].mpTexInfo->mpName, "glass") == 0;
    glass += isGlass;
    EXPECT_EQ(isGlass, face->mPlane.mNormal.y > 0.5f) << "the north side alone, facing out";
  }
  EXPECT_EQ(glass, 1);
}

// "level check" passes the built file and fails each damage, which the
// renderer's loader refuses as well.
TEST_F(CLevelTool, CheckFailsDamagedFilesTheLoaderRefuses)
{
  const SMembers good = Compile("room a 0 0 0 256 256 128\nroom b 256 0 0 512 256 128\n"
                                "doorway a b 256 64 0 256 192 96\nlight 128 128 64 1 1 1 400\n");
  std::string report, error;
  ASSERT_TRUE(level::WriteLevelPack(Path(), good, error)) << error;
  EXPECT_EQ(Check(report), 0) << report;

  const struct
  {
    const char* mszName;
    void (*mfnDamage)(SMembers&);
    const char* mszReport;
  } cases[] = {
      {"truncated member", [](SMembers& m) { m["SSurfaces"].resize(m["SSurfaces"].size() - 4); }, "SSurfaces"},
      {"bad surface index", [](SMembers& m) { m["SIndexes"][0] = 4; }, "surface 0: index 0"},
      {"bad leaf face",
       [](SMembers& m) {
         const uint32_t surfaces = uint32_t(m["SSurfaces"].size() / 136);
         memcpy(m["SLeafFaces"].data(), &surfaces, 4);
       },
       "leaf face 0"},
      {"node cycle",
       [](SMembers& m) {
         std::vector<uint8_t>& nodes = m["SNodes"];
         memset(nodes.data() + nodes.size() - 36 + 4, 0, 4);  // the last node's front child: the root
       },
       "reached twice"},
  };
  for (const auto& c : cases)
  {
    SMembers damaged = good;
    c.mfnDamage(damaged);
    ASSERT_TRUE(level::WriteLevelPack(Path(), damaged, error)) << error;
    EXPECT_EQ(Check(report), 1) << c.mszName;
    EXPECT_NE(report.find(c.mszReport), std::string::npos) << c.mszName << ": " << report;
    FILE* listing = tmpfile();
    EXPECT_EQ(level::LevelInfoCommand(Path(), listing), 1) << c.mszName;
    fclose(listing);
    EXPECT_THROW(CModel::mfForName(mName.c_str(), 0), CHostError) << c.mszName;
    TearDown();
    SetUp();
  }

  // A file cut short is no pack at all.
  ASSERT_TRUE(level::WriteLevelPack(Path(), good, error)) << error;
  FILE* file = fopen(Path().c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> bytes(4096);
  bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
  fclose(file);
  file = fopen(Path().c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size() / 2, file);
  fclose(file);
  EXPECT_EQ(Check(report), 1) << report;
}
// The checker reads what it was not written by: the loader tests' hand-typed
// level passes it.
TEST_F(CLevelTool, CheckPassesTheLoaderTestsHandTypedLevel)
{
  ASSERT_TRUE(LevelTwoRooms().mfWrite(Path()));
  std::string report;
  EXPECT_EQ(Check(report), 0) << report;
}
}  // namespace

// The demo's door, inline model "*1", queues every face for the object that
// places it while its box is in view, and nothing when it is behind the eye.
TEST_F(CLevelTool, InlineModelQueuesItsFacesForItsObject)
{
  CModelBsp* level = Build(Compile(kDemoSceneText));
  ASSERT_NE(level, nullptr) << mHost.mLog.mfLastFatal();
  CModel* door = CModel::mfForName("*1", 0);
  ASSERT_NE(door, nullptr);
  ASSERT_GE(level->mSubModels.Num(), 2);
  const SLevelModel& sub = level->mSubModels[1];
  ASSERT_GT(sub.mnSurfaces, 0);
  SRenderObject object{};
  for (int a = 0; a < 3; a++)
    object.mAxes[a][a] = 1.0f;
  auto queued = [&](float yaw) {
    SRenderView view{};
    view.mnWidth = kScreenWidth;
    view.mnHeight = kScreenHeight;
    view.mfFovX = 90.0f;
    view.mfFovY = 73.74f;
    view.mEye[0] = 704, view.mEye[1] = 600, view.mEye[2] = 64;
    view.mAngles[1] = yaw;
    RendItemsClear();
    mpRender->mfBuildView(view);
    mpRender->mPipe.mpCurObject = &object;
    mpRender->mPipe.mnCurObject = 5;
    door->mfOcclude();
    int faces = 0;
    for (int i = 0; i < RendItemCount(); i++)
      for (int s = sub.mnFirstSurface; s < sub.mnFirstSurface + sub.mnSurfaces; s++)
        faces += RendItems()[i].mpElement == level->mSurfaces[s].mpElement &&
                 KeyObject(RendItems()[i].mnSortKey) == 5;
    return faces;
  };
  EXPECT_EQ(queued(63), sub.mnSurfaces) << "looking at the door";
  EXPECT_EQ(queued(243), 0) << "with the door behind";
  object.mOrigin[1] = -2000;  // the host moved it far away, out of the view
  EXPECT_EQ(queued(63), 0);
}

// A room side marked sky=SIDE carries the sky flag: the loader takes it for
// the level's sky (and, with a sky box given, keeps the flag on exactly that
// side's surfaces); without the mark there is no sky.
TEST_F(CLevelTool, SkySidesCarryTheSkyFlag)
{
  extern CEffector* gpLevelSkyEffector;
  const std::string room = "room hall 0 0 0 256 256 128 walls=Demo/bricks ceiling=Demo/sky";
  mpRender->mfAddEffector("Demo/sky", 12)->mFlags |= EF_SKY;  // as its SkyBox leaves it
  for (const bool marked : {false, true})
  {
    CModel::mfClearAll();
    gpLevelSkyEffector = nullptr;
    CModelBsp* level = Build(Compile(room + (marked ? " sky=ceiling" : "") + "\nlight 128 128 64 1 1 1 300\n"));
    ASSERT_NE(level, nullptr) << mHost.mLog.mfLastFatal();
    EXPECT_EQ(gpLevelSkyEffector != nullptr, marked);
    int sky = 0;
    for (int i = 0; i < level->mSurfaces.Num(); i++)
    {
      const SLevelTexInfo& tex = *level->mSurfaces[i].mpTexInfo;
      if (tex.mnFlags & kLevelTexSky)
      {
        sky++;
        EXPECT_STREQ(tex.mpName, "Demo/sky");
      }
    }
    EXPECT_EQ(sky > 0, marked);
  }
  std::string error;
  level::SScene scene;
  EXPECT_FALSE(level::ParseScene(room + " sky=roof\n", scene, error));
  EXPECT_NE(error.find("sky=roof"), std::string::npos) << error;
}
