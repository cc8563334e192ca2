// The texture fillers' conversions, byte by byte, into surfaces whose pitch
// is wider than their rows.
#include <cstring>

#include "D3DTest.h"
#include "RenderDll/Quarn_dll/D3DTextures.h"

namespace
{
// A locked surface of width x height texels of `bytes` each, with 8 spare
// bytes per row, filled with 0xEE so untouched bytes show.
struct SSurface
{
  std::vector<uint8_t> mBits;
  SD3DLocked mLocked;
  SSurface(int width, int height, int bytes)
  {
    const int pitch = width * bytes + 8;
    mBits.assign((size_t)pitch * (size_t)height, 0xEE);
    mLocked = {mBits.data(), pitch, width, height};
  }
  uint16_t mfTexel16(int x, int y) const
  {
    uint16_t texel;
    memcpy(&texel, mBits.data() + (size_t)y * (size_t)mLocked.mnPitch + 2 * (size_t)x, 2);
    return texel;
  }
};

std::vector<uint16_t> Fill16(EPixFormat which, const std::vector<uint32_t>& pixels, int width, int height)
{
  SPixFormat format{};
  CD3DTexFiller* filler = D3DMakeFiller(which, &format);
  SSurface surface(width, height, 2);
  filler->mfUploadMipmap({width, height, pixels.data(), 0}, surface.mLocked);
  D3DFreeFiller(filler);
  std::vector<uint16_t> texels;
  for (int y = 0; y < height; y++)
  {
    for (int x = 0; x < width; x++)
      texels.push_back(surface.mfTexel16(x, y));
    EXPECT_EQ(surface.mBits[(size_t)y * (size_t)surface.mLocked.mnPitch + 2 * (size_t)width], 0xEE)
        << "past the row";
  }
  return texels;
}

std::vector<uint16_t> FillBump(EPixFormat which, const std::vector<uint8_t>& heights, int width, int height)
{
  SPixFormat format{};
  CD3DTexFiller* filler = D3DMakeFiller(which, &format);
  EXPECT_TRUE(filler->mfReadsHeights());
  SSurface surface(width, height, 2);
  filler->mfUploadMipmap({width, height, heights.data(), 0}, surface.mLocked);
  D3DFreeFiller(filler);
  std::vector<uint16_t> texels;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      texels.push_back(surface.mfTexel16(x, y));
  return texels;
}
}  // namespace

class CD3DFill : public CCoreTest
{
};

TEST_F(CD3DFill, SixteenBitConversions)
{
  const std::vector<uint32_t> pixels = {0x80FF8040, 0x00FF8040, 0xFFFFFFFF, 0x00000000, 0x7F08F0A8, 0x01070307};
  const int width = 3, height = 2;
  EXPECT_EQ(Fill16(ePF1555, pixels, width, height),
            (std::vector<uint16_t>{0xFE08, 0x7E08, 0xFFFF, 0x0000, 0x87D5, 0x8000}));
  EXPECT_EQ(Fill16(ePF0555, pixels, width, height),
            (std::vector<uint16_t>{0x7E08, 0x7E08, 0x7FFF, 0x0000, 0x07D5, 0x0000}));
  EXPECT_EQ(Fill16(ePF4444, pixels, width, height),
            (std::vector<uint16_t>{0x8F84, 0x0F84, 0xFFFF, 0x0000, 0x70FA, 0x0000}));
  EXPECT_EQ(Fill16(ePF0565, pixels, width, height),
            (std::vector<uint16_t>{0xFC08, 0xFC08, 0xFFFF, 0x0000, 0x0F95, 0x0000}));
}

TEST_F(CD3DFill, Copies32BitRowsAtThePitchAndOnlyWhatFits)
{
  const std::vector<uint32_t> pixels = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
  SPixFormat format{};
  CD3DTexFiller* filler = D3DMakeFiller(ePF8888, &format);
  SSurface surface(1, 2, 4);
  filler->mfUploadMipmap({2, 2, pixels.data(), 0}, surface.mLocked);
  D3DFreeFiller(filler);
  uint32_t first, second;
  memcpy(&first, surface.mBits.data(), 4);
  memcpy(&second, surface.mBits.data() + surface.mLocked.mnPitch, 4);
  EXPECT_EQ(first, 0x11223344u);
  EXPECT_EQ(second, 0x99AABBCCu);
  EXPECT_EQ(surface.mBits[4], 0xEE);
}

TEST_F(CD3DFill, BumpSlopesWrapAtTheEdgesAndSaturate)
{
  // One row: the neighbours of the edges are across the map, and a full
  // step of 255 saturates instead of wrapping to the other sign.
  const std::vector<uint8_t> row = {0, 255, 0, 200, 100, 150};
  const std::vector<uint16_t> u8v8 = FillBump(ePFBumpU8V8, row, 6, 1);
  // du per texel: x0 in a pit (h below both) -> l-h = 150, saturated; x1
  // l=0 r=0 -> 0; x2 in a pit -> 255, saturated; x3 l=0 r=100 -> -100; x4 in
  // a pit -> l-h = 100; x5 l=100 r=0 -> 100.
  const int du[] = {127, 0, 127, -100, 100, 100};
  for (int x = 0; x < 6; x++)
    EXPECT_EQ(u8v8[(size_t)x], (uint16_t)(du[x] & 0xFF)) << x;

  const std::vector<uint8_t> steep = {0, 255, 0};
  const std::vector<uint16_t> clipped = FillBump(ePFBumpU8V8, steep, 3, 1);
  EXPECT_EQ(clipped, (std::vector<uint16_t>{0x0080, 0x0000, 0x007F}));

  // A column: dv is the row above minus the row below.
  const std::vector<uint8_t> column = {10, 50, 30};
  const std::vector<uint16_t> dv = FillBump(ePFBumpU8V8, column, 1, 3);
  EXPECT_EQ(dv, (std::vector<uint16_t>{(uint16_t)((30 - 50) & 0xFF) << 8, (uint16_t)((10 - 30) & 0xFF) << 8,
                                      (uint16_t)((50 - 10) << 8)}));

  // The 5/5/6 layout keeps the top five bits of each signed slope and a full luminance.
  const std::vector<uint16_t> u5v5 = FillBump(ePFBumpU5V5L6, steep, 3, 1);
  EXPECT_EQ(u5v5, (std::vector<uint16_t>{0xFC10, 0xFC00, 0xFC0F}));
}

TEST_F(CD3DFill, CompressedLevelsAreCopiedAsTheyAre)
{
  const uint8_t block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  SPixFormat format{};
  CD3DTexFiller* filler = D3DMakeFiller(ePFDXT3, &format);
  std::vector<uint8_t> bits(20, 0xEE);
  filler->mfUploadMipmap({4, 4, block, 16}, {bits.data(), 16, 4, 4});
  D3DFreeFiller(filler);
  EXPECT_EQ(memcmp(bits.data(), block, 16), 0);
  EXPECT_EQ(bits[16], 0xEE);
}
