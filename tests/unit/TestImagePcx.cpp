// PCX: 8-bit paletted images of up to 640 x 480, decoded against the
// indices and palette the fixture was written from.
#include "tests/unit/ImageTest.h"

namespace
{
class ImagePcxTest : public CImageTest
{
protected:
  static SPcxFixture Fixture(int width, int height, uint32_t seed)
  {
    SPcxFixture f;
    f.mnWidth = width;
    f.mnHeight = height;
    f.mPalette = PatternBytes(768, seed);
    f.mIndices = PatternBytes((size_t)width * height, seed + 1);
    // Runs, and values with both top bits set, which must be stored as runs.
    for (size_t i = 0; i < f.mIndices.size(); i += 9)
      for (size_t k = i; k < i + 4 && k < f.mIndices.size(); k++)
        f.mIndices[k] = (uint8_t)(0xC0 + i % 64);
    return f;
  }

  static void ExpectImage(const CImageFile& image, const SPcxFixture& f)
  {
    ASSERT_EQ(image.mWidth, f.mnWidth);
    ASSERT_EQ(image.mHeight, f.mnHeight);
    ASSERT_NE(image.mpPalette, nullptr);
    EXPECT_EQ(TBytes(image.mpPalette, image.mpPalette + 768), f.mPalette);
    int wrong = 0;
    for (int y = 0; y < f.mnHeight; y++)
      for (int x = 0; x < f.mnWidth; x++)
      {
        const int index = f.mIndices[(size_t)y * f.mnWidth + x];
        const TPixel want{f.mPalette[index * 3], f.mPalette[index * 3 + 1], f.mPalette[index * 3 + 2], 0};
        wrong += image.mpIndices[(size_t)y * f.mnWidth + x] != index || PixelAt(image, x, y) != want;
      }
    EXPECT_EQ(wrong, 0);
  }
};

// Mended: bytes-per-line was ignored, so every row after the first of an
// odd-width image slid by its pad byte.
TEST_F(ImagePcxTest, OddAndEvenWidthsWithPaddedLines)
{
  for (int width : {1, 2, 13, 64, 65})
    for (int lineBytes : {0, 80})
    {
      SCOPED_TRACE("width " + std::to_string(width) + " line bytes " + std::to_string(lineBytes));
      SPcxFixture f = Fixture(width, 7, width);
      f.mnLineBytes = lineBytes;
      TImage image = Decode(WritePcx(f));
      ASSERT_NE(image, nullptr) << ErrorText();
      EXPECT_EQ(image->mFormat, eImagePcx);
      ExpectImage(*image, f);
    }
}

TEST_F(ImagePcxTest, ZeroBytesPerLineMeansTheWidth)
{
  SPcxFixture f = Fixture(13, 4, 5);
  f.mnLineBytes = 13;
  f.mnFieldLineBytes = 0;
  TImage image = Decode(WritePcx(f));
  ASSERT_NE(image, nullptr) << ErrorText();
  ExpectImage(*image, f);
}

// Mended: the palette was taken from the last 768 bytes whatever stood before
// them, so a file one byte short loaded with every colour shifted.
TEST_F(ImagePcxTest, PaletteIsTakenOnlyBehindItsMarker)
{
  SPcxFixture f = Fixture(9, 3, 11);
  const TBytes good = WritePcx(f);
  TBytes oneShort(good.begin(), good.end() - 1);
  SPcxFixture bare = f;
  bare.mbMarker = false;
  for (const TBytes& data : {oneShort, WritePcx(bare)})
  {
    EXPECT_EQ(Decode(data), nullptr);
    Construct<CImagePcx>(data);
    EXPECT_EQ(gImageError, eImageBadFormat);
    EXPECT_EQ(ErrorText(), "PCX file without a 256-color palette");
  }
  TImage image = Decode(good);
  ASSERT_NE(image, nullptr) << ErrorText();
  ExpectImage(*image, f);
}

TEST_F(ImagePcxTest, EmptyRunsAddNoPixels)
{
  SPcxFixture f = Fixture(9, 3, 12);
  TBytes data = WritePcx(f);
  const uint8_t empty[] = {0xC0, 0x55, 0xC0, 0x00};
  data.insert(data.begin() + 128, empty, empty + 4);
  TImage image = Decode(data);
  ASSERT_NE(image, nullptr) << ErrorText();
  ExpectImage(*image, f);
}

// A run may go on past the end of a line, through its pad byte, into the
// next line; what falls on a pad byte is dropped.
TEST_F(ImagePcxTest, RunsCrossLineEnds)
{
  SPcxFixture f = Fixture(3, 3, 2);
  TBytes data = WritePcx(f);
  const uint8_t runs[] = {0xC6, 7, 5, 0xC3, 9, 10, 11};
  data.erase(data.begin() + 128, data.end() - 769);
  data.insert(data.begin() + 128, runs, runs + sizeof runs);
  f.mIndices = {7, 7, 7, 7, 7, 5, 9, 9, 10};
  TImage image = Decode(data);
  ASSERT_NE(image, nullptr) << ErrorText();
  ExpectImage(*image, f);
}

TEST_F(ImagePcxTest, LargestSizeLoadsAndOneMoreIsNotAPcx)
{
  SPcxFixture f = Fixture(640, 480, 3);
  TImage image = Decode(WritePcx(f));
  ASSERT_NE(image, nullptr) << ErrorText();
  ExpectImage(*image, f);

  for (int width : {641, 640 + 65536 / 2})
  {
    SPcxFixture wide = Fixture(1, 1, 3);
    TBytes data = WritePcx(wide);
    data[8] = (uint8_t)((width - 1) & 0xFF);
    data[9] = (uint8_t)((width - 1) >> 8);
    Construct<CImagePcx>(data);
    EXPECT_EQ(gImageError, eImageBadFormat);
    EXPECT_EQ(ErrorText(), "not a PCX file");
  }
}

// Mended: a file of several planes was read as if it had one.
TEST_F(ImagePcxTest, MoreThanOnePlaneIsRefused)
{
  SPcxFixture f = Fixture(8, 2, 4);
  f.mnPlanes = 3;
  Construct<CImagePcx>(WritePcx(f));
  EXPECT_EQ(gImageError, eImageBadFormat);
  EXPECT_EQ(ErrorText(), "PCX file with more than one plane");
}

TEST_F(ImagePcxTest, DataEndingBeforeTheLastRowIsTruncated)
{
  SPcxFixture f = Fixture(16, 16, 8);
  TBytes data = WritePcx(f);
  // Keep the header and the palette, drop most of the pixel data.
  TBytes cut(data.begin(), data.begin() + 140);
  cut.insert(cut.end(), data.end() - 769, data.end());
  Construct<CImagePcx>(cut);
  EXPECT_EQ(ErrorText(), "Truncated PCX file");
}
}  // namespace
