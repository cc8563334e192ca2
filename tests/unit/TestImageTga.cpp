// Targa: every image type, pixel size, origin and interleave, raw and
// run-length, against the source values the fixture was written from.
#include <climits>
#include <cstring>
#include <functional>

#include "tests/unit/ImageTest.h"

namespace
{
// Writes Targa files from known source values, decodes them and compares each pixel with a colour
// worked out separately. Shape sets up the fixture, SourceValues or a constant fill supplies the
// pixels, WriteTga encodes them, and TrueColour or MapColour says what ExpectPixels should find.
// The later tests alter single header bytes or sizes and check the error code or text instead.
class ImageTgaTest : public CImageTest
{
};

// Repeats the top three bits at the bottom so that the full range is reached: 31 gives 255, 16
// gives 132 and 0 stays 0.
int Expand5(int v)
{
  return v << 3 | v >> 2;
}

// The decoded colour of a 0xAARRGGBB source value stored at `bits`.
TPixel TrueColour(uint32_t argb, int bits)
{
  const int r = argb >> 16 & 255, g = argb >> 8 & 255, b = argb & 255, a = argb >> 24;
  switch (bits)
  {
  // Only the low byte is stored, and it is spread over all three colours.
  case 8:
    return {b, b, b, 255};
  // Five bits of each colour survive, and alpha is opaque whatever the sixteenth bit holds.
  case 15:
  case 16:
    return {Expand5(r >> 3), Expand5(g >> 3), Expand5(b >> 3), 255};
  case 24:
    return {r, g, b, 255};
  default:
    return {r, g, b, a};
  }
}

// A colour-map entry as decoded: alpha always 0.
TPixel MapColour(uint32_t rgb, int entryBits)
{
  // Alpha is overwritten below, so a 32-bit entry can be treated as a 24-bit one.
  TPixel c = TrueColour(rgb, entryBits == 32 ? 24 : entryBits);
  c[3] = 0;
  return c;
}

// Source values with runs (longer than one packet, some crossing rows) and
// stretches without repeats.
std::vector<uint32_t> SourceValues(int count, uint32_t mask, uint32_t seed)
{
  const TBytes noise = PatternBytes((size_t)count * 4, seed);
  std::vector<uint32_t> values(count);
  for (int i = 0; i < count; i++)
  {
    // With 407 pixels, positions 135 to 274 all copy pixel 135, a run longer than the 128 pixels
    // one packet can hold. Elsewhere the first three of every seven are equal and the other four
    // are independent: 14, 15 and 16 share a value, 17 to 20 do not.
    const int source = (i >= count / 3 && i < count / 3 + 140) ? count / 3 : (i % 7 < 3 ? i - i % 7 : i);
    uint32_t v;
    memcpy(&v, noise.data() + (size_t)source * 4, 4);
    // Drops the bits the file cannot keep, so the stored list can serve directly as the expected
    // values.
    values[i] = v & mask;
  }
  return values;
}

// The fixture's pixels are listed row by row from the top left of the picture, whatever origin or
// interleave the file is written with. The colour function turns each source value into the
// expected pixel.
void ExpectPixels(const CImageFile& image, const STgaFixture& f, const std::function<TPixel(uint32_t)>& colour)
{
  int wrong = 0;
  for (int y = 0; y < f.mnHeight; y++)
    for (int x = 0; x < f.mnWidth; x++)
    {
      const TPixel want = colour(f.mPixels[(size_t)y * f.mnWidth + x]);
      const TPixel got = CImageTest::PixelAt(image, x, y);
      // The count rises on each mismatch, but only the first three are printed; the total is
      // checked at the end.
      if (got != want && wrong++ < 3)
        ADD_FAILURE() << "pixel " << x << "," << y << " got " << got[0] << " " << got[1] << " " << got[2]
                      << " " << got[3] << " want " << want[0] << " " << want[1] << " " << want[2] << " "
                      << want[3];
    }
  EXPECT_EQ(wrong, 0);
}

// The odd width and the 11 rows do not divide evenly into interleave groups of two or four. The ID
// field grows with the interleave, so the image data does not start at one fixed offset. The
// caller still has to supply the pixels and any map.
STgaFixture Shape(int type, int bits, bool top, int interleave)
{
  STgaFixture f;
  f.mnType = type;
  f.mnPixelSize = bits;
  f.mbTopOrigin = top;
  f.mnInterleave = interleave;
  f.mnWidth = 37;
  f.mnHeight = 11;
  f.mnIdLength = interleave * 3;
  return f;
}

// Mended: 16-bit grey (a grey byte and an alpha byte) came out as 5-5-5
// colour, and rows stored right to left came out mirrored.
TEST_F(ImageTgaTest, TrueColourAndGreyEveryDepthOriginAndInterleave)
{
  struct SCase
  {
    int mnType;
    int mnBits;
    uint32_t mnMask;  // the source bits the file keeps
  };
  // Narrow colour depths can keep all source bits in the mask because TrueColour reduces them
  // itself. The 16-bit grey mask keeps the grey in the low byte and the alpha in the top one.
  const SCase cases[] = {{2, 8, 0xFF},   {2, 15, ~0u},  {2, 16, ~0u},        {2, 24, ~0u},  {2, 32, ~0u},
                         {3, 8, 0xFF},   {3, 16, 0xFF0000FF}, {10, 8, 0xFF},  {10, 15, ~0u}, {10, 16, ~0u},
                         {10, 24, ~0u},  {10, 32, ~0u}, {11, 8, 0xFF},       {11, 16, 0xFF0000FF}};
  for (const SCase& c : cases)
    for (bool top : {false, true})
      for (bool rightToLeft : {false, true})
        for (int interleave : {0, 1, 2, 3})
        {
          SCOPED_TRACE("type " + std::to_string(c.mnType) + " bits " + std::to_string(c.mnBits) + " top " +
                       std::to_string(top) + " right to left " + std::to_string(rightToLeft) + " interleave " +
                       std::to_string(interleave));
          STgaFixture f = Shape(c.mnType, c.mnBits, top, interleave);
          f.mbRightToLeft = rightToLeft;
          f.mPixels = SourceValues(f.mnWidth * f.mnHeight, c.mnMask, c.mnBits);
          TImage image = Decode(WriteTga(f));
          ASSERT_NE(image, nullptr) << ErrorText();
          EXPECT_EQ(image->mFormat, eImageTga);
          EXPECT_EQ(image->mDepth, c.mnBits);
          ASSERT_EQ(image->mWidth, f.mnWidth);
          ASSERT_EQ(image->mHeight, f.mnHeight);
          // The mask doubles as the mark of a grey and alpha case, which TrueColour would wrongly
          // read as 5-5-5 colour.
          const bool greyAlpha = c.mnMask == 0xFF0000FF;
          ExpectPixels(*image, f, [&](uint32_t v) {
            return greyAlpha ? TPixel{(int)(v & 255), (int)(v & 255), (int)(v & 255), (int)(v >> 24)}
                             : TrueColour(v, c.mnBits);
          });
        }
}

TEST_F(ImageTgaTest, ColourMappedEveryIndexAndEntrySize)
{
  for (int type : {1, 9})
    for (int bits : {8, 16})
      for (int entryBits : {8, 15, 16, 24, 32})
        for (int interleave : {0, 2})
        {
          SCOPED_TRACE("type " + std::to_string(type) + " bits " + std::to_string(bits) + " entry " +
                       std::to_string(entryBits));
          STgaFixture f = Shape(type, bits, interleave == 2, interleave);
          // The 200 entries then answer to indices 5 to 204.
          f.mnMapFirst = 5;
          f.mnMapEntrySize = entryBits;
          const TBytes noise = PatternBytes(200 * 3, entryBits);
          for (int i = 0; i < 200; i++)
            f.mMap.push_back(noise[i * 3] << 16 | noise[i * 3 + 1] << 8 | noise[i * 3 + 2]);
          // Indices below the map's first entry, past its end and, for 16
          // bits, past the whole table.
          std::vector<uint32_t> indices = SourceValues(f.mnWidth * f.mnHeight, 0xFF, 3);
          // These values do not fit an 8-bit index, so they are set only for the wide one.
          if (bits == 16)
            indices[7] = 40000, indices[8] = 16383, indices[9] = 65535;
          f.mPixels = indices;
          TImage image = Decode(WriteTga(f));
          ASSERT_NE(image, nullptr) << ErrorText();
          ExpectPixels(*image, f, [&](uint32_t index) -> TPixel {
            // Indices without an entry come out fully zero, not as the nearest entry.
            if (index < 5 || index >= 205)
              return {0, 0, 0, 0};
            return MapColour(f.mMap[index - 5], entryBits);
          });
        }
}

// Mended: the map of an earlier file showed through where this file's map
// had no entry.
TEST_F(ImageTgaTest, EntriesOutsideThisFilesMapAreBlankWhateverCameBefore)
{
  // Fills all 256 entries with white, so anything left behind would be visible in the second
  // image.
  STgaFixture first = Shape(1, 8, true, 0);
  first.mMap.assign(256, 0xFFFFFF);
  first.mPixels.assign(first.mnWidth * first.mnHeight, 7);
  ASSERT_NE(Decode(WriteTga(first)), nullptr);

  STgaFixture second = first;
  // The second map covers only 100 to 103. Index 7 was white in the first file and must now be
  // blank, while 101 is the second new entry.
  second.mnMapFirst = 100;
  second.mMap.assign(4, 0x102030);
  second.mPixels.assign(second.mnWidth * second.mnHeight, 7);
  second.mPixels[1] = 101;
  TImage image = Decode(WriteTga(second));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(PixelAt(*image, 0, 0), (TPixel{0, 0, 0, 0}));
  EXPECT_EQ(PixelAt(*image, 1, 0), (TPixel{0x10, 0x20, 0x30, 0}));
}

TEST_F(ImageTgaTest, TrueColourImageSkipsAMapNobodyIndexes)
{
  STgaFixture f = Shape(2, 24, false, 0);
  // Nine 16-bit entries put 18 bytes ahead of the pixels. A decoder that did not step over them
  // would read the image six pixels out of place.
  f.mbMap = true;
  f.mnMapEntrySize = 16;
  f.mMap.assign(9, 0x123456);
  f.mPixels = SourceValues(f.mnWidth * f.mnHeight, 0xFFFFFF, 9);
  TImage image = Decode(WriteTga(f));
  ASSERT_NE(image, nullptr) << ErrorText();
  ExpectPixels(*image, f, [](uint32_t v) { return TrueColour(v, 24); });
}

TEST_F(ImageTgaTest, HeadersItCannotTakeAreBadFormatWithTheirReason)
{
  struct SCase
  {
    int mnOffset;
    int mnValue;
    const char* mszText;
  };
  // Offsets into a colour-mapped 8-bit header: 1 map type, 2 image type,
  // 5/6 map length, 7 entry size, 16 pixel size.
  const SCase cases[] = {
      {2, 4, "Unknown Targa image type"},
      {2, 0, "Unknown Targa image type"},
      {1, 0, "Mapped image with bad color map type"},
      {7, 12, "Unknown colormap pixel size"},
      {16, 24, "Unknown pixel size"},
      {16, 0, "Unknown pixel size"},
  };
  STgaFixture f = Shape(1, 8, true, 0);
  f.mMap.assign(4, 0);
  f.mPixels.assign(f.mnWidth * f.mnHeight, 0);
  // Each case alters one byte of this valid file, so the refusal can only come from that byte.
  const TBytes good = WriteTga(f);
  for (const SCase& c : cases)
  {
    TBytes bad = good;
    bad[c.mnOffset] = (uint8_t)c.mnValue;
    TImage image = Construct<CImageTga>(bad);
    EXPECT_EQ(gImageError, eImageBadFormat) << c.mszText;
    EXPECT_EQ(ErrorText(), c.mszText);
  }
  TBytes badTrueColour = good;
  // True colour has its own set of pixel sizes: 24 is refused above for a mapped image but is
  // valid here, so 12 is used.
  badTrueColour[2] = 2;
  badTrueColour[16] = 12;
  Construct<CImageTga>(badTrueColour);
  EXPECT_EQ(ErrorText(), "Unknown pixel size");
}

TEST_F(ImageTgaTest, ColourMapMayEndAt16382Entries)
{
  // Starting at 16000, 382 entries end exactly at the limit of 16382 and 383 go one past it.
  for (int length : {382, 383})
  {
    STgaFixture f = Shape(9, 16, true, 0);
    f.mnMapFirst = 16000;
    f.mMap.assign(length, 0xABCDEF);
    // Every pixel uses the last entry, 16381 in the accepted case, so the highest slot is really
    // read.
    f.mPixels.assign(f.mnWidth * f.mnHeight, 16000 + length - 1);
    TImage image = Construct<CImageTga>(WriteTga(f));
    if (length == 382)
    {
      ASSERT_EQ(gImageError, eImageOk) << ErrorText();
      EXPECT_EQ(PixelAt(*image, 3, 3), (TPixel{0xAB, 0xCD, 0xEF, 0}));
    }
    else
      EXPECT_EQ(ErrorText(), "Too many colors in colormap");
  }
}

TEST_F(ImageTgaTest, SizesOfZeroAndBeyondTheLimitAreRefusedBeforeAllocating)
{
  STgaFixture f = Shape(10, 24, true, 0);
  f.mnWidth = 0;
  EXPECT_EQ(Decode(WriteTga(f)), nullptr);
  EXPECT_EQ(gImageError, eImageBadFormat);

  // 65535 x 65535 x 4 bytes does not fit 32 bits; the data cannot hold it
  // either.
  f.mnWidth = 1;
  f.mnHeight = 1;
  f.mPixels = {0};
  TBytes huge = WriteTga(f);
  // Bytes 12 to 15 hold the width and height as two 16-bit numbers.
  huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
  // Taken after the file is built, so the comparison below covers the decode alone.
  const uint64_t allocsBefore = mHost.mMemory.mnAllocs;
  EXPECT_EQ(Decode(huge), nullptr);
  EXPECT_EQ(ErrorText(), "Truncated Targa file");
  EXPECT_EQ(mHost.mMemory.mnAllocs, allocsBefore);

  // 11 x 10 is 110 pixels, just over this limit. All 110 are supplied, so the file cannot be
  // refused as truncated instead.
  gImageMaxPixels = 100;
  f.mnWidth = 11;
  f.mnHeight = 10;
  f.mPixels.assign(110, 0x123456);
  EXPECT_EQ(Decode(WriteTga(f)), nullptr);
  EXPECT_EQ(gImageError, eImageOutOfMemory);
  EXPECT_EQ(ErrorText(), "Image too large (11 x 10)");
}

TEST_F(ImageTgaTest, SizeCheckNeverOverflows)
{
  // 8192 x 8192 is 67108864 pixels and still allowed; one more column is not.
  EXPECT_TRUE(ImageSizeAllowed(8192, 8192));
  EXPECT_FALSE(ImageSizeAllowed(8193, 8192));
  EXPECT_FALSE(ImageSizeAllowed(65535, 65535));
  EXPECT_FALSE(ImageSizeAllowed(INT_MAX, INT_MAX));
  // The low 32 bits of this width are zero, so it checks that the size is not cut down before it
  // is judged.
  EXPECT_FALSE(ImageSizeAllowed(1LL << 40, 1));
  EXPECT_FALSE(ImageSizeAllowed(0, 5));
  // Must directly follow the zero-width call, whose error it reads: an empty size is a bad format,
  // while one over the limit is reported as out of memory.
  EXPECT_EQ(gImageError, eImageBadFormat);
  EXPECT_FALSE(ImageSizeAllowed(5, -1));
}
}  // namespace
