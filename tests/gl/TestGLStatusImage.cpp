// The render status report on the system's OpenGL: where its lines land, and
// the overdraw it reads back from the stencil buffer.
#include "GLImageTest.h"

namespace
{
class CGLStatusImage : public CGLImageTest
{
protected:
  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfInstallBlockFont();
  }

  // The highest row with anything but the background in columns [0, width).
  int mfTopOfText(int width) const
  {
    for (int y = 0; y < mpGL->mnHeight; y++)
      for (int x = 0; x < width; x++)
        if (!mfNear(x, y, kImgBlue))
          return y;
    return -1;
  }
};

// The report's lines stack up from the bottom left corner: "Game fps" at the
// bottom, then the counters, the page's heading (two lines with its blank
// one) and the leaf at the top; nothing left of x 4.
TEST_F(CGLStatusImage, LinesStackUpFromTheBottomLeft)
{
  mfOpenFrame();
  HostVarSet("scr_printrenderstatus", "1");
  mfClear(kImgBlue);
  for (int i = 0; i < 10; i++)
    mpGL->mfPrintRenderStatus(nullptr);
  mfRead();
  EXPECT_EQ(mfTopOfText(mpGL->mnWidth), -1) << "nothing before the frame time is known";

  mpGL->mfPrintRenderStatus(nullptr);
  mfRead();
  const int bottom = mpGL->mnHeight - kGlyphHeight / 2;
  mfExpectProbes({{4, bottom, kImgWhite, "the first glyph of the frame rate"},
                  {3, bottom, kImgBlue, "left of the report"},
                  {11, bottom, kImgWhite, "the first glyph's right edge"}});
  EXPECT_EQ(mfTopOfText(mpGL->mnWidth), mpGL->mnHeight - 9 * kGlyphHeight);
  for (int y = 0; y < mpGL->mnHeight; y++)
    ASSERT_TRUE(mfNear(0, y, kImgBlue)) << "column 0 stays clear at row " << y;
}

// Every fragment drawn after the frame's first view cleared the stencil
// buffer counts once, overlapping ones too.
TEST_F(CGLStatusImage, OverdrawSumsTheFragmentsOfTheFrame)
{
  HostVarSet("r_MeasureOverdraw", "1");
  mfOpenFrame();
  SRenderView view = mfWorldlessView();
  mpGL->mfRenderFrame(&view);
  EXPECT_EQ(mpGL->mPipe.mnOverdraw, 0) << "an empty view draws nothing";
  CTestEffector ef;
  mfFixed(ef, mfWhite(), 0, kImgRed);
  mfSquare(&ef.mEf, 10, 10, 100);
  mfSquare(&ef.mEf, 60, 60, 100);
  EXPECT_EQ(mpGL->mfReadOverdraw(), 2 * 100 * 100);
}
}  // namespace
