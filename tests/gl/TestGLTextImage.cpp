// Text drawn in a bitmap font on the system's OpenGL: where each glyph lands
// by its width, the spacing and the space, and the colours the escapes give.
#include "GLImageTest.h"

namespace
{
// The font picture: glyph cells in the top 16 rows of a 32 x 32 picture,
// each cell a solid block.
struct SCell
{
  int mnX, mnWidth;
  TRGB mColor;
};
constexpr SCell kGlyph0 = {0, 8, kImgWhite};  // "!" and every character without its own
constexpr SCell kGlyphA = {8, 8, kImgRed};
constexpr SCell kGlyphB = {16, 4, kImgGreen};
constexpr SCell kGlyphC = {24, 6, kImgWhite};
constexpr int kGlyphHeight = 16;
constexpr int kCount = 'C' - '!' + 1;

class CGLTextSystem : public CGLImageTest
{
protected:
  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfInstallTestFont();
    mfOpenFrame();
    mpGL->mfSetFont(0);
  }

  void mfInstallTestFont()
  {
    std::vector<uint32_t> pixels(32 * 32, 0);
    for (const SCell& cell : {kGlyph0, kGlyphA, kGlyphB, kGlyphC})
      for (int y = 0; y < kGlyphHeight; y++)
        for (int x = cell.mnX; x < cell.mnX + cell.mnWidth; x++)
          pixels[size_t(y) * 32 + x] = ImgArgb(cell.mColor);
    mfWriteImage("Font_medium", 32, 32, pixels);

    std::vector<uint8_t> offsets = {uint8_t(kCount), 0, 0, 0};
    for (int i = 0; i < kCount; i++)
    {
      const int c = '!' + i;
      const SCell& cell = c == 'A' ? kGlyphA : c == 'B' ? kGlyphB : c == 'C' ? kGlyphC : kGlyph0;
      for (int value : {cell.mnX, 0, cell.mnWidth, kGlyphHeight})
      {
        offsets.push_back(uint8_t(value));
        offsets.push_back(0);
      }
    }
    std::ofstream ofs(std::filesystem::path(mSystemDir) / "Font_medium.ofs", std::ios::binary);
    ofs.write(reinterpret_cast<const char*>(offsets.data()), std::streamsize(offsets.size()));
    ofs.close();
    // The picture in the colour and alpha each character is printed in,
    // blended over what is below.
    std::ofstream script(std::filesystem::path(mEffectorsDir) / "fonts.tes");
    script << ".StartScript\n.Effector 'Font_medium'\n{\n  Layer\n  {\n    Map = Font_medium\n"
              "    Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)\n    rgbGen = FromClient\n    AlphaGen = FromClient\n"
              "    ClampTexCoords\n  }\n}\n.EndScript\n";
  }

  // Prints at (x, y) and draws the glyphs at once.
  void mfPrint(const char* text, int x, int y)
  {
    mHost.mnTextX = x;
    mHost.mnTextY = y;
    ASSERT_EQ(mpGL->mfPrintText(text, 0, 1), 1) << text;
  }

  // The middle of a glyph of the first row printed at y 50.
  static int mfMid(int x, const SCell& cell) { return x + cell.mnWidth / 2; }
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
