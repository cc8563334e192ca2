// PNG through libpng: every colour type and depth comes out as 8-bit RGBA
// rows. Any failure once the signature matched is reported as out of memory,
// so a damaged PNG stops the search for a decoder.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "RenderDll/Common/Images/ImageFile.h"
#include "RenderDll/Common/Package/HostServices.h"

namespace
{
constexpr size_t kSignatureSize = 8;
constexpr const char* kNoMemory = "Not enough memory";

// The library's errors come back to RunPng by longjmp; its warnings are of no
// use to anyone loading a texture.
void PngError(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t length)
{
  CImagePng& image = *static_cast<CImagePng*>(png_get_io_ptr(png));
  if (length > image.mnReadLeft)
    png_error(png, "Read Error");
  memcpy(out, image.mpReadPos, length);
  image.mpReadPos += length;
  image.mnReadLeft -= length;
}

// What the library holds, released on every way out, an exception from the
// host included.
struct SPngState
{
  png_structp mpPng = nullptr;
  png_infop mpInfo = nullptr;
  png_infop mpEnd = nullptr;
  png_bytep* mpRows = nullptr;

  ~SPngState()
  {
    HostFree(mpRows);
    if (mpPng)
      png_destroy_read_struct(&mpPng, mpInfo ? &mpInfo : nullptr, mpEnd ? &mpEnd : nullptr);
  }
};

// Asks for 8-bit RGBA whatever the file holds; images without alpha get a
// filler of 255, so an opaque picture stays opaque when drawn with blending,
// as it does when saved as JPEG or TGA.
void SetTransforms(png_structp png, png_infop info)
{
  png_uint_32 width, height;
  int depth, colorType;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE)
    png_set_expand(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if (!(colorType & PNG_COLOR_MASK_ALPHA))
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  if (depth < 8)
    png_set_packing(png);
  // png_read_image decodes every pass of an interlaced image only when asked.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

// The library's part. Nothing here has a destructor, since the library's
// errors return by longjmp. False on failure; the error state is set when
// the cause is known.
bool RunPng(CImagePng& image, SPngState& state)
{
  png_structp png = state.mpPng;
  png_infop info = state.mpInfo;
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_read_fn(png, &image, PngRead);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!ImageSizeAllowed(width, height))
    return false;
  SetTransforms(png, info);
  if (png_get_rowbytes(png, info) != (size_t)width * 4 || !image.mfAlloc((int)width, (int)height))
    return false;
  state.mpRows = (png_bytep*)HostAlloc(sizeof(png_bytep) * height, "CImagePng rows");
  if (!state.mpRows)
    return false;
  for (png_uint_32 y = 0; y < height; y++)
    state.mpRows[y] = image.mpPixels + (size_t)y * width * 4;
  png_read_image(png, state.mpRows);
  png_read_end(png, state.mpEnd);
  return true;
}
}  // namespace

CImagePng::CImagePng(const uint8_t* data, size_t size)
{
  if (!data || size < kSignatureSize || png_sig_cmp(data, 0, kSignatureSize) != 0)
  {
    ImageSetError(eImageBadFormat, "Not a PNG file");
    return;
  }
  mbSignature = true;
  mpReadPos = data;
  mnReadLeft = size;
  SPngState state;
  state.mpPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (state.mpPng)
  {
    state.mpInfo = png_create_info_struct(state.mpPng);
    state.mpEnd = png_create_info_struct(state.mpPng);
  }
  if (!state.mpInfo || !state.mpEnd || !RunPng(*this, state))
  {
    if (gImageError == eImageOk)
      ImageSetError(eImageOutOfMemory, kNoMemory);
    return;
  }
  mFormat = eImagePng;
}
