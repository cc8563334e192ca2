// Choosing the decoder by content, loading files, the error state and its
// report, and images that meet an allocator that refuses.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/HostLog.h"
#include "tests/unit/ImageTest.h"

namespace
{
// Feeds small images of five formats, built in memory by the fixture writers, through Decode and
// ImageLoad, and checks the format found, the error state and the behaviour when the host's
// allocator refuses. The builders give valid data, which tests use whole, cut short or patch at
// fixed byte offsets to provoke a refusal. The error state is global and keeps its value until
// something sets it, so some tests plant a known error first to see whether it is cleared or kept.
// Files go to one temporary directory, which TearDown deletes.
class ImageDecodeTest : public CImageTest
{
protected:
  static TBytes SmallTga()
  {
    STgaFixture f;
    f.mnType = 2;
    f.mnPixelSize = 24;
    f.mnWidth = f.mnHeight = 2;
    f.mPixels = {0x010203, 0x040506, 0x070809, 0x0A0B0C};
    return WriteTga(f);
  }

  static TBytes SmallPcx()
  {
    SPcxFixture f;
    f.mnWidth = f.mnHeight = 2;
    f.mIndices = {1, 2, 3, 4};
    f.mPalette = PatternBytes(768, 1);
    return WritePcx(f);
  }

  static TBytes SmallGif()
  {
    SGifFixture f;
    f.mnWidth = f.mnHeight = 2;
    // Two bits make a table of 4 entries, so 12 bytes, and the indices 0 to 3 use each entry once.
    f.mnGlobalBits = 2;
    f.mGlobal = PatternBytes(12, 2);
    f.mIndices = {0, 1, 2, 3};
    return WriteGif(f);
  }

  static TBytes SmallPng()
  {
    SPngFixture f;
    f.mnWidth = f.mnHeight = 2;
    f.mnColorType = PNG_COLOR_TYPE_RGB;
    f.mSamples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    return WritePng(f);
  }

  static TBytes SmallJpeg() { return WriteJpeg(8, 8, 1, TBytes(64, 128), 90); }

  void TearDown() override
  {
    // The error_code overload does not throw, so a test that wrote no file, and has no directory
    // to delete, still reaches the base TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(Dir(), ignored);
    CImageTest::TearDown();
  }

  static std::filesystem::path Dir() { return std::filesystem::temp_directory_path() / "tavro_image_tests"; }

  std::string WriteFile(const char* name, const TBytes& data)
  {
    std::filesystem::create_directories(Dir());
    const std::string path = (Dir() / name).string();
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before the caller loads it by the returned path.
    std::ofstream(path, std::ios::binary).write((const char*)data.data(), (std::streamsize)data.size());
    return path;
  }
};

TEST_F(ImageDecodeTest, EachFormatIsFoundByContentWhateverTheFileName)
{
  struct SCase
  {
    TBytes mData;
    int mnFormat;
    const char* mszName;  // a name that lies about the content
  };
  const SCase cases[] = {
      {SmallPng(), eImagePng, "picture.tga"},  {SmallGif(), eImageGif, "picture.jpg"},
      {SmallPcx(), eImagePcx, "picture.png"},  {SmallJpeg(), eImageJpeg, "picture.gif"},
      {SmallTga(), eImageTga, "picture.pcx"},
  };
  for (const SCase& c : cases)
  {
    TImage decoded = Decode(c.mData);
    ASSERT_NE(decoded, nullptr) << c.mszName << ": " << ErrorText();
    EXPECT_EQ(decoded->mFormat, c.mnFormat);
    TImage loaded(ImageLoad(WriteFile(c.mszName, c.mData).c_str()));
    ASSERT_NE(loaded, nullptr) << c.mszName;
    EXPECT_EQ(loaded->mFormat, c.mnFormat);
    // Success must leave eImageOk, whatever refusals the search met before the right decoder.
    EXPECT_EQ(gImageError, eImageOk);
  }
}

TEST_F(ImageDecodeTest, ConstructionResetsTheErrorState)
{
  // A stale error is planted so that the reset by the constructor can be seen.
  ImageSetError(eImageIoError, "left over");
  TImage image = Construct<CImageTga>(SmallTga());
  EXPECT_EQ(gImageError, eImageOk);
  EXPECT_EQ(ErrorText(), "");
  // A null detail must read back as empty text, not as the previous one.
  ImageSetError(eImageBadFormat, nullptr);
  EXPECT_EQ(ErrorText(), "");
}

TEST_F(ImageDecodeTest, DamagedPngStopsTheSearchWithItsOwnError)
{
  TBytes png = SmallPng();
  // This removes the 12 bytes of the closing IEND chunk and 8 bytes before it. The signature stays
  // whole, so the data still count as a PNG.
  png.resize(png.size() - 20);
  EXPECT_EQ(Decode(png), nullptr);
  // Damage behind a good signature is expected as out of memory, not bad format, and no later
  // decoder may replace that verdict.
  EXPECT_EQ(gImageError, eImageOutOfMemory);
  EXPECT_EQ(ErrorText(), "Not enough memory");
}

TEST_F(ImageDecodeTest, DataNoDecoderTakesEndsWithTheTargaVerdict)
{
  // Seven bytes are fewer than the 18 of a Targa header, hence the text about truncation.
  EXPECT_EQ(Decode(TBytes{'n', 'o', 't', 'h', 'i', 'n', 'g'}), nullptr);
  EXPECT_EQ(gImageError, eImageBadFormat);
  EXPECT_EQ(ErrorText(), "Truncated Targa header");
  EXPECT_EQ(Decode(TBytes{}), nullptr);
  EXPECT_EQ(ImageDecode(nullptr, 0), nullptr);
}

// Mended: every refusal ended with the Targa decoder's text, even for data
// that were plainly another format by their signature.
TEST_F(ImageDecodeTest, RefusedDataReportTheDecoderWhoseSignatureTheyCarry)
{
  SGifFixture bare;
  bare.mnWidth = bare.mnHeight = 2;
  bare.mIndices = {0, 1, 2, 3};
  const TBytes bareGif = WriteGif(bare);  // no global table, and no local one
  TBytes aspectGif = SmallGif();
  // Offset 12 is the last byte of the screen descriptor, after 6 signature bytes and 6 of the
  // descriptor's 7.
  aspectGif[12] = 49;
  TBytes widePcx = SmallPcx();
  // The field is little-endian: 0x80 and 0x02 give 0x0280, which is 640. Counted from column 0
  // that is a width of 641, one past the largest accepted.
  widePcx[8] = 0x80, widePcx[9] = 0x02;  // xmax 640
  TBytes planarPcx = SmallPcx();
  planarPcx[65] = 3;
  const TBytes cmyk = WriteJpeg(8, 8, 4, TBytes(8 * 8 * 4, 100), 90);
  struct SCase
  {
    TBytes mData;
    const char* mszText;
  };
  const SCase cases[] = {
      {bareGif, "GIF file without a color table"},
      {aspectGif, "corrupt GIF file (bad screen descriptor)"},
      {widePcx, "not a PCX file"},
      {planarPcx, "PCX file with more than one plane"},
      {cmyk, "Unsupported JPEG color space"},
  };
  for (const SCase& c : cases)
  {
    EXPECT_EQ(Decode(c.mData), nullptr) << c.mszText;
    EXPECT_EQ(gImageError, eImageBadFormat) << c.mszText;
    EXPECT_EQ(ErrorText(), c.mszText);
  }
}

TEST_F(ImageDecodeTest, MissingFileGivesNullAndLeavesTheErrorAlone)
{
  // The planted error must survive: a file that cannot be opened returns null without touching the
  // state, so callers cannot learn of it from gImageError.
  ImageSetError(eImageIoError, "earlier");
  EXPECT_EQ(ImageLoad("/nonexistent/tavro/picture.png"), nullptr);
  EXPECT_EQ(gImageError, eImageIoError);
  EXPECT_EQ(ErrorText(), "earlier");
  EXPECT_EQ(ImageLoad(nullptr), nullptr);
}

TEST_F(ImageDecodeTest, ReportFormatsNameKindAndDetail)
{
  struct SCase
  {
    int mnCode;
    const char* mszDetail;
    const char* mszName;
    const char* mszText;
  };
  // Between them the cases cover each optional part: without a name the quoted prefix goes, and
  // without a detail the parentheses go.
  const SCase cases[] = {
      {eImageIoError, "Short read", "a.tga", "'a.tga': IO error (Short read)!\n"},
      {eImageOutOfMemory, nullptr, "b.png", "'b.png': Out of memory!\n"},
      {eImageBadFormat, "Unknown Targa image type", nullptr, "Bad format (Unknown Targa image type)!\n"},
  };
  for (const SCase& c : cases)
  {
    ImageSetError(c.mnCode, c.mszDetail);
    // The report ends in the host's fatal error, which throws here, so the text is read from the
    // log afterwards.
    EXPECT_THROW(ImageReportError(c.mszName), CHostError);
    EXPECT_EQ(mHost.mLog.mfLastFatal(), c.mszText);
  }
  // With eImageOk there is nothing to report and the call simply returns.
  ImageSetError(eImageOk, nullptr);
  EXPECT_NO_THROW(ImageReportError("c.gif"));
}

// A host without error handling returns null: the image reports out of
// memory and owns nothing.
TEST_F(ImageDecodeTest, RefusedAllocationIsOutOfMemory)
{
  for (const char* tag : {"CImageFile pixels", "CImageFile indices", "CImageFile palette"})
    for (const TBytes& data : {SmallTga(), SmallPcx(), SmallGif(), SmallPng(), SmallJpeg()})
    {
      // With false the refused allocation returns null; the next test passes true to make it
      // raise.
      mHost.mMemory.mfFailTag(tag, false);
      TImage image = Decode(data);
      // Pixels and indices are expected to be allocated for all five formats, a palette only for
      // PCX and GIF. For the other three a refused palette tag has nothing to hit, so nothing is
      // asserted.
      const bool usesTag = std::string(tag) != "CImageFile palette" || data == SmallPcx() || data == SmallGif();
      if (usesTag)
      {
        EXPECT_EQ(image, nullptr) << tag;
        EXPECT_EQ(gImageError, eImageOutOfMemory) << tag;
      }
      // Disarm the failure before the next round, so that only the tag under test is refused.
      mHost.mMemory.mfFailTag(nullptr, false);
    }
}

// A host that raises: the error passes through with the decoder's name in
// the unwind history, and the libraries' state is released on the way.
TEST_F(ImageDecodeTest, RaisedAllocationFailurePassesThroughCleanly)
{
  for (const TBytes& data : {SmallTga(), SmallPcx(), SmallGif(), SmallPng(), SmallJpeg()})
  {
    mHost.mMemory.mfFailTag("CImageFile pixels", true);
    EXPECT_THROW(Decode(data), CHostError);
    const auto history = mHost.mLog.mfUnwindHistory();
    ASSERT_FALSE(history.empty());
    // Unwinding runs from the inside out, so the last entry is the outermost function passed:
    // ImageDecode here, ImageLoad when the data come from a file.
    EXPECT_EQ(history.back(), "ImageDecode");
    // The exception leaves no image for the test to own, so blocks taken before the failure must
    // have been freed during unwinding.
    EXPECT_EQ(LiveImageBlocks(), 0);
  }
  mHost.mMemory.mfFailTag("CImageFile pixels", true);
  EXPECT_THROW(ImageLoad(WriteFile("raise.png", SmallPng()).c_str()), CHostError);
  EXPECT_EQ(mHost.mLog.mfUnwindHistory().back(), "ImageLoad");
}
}  // namespace
