// Pictures of every file format drawn with blending on the system's OpenGL:
// an opaque picture stays opaque whichever format it was saved in.
#include <png.h>

#include "GLImageTest.h"

namespace
{
class CGLPictureImage : public CGLImageTest
{
protected:
  void mfWriteFile(const std::string& name, const TBytes& bytes)
  {
    std::ofstream file(std::filesystem::path(mTexDir) / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
};

// Mended: a PNG without an alpha channel came out with alpha 0, so a picture
// drawn with the usual blending vanished where the same picture as JPEG or
// TGA covered what was below.
TEST_F(CGLPictureImage, OpaquePicturesCoverWhatIsBelowInEveryFormat)
{
  constexpr int kSize = 8;
  const int pixels = kSize * kSize;
  SPngFixture rgb;
  rgb.mnWidth = rgb.mnHeight = kSize;
  rgb.mnColorType = PNG_COLOR_TYPE_RGB;
  for (int i = 0; i < pixels; i++)
    rgb.mSamples.insert(rgb.mSamples.end(), {255, 0, 0});
  SPngFixture grey = rgb;
  grey.mnColorType = PNG_COLOR_TYPE_GRAY;
  grey.mSamples.assign(pixels, 255);
  SPngFixture paletted = rgb;
  paletted.mnColorType = PNG_COLOR_TYPE_PALETTE;
  paletted.mSamples.assign(pixels, 0);
  paletted.mPalette = {255, 0, 0};
  TBytes jpeg;
  {
    TBytes samples;
    for (int i = 0; i < pixels; i++)
      samples.insert(samples.end(), {255, 0, 0});
    jpeg = WriteJpeg(kSize, kSize, 3, samples, 100);
  }
  mfWriteFile("pic_rgb.png", WritePng(rgb));
  mfWriteFile("pic_grey.png", WritePng(grey));
  mfWriteFile("pic_paletted.png", WritePng(paletted));
  mfWriteFile("pic_jpeg.jpg", jpeg);
  mfWriteImage("pic_tga", kSize, kSize, std::vector<uint32_t>(pixels, ImgArgb(kImgRed)));
  struct SCase
  {
    const char* mszName;
    TRGB mColor;
    int mnTolerance;
  };
  const SCase cases[] = {
      {"pic_rgb", kImgRed, 2},   {"pic_grey", kImgWhite, 2}, {"pic_paletted", kImgRed, 2},
      {"pic_jpeg", kImgRed, 8},  {"pic_tga", kImgRed, 2},
  };
  mfOpenFrame();
  mfClear(kImgBlue);
  std::vector<CTestEffector> effectors(std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++)
  {
    STexture* texture = mpGL->mfLoadTexture(cases[i].mszName, 0, 0);
    ASSERT_NE(texture, nullptr) << cases[i].mszName;
    // SRC_ALPHA, ONE_MINUS_SRC_ALPHA in white: the picture's own alpha decides.
    mfFixed(effectors[i], texture, kStateNoDepthTest | 0x65, kImgWhite);
    mfSquare(&effectors[i].mEf, 10.0f + 30.0f * i, 10, 20);
  }
  mfRead();
  for (size_t i = 0; i < std::size(cases); i++)
    EXPECT_TRUE(mfNear(20 + 30 * int(i), 20, cases[i].mColor, cases[i].mnTolerance)) << cases[i].mszName;
}
}  // namespace
