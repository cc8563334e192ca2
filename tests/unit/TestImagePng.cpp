// PNG: every colour type and depth comes out as 8-bit RGBA, checked against
// the samples the file was written from.
#include <png.h>

#include "tests/unit/ImageTest.h"

namespace
{
// Writes PNG files from known samples and checks that the decoder returns them as 8-bit RGBA.
// Fixture makes pseudo-random samples for a colour type and depth, WritePng encodes them, and
// ExpectImage compares each decoded pixel with Expected, which works out the colour from the
// samples alone. Channels gives the sample stride to both Fixture and Expected, so the two must
// agree on it. The later tests cover transparency, cut files, foreign data and the size limit.
class ImagePngTest : public CImageTest
{
protected:
  static int Channels(int colorType)
  {
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    // Grey and palette images both store one sample a pixel.
    default:
      return 1;
    }
  }

  static SPngFixture Fixture(int colorType, int depth, uint32_t seed)
  {
    SPngFixture f;
    f.mnWidth = 13;
    f.mnHeight = 9;
    f.mnColorType = colorType;
    f.mnDepth = depth;
    const size_t count = (size_t)f.mnWidth * f.mnHeight * Channels(colorType);
    const TBytes noise = PatternBytes(count * 2, seed);
    // This is the highest index, not the count: at depth 4 it is 15, and the palette below gets 16
    // entries or 48 bytes. Zero marks a type without a palette.
    const int entries = colorType == PNG_COLOR_TYPE_PALETTE ? (1 << depth) - 1 : 0;
    for (size_t i = 0; i < count; i++)
    {
      const int v = noise[i * 2] << 8 | noise[i * 2 + 1];
      // Two noise bytes make a 16-bit value, which is then cut to the range of the depth: 0 to 15
      // at depth 4, the full value at 16. Palette indices thus stay inside the table.
      f.mSamples.push_back((uint16_t)(entries ? v % (entries + 1) : v & ((1 << depth) - 1)));
    }
    if (entries)
      f.mPalette = PatternBytes((size_t)(entries + 1) * 3, seed + 1);
    return f;
  }

  // An 8-bit value of a sample at `depth`: low depths scaled up, 16 bits
  // cut to their high byte.
  static int To8(int v, int depth)
  {
    if (depth == 16)
      return v >> 8;
    // The division leaves no remainder for depths 1, 2 and 4, where the factors are 255, 85 and
    // 17: a 2-bit sample of 2 becomes 170.
    return depth == 8 ? v : v * 255 / ((1 << depth) - 1);
  }

  static TPixel Expected(const SPngFixture& f, int x, int y)
  {
    const int channels = Channels(f.mnColorType);
    // The first sample of the pixel: for RGB at x 2, y 1 and width 13 that is (13 + 2) * 3 = 45.
    const uint16_t* s = f.mSamples.data() + ((size_t)y * f.mnWidth + x) * channels;
    const int d = f.mnDepth;
    switch (f.mnColorType)
    {
    case PNG_COLOR_TYPE_GRAY:
      return {To8(s[0], d), To8(s[0], d), To8(s[0], d), 255};
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return {To8(s[0], d), To8(s[0], d), To8(s[0], d), To8(s[1], d)};
    case PNG_COLOR_TYPE_RGB:
      return {To8(s[0], d), To8(s[1], d), To8(s[2], d), 255};
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return {To8(s[0], d), To8(s[1], d), To8(s[2], d), To8(s[3], d)};
    default:
    {
      const int i = s[0];
      // The transparency list may be shorter than the palette; entries past its end are opaque.
      const int alpha = (size_t)i < f.mTrns.size() ? f.mTrns[i] : 255;
      return {f.mPalette[i * 3], f.mPalette[i * 3 + 1], f.mPalette[i * 3 + 2], alpha};
    }
    }
  }

  static void ExpectImage(const CImageFile& image, const SPngFixture& f)
  {
    ASSERT_EQ(image.mWidth, f.mnWidth);
    ASSERT_EQ(image.mHeight, f.mnHeight);
    int wrong = 0;
    for (int y = 0; y < f.mnHeight; y++)
      for (int x = 0; x < f.mnWidth; x++)
        if (PixelAt(image, x, y) != Expected(f, x, y) && wrong++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y;
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(ImagePngTest, EveryColourTypeAndDepth)
{
  struct SCase
  {
    int mnType;
    int mnDepth;
  };
  // These are all 15 pairs of type and depth that PNG allows; depths below 8 exist only for grey
  // and palette.
  const SCase cases[] = {
      {PNG_COLOR_TYPE_GRAY, 1},      {PNG_COLOR_TYPE_GRAY, 2},       {PNG_COLOR_TYPE_GRAY, 4},
      {PNG_COLOR_TYPE_GRAY, 8},      {PNG_COLOR_TYPE_GRAY, 16},      {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {PNG_COLOR_TYPE_RGB, 8},      {PNG_COLOR_TYPE_RGB, 16},
      {PNG_COLOR_TYPE_RGB_ALPHA, 8}, {PNG_COLOR_TYPE_RGB_ALPHA, 16}, {PNG_COLOR_TYPE_PALETTE, 1},
      {PNG_COLOR_TYPE_PALETTE, 2},   {PNG_COLOR_TYPE_PALETTE, 4},    {PNG_COLOR_TYPE_PALETTE, 8},
  };
  for (const SCase& c : cases)
    for (bool interlaced : {false, true})
    {
      SCOPED_TRACE("type " + std::to_string(c.mnType) + " depth " + std::to_string(c.mnDepth) + " interlaced " +
                   std::to_string(interlaced));
      SPngFixture f = Fixture(c.mnType, c.mnDepth, c.mnType * 16 + c.mnDepth);
      f.mbInterlaced = interlaced;
      TImage image = Decode(WritePng(f));
      ASSERT_NE(image, nullptr) << ErrorText();
      EXPECT_EQ(image->mFormat, eImagePng);
      // Palette images are expanded to RGBA too, so no palette is kept for them.
      EXPECT_EQ(image->mpPalette, nullptr);
      ExpectImage(*image, f);
    }
}

// Palette transparency becomes alpha; a grey or RGB key does not (the image
// has no alpha channel, so alpha is the filler, 255).
TEST_F(ImagePngTest, TransparencyChunks)
{
  SPngFixture palette = Fixture(PNG_COLOR_TYPE_PALETTE, 4, 5);
  // Six alphas for 16 entries: indices 6 to 15 must come out as 255.
  palette.mTrns = {0, 64, 128, 200, 255, 17};
  TImage image = Decode(WritePng(palette));
  ASSERT_NE(image, nullptr) << ErrorText();
  ExpectImage(*image, palette);

  for (int type : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB})
  {
    SPngFixture keyed = Fixture(type, 8, 6);
    // The key takes its value from the first sample, so a grey image has at least one pixel that
    // matches it. Expected ignores mTrns for these types and still asks for alpha 255.
    keyed.mTrns = {0, (uint8_t)keyed.mSamples[0]};
    image = Decode(WritePng(keyed));
    ASSERT_NE(image, nullptr) << ErrorText();
    ExpectImage(*image, keyed);
  }
}

TEST_F(ImagePngTest, TruncatedFileIsOutOfMemoryAndStopsTheSearch)
{
  const TBytes data = WritePng(Fixture(PNG_COLOR_TYPE_RGB, 8, 1));
  // The cuts fall right after the signature, inside the IHDR chunk, in the head of the chunk after
  // it, halfway, and one byte before the end, inside the checksum of IEND.
  for (size_t size : {size_t(8), size_t(20), size_t(40), data.size() / 2, data.size() - 1})
  {
    const TBytes cut(data.begin(), data.begin() + size);
    EXPECT_EQ(Decode(cut), nullptr) << size;
    EXPECT_EQ(gImageError, eImageOutOfMemory) << size;
    EXPECT_EQ(ErrorText(), "Not enough memory");
  }
}

TEST_F(ImagePngTest, OtherDataIsNotAPng)
{
  Construct<CImagePng>(WriteGif([] {
    SGifFixture f;
    f.mnWidth = f.mnHeight = 2;
    f.mnGlobalBits = 1;
    f.mGlobal.assign(6, 0);
    f.mIndices.assign(4, 0);
    return f;
  }()));
  EXPECT_EQ(gImageError, eImageBadFormat);
  EXPECT_EQ(ErrorText(), "Not a PNG file");
  // The start of a true signature is not enough when the data end before its 8 bytes do.
  Construct<CImagePng>(TBytes{0x89, 'P', 'N'});
  EXPECT_EQ(ErrorText(), "Not a PNG file");
}

TEST_F(ImagePngTest, SizeBeyondTheLimitIsRefusedBeforeDecoding)
{
  // The fixture has 13 * 9 = 117 pixels, just over this limit.
  gImageMaxPixels = 100;
  Construct<CImagePng>(WritePng(Fixture(PNG_COLOR_TYPE_RGB, 8, 2)));
  EXPECT_EQ(gImageError, eImageOutOfMemory);
  EXPECT_EQ(ErrorText(), "Image too large (13 x 9)");
}
}  // namespace
