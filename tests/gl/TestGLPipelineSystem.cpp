// A 3D view through the frame pipeline into the system's OpenGL (llvmpipe on
// Linux): a view without a world whose sprites and beams become pixels.
#include "GLOpenTest.h"
#include "GLRBTest.h"
#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
constexpr int kSlot = 1500;

class CGLPipelineSystem : public CGLOpenTest
{
protected:
  CTestEffector mRed;
  SRenderView mView{};
  std::vector<SSprite*> mSprites;
  std::vector<uint8_t> mFrame;

  void SetUp() override
  {
    CGLOpenTest::SetUp();
    mfUseSystemLibrary();
    ASSERT_EQ(mfOpen("Lumex.opengl32"), 1) << mHost.mLog.mfLastFatal();
    ASSERT_NE(gpEffectors, nullptr);
    // Fixed opaque red over a white texture, drawn without culling.
    mRed.mfMake(1, mpGL->mfLoadTexture("T00/white", 0x4000, 0), kStateDepthWrite, mpGL->mfGetDrawFunc(0));
    mRed[0].meRgbGen = eRGB_Fixed;
    const uint8_t red[4] = {255, 0, 0, 255};
    memcpy(mRed[0].mColor, red, 4);
    mRed.mEf.mnSort = eS_Banner;
    mRed.mEf.mnSlot = kSlot;
    gpEffectors[kSlot] = &mRed.mEf;
    // The whole screen, looking down +x from the origin, up +z.
    mView.mnWidth = mpGL->mnWidth;
    mView.mnHeight = mpGL->mnHeight;
    mView.mfFovX = 90.0f;
    mView.mfFovY = 73.739795f;
    mView.mnFlags = kViewNoWorld;
  }

  void TearDown() override
  {
    if (gpEffectors)
      gpEffectors[kSlot] = nullptr;
    CGLOpenTest::TearDown();
  }

  void mfRenderAndRead()
  {
    mView.mnSprites = (int)mSprites.size();
    mView.mpSprites = mSprites.data();
    mpGL->mfEye = 0;
    mpGL->mfBeginFrame();
    mpGL->mfClearScreen(0.0f, 0.0f, 1.0f, 1.0f, 3);
    mpGL->mfRenderFrame(&mView);
    mFrame.assign(size_t(mpGL->mnWidth * mpGL->mnHeight) * 4, 0);
    mpGL->mfReadPixels(mFrame.data());
    mpGL->mfEndFrame();
  }

  // A pixel from the top left, as the screen is read.
  std::vector<int> mfPixel(int x, int y) const
  {
    const uint8_t* at = &mFrame[size_t(y * mpGL->mnWidth + x) * 4];
    return {at[0], at[1], at[2]};
  }
};

SSprite Sprite(float x, float y, float z, float size)
{
  SSprite sprite{};
  sprite.mOrigin[0] = x;
  sprite.mOrigin[1] = y;
  sprite.mOrigin[2] = z;
  sprite.mfSize = size;
  sprite.mnEffector = kSlot;
  return sprite;
}

const std::vector<int> kRed = {255, 0, 0};
const std::vector<int> kBlue = {0, 0, 255};

// At distance 100 with a 90-degree field of view, 100 units span half the
// screen's width: a sprite of half-size 20 covers 64 pixels each way from
// the centre. The one on the left (+y) lands left of the centre.
TEST_F(CGLPipelineSystem, SpritesOfAViewWithoutWorldArePixels)
{
  SSprite centre = Sprite(100, 0, 0, 20);
  SSprite left = Sprite(100, 60, 0, 10);
  SSprite behind = Sprite(-100, 0, 0, 50);
  mSprites = {&centre, &left, &behind};
  mfRenderAndRead();
  EXPECT_EQ(mfPixel(320, 240), kRed);
  EXPECT_EQ(mfPixel(320 + 60, 240 - 60), kRed);
  EXPECT_EQ(mfPixel(320 + 70, 240), kBlue) << "right of the centre sprite";
  EXPECT_EQ(mfPixel(320 - 192, 240), kRed) << "the sprite at +y, on the left";
  EXPECT_EQ(mfPixel(320 + 192, 240), kBlue) << "nothing mirrored on the right";
  EXPECT_EQ(mfPixel(5, 5), kBlue);
}

// A beam from near to far along the view: its cross quads show as a
// vertical and a horizontal band through the centre.
TEST_F(CGLPipelineSystem, BeamsAreDrawnAlongTheirLength)
{
  SSprite beam = Sprite(50, 0, -20, 4);
  beam.mnBeam = 1;
  beam.mnEndEffector = kSlot;
  beam.mEnd[0] = 400;
  beam.mEnd[1] = 0;
  beam.mEnd[2] = -20;
  mSprites = {&beam};
  mfRenderAndRead();
  // The beam runs below the centre, from the bottom of the screen (near)
  // towards the centre (far).
  EXPECT_EQ(mfPixel(320, 240 + 40), kRed);
  EXPECT_EQ(mfPixel(320, 240 - 40), kBlue) << "nothing above the centre";
  EXPECT_EQ(mfPixel(100, 240 + 40), kBlue) << "nothing far to the side";
}
}  // namespace
