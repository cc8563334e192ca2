// JPEG from memory: grey and colour images, damaged streams, and the memory
// source's behaviour at the end of the data.
#include <cstdio>

#include <jpeglib.h>

#include <cstdlib>

#include "tests/unit/ImageTest.h"

namespace
{
class ImageJpegTest : public CImageTest
{
protected:
  // Smooth content, which a JPEG keeps close to the source.
  static TBytes Gradient(int width, int height, int components)
  {
    TBytes samples;
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
        for (int c = 0; c < components; c++)
          samples.push_back((uint8_t)((x * 4 + y * 2 + c * 60) % 256 / 2 + 40));
    return samples;
  }

  // The library's own decode through its memory source: the samples our
  // decoder must reproduce exactly.
  static TBytes Reference(const TBytes& data, int& components)
  {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), data.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    components = cinfo.output_components;
    const size_t stride = (size_t)cinfo.output_width * components;
    TBytes samples(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height)
    {
      JSAMPROW row = samples.data() + stride * cinfo.output_scanline;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return samples;
  }
};

TEST_F(ImageJpegTest, GreyAndColourMatchTheLibraryAndStayNearTheSource)
{
  for (int components : {1, 3})
  {
    SCOPED_TRACE("components " + std::to_string(components));
    const int width = 21, height = 17;
    const TBytes source = Gradient(width, height, components);
    const TBytes data = WriteJpeg(width, height, components, source, 95);
    TImage image = Decode(data);
    ASSERT_NE(image, nullptr) << ErrorText();
    EXPECT_EQ(image->mFormat, eImageJpeg);
    ASSERT_EQ(image->mWidth, width);
    ASSERT_EQ(image->mHeight, height);
    int refComponents = 0;
    const TBytes reference = Reference(data, refComponents);
    ASSERT_EQ(refComponents, components);
    int wrong = 0, far = 0;
    for (int i = 0; i < width * height; i++)
    {
      const TPixel got = PixelAt(*image, i % width, i / width);
      for (int c = 0; c < 3; c++)
      {
        const int k = components == 1 ? 0 : c;
        wrong += got[c] != reference[(size_t)i * components + k];
        far += abs(got[c] - source[(size_t)i * components + k]) > 12;
      }
      wrong += got[3] != 255;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(far, 0);
  }
}

// Mended: the source answered a request for more data with none, so a
// stream cut inside the scan made the library ask forever.
TEST_F(ImageJpegTest, StreamCutInsideTheScanEndsWithWhatItHas)
{
  const TBytes data = WriteJpeg(64, 64, 3, Gradient(64, 64, 3), 90);
  const TBytes cut(data.begin(), data.begin() + data.size() * 2 / 3);
  TImage image = Decode(cut);
  ASSERT_NE(image, nullptr) << ErrorText();
  EXPECT_EQ(image->mFormat, eImageJpeg);
  EXPECT_EQ(PixelAt(*image, 0, 0)[3], 255);
}

// Mended: a skip past the end moved the read pointer out of the buffer.
TEST_F(ImageJpegTest, MarkerLongerThanTheDataStopsAtTheEnd)
{
  const TBytes data = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x', 'i', 'f'};
  EXPECT_EQ(Construct<CImageJpg>(data)->mFormat, eImageNone);
  EXPECT_EQ(gImageError, eImageBadFormat);
  EXPECT_NE(ErrorText(), "");
}

TEST_F(ImageJpegTest, OtherDataIsBadFormatWithTheLibrarysText)
{
  Construct<CImageJpg>(TBytes{'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(gImageError, eImageBadFormat);
  EXPECT_NE(ErrorText(), "");
  Construct<CImageJpg>(TBytes{});
  EXPECT_EQ(gImageError, eImageBadFormat);
}

TEST_F(ImageJpegTest, FourComponentImageIsRefused)
{
  const TBytes data = WriteJpeg(8, 8, 4, TBytes(8 * 8 * 4, 100), 90);
  Construct<CImageJpg>(data);
  EXPECT_EQ(gImageError, eImageBadFormat);
  EXPECT_EQ(ErrorText(), "Unsupported JPEG color space");
}
}  // namespace
