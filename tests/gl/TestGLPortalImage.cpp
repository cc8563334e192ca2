// Portals drawn through Lumex on the system's OpenGL: a mirror at the end of
// a hall shows the hall reflected (its red west wall on the left, as a
// mirror shows it, where a view turned round would put it on the right), a
// screen on a camera object shows a room the hall cannot see, and two
// facing mirrors stop reflecting each other three views deep.
#include <cstdio>
#include <filesystem>
#include <deque>
#include <fstream>

#include "GLImageTest.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "tools/level/LevelCompile.h"

namespace
{
constexpr TRGB kClear = {0, 0, 255};
constexpr TRGB kGrey = {128, 128, 128};
constexpr TRGB kYellow = {255, 255, 0};

// A hall along +y with a mirror for its north wall, red on the west and
// green on the east; a screen stands before the south wall (a sub-model
// whose north side is a portal), and a yellow room lies apart from the hall.
constexpr const char* kScene = R"(title portal test
ambient 0.05 0.05 0.05
luxel 64
room hall 0 0 0 512 1024 256 walls=Test/grey floor=Test/grey ceiling=Test/grey west=Test/red east=Test/green north=Test/mirror
room apart 1024 0 0 1536 512 256 walls=Test/yellow floor=Test/yellow ceiling=Test/yellow
model func_screen Test/grey 128 16 64 384 24 192 north=Test/screen
)";

class CGLPortalSystem : public CGLImageTest
{
protected:
  std::deque<SConsoleVar> mSaved;
  std::deque<SConsoleVar*> mSavedVars;
  SRenderObject mScreen{};
  SRenderObject* mpObjects[1] = {&mScreen};

  void SetUp() override
  {
    CGLImageTest::SetUp();
    for (SConsoleVar* var : {&CV_r_NoPortals, &CV_r_PortalsRecursive, &CV_r_PortalsClip})
    {
      mSaved.push_back(*var);
      mSavedVars.push_back(var);
    }
    const struct
    {
      const char* mszName;
      TRGB mColor;
    } kPictures[] = {{"grey", kGrey}, {"red", kImgRed}, {"green", kImgGreen}, {"yellow", kYellow},
                     {"black", kImgBlack}};
    for (const auto& p : kPictures)
      mfWriteImage(p.mszName, 4, 4, std::vector<uint32_t>(16, ImgArgb(p.mColor)));
    // The mirror and the screen leave their view as it is; drawn as faces
    // (without portals) they are black.
    std::ofstream script(std::filesystem::path(mEffectorsDir) / "portal.tes");
    script << ".StartScript\n"
              ".Effector 'Test/grey' { Layer { Map = grey } }\n"
              ".Effector 'Test/red' { Layer { Map = red } }\n"
              ".Effector 'Test/green' { Layer { Map = green } }\n"
              ".Effector 'Test/yellow' { Layer { Map = yellow } }\n"
              ".Effector 'Test/mirror' { Params { Portal } Layer { Map = black Blend (ZERO ONE) } }\n"
              ".Effector 'Test/screen' { Params { Portal } Layer { Map = black Blend (ZERO ONE) } }\n"
              ".EndScript\n";
  }

  void TearDown() override
  {
    for (int i = gModels.Num() - 1; i >= 0; i--)
      if (gModels[i])
        gModels[i]->mfDestroy(1);
    gModels.Free();
    remove((mTexDir + "/portal.tlv").c_str());
    for (size_t i = 0; i < mSavedVars.size(); i++)
      *mSavedVars[i] = mSaved[i];
    CGLImageTest::TearDown();
  }

  static void mfSet(SConsoleVar& var, int value)
  {
    var.mnValue = value;
    var.mfValue = (float)value;
  }

  void mfLoad(const std::string& text)
  {
    level::SScene scene;
    std::map<std::string, std::vector<uint8_t>> members;
    std::string error;
    ASSERT_TRUE(level::ParseScene(text, scene, error)) << error;
    ASSERT_TRUE(level::CompileLevel(scene, members, error)) << error;
    ASSERT_TRUE(level::WriteLevelPack(mTexDir + "/portal.tlv", members, error)) << error;
    gHost.mszMapsPath = mTexDir.c_str();
    ASSERT_NE(mpGL->mfLoadModel("portal.tlv", 0), nullptr) << mHost.mLog.mfLastFatal();
  }

  // From (x, y, 128) with yaw `yaw`, the screen object in the view when
  // it has a model.
  void mfDraw(float x, float y, float yaw)
  {
    SRenderView view = mfWorldlessView();
    view.mnFlags = kViewRecomputeVis;
    view.mEye[0] = x, view.mEye[1] = y, view.mEye[2] = 128;
    view.mAngles[1] = yaw;
    if (mScreen.mnModel > 0)
    {
      view.mnObjects = 1;
      view.mpObjects = mpObjects;
    }
    mfClear(kClear);
    mpGL->mfRenderFrame(&view);
    mfRead();
  }

  // The column of a point `dx` to the right at `ahead` units (fov 90).
  int mfColumn(float dx, float ahead) const { return int((1.0f + dx / ahead) * 0.5f * (float)mpGL->mnWidth); }
  int mfMidRow() const { return mpGL->mnHeight / 2; }
};

// From the middle of the hall, 524 units from the mirror: the mirror spans
// 256 units either side, the hall's reflected south wall (1548 away) 256
// either side of the middle, so the reflected side walls lie between.
TEST_F(CGLPortalSystem, MirrorShowsTheHallReflected)
{
  mfOpenFrame();
  mfLoad(kScene);
  mfDraw(256, 500, 90);
  const int left = mfColumn(-200, 524), right = mfColumn(200, 524), row = mfMidRow();
  EXPECT_TRUE(mfNear(left, row, kImgRed)) << "the west wall stays on the left";
  EXPECT_TRUE(mfNear(right, row, kImgGreen)) << "the east wall stays on the right";
  EXPECT_TRUE(mfNear(mfColumn(0, 524), row, kGrey)) << "the south wall behind the eye";
  EXPECT_EQ(mpGL->mPipe.mnPortalViews, 1);

  // The mirror's view narrowed to the mirror's rectangle keeps all it shows.
  mfSet(CV_r_PortalsClip, 1);
  mfDraw(256, 500, 90);
  EXPECT_TRUE(mfNear(left, row, kImgRed)) << "with r_PortalsClip";
  EXPECT_TRUE(mfNear(right, row, kImgGreen)) << "with r_PortalsClip";
  EXPECT_TRUE(mfNear(mfColumn(0, 524), row, kGrey)) << "with r_PortalsClip";
  mfSet(CV_r_PortalsClip, 0);

  mfSet(CV_r_NoPortals, 1);
  mfDraw(256, 500, 90);
  EXPECT_TRUE(mfNear(left, row, kImgBlack)) << "without portals the mirror is its own face";
  EXPECT_EQ(mpGL->mPipe.mnPortalViews, 0);
}

// The screen on a camera object shows the yellow room the hall cannot see;
// the same screen on an object that is no camera is a mirror.
TEST_F(CGLPortalSystem, CameraScreenShowsTheOtherRoom)
{
  mfOpenFrame();
  mfLoad(kScene);
  CModel* screen = mpGL->mfLoadModel("*1", 0);
  ASSERT_NE(screen, nullptr);
  mScreen.mnModel = screen->mnNumber;
  for (int a = 0; a < 3; a++)
    mScreen.mAxes[a][a] = 1.0f;
  // The eye's place before the screen, from the object's position (the
  // origin, on the screen's plane at (0, 24, 0)), is carried to the camera:
  // 200 along its forward axis (+y), 256 to its right and 128 up puts the
  // eye at (1286, 450, 132) in the room apart, looking back down -y.
  mScreen.mnFlags = kObjCamera;
  mScreen.mCamOrigin[0] = 1030, mScreen.mCamOrigin[1] = 250, mScreen.mCamOrigin[2] = 4;
  mScreen.mCamAngles[1] = 90;
  mfDraw(256, 224, -90);
  EXPECT_TRUE(mfNear(mfColumn(0, 200), mfMidRow(), kYellow)) << "the room apart";
  EXPECT_TRUE(mfNear(mfColumn(-150, 200), mfMidRow(), kGrey)) << "the hall's wall beside the screen";

  // Facing south, the green east wall is on the left, in the mirror too.
  const int left = mfColumn(-100, 200);
  EXPECT_TRUE(mfNear(left, mfMidRow(), kYellow));
  mScreen.mnFlags = 0;
  mfDraw(256, 224, -90);
  EXPECT_TRUE(mfNear(left, mfMidRow(), kImgGreen)) << "as a mirror the screen shows the hall";
}

// Two facing mirrors (the screen turned into a mirror before the hall's
// mirror): with r_PortalsRecursive each view sees the other mirror, three
// views deep and no deeper; without it only the first is drawn.
TEST_F(CGLPortalSystem, FacingMirrorsNestThreeDeep)
{
  mfOpenFrame();
  std::string scene = kScene;
  scene.replace(scene.find("north=Test/screen"), 17, "north=Test/mirror");
  mfLoad(scene);
  CModel* screen = mpGL->mfLoadModel("*1", 0);
  ASSERT_NE(screen, nullptr);
  mScreen.mnModel = screen->mnNumber;
  for (int a = 0; a < 3; a++)
    mScreen.mAxes[a][a] = 1.0f;
  mfDraw(256, 500, 90);
  EXPECT_EQ(mpGL->mPipe.mnPortalViews, 1);
  mfSet(CV_r_PortalsRecursive, 1);
  mfDraw(256, 500, 90);
  EXPECT_EQ(mpGL->mPipe.mnPortalViews, 3);
  EXPECT_EQ(mpGL->mPipe.mnPortalDepth, 0) << "back in the main view";
}
}  // namespace
