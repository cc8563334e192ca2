// The level tool's demo level drawn through Lumex on the system's OpenGL:
// what the tool writes, the loader reads and the world walk draws meet in
// one frame. Every surface draws its lightmap alone; the vault's mist is a
// fog volume of type 1 (thickest at the floor).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "DemoScene.h"
#include "GLImageTest.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/RendElement.h"
#include "tools/level/LevelCompile.h"

namespace
{
constexpr TRGB kClear = {0, 0, 0};
constexpr TRGB kFog = {115, 128, 153};  // the mist's colour, (0.45 0.5 0.6)
constexpr int kVaultCluster = 3;
// The sky box's faces in their slots (rt, bk, lf, ft, up, dn), each a colour
// of its own, and the court floor's detail texture.
const char* const kSkySuffixes[kEfSkySides] = {"rt", "bk", "lf", "ft", "up", "dn"};
const TRGB kSkyColors[kEfSkySides] = {{255, 0, 0},   {0, 0, 255},   {0, 255, 0},
                                      {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
constexpr TRGB kSkyUp = {0, 255, 255};
constexpr TRGB kGrain = {64, 64, 64};

class CGLDemoLevelSystem : public CGLImageTest
{
protected:
  SConsoleVar mSavedNoFog{};
  SEfSky mSavedSky{};
  SConsoleVar mSavedDetail{};
  std::vector<SDynLight> mLights;  // the view's dynamic lights

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mSavedNoFog = CV_r_NoFog;
    mSavedSky = CEffector::mSky;
    mSavedDetail = CV_r_DetailTextures;
    std::ofstream script(std::filesystem::path(mEffectorsDir) / "demolevel.tes");
    script << ".StartScript\n";
    for (const char* name : {"Demo/bricks", "Demo/checker", "Demo/plasma", "Demo/gradient", "Demo/rings"})
      script << ".Effector '" << name << "'\n{\n  Layer\n  {\n    Map = $Lightmap\n  }\n}\n";
    // The court's floor: its lightmap with a dark grey detail texture; its
    // open roof: the sky box.
    script << ".Effector 'Demo/court_floor'\n{\n  Params { Detail = Demo/grain }\n  Layer { Map = $Lightmap }\n}\n"
              ".Effector 'Demo/sky'\n{\n  Params { SkyBox = Demo/sky }\n}\n";
    std::filesystem::create_directories(std::filesystem::path(mTexDir) / "Demo");
    for (int i = 0; i < kEfSkySides; i++)
      mfWriteImage(std::string("Demo/sky_") + kSkySuffixes[i], 8, 8,
                   std::vector<uint32_t>(64, ImgArgb(kSkyColors[i])));
    mfWriteImage("Demo/grain", 8, 8, std::vector<uint32_t>(64, ImgArgb(kGrain)));
    script << ".Effector 'fog/vault'\n{\n  Params\n  {\n    Sort = FogOnly\n    FogOnly\n"
              "    FogParms { Color (0.45 0.5 0.6) Density = 160 Axis = 1 }\n  }\n}\n.EndScript\n";
  }

  void TearDown() override
  {
    for (int i = gModels.Num() - 1; i >= 0; i--)
      if (gModels[i])
        gModels[i]->mfDestroy(1);
    gModels.Free();
    remove((mTexDir + "/demo.tlv").c_str());
    CV_r_NoFog = mSavedNoFog;
    CEffector::mSky = mSavedSky;
    CV_r_DetailTextures = mSavedDetail;
    CGLImageTest::TearDown();
  }

  CModelBsp* mfLoad()
  {
    level::SScene scene;
    std::map<std::string, std::vector<uint8_t>> members;
    std::string error;
    EXPECT_TRUE(level::ParseScene(kDemoSceneText, scene, error)) << error;
    EXPECT_TRUE(level::CompileLevel(scene, members, error)) << error;
    EXPECT_TRUE(level::WriteLevelPack(mTexDir + "/demo.tlv", members, error)) << error;
    gHost.mszMapsPath = mTexDir.c_str();
    return static_cast<CModelBsp*>(mpGL->mfLoadModel("demo.tlv", 0));
  }

  void mfDraw(float x, float y, float z, float pitch, float yaw)
  {
    SRenderView view = mfWorldlessView();
    view.mnFlags = kViewRecomputeVis;
    view.mEye[0] = x, view.mEye[1] = y, view.mEye[2] = z;
    view.mAngles[0] = pitch;
    view.mAngles[1] = yaw;
    view.mnLights = int(mLights.size());
    view.mpLights = mLights.data();
    mfClear(kClear);
    mpGL->mfRenderFrame(&view);
    mfRead();
  }

  int mfRow(float ndc) const { return int((1.0f - ndc) * 0.5f * (float)mpGL->mnHeight); }

  static int Distance(const TRGB& a, const TRGB& b)
  {
    return abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2]);
  }
};

TEST_F(CGLDemoLevelSystem, MistThickensWithDistanceInTheVault)
{
  mfOpenFrame();
  ASSERT_NE(mfLoad(), nullptr) << mHost.mLog.mfLastFatal();
  // In the vault's south end looking north along its floor, 10 degrees down:
  // the bottom rows are floor near the eye, the rows above it farther away.
  const float near = -0.9f, far = 0.0f;  // about 90 and 370 units away
  CV_r_NoFog.mnValue = 1, CV_r_NoFog.mfValue = 1;
  mfDraw(704, 300, 64, 10, 90);
  const TRGB clearNear = mfAt(mpGL->mnWidth / 2, mfRow(near)), clearFar = mfAt(mpGL->mnWidth / 2, mfRow(far));
  CV_r_NoFog.mnValue = 0, CV_r_NoFog.mfValue = 0;
  mfDraw(704, 300, 64, 10, 90);
  const TRGB fogNear = mfAt(mpGL->mnWidth / 2, mfRow(near)), fogFar = mfAt(mpGL->mnWidth / 2, mfRow(far));
  ASSERT_NE(clearNear, kClear) << "the vault's floor is drawn";
  // How much of the way to the mist's colour each pixel went.
  const float nearShare = 1.0f - float(Distance(fogNear, kFog)) / float(std::max(1, Distance(clearNear, kFog)));
  const float farShare = 1.0f - float(Distance(fogFar, kFog)) / float(std::max(1, Distance(clearFar, kFog)));
  // Fog factors are taken per vertex and the floor is one large face, so
  // the near pixel already borrows from the far corners.
  EXPECT_GT(nearShare, 0.05f) << "the floor near the eye is misted";
  EXPECT_LT(nearShare, 0.9f) << "but not hidden";
  EXPECT_GT(farShare, nearShare + 0.1f) << "and the far floor more";
}

TEST_F(CGLDemoLevelSystem, TheVaultTwoTurnsAwayIsNotQueuedFromTheCourt)
{
  mfOpenFrame();
  CModelBsp* level = mfLoad();
  ASSERT_NE(level, nullptr) << mHost.mLog.mfLastFatal();
  int vaultFaces = 0, courtFaces = 0, queuedVault = 0, queuedCourt = 0;
  auto count = [&] {
    queuedVault = queuedCourt = 0;
    for (int l = 0; l < level->mLeaves.Num(); l++)
    {
      const SLevelLeaf& leaf = level->mLeaves[l];
      for (int i = 0; i < leaf.mnFaces; i++)
      {
        const CREBase* face = leaf.mpFirstFace[i]->mpElement;
        if (!face || (leaf.mnCluster != 0 && leaf.mnCluster != kVaultCluster))
          continue;
        const bool queued = face->mnFrame == mpGL->mPipe.mnRenderFrame;
        (leaf.mnCluster == 0 ? courtFaces : vaultFaces)++;
        (leaf.mnCluster == 0 ? queuedCourt : queuedVault) += queued;
      }
    }
  };
  // From the court's middle looking east, towards where the vault lies.
  mfDraw(256, 256, 64, 0, 0);
  count();
  EXPECT_GT(courtFaces, 0);
  EXPECT_GT(vaultFaces, 0);
  EXPECT_GT(queuedCourt, 0) << "the court's own faces are drawn";
  EXPECT_EQ(queuedVault, 0) << "no face of the vault is queued";
  // Standing in the vault, its faces are.
  mfDraw(704, 500, 64, 0, 90);
  count();
  EXPECT_GT(queuedVault, 0);
}
}  // namespace

namespace
{
TEST_F(CGLDemoLevelSystem, ADynamicLightBrightensTheWallItReachesAndNothingElse)
{
  mfOpenFrame();
  ASSERT_NE(mfLoad(), nullptr) << mHost.mLog.mfLastFatal();
  // From the court's middle looking east at its east wall (256 units away,
  // the view 90 degrees wide: the wall's y runs from 512 at the left edge
  // to 0 at the right one).
  const int row = mpGL->mnHeight / 2, centre = mpGL->mnWidth / 2;
  const int far = mpGL->mnWidth * 23 / 25;  // y = 40
  mfDraw(256, 256, 64, 0, 0);
  const TRGB unlitCentre = mfAt(centre, row), unlitFar = mfAt(far, row);
  ASSERT_NE(unlitCentre, kClear) << "the wall is drawn";
  // A blue light 32 units before the wall: its square (100 units each way)
  // holds the wall's middle, not y = 40.
  SDynLight light{};
  light.mOrigin[0] = 480, light.mOrigin[1] = 256, light.mOrigin[2] = 64;
  light.mColor[2] = 1.0f;
  light.mfRadius = 200.0f;
  mLights = {light};
  mfDraw(256, 256, 64, 0, 0);
  const TRGB litCentre = mfAt(centre, row), litFar = mfAt(far, row);
  EXPECT_GT(litCentre[2], unlitCentre[2] + 10) << "the light adds blue where it reaches";
  EXPECT_NEAR(litCentre[0], unlitCentre[0], 1) << "and nothing else";
  EXPECT_NEAR(litCentre[1], unlitCentre[1], 1);
  for (int c = 0; c < 3; c++)
    EXPECT_NEAR(litFar[c], unlitFar[c], 1) << "beyond its square the wall is as it was, channel " << c;
  // A light of radius 0 lights nothing (and divides nothing by 0).
  mLights[0].mfRadius = 0.0f;
  mfDraw(256, 256, 64, 0, 0);
  EXPECT_EQ(mfAt(centre, row), unlitCentre);
}
}  // namespace

namespace
{
// The court's roof is open: looking up from the court shows the sky box's
// up face through it; the gallery's roof next door is a ceiling. The box is
// tinted by its default border colour, 0.988235 (252 of 255).
TEST_F(CGLDemoLevelSystem, TheCourtOpensOnTheSkyBox)
{
  mfOpenFrame();
  ASSERT_NE(mfLoad(), nullptr) << mHost.mLog.mfLastFatal();
  constexpr int kTint = 3 * 4;
  const int centre = mpGL->mnWidth / 2;
  mfDraw(256, 256, 64, -89, 0);
  EXPECT_LE(Distance(mfAt(centre, mpGL->mnHeight / 2), kSkyUp), kTint);
  // From the court's west end looking east, 30 degrees up: the roof's edge
  // (22 degrees up) crosses the view; above it the box's east face (up to
  // 37 degrees), 1 degree down the east wall.
  mfDraw(32, 256, 64, -30, 0);
  EXPECT_LE(Distance(mfAt(centre, mpGL->mnHeight / 2), kSkyColors[0]), kTint);
  const TRGB wall = mfAt(centre, mfRow(-0.8f));
  EXPECT_GT(Distance(wall, kSkyColors[0]), kTint);
  EXPECT_NE(wall, kClear);
  mfDraw(128, 768, 64, -89, 0);
  const TRGB ceiling = mfAt(centre, mpGL->mnHeight / 2);
  EXPECT_GT(Distance(ceiling, kSkyUp), kTint);
  EXPECT_NE(ceiling, kClear);
}

// The court's floor takes its detail texture near the eye only: a dark
// grey detail darkens the floor under the eye (the light above it leaves no
// room to brighten) and leaves it as it was beyond r_DetailDistance / 2
// (the fade's square).
TEST_F(CGLDemoLevelSystem, TheCourtFloorsDetailDarkensItNearTheEyeOnly)
{
  mfOpenFrame();
  ASSERT_NE(mfLoad(), nullptr) << mHost.mLog.mfLastFatal();
  ASSERT_TRUE(mpGL->mfHasCombine4()) << "the detail pass needs the four-input combiner";
  const int centre = mpGL->mnWidth / 2, middle = mpGL->mnHeight / 2;
  auto floorAt = [&](float pitch, int detail) {
    CV_r_DetailTextures.mnValue = detail, CV_r_DetailTextures.mfValue = float(detail);
    mfDraw(256, 256, 64, pitch, 0);
    return mfAt(centre, middle);
  };
  // Straight down: the floor under the eye. 10 degrees down to the east:
  // the floor some 360 units away.
  const TRGB nearPlain = floorAt(89, 0), nearDetail = floorAt(89, 1);
  const TRGB farPlain = floorAt(10, 0), farDetail = floorAt(10, 1);
  ASSERT_NE(nearPlain, kClear) << "the floor is drawn";
  ASSERT_NE(farPlain, kClear);
  for (int c = 0; c < 3; c++)
  {
    EXPECT_LT(nearDetail[c] + 8, nearPlain[c]) << "darker under the eye, channel " << c;
    EXPECT_NEAR(farDetail[c], farPlain[c], 2) << "unchanged far away, channel " << c;
  }
}
}  // namespace
