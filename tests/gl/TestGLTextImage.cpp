// Text drawn in a bitmap font on the system's OpenGL: where each glyph lands
// by its width, the spacing and the space, and the colours the escapes give.
#include "GLImageTest.h"

namespace
{
class CGLTextSystem : public CGLImageTest
{
protected:
  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfInstallBlockFont();
    mfOpenFrame();
    mpGL->mfSetFont(0);
  }

  // The middle of a glyph of the first row printed at y 50.
  static int mfMid(int x, const SFontCell& cell) { return x + cell.mnWidth / 2; }
};

constexpr int kRow = 50 + kGlyphHeight / 2;

// Each glyph advances the pen by its width and the spacing of 2; a space by
// 4; a new line starts again at the cursor X, one glyph height lower.
TEST_F(CGLTextSystem, GlyphsSitByTheirWidthsAndTheSpacing)
{
  mfClear(kImgBlue);
  mfPrint("AB C!A\nA", 100, 50);
  mfRead();
  mfExpectProbes({
      {mfMid(100, kGlyphA), kRow, kImgRed, "A"},
      {100, 50, kImgRed, "A's top left pixel"},
      {107, 65, kImgRed, "A's bottom right pixel"},
      {99, kRow, kImgBlue, "left of A"},
      {100, 49, kImgBlue, "above A"},
      {109, kRow, kImgBlue, "spacing after A"},
      {mfMid(110, kGlyphB), kRow, kImgGreen, "B, 4 wide"},
      {115, kRow, kImgBlue, "spacing after B"},
      {118, kRow, kImgBlue, "the space"},
      {mfMid(120, kGlyphC), kRow, kImgWhite, "C, 6 wide"},
      {127, kRow, kImgBlue, "spacing after C"},
      {mfMid(128, kGlyph0), kRow, kImgWhite, "!"},
      {mfMid(138, kGlyphA), kRow, kImgRed, "the second A"},
      {147, kRow, kImgBlue, "after the line"},
      {mfMid(100, kGlyphA), kRow + kGlyphHeight, kImgRed, "A on the second line"},
      {mfMid(110, kGlyphB), kRow + kGlyphHeight, kImgBlue, "nothing after it"},
      {mfMid(100, kGlyphA), 50 + 2 * kGlyphHeight + 1, kImgBlue, "below the text"},
  });
  EXPECT_EQ(mHost.mnTextX, 110) << "the pen after the last glyph";
  EXPECT_EQ(mHost.mnTextY, 50 + 2 * kGlyphHeight);
}

// "!" is a white block, so each shows the colour it is printed in. "\c"
// counts 0-7, "\b" 0-255; components not given keep their value; every call
// starts in opaque white; a tab escape moves the pen; an escape without its
// "|" hides the rest of the line.
TEST_F(CGLTextSystem, EscapeColoursAndTabs)
{
  mfClear(kImgBlue);
  mfPrint("!\\c7/0/0/7|!\\b0/255/0/255|!\\c0/0/7|!\\b255/255/255/128|!", 100, 50);
  mfPrint("!\\t200!", 100, 80);
  mfPrint("!\\c7/0/0/7!!", 100, 110);
  mfRead();
  mfExpectProbes({
      {104, 58, kImgWhite, "white at the start"},
      {114, 58, kImgRed, "\\c7/0/0/7"},
      {124, 58, kImgGreen, "\\b0/255/0/255"},
      {134, 58, kImgBlue, "\\c0/0/7, alpha kept"},
      {144, 58, {128, 128, 255}, "white at half alpha over blue"},
      {104, 88, kImgWhite, "a new call starts white"},
      {114, 88, kImgBlue, "the tab leaves a gap"},
      {204, 88, kImgWhite, "the glyph after \\t200"},
      {104, 118, kImgWhite, "before the broken escape"},
      {114, 118, kImgBlue, "nothing after it"},
      {124, 118, kImgBlue, "nothing after it"},
  });
}
}  // namespace
