// A fixture level drawn through Lumex on the system's OpenGL: the world walk,
// the faces' fill with lightmap coordinates and the lightmap page reach the
// frame. Rooms in a row along +x; the eye stands in room 0, whose cluster
// does not see room 1.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "GLImageTest.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "tests/support/LevelFixtures.h"

namespace
{
constexpr TRGB kClear = {0, 0, 255};

class CGLWorldSystem : public CGLImageTest
{
protected:
  SConsoleVar mSavedOverbright{}, mSavedNoVis{};

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mSavedOverbright = CV_r_MapOverbrightBits;
    mSavedNoVis = CV_r_NoVis;
    // The floor draws its lightmap alone, as the page holds it.
    std::ofstream script(std::filesystem::path(mEffectorsDir) / "world.tes");
    script << ".StartScript\n.Effector 'textures/wall'\n{\n  Layer\n  {\n    Map = $Lightmap\n  }\n}\n.EndScript\n";
  }

  void TearDown() override
  {
    for (int i = gModels.Num() - 1; i >= 0; i--)
      if (gModels[i])
        gModels[i]->mfDestroy(1);
    gModels.Free();
    remove((mTexDir + "/row.tlv").c_str());
    CV_r_MapOverbrightBits = mSavedOverbright;
    CV_r_NoVis = mSavedNoVis;
    CGLImageTest::TearDown();
  }

  static void mfSet(SConsoleVar& var, int value)
  {
    var.mnValue = value;
    var.mfValue = (float)value;
  }

  void mfLoad()
  {
    SLevelRoomRow row;
    row.mnRooms = 2;
    row.mVisRows = {0x1, 0x3};
    ASSERT_TRUE(LevelRoomRow(row).mfWrite(mTexDir + "/row.tlv"));
    gHost.mszMapsPath = mTexDir.c_str();
    mfSet(CV_r_MapOverbrightBits, 0);  // the page's texels as written
    ASSERT_NE(mpGL->mfLoadModel("row.tlv", 0), nullptr) << mHost.mLog.mfLastFatal();
  }

  // From (128, 0, 64) looking down +x, 40 degrees below the horizon: room
  // 0's floor fills the lower part of the screen, room 1's would show in
  // the upper part.
  void mfDraw()
  {
    SRenderView view = mfWorldlessView();
    view.mnFlags = 0;
    view.mEye[0] = 128;
    view.mEye[2] = 64;
    view.mAngles[0] = 40;
    mfClear(kClear);
    mpGL->mfRenderFrame(&view);
    mfRead();
  }

  // The screen row of normalised height `ndc` (1 the top), and the middle
  // column.
  int mfRow(float ndc) const { return int((1.0f - ndc) * 0.5f * (float)mpGL->mnHeight); }
  int mfMid() const { return mpGL->mnWidth / 2; }
};

TEST_F(CGLWorldSystem, FloorShowsItsLightmapAndTheHiddenRoomIsAbsent)
{
  mfOpenFrame();
  mfLoad();
  mfDraw();
  // Room 0's floor, bottom to top of its part of the screen: x grows, so
  // does the lightmap's s and with it the red of the page; green follows
  // t, the middle of the page across y; blue is the page's 64.
  int lastRed = -1;
  for (float ndc : {-0.8f, -0.4f, 0.0f, 0.2f})
  {
    const TRGB c = mfAt(mfMid(), mfRow(ndc));
    EXPECT_GT(c[0], lastRed + 10) << "at " << ndc;
    EXPECT_NEAR(c[1], 128, 8) << "at " << ndc;
    EXPECT_NEAR(c[2], 64, 3) << "at " << ndc;
    lastRed = c[0];
  }
  // Room 1 would be drawn in the upper part; its cluster is not visible.
  EXPECT_TRUE(mfNear(mfMid(), mfRow(0.55f), kClear)) << "room 1 is not drawn";

  mfSet(CV_r_NoVis, 1);
  mfDraw();
  const TRGB seen = mfAt(mfMid(), mfRow(0.55f));
  EXPECT_NE(seen, kClear) << "with every leaf visible room 1's floor is there";
  EXPECT_NEAR(seen[2], 64, 3);
}
}  // namespace
