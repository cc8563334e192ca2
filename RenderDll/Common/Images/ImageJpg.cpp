// JPEG through libjpeg, read from the caller's buffer. The library's errors
// are bad format, so data that are no JPEG go on to the next decoder.
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>

#include "RenderDll/Common/Images/ImageFile.h"

namespace
{
struct SJpgErrorManager
{
  jpeg_error_mgr mPublic;
  jmp_buf mJump;
};

void JpgErrorExit(j_common_ptr cinfo)
{
  char text[kImageErrorTextSize];
  (*cinfo->err->format_message)(cinfo, text);
  ImageSetError(eImageBadFormat, text);
  longjmp(reinterpret_cast<SJpgErrorManager*>(cinfo->err)->mJump, 1);
}

// Warnings (a premature end, a corrupt segment) are not worth a line.
void JpgOutputMessage(j_common_ptr) {}

void JpgSourceInit(j_decompress_ptr) {}

void JpgSourceTerm(j_decompress_ptr) {}

// The input is all in memory: asking for more means the data ended early, and
// an end-of-image marker lets the library finish with what it has instead of
// asking again forever.
boolean JpgSourceFill(j_decompress_ptr cinfo)
{
  static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
  WARNMS(cinfo, JWRN_JPEG_EOF);
  cinfo->src->next_input_byte = kEnd;
  cinfo->src->bytes_in_buffer = sizeof(kEnd);
  return TRUE;
}

// A skip past the end stops at the end.
void JpgSourceSkip(j_decompress_ptr cinfo, long count)
{
  if (count <= 0)
    return;
  jpeg_source_mgr* src = cinfo->src;
  const size_t skip = (unsigned long)count < src->bytes_in_buffer ? (size_t)count : src->bytes_in_buffer;
  src->next_input_byte += skip;
  src->bytes_in_buffer -= skip;
}

void SetSource(jpeg_source_mgr& src, const uint8_t* data, size_t size)
{
  src.init_source = JpgSourceInit;
  src.fill_input_buffer = JpgSourceFill;
  src.skip_input_data = JpgSourceSkip;
  src.resync_to_restart = jpeg_resync_to_restart;
  src.term_source = JpgSourceTerm;
  src.next_input_byte = data;
  src.bytes_in_buffer = size;
}

// Alpha keeps the 255 the plane was made with.
void StoreRow(const JSAMPLE* in, int components, uint8_t* out, int width)
{
  if (components == 1)
  {
    for (int x = 0; x < width; x++, out += 4)
      out[0] = out[1] = out[2] = in[x];
    return;
  }
  for (int x = 0; x < width; x++, out += 4, in += 3)
  {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
  }
}

// The library's part. Nothing here has a destructor, since the library's
// errors return by longjmp. False on failure with the error state set.
bool RunJpg(CImageJpg& image, jpeg_decompress_struct& cinfo, SJpgErrorManager& errors, jpeg_source_mgr& src)
{
  if (setjmp(errors.mJump))
    return false;
  jpeg_create_decompress(&cinfo);
  cinfo.src = &src;
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.out_color_space != JCS_GRAYSCALE && cinfo.out_color_space != JCS_RGB)
  {
    ImageSetError(eImageBadFormat, "Unsupported JPEG color space");
    return false;
  }
  // Checked before the library allocates for the whole image.
  if (!ImageSizeAllowed(cinfo.image_width, cinfo.image_height))
    return false;
#ifdef JCS_EXTENSIONS
  // The library writes R, G, B, 255 straight into the pixel rows (grey
  // replicated), which spares a scanline buffer and a pass over every pixel.
  cinfo.out_color_space = JCS_EXT_RGBA;
#endif
  jpeg_start_decompress(&cinfo);
  if (!image.mfAlloc((int)cinfo.output_width, (int)cinfo.output_height))
    return false;
  const int components = cinfo.output_components;
  JSAMPARRAY row = components == 4 ? nullptr
                                   : (*cinfo.mem->alloc_sarray)((j_common_ptr)&cinfo, JPOOL_IMAGE,
                                                                cinfo.output_width * components, 1);
  while (cinfo.output_scanline < cinfo.output_height)
  {
    const size_t y = cinfo.output_scanline;
    uint8_t* out = image.mpPixels + y * image.mWidth * 4;
    JSAMPROW direct = out;
    if (jpeg_read_scanlines(&cinfo, row ? row : &direct, 1) != 1)
    {
      ImageSetError(eImageBadFormat, "JPEG data stopped");
      return false;
    }
    if (row)
      StoreRow(row[0], components, out, image.mWidth);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

// Destroys the decompressor on every way out, an exception from the host
// included.
struct SJpgState
{
  jpeg_decompress_struct mInfo{};
  ~SJpgState() { jpeg_destroy_decompress(&mInfo); }
};
}  // namespace

CImageJpg::CImageJpg(const uint8_t* data, size_t size)
{
  // Start of image: what the library's own refusal is worth reporting for.
  mbSignature = data && size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
  SJpgErrorManager errors;
  SJpgState state;
  state.mInfo.err = jpeg_std_error(&errors.mPublic);
  errors.mPublic.error_exit = JpgErrorExit;
  errors.mPublic.output_message = JpgOutputMessage;
  jpeg_source_mgr src;
  SetSource(src, data, data ? size : 0);
  if (RunJpg(*this, state.mInfo, errors, src))
    mFormat = eImageJpeg;
}
