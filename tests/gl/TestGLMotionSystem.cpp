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
