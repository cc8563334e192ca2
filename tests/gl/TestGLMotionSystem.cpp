// A motion model loaded through the renderer and drawn by the frame pipeline
// into the system's OpenGL: each bone lands where its pose puts it.
#include "GLImageTest.h"
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "tests/support/MotionFixtures.h"

namespace
{
class CGLMotionSystem : public CGLImageTest
{
protected:
  SRenderObject mObject{};
  SRenderObject* mpObjects[1] = {&mObject};

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfWriteImage("motionskin", 8, 8, std::vector<uint32_t>(64, ImgArgb(kImgRed)));
    gHost.mszModelsPath = mTexDir.c_str();
    for (int a = 0; a < 3; a++)
      mObject.mAxes[a][a] = 1.0f;
    mfOpenFrame();
  }

  void TearDown() override
  {
    for (int i = gModels.Num() - 1; i >= 0; i--)
      if (gModels[i])
        gModels[i]->mfDestroy(1);
    gModels.Free();
    CGLImageTest::TearDown();
  }

  void Render()
  {
    SRenderView view = mfWorldlessView();
    mObject.mOrigin[0] = 100;
    view.mnObjects = 1;
    view.mpObjects = mpObjects;
    mfClear(kImgBlack);
    mpGL->mfRenderFrame(&view);
    mfRead();
  }
};

// A motion skin made from its picture alone is drawn unlit (only skins of
// the skin class take the object's light), so the picture's red comes as is.
const TRGB kLitRed = kImgRed;

// The figure at rest has its arm 40 units to the left of its body (128
// pixels at 100 ahead); with the body turned a quarter about x the arm is
// carried above it.
TEST_F(CGLMotionSystem, TheFigureInTwoPoses)
{
  ASSERT_TRUE(MotionTwoSquares(15, 40, "motionskin").mfPack().mfWrite(mTexDir + "/figure.tmd"));
  CModel* model = mpGL->mfLoadModel("figure.tmd", 0);
  ASSERT_NE(model, nullptr) << mHost.mLog.mfLastFatal();
  CRModelMotion& figure = *static_cast<CRModelMotion*>(model);
  mObject.mnModel = model->mnNumber;
  const struct
  {
    const char* mWhat;
    float mfTurn;
    int mnArmX, mnArmY;  // where the arm's centre is drawn
    int mnEmptyX, mnEmptyY;
  } poses[] = {{"at rest", 0, 320 - 128, 240, 320, 240 - 128}, {"turned", 90, 320, 240 - 128, 320 - 128, 240}};
  for (const auto& pose : poses)
  {
    figure.mBones[0]->mAnimAngles = {0, 0, pose.mfTurn};
    Render();
    EXPECT_TRUE(mfNear(320, 240, kLitRed)) << pose.mWhat << ": the body";
    EXPECT_TRUE(mfNear(pose.mnArmX, pose.mnArmY, kLitRed)) << pose.mWhat << ": the arm";
    EXPECT_TRUE(mfNear(pose.mnArmX + 40, pose.mnArmY + 40, kLitRed)) << pose.mWhat << ": the arm's corner";
    EXPECT_TRUE(mfNear(pose.mnEmptyX, pose.mnEmptyY, kImgBlack)) << pose.mWhat << ": where the arm is not";
    EXPECT_TRUE(mfNear(320, 240 + 128, kImgBlack)) << pose.mWhat << ": below";
  }
}
}  // namespace

namespace
{
// A horizontal square of one bone at height z, `half` units about (x, 0):
// its top faces up (clockwise seen from above, the renderer's front); with
// `underside` its bottom is there too, the side that faces a light from
// above and gives the shadow volume its edges.
SMotionFixture Card(float x, float half, float z, bool underside, const char* skin)
{
  SMotionFixture m;
  m.mDefaultEffector = skin;
  for (const auto& c : {std::array<float, 2>{-half, half}, {half, half}, {half, -half}, {-half, -half}})
    m.mVerts.push_back({x + c[0], c[1], z, 0, 0, 1});
  m.mSt = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  SMotionFixtureBone bone;
  bone.mName = "card";
  bone.mnVerts = 4;
  // Seen from above, +y is to the left of +x: (-h, h) (h, h) (h, -h) runs
  // clockwise.
  bone.mFaces = {{0, 1, 2, 0, 1, 2}, {0, 2, 3, 0, 2, 3}};
  if (underside)
    bone.mFaces.insert(bone.mFaces.end(), {{0, 2, 1, 0, 2, 1}, {0, 3, 2, 0, 3, 2}});
  for (int k = 0; k < 2; k++)
    bone.mMins[k] = -400, bone.mMaxs[k] = 400;
  bone.mMins[2] = bone.mMaxs[2] = z;
  m.mBones = {bone};
  return m;
}

class CGLMotionShadow : public CGLImageTest
{
protected:
  SRenderObject mSun{}, mFloor{}, mCaster{};
  SRenderObject* mpObjects[3] = {&mSun, &mFloor, &mCaster};

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfWriteImage("floorskin", 8, 8, std::vector<uint32_t>(64, ImgArgb(kImgWhite)));
    mfWriteImage("cardskin", 8, 8, std::vector<uint32_t>(64, ImgArgb(kImgRed)));
    gHost.mszModelsPath = mTexDir.c_str();
    for (SRenderObject* o : mpObjects)
      for (int a = 0; a < 3; a++)
        o->mAxes[a][a] = 1.0f;
    // The sun straight above the eye: the light comes down.
    mSun.mnFlags = kObjSunLit;
    mfOpenFrame();
  }

  void TearDown() override
  {
    HostVarSet("r_Shadows", "0");
    CV_r_Shadows.mnFlags &= ~kVarModified;
    for (int i = gModels.Num() - 1; i >= 0; i--)
      if (gModels[i])
        gModels[i]->mfDestroy(1);
    gModels.Free();
    CGLImageTest::TearDown();
  }

  void Render()
  {
    SRenderView view = mfWorldlessView();
    view.mnObjects = 3;
    view.mpObjects = mpObjects;
    mfClear(kImgBlack);
    mpGL->mfRenderFrame(&view);
    mfRead();
  }
};

// A card 30 units below the eye casts its shadow straight down onto a
// white floor 10 units under it: the floor darkens to 0.6 of white where
// the card covers it, and only there; without shadows nothing darkens.
TEST_F(CGLMotionShadow, TheShadowDarkensTheFloor)
{
  // The test display asks for 8 stencil bits, and Mesa and Wine give them.
  ASSERT_GE(mpGL->mnStencilBits, 4) << "the display has no stencil buffer";
  ASSERT_TRUE(Card(200, 400, -40, false, "floorskin").mfPack().mfWrite(mTexDir + "/floor.tmd"));
  ASSERT_TRUE(Card(110, 30, -10, true, "cardskin").mfPack().mfWrite(mTexDir + "/card.tmd"));
  CModel* floor = mpGL->mfLoadModel("floor.tmd", 0);
  CModel* card = mpGL->mfLoadModel("card.tmd", 0);
  ASSERT_TRUE(floor && card) << mHost.mLog.mfLastFatal();
  mFloor.mnModel = floor->mnNumber;
  mCaster.mnModel = card->mnNumber;
  // Row 365 sees the floor 102.4 ahead: under the card in the middle,
  // beside it 150 pixels to the side (48 units off its centre line).
  const TRGB shade = {153, 153, 153};
  const struct
  {
    const char* mWhat;
    const char* mShadows;
    TRGB mUnder;
  } cases[] = {{"shadows on", "1", shade}, {"shadows off", "0", kImgWhite}};
  for (const auto& c : cases)
  {
    HostVarSet("r_Shadows", c.mShadows);
    CV_r_Shadows.mnFlags &= ~kVarModified;
    Render();
    EXPECT_TRUE(mfNear(320, 365, c.mUnder)) << c.mWhat << ": under the card";
    EXPECT_TRUE(mfNear(320 + 150, 365, kImgWhite)) << c.mWhat << ": beside the card's shadow";
    EXPECT_TRUE(mfNear(320, 272, kImgRed)) << c.mWhat << ": the card";
    EXPECT_TRUE(mfNear(320, 120, kImgBlack)) << c.mWhat << ": above the floor";
  }
}
}  // namespace
