// Damaged input: every prefix of each small fixture, and single-byte changes
// to the start of each, must give either a refusal or a whole image, never a
// read or write outside the buffers (the sanitizers watch) and never a leak.
#include <png.h>

#include "tests/unit/ImageTest.h"

namespace
{
// Decodes deliberately damaged copies of small Targa, PCX, GIF, PNG and JPEG files. Fixtures
// builds them in memory, each test cuts or alters them, and Check decodes the result and passes it
// to ExpectConsistent. Pixel values are not compared here, since a damaged file may still decode
// to some image.
class ImageRobustnessTest : public CImageTest
{
protected:
  struct SFixture
  {
    const char* mszName;
    TBytes mData;
  };

  static std::vector<SFixture> Fixtures()
  {
    std::vector<SFixture> all;
    for (int type : {1, 2, 3, 9, 10, 11})
    {
      STgaFixture f;
      f.mnType = type;
      // Grey types take 8 bits, mapped types 16-bit indices and true colour 32 bits.
      f.mnPixelSize = type == 3 || type == 11 ? 8 : type == 1 || type == 9 ? 16 : 32;
      f.mnWidth = 5;
      f.mnHeight = 4;
      f.mnInterleave = type % 3;
      f.mMap.assign(6, 0x445566);
      f.mPixels.assign(20, 3);
      // Breaks the run of equal pixels, and in the mapped types is an index far beyond the six map
      // entries.
      f.mPixels[7] = 0xFFFF;
      all.push_back({"tga", WriteTga(f)});
    }
    SPcxFixture pcx;
    pcx.mnWidth = 5;
    pcx.mnHeight = 3;
    // 0xC1 and 0xFF have the two top bits set, which PCX uses to mark a run count, so they cannot
    // be stored as plain bytes.
    pcx.mIndices = {0xC1, 2, 2, 2, 9, 9, 9, 9, 0xFF, 0, 1, 1, 1, 1, 1};
    pcx.mPalette = PatternBytes(768, 4);
    all.push_back({"pcx", WritePcx(pcx)});
    for (bool interlaced : {false, true})
    {
      SGifFixture gif;
      gif.mnWidth = 9;
      gif.mnHeight = 7;
      gif.mnGlobalBits = 3;
      gif.mGlobal = PatternBytes(24, 5);
      // Only the interlaced file has a local table: 2 bits mean 4 colours, the 12 bytes below.
      gif.mnLocalBits = interlaced ? 2 : 0;
      gif.mLocal = PatternBytes(12, 6);
      gif.mbInterlaced = interlaced;
      gif.mnTransparent = 2;
      gif.mbComment = true;
      gif.mIndices = PatternBytes(63, 7);
      // Keeps every index inside the four-colour local table as well as the global one.
      for (uint8_t& index : gif.mIndices)
        index %= 4;
      all.push_back({"gif", WriteGif(gif)});
    }
    SPngFixture png;
    png.mnWidth = 6;
    png.mnHeight = 5;
    png.mnColorType = PNG_COLOR_TYPE_PALETTE;
    png.mnDepth = 4;
    png.mbInterlaced = true;
    png.mPalette = PatternBytes(48, 8);
    // Covers 3 of the 16 palette entries; PNG treats the rest as opaque.
    png.mTrns = {1, 2, 3};
    for (int i = 0; i < 30; i++)
      png.mSamples.push_back((uint16_t)(i % 16));
    all.push_back({"png", WritePng(png)});
    all.push_back({"jpeg grey", WriteJpeg(16, 16, 1, PatternBytes(256, 9), 75)});
    all.push_back({"jpeg colour", WriteJpeg(16, 8, 3, PatternBytes(384, 10), 75)});
    return all;
  }

  void Check(const TBytes& data)
  {
    // An exact copy, so a read one past the end is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[data.size() ? data.size() : 1]);
    std::copy(data.begin(), data.end(), copy.get());
    TImage image(ImageDecode(copy.get(), data.size()));
    ExpectConsistent(image.get());
  }
};

TEST_F(ImageRobustnessTest, EveryPrefixOfEveryFixture)
{
  for (const SFixture& f : Fixtures())
  {
    SCOPED_TRACE(f.mszName);
    // Runs from the empty input up to and including the complete file.
    for (size_t size = 0; size <= f.mData.size(); size++)
      Check(TBytes(f.mData.begin(), f.mData.begin() + size));
    // The intact file has to decode, otherwise the prefixes would only be exercising an early
    // refusal.
    TImage whole = Decode(f.mData);
    EXPECT_NE(whole, nullptr) << ErrorText();
  }
}

TEST_F(ImageRobustnessTest, SingleByteChangesToTheHeader)
{
  for (const SFixture& f : Fixtures())
  {
    SCOPED_TRACE(f.mszName);
    const size_t header = std::min<size_t>(f.mData.size(), 64);
    for (size_t at = 0; at < header; at++)
      for (int change : {0x00, 0xFF, 0x01, 0x80, 0x7F})
      {
        TBytes bad = f.mData;
        // 0x01 and 0x80 flip one bit, the others replace the byte. A byte of 0x02 becomes 0x00,
        // 0xFF, 0x03, 0x82 and 0x7F in turn.
        bad[at] = change == 0x01 || change == 0x80 ? (uint8_t)(bad[at] ^ change) : (uint8_t)change;
        Check(bad);
      }
  }
}
}  // namespace
