// Shared ground of the image tests: decoding into an owned image, reading
// pixels back, and checking that nothing an image owned outlives it.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "RenderDll/Common/Images/ImageFile.h"
#include "tests/unit/CoreTest.h"
#include "tests/support/ImageFixtures.h"

using TPixel = std::array<int, 4>;
using TImage = std::unique_ptr<CImageFile>;

class CImageTest : public CCoreTest
{
public:
  static TPixel PixelAt(const CImageFile& image, int x, int y)
  {
    const uint8_t* p = image.mpPixels + ((size_t)y * image.mWidth + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }

protected:
  void SetUp() override
  {
    CCoreTest::SetUp();
    gImageMaxPixels = kImageDefaultMaxPixels;
  }

  void TearDown() override
  {
    gImageMaxPixels = kImageDefaultMaxPixels;
    EXPECT_EQ(LiveImageBlocks(), 0);
  }

  int LiveImageBlocks() const
  {
    int live = 0;
    for (const char* tag : {"CImageFile pixels", "CImageFile indices", "CImageFile palette", "CImageGif data",
                            "CImagePng rows", "ImageLoad", "txImgQuantize", "txImgResample", "txInverseColorMap"})
      live += mHost.mMemory.mfLiveWithTag(tag);
    return live;
  }

  static TImage Decode(const TBytes& data) { return TImage(ImageDecode(data.data(), data.size())); }

  template <class TDecoder>
  static TImage Construct(const TBytes& data)
  {
    return TImage(new TDecoder(data.data(), data.size()));
  }

  // A decoded image is either refused, or whole: a size, both planes, a
  // format, and no error.
  static void ExpectConsistent(const CImageFile* image)
  {
    if (!image)
    {
      EXPECT_NE(gImageError, eImageOk);
      return;
    }
    EXPECT_EQ(gImageError, eImageOk) << gImageErrorText;
    EXPECT_GT(image->mWidth, 0);
    EXPECT_GT(image->mHeight, 0);
    EXPECT_NE(image->mpPixels, nullptr);
    EXPECT_NE(image->mpIndices, nullptr);
    EXPECT_NE(image->mFormat, eImageNone);
  }

  static std::string ErrorText() { return gImageErrorText; }
};
