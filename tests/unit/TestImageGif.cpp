// GIF: palettes of every size, interlacing, transparency, local tables,
// long strings and a full code table, against the indices the fixture was
// written from.
#include <algorithm>

#include "tests/unit/ImageTest.h"

namespace
{
class ImageGifTest : public CImageTest
{
protected:
  static SGifFixture Fixture(int width, int height, int bits, uint32_t seed)
  {
    SGifFixture f;
    f.mnWidth = width;
    f.mnHeight = height;
    f.mnGlobalBits = bits;
    f.mGlobal = PatternBytes((size_t)3 << bits, seed);
    f.mIndices = PatternBytes((size_t)width * height, seed + 1);
    for (size_t i = 0; i < f.mIndices.size(); i++)
      f.mIndices[i] = (uint8_t)((i % 11 < 6 ? f.mIndices[i - i % 11] : f.mIndices[i]) % (1 << bits));
    return f;
  }

  // Pixels through `table` (3 bytes an entry, `entries` of them); an index
  // past it is black. Alpha is 0 throughout.
  static void ExpectImage(const CImageFile& image, const SGifFixture& f, const TBytes& table)
  {
    ASSERT_EQ(image.mWidth, f.mnWidth);
    ASSERT_EQ(image.mHeight, f.mnHeight);
    const size_t entries = table.size() / 3;
    int wrong = 0;
    for (int y = 0; y < f.mnHeight; y++)
      for (int x = 0; x < f.mnWidth; x++)
      {
        const int index = f.mIndices[(size_t)y * f.mnWidth + x];
        TPixel want{0, 0, 0, 0};
        if ((size_t)index < entries)
          want = {table[index * 3], table[index * 3 + 1], table[index * 3 + 2], 0};
        const bool bad = image.mpIndices[(size_t)y * f.mnWidth + x] != index || PixelAt(image, x, y) != want;
        if (bad && wrong++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(ImageGifTest, EveryTableSizeBothVersions)
{
  for (int bits = 1; bits <= 8; bits++)
    for (bool is89a : {false, true})
    {
      SCOPED_TRACE("bits " + std::to_string(bits));
      SGifFixture f = Fixture(23, 9, bits, bits);
      f.mb89a = is89a;
      f.mbComment = is89a;
      TImage image = Decode(WriteGif(f));
      ASSERT_NE(image, nullptr) << ErrorText();
      EXPECT_EQ(image->mFormat, eImageGif);
      EXPECT_EQ(image->mTransIndex, -1);
      ExpectImage(*image, f, f.mGlobal);
      // The palette holds 256 entries, the table's first.
      ASSERT_NE(image->mpPalette, nullptr);
      EXPECT_EQ(TBytes(image->mpPalette, image->mpPalette + f.mGlobal.size()), f.mGlobal);
      EXPECT_EQ(TBytes(image->mpPalette + f.mGlobal.size(), image->mpPalette + 768),
                TBytes(768 - f.mGlobal.size(), 0));
    }
}

TEST_F(ImageGifTest, InterlacedRowsForEveryHeightUpTo17)
{
  for (int height = 1; height <= 17; height++)
  {
    SCOPED_TRACE("height " + std::to_string(height));
    SGifFixture f = Fixture(5, height, 4, height);
    f.mbInterlaced = true;
    TImage image = Decode(WriteGif(f));
    ASSERT_NE(image, nullptr) << ErrorText();
    ExpectImage(*image, f, f.mGlobal);
  }
}

TEST_F(ImageGifTest, TransparentIndexIsRecordedAndAlphaStaysZero)
{
  SGifFixture f = Fixture(6, 6, 3, 7);
  f.mnTransparent = 5;
  TImage image = Decode(WriteGif(f));
  ASSERT_NE(image, nullptr) << ErrorText();
  EXPECT_EQ(image->mTransIndex, 5);
  ExpectImage(*image, f, f.mGlobal);
}

// Mended: a local table was read as image data.
TEST_F(ImageGifTest, LocalTableIsUsedWithOrWithoutAGlobalOne)
{
  for (int global : {0, 8})
  {
    SGifFixture f = Fixture(12, 5, 3, 21);
    f.mnGlobalBits = global;
    f.mGlobal = PatternBytes((size_t)3 << global, 99);
    f.mnLocalBits = 3;
    f.mLocal = PatternBytes(24, 22);
    TImage image = Decode(WriteGif(f));
    ASSERT_NE(image, nullptr) << ErrorText();
    ExpectImage(*image, f, f.mLocal);
  }
}

// Mended: a string longer than 1024 indices overflowed the output stack,
// although such strings are valid; a full table without a clear code made
// entries past the table's end.
TEST_F(ImageGifTest, LongStringsAndAFullTable)
{
  SGifFixture flat = Fixture(1024, 1024, 1, 3);
  std::fill(flat.mIndices.begin(), flat.mIndices.end(), 1);
  TImage image = Decode(WriteGif(flat));
  ASSERT_NE(image, nullptr) << ErrorText();
  ExpectImage(*image, flat, flat.mGlobal);

  for (bool clear : {true, false})
  {
    SGifFixture busy = Fixture(300, 200, 8, 4);
    busy.mIndices = PatternBytes(300 * 200, 5);
    busy.mbClearWhenFull = clear;
    image = Decode(WriteGif(busy));
    ASSERT_NE(image, nullptr) << ErrorText();
    ExpectImage(*image, busy, busy.mGlobal);
  }
}

// Mended: indices past the table read past the palette.
TEST_F(ImageGifTest, IndicesPastTheTableAreBlack)
{
  SGifFixture f = Fixture(16, 4, 2, 9);
  f.mnMinCodeSize = 4;
  for (size_t i = 0; i < f.mIndices.size(); i++)
    f.mIndices[i] = (uint8_t)(i % 16);
  TImage image = Decode(WriteGif(f));
  ASSERT_NE(image, nullptr) << ErrorText();
  ExpectImage(*image, f, f.mGlobal);
}

TEST_F(ImageGifTest, CodeSizesFrom1To11AreDecoded)
{
  for (int size : {1, 2, 9, 11})
  {
    SCOPED_TRACE("code size " + std::to_string(size));
    SGifFixture f = Fixture(40, 30, std::min(size, 8), size);
    f.mnMinCodeSize = size;
    TImage image = Decode(WriteGif(f));
    ASSERT_NE(image, nullptr) << ErrorText();
    ExpectImage(*image, f, f.mGlobal);
  }
}

// Mended: a minimum code size of 0 or above 11 made widths the decoder
// cannot read.
TEST_F(ImageGifTest, CodeSizesOf0And12AreCorrupt)
{
  for (int size : {0, 12, 255})
  {
    TBytes data = WriteGif(Fixture(4, 4, 2, 1));
    data[6 + 7 + 12 + 10] = (uint8_t)size;
    Construct<CImageGif>(data);
    EXPECT_EQ(gImageError, eImageBadFormat);
    EXPECT_EQ(ErrorText(), "corrupt GIF file (bad code size)");
  }
}

// Mended: data ending before the last row left the rest of the index plane
// unwritten and the rest of the pixels opaque black.
TEST_F(ImageGifTest, DataEndingEarlyKeepsWhatWasDecodedAndFillsTheRestWithTheBackground)
{
  for (bool interlaced : {false, true})
  {
    SCOPED_TRACE(interlaced ? "interlaced" : "in order");
    SGifFixture f = Fixture(32, 32, 8, 13);
    f.mIndices = PatternBytes(32 * 32, 14);
    f.mbInterlaced = interlaced;
    f.mnBackground = 77;
    // In the order the file stores them.
    std::vector<size_t> order;
    const std::vector<int> rows = GifInterlacedRows(32);
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++)
        order.push_back((size_t)(interlaced ? rows[y] : y) * 32 + x);
    TBytes stored;
    for (size_t at : order)
      stored.push_back(f.mIndices[at]);
    const TBytes lzw = GifLzw(stored, 8, true);
    TBytes data = WriteGif(f);
    const size_t start = data.size() - 1 - GifSubBlocks(lzw).size();
    data.resize(start);
    const TBytes half(lzw.begin(), lzw.begin() + lzw.size() / 2);
    const TBytes blocks = GifSubBlocks(half);
    data.insert(data.end(), blocks.begin(), blocks.end());
    TImage image = Construct<CImageGif>(data);
    ASSERT_EQ(gImageError, eImageOk) << ErrorText();
    // The decoded indices, then the background to the end.
    size_t decoded = 0;
    while (decoded < order.size() && image->mpIndices[order[decoded]] == f.mIndices[order[decoded]])
      decoded++;
    EXPECT_GE(decoded, 32u);
    EXPECT_LT(decoded, order.size());
    SGifFixture want = f;
    for (size_t i = decoded; i < order.size(); i++)
      want.mIndices[order[i]] = 77;
    ExpectImage(*image, want, f.mGlobal);
  }
}

TEST_F(ImageGifTest, IndicesBeyondTheLastRowAreDropped)
{
  SGifFixture tall = Fixture(7, 9, 4, 15);
  SGifFixture f = tall;
  f.mnHeight = 6;
  TBytes data = WriteGif(tall);
  data[6 + 7 + 48 + 1 + 6] = 6;  // the image descriptor's height
  TImage image = Decode(data);
  ASSERT_NE(image, nullptr) << ErrorText();
  f.mIndices.resize(7 * 6);
  ExpectImage(*image, f, f.mGlobal);
}

TEST_F(ImageGifTest, StructuralFaultsAreBadFormatWithTheirReason)
{
  const TBytes good = WriteGif(Fixture(4, 4, 2, 1));
  const size_t image = 6 + 7 + 12;  // the image separator
  struct SCase
  {
    size_t mnOffset;
    int mnValue;
    const char* mszText;
  };
  const SCase cases[] = {
      {0, 'X', "not a GIF file"},
      {5, 'b', "not a GIF file"},
      {12, 1, "corrupt GIF file (bad screen descriptor)"},
      {image, 0x3B, "corrupt GIF89a file"},
  };
  for (const SCase& c : cases)
  {
    TBytes bad = good;
    bad[c.mnOffset] = (uint8_t)c.mnValue;
    Construct<CImageGif>(bad);
    EXPECT_EQ(gImageError, eImageBadFormat) << c.mszText;
    EXPECT_EQ(ErrorText(), c.mszText);
  }
  SGifFixture bare = Fixture(4, 4, 2, 1);
  bare.mnGlobalBits = 0;
  bare.mGlobal.clear();
  Construct<CImageGif>(WriteGif(bare));
  EXPECT_EQ(ErrorText(), "GIF file without a color table");
  for (int label : {0x00, 0x99})
  {
    TBytes bad = good;
    const uint8_t extension[] = {0x21, (uint8_t)label, 0};
    bad.insert(bad.begin() + image, extension, extension + 3);
    Construct<CImageGif>(bad);
    EXPECT_EQ(ErrorText(), "invalid GIF89 extension");
  }
}

// Mended: a code beyond the next free one walked undefined table entries.
TEST_F(ImageGifTest, CodeBeyondTheNextFreeCodeIsCorrupt)
{
  TBytes data = WriteGif(Fixture(4, 4, 2, 1));
  const size_t lzw = 6 + 7 + 12 + 10 + 1;  // the first data sub-block
  data.resize(lzw);
  // Width 3: clear (4), 0, then 7 while the next free code is 6.
  const uint8_t blocks[] = {2, 0xC4, 0x01, 0, 0x3B};
  data.insert(data.end(), blocks, blocks + sizeof(blocks));
  Construct<CImageGif>(data);
  EXPECT_EQ(ErrorText(), "corrupt GIF file (bad code)");
}
}  // namespace
