// Fixture for image tests on the system's OpenGL (llvmpipe on Linux): the
// renderer opened on the real driver with a frame begun, pictures of the
// test's own as image files, batches drawn in the 2D pixel space (y down,
// larger z nearer), and the frame read back and probed with a tolerance for
// the rasteriser's rounding. The frame ends in TearDown, where a pending
// driver error is fatal.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GLOpenTest.h"
#include "GLRBTest.h"
#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "RenderDll/Common/Textures/TextureTable.h"
#include "Shared/Interface/ViewRecords.h"
#include "tests/support/ImageFixtures.h"

using TRGB = std::array<int, 3>;

inline constexpr TRGB kImgRed = {255, 0, 0};
inline constexpr TRGB kImgGreen = {0, 255, 0};
inline constexpr TRGB kImgBlue = {0, 0, 255};
inline constexpr TRGB kImgWhite = {255, 255, 255};
inline constexpr TRGB kImgBlack = {0, 0, 0};

// Opaque 0xAARRGGBB of a colour.
inline uint32_t ImgArgb(const TRGB& c, int alpha = 255)
{
  return uint32_t(alpha) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
}

// A point of the read frame and the colour expected there.
struct SImgProbe
{
  int mnX, mnY;
  TRGB mColor;
  const char* mszWhat;
};

// The block font: glyph cells in the top 16 rows of a 32 x 32 picture, each
// cell a solid block.
struct SFontCell
{
  int mnX, mnWidth;
  TRGB mColor;
};
inline constexpr SFontCell kGlyph0 = {0, 8, kImgWhite};  // "!" and every character without its own
inline constexpr SFontCell kGlyphA = {8, 8, kImgRed};
inline constexpr SFontCell kGlyphB = {16, 4, kImgGreen};
inline constexpr SFontCell kGlyphC = {24, 6, kImgWhite};
inline constexpr int kGlyphHeight = 16;

class CGLImageTest : public CGLOpenTest
{
protected:
  std::vector<uint8_t> mFrame;
  std::string mTexDir;
  std::vector<int> mSlots;  // effector slots the test filled
  bool mbFrame = false;

  void SetUp() override
  {
    CGLOpenTest::SetUp();
    mfUseSystemLibrary();
    mTexDir = (std::filesystem::path(mSystemDir) / "Textures").string();
    std::filesystem::create_directories(mTexDir);
    gHost.mszTexturesPath = mTexDir.c_str();
  }

  void TearDown() override
  {
    for (int slot : mSlots)
      if (gpEffectors)
        gpEffectors[slot] = nullptr;
    if (mbFrame && mpGL->mbOpened)
      mpGL->mfEndFrame();
    CGLOpenTest::TearDown();
    gHost.mszTexturesPath = nullptr;
  }

  // Opens the renderer on the system's library and begins a frame.
  void mfOpenFrame()
  {
    ASSERT_EQ(mfOpen("Lumex.opengl32"), 1) << mHost.mLog.mfLastFatal();
    mpGL->mfEye = 0;
    mpGL->mfBeginFrame();
    mbFrame = true;
  }

  // Colour and depth cleared, the depth to its far end.
  void mfClear(const TRGB& c, int alpha = 255)
  {
    mpGL->mfClearScreen(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, alpha / 255.0f, 3);
  }

  // A picture file in the textures folder: 0xAARRGGBB pixels, top row first.
  void mfWriteImage(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels)
  {
    STgaFixture tga;
    tga.mnPixelSize = 32;
    tga.mbTopOrigin = true;
    tga.mnWidth = width;
    tga.mnHeight = height;
    tga.mPixels = pixels;
    const TBytes bytes = WriteTga(tga);
    std::ofstream file(std::filesystem::path(mTexDir) / (name + ".tga"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  STexture* mfWhite() { return mpGL->mfLoadTexture("T00/white", 0x4000, 0); }

  // Prints at (x, y) and draws the glyphs at once.
  void mfPrint(const char* text, int x, int y)
  {
    mHost.mnTextX = x;
    mHost.mnTextY = y;
    ASSERT_EQ(mpGL->mfPrintText(text, 0, 1), 1) << text;
  }

  // "Font_medium" as the block font: glyphs for '!' to 'C', each character
  // printed in its colour and alpha, blended over what is below.
  void mfInstallBlockFont()
  {
    std::vector<uint32_t> pixels(32 * 32, 0);
    for (const SFontCell& cell : {kGlyph0, kGlyphA, kGlyphB, kGlyphC})
      for (int y = 0; y < kGlyphHeight; y++)
        for (int x = cell.mnX; x < cell.mnX + cell.mnWidth; x++)
          pixels[size_t(y) * 32 + x] = ImgArgb(cell.mColor);
    mfWriteImage("Font_medium", 32, 32, pixels);

    const int count = 'C' - '!' + 1;
    std::vector<uint8_t> offsets = {uint8_t(count), 0, 0, 0};
    for (int i = 0; i < count; i++)
    {
      const int c = '!' + i;
      const SFontCell& cell = c == 'A' ? kGlyphA : c == 'B' ? kGlyphB : c == 'C' ? kGlyphC : kGlyph0;
      for (int value : {cell.mnX, 0, cell.mnWidth, kGlyphHeight})
      {
        offsets.push_back(uint8_t(value));
        offsets.push_back(0);
      }
    }
    std::ofstream ofs(std::filesystem::path(mSystemDir) / "Font_medium.ofs", std::ios::binary);
    ofs.write(reinterpret_cast<const char*>(offsets.data()), std::streamsize(offsets.size()));
    ofs.close();
    std::ofstream script(std::filesystem::path(mEffectorsDir) / "fonts.tes");
    script << ".StartScript\n.Effector 'Font_medium'\n{\n  Layer\n  {\n    Map = Font_medium\n"
              "    Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)\n    rgbGen = FromClient\n    AlphaGen = FromClient\n"
              "    ClampTexCoords\n  }\n}\n.EndScript\n";
  }

  // A 3D view of the whole screen without a world: the eye at the origin
  // looking down +x, up +z, 90 degrees across (100 units to the side at 100
  // ahead is the screen's edge).
  SRenderView mfWorldlessView() const
  {
    SRenderView view{};
    view.mnWidth = mpGL->mnWidth;
    view.mnHeight = mpGL->mnHeight;
    view.mfFovX = 90.0f;
    view.mfFovY = 73.739795f;
    view.mnFlags = kViewNoWorld;
    return view;
  }

  // `ef` with one layer of `texture` in a fixed colour.
  void mfFixed(CTestEffector& ef, STexture* texture, uint32_t state, const TRGB& c, int alpha = 255)
  {
    ef.mfMake(1, texture, state, mpGL->mfGetDrawFunc(0));
    ef[0].meRgbGen = eRGB_Fixed;
    const uint8_t color[4] = {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(alpha)};
    memcpy(ef[0].mColor, color, 4);
  }

  // Puts `ef` into the effector table, where the pipeline finds it.
  void mfRegister(CTestEffector& ef, int slot, int sort)
  {
    ef.mEf.mnSort = sort;
    ef.mEf.mnSlot = slot;
    gpEffectors[slot] = &ef.mEf;
    mSlots.push_back(slot);
  }

  // One batch of a square from (x, y) to (x + size, y + size) at depth z;
  // on the screen its corners run clockwise, or counter-clockwise (the side
  // OpenGL calls front) when `front` is set.
  void mfSquare(CEffector* ef, float x, float y, float size, float z = 0.0f, bool front = false)
  {
    mpGL->mfRB_Start(ef, nullptr);
    SRenderBuffer& rb = *mpGL->mpRB;
    const float corners[4][2] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    for (int i = 0; i < 4; i++)
    {
      const int at = front ? 3 - i : i;
      rb.mpPositions[at][0] = corners[i][0];
      rb.mpPositions[at][1] = corners[i][1];
      rb.mpPositions[at][2] = z;
      rb.mpBaseTexCoords[at][0] = (i == 1 || i == 2) ? 1.0f : 0.0f;
      rb.mpBaseTexCoords[at][1] = i >= 2 ? 1.0f : 0.0f;
    }
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    memcpy(rb.mpIndices, indices, sizeof indices);
    rb.mnVerts = 4;
    rb.mnIndices = 6;
    mpGL->mfRB_End();
  }

  void mfRead()
  {
    mFrame.assign(size_t(mpGL->mnWidth) * mpGL->mnHeight * 4, 0);
    mpGL->mfReadPixels(mFrame.data());
  }

  // A pixel of the read frame, from the top left.
  TRGB mfAt(int x, int y) const
  {
    const uint8_t* at = &mFrame[(size_t(y) * mpGL->mnWidth + x) * 4];
    return {at[0], at[1], at[2]};
  }

  int mfAlphaAt(int x, int y) const { return mFrame[(size_t(y) * mpGL->mnWidth + x) * 4 + 3]; }

  ::testing::AssertionResult mfNear(int x, int y, const TRGB& want, int tolerance = 2) const
  {
    const TRGB got = mfAt(x, y);
    for (size_t c = 0; c < want.size(); c++)
      if (got[c] < want[c] - tolerance || got[c] > want[c] + tolerance)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << got[0] << ", " << got[1]
                                             << ", " << got[2] << "), want (" << want[0] << ", " << want[1] << ", "
                                             << want[2] << ")";
    return ::testing::AssertionSuccess();
  }

  void mfExpectProbes(const std::vector<SImgProbe>& probes) const
  {
    for (const SImgProbe& p : probes)
      EXPECT_TRUE(mfNear(p.mnX, p.mnY, p.mColor)) << p.mszWhat;
  }
};
