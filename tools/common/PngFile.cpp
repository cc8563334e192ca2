/*
 * Encodes 8-bit RGB or RGBA pixels as a PNG file through libpng. PngWriteFile checks the sizes and
 * owns the file and the table of row pointers, while WriteRows makes the libpng calls. When one of
 * those fails, PngError stores the message and jumps back into WriteRows, which frees the libpng
 * structures and returns false. PngWriteFile then closes the file and removes it.
 */
#include "tools/common/PngFile.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
void PngError(png_structp png, png_const_charp message)
{
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  // libpng requires that an error handler does not return, so the message is stored before the
  // jump.
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// libpng reports its errors by a long jump, so nothing with a destructor may
// live in this frame.
bool WriteRows(FILE* file, png_bytep* rows, int width, int height, int channels, std::string* error)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, PngError, PngWarning);
  if (!png)
    return false;
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 on the first pass and non-zero when PngError jumps here, so this branch cleans
  // up after every libpng call below.
  if (!info || setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8,
               channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
}  // namespace

bool PngWriteFile(const std::string& path, const uint8_t* pixels, int width, int height, int channels,
                  std::string& error)
{
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4))
  {
    error = "bad picture size or channel count";
    return false;
  }
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
  {
    error = strerror(errno);
    return false;
  }
  std::vector<png_bytep> rows((size_t)height);
  // The size_t cast keeps the row offset from overflowing int in a large picture.
  for (int y = 0; y < height; y++)
    rows[(size_t)y] = const_cast<png_bytep>(pixels + (size_t)y * width * channels);
  bool written = WriteRows(file, rows.data(), width, height, channels, &error);
  // fclose writes out buffered bytes, so a full disk may show only here. An earlier libpng message
  // is kept.
  if (fclose(file) != 0 && written)
  {
    error = strerror(errno);
    written = false;
  }
  if (!written)
    remove(path.c_str());
  return written;
}
