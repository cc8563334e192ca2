// One frame through the system's OpenGL library (on Linux a real context of
// the offscreen display, without an X server): clear, a point in the top
// left corner, the frame read back top row first, the end of the frame.
#include "GLOpenTest.h"

namespace
{
class CGLFrameSystem : public CGLOpenTest
{
protected:
  void SetUp() override
  {
    CGLOpenTest::SetUp();
    mfUseSystemLibrary();
  }
};

TEST_F(CGLFrameSystem, ClearDrawAndReadBackExactColours)
{
  ASSERT_EQ(mfOpen("Lumex.opengl32"), 1) << mHost.mLog.mfLastFatal();
  ASSERT_EQ(mpGL->mnWidth, 640);
  ASSERT_EQ(mpGL->mnHeight, 480);
  mpGL->mfEye = 0;
  mpGL->mfBeginFrame();

  // Colours that are whole bytes, so the framebuffer holds them exactly.
  mpGL->mfClearScreen(1.0f, 0.0f, 51 / 255.0f, 1.0f, 3);
  const float point[3] = {0.5f, 0.5f, 0.0f};  // the centre of the top-left pixel
  const float pointColor[4] = {0.0f, 1.0f, 102 / 255.0f, 1.0f};
  mpGL->mfDrawPoints(point, 1, pointColor, 1);

  std::vector<uint8_t> frame(640 * 480 * 4);
  mpGL->mfReadPixels(frame.data());
  auto pixel = [&](int x, int y) {
    const uint8_t* at = &frame[size_t(y * 640 + x) * 4];
    return std::vector<uint8_t>(at, at + 4);
  };
  const std::vector<uint8_t> clear = {255, 0, 51, 255};
  EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{0, 255, 102, 255})) << "the point, in the first row";
  EXPECT_EQ(pixel(1, 0), clear);
  EXPECT_EQ(pixel(0, 1), clear);
  EXPECT_EQ(pixel(0, 479), clear) << "the bottom row comes last";
  EXPECT_EQ(pixel(639, 479), clear);

  mpGL->mfEndFrame();  // a driver error would be fatal here
  mpGL->mfClose(0);
  EXPECT_EQ(mpGL->mbOpened, 0);
}
}  // namespace
