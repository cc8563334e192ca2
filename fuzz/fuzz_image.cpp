// Image decoding of arbitrary data: every decoder is reached through
// ImageDecode, which tries them by content. A decoded image is then
// resampled and quantized, so odd sizes and colours reach those too.
// Images are held to a few megapixels so that a header promising a huge
// image costs no time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "RenderDll/Common/Images/ImageFile.h"
#include "RenderDll/Common/Images/ImageProcess.h"
#include "host/HostLog.h"
#include "tests/support/Files.h"
#include "tests/support/ImageFixtures.h"

namespace
{
void Process(const CImageFile& image, uint8_t choice)
{
  const int count = image.mWidth * image.mHeight;
  if (count > 1 << 16)
    return;
  const int width = image.mWidth / 2 + 1, height = image.mHeight / 3 + 1;
  std::vector<uint8_t> resized((size_t)width * height * 4);
  txImgResample(resized.data(), width, height, image.mpPixels, image.mWidth, image.mHeight);
  // Quantizing is much slower than decoding a small file, so only some
  // inputs pay for it, and none for the nearest-colour map of dithering,
  // which costs the same whatever the image.
  if (choice % 4 != 1)
    return;
  std::vector<uint8_t> indices(count), palette(256 * 4);
  uint8_t* indexPlane = indices.data();
  uint8_t* entries = palette.data();
  int colours = choice & 8 ? 256 : 1 + choice % 40;
  txImgQuantize(image.mpPixels, count, image.mWidth, &indexPlane, &entries, colours, 0);
}
}  // namespace

namespace
{
// TAVRO_WRITE_SEEDS=<dir>: one small image of every kind, made by our own
// encoders, then exit.
void WriteSeedsIfAsked()
{
  const char* dir = getenv("TAVRO_WRITE_SEEDS");
  if (!dir)
    return;
  const std::string base = std::string(dir) + "/";
  const int w = 7, h = 5;
  for (int type : {1, 2, 3, 9, 10, 11})
  {
    STgaFixture tga;
    tga.mnType = type;
    tga.mnWidth = w;
    tga.mnHeight = h;
    tga.mnPixelSize = (type == 1 || type == 9 || type == 3 || type == 11) ? 8 : 32;
    tga.mbMap = type == 1 || type == 9;
    if (tga.mbMap)
      for (int i = 0; i < 16; i++)
        tga.mMap.push_back(0x101010u * (uint32_t)i);
    for (int i = 0; i < w * h; i++)
      tga.mPixels.push_back(tga.mbMap ? (uint32_t)(i % 16) : (type == 3 || type == 11) ? (uint32_t)(i * 7) : 0xFF000000u | (uint32_t)(i * 0x030507));
    WriteBytesFile(base + "tga_" + std::to_string(type), WriteTga(tga));
  }
  SPcxFixture pcx;
  pcx.mnWidth = w;
  pcx.mnHeight = h;
  pcx.mIndices = PatternBytes((size_t)w * h, 1);
  pcx.mPalette = PatternBytes(768, 2);
  WriteBytesFile(base + "pcx", WritePcx(pcx));
  for (int interlaced = 0; interlaced < 2; interlaced++)
  {
    SGifFixture gif;
    gif.mnWidth = w;
    gif.mnHeight = h;
    gif.mnGlobalBits = 4;
    gif.mGlobal = PatternBytes(3 << 4, 3);
    gif.mbInterlaced = interlaced;
    gif.mnTransparent = interlaced ? 3 : -1;
    for (int i = 0; i < w * h; i++)
      gif.mIndices.push_back((uint8_t)(i % 16));
    WriteBytesFile(base + "gif_" + std::to_string(interlaced), WriteGif(gif));
  }
  for (int colorType : {0, 2, 3, 6})
  {
    SPngFixture png;
    png.mnWidth = w;
    png.mnHeight = h;
    png.mnColorType = colorType;
    const int channels = colorType == 2 ? 3 : colorType == 6 ? 4 : 1;
    for (int i = 0; i < w * h * channels; i++)
      png.mSamples.push_back((uint16_t)(colorType == 3 ? i % 4 : (i * 11) & 255));
    if (colorType == 3)
      png.mPalette = PatternBytes(12, 4);
    WriteBytesFile(base + "png_" + std::to_string(colorType), WritePng(png));
  }
  WriteBytesFile(base + "jpeg_grey", WriteJpeg(w, h, 1, PatternBytes((size_t)w * h, 5), 80));
  WriteBytesFile(base + "jpeg_colour", WriteJpeg(w, h, 3, PatternBytes((size_t)w * h * 3, 6), 80));
  _exit(0);  // no exit handlers: libFuzzer would take exit for a crash
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool seeded = (WriteSeedsIfAsked(), true);
  (void)seeded;
  gImageMaxPixels = 1 << 22;
  try
  {
    CImageFile* image = ImageDecode(data, size);
    if (image)
    {
      if (gImageError != eImageOk || image->mWidth <= 0 || image->mHeight <= 0 || !image->mpPixels)
        __builtin_trap();
      Process(*image, size ? data[size - 1] : 0);
    }
    delete image;
  }
  catch (const CHostError&)
  {
    // A controlled fatal error is allowed; a crash is not.
  }
  return 0;
}
