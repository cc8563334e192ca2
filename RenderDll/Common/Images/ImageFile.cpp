/*
 * Turns files or memory blocks into decoded images and keeps the process-wide error state that
 * explains a failure. ImageLoad reads a file into a temporary host block and hands it to
 * ImageDecode, which constructs one decoder after another until one succeeds or fails for a reason
 * other than bad format. Each construction resets the error state, so the outcome has to be read
 * before the next decoder is made. The CImageFile base owns the pixel, index and palette blocks
 * and frees them through the host.
 */
#include "RenderDll/Common/Images/ImageFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "Shared/Util/Text.h"

int gImageError = eImageOk;
char gImageErrorText[kImageErrorTextSize];
size_t gImageMaxPixels = kImageDefaultMaxPixels;

namespace
{
constexpr const char* kTagPixels = "CImageFile pixels";
constexpr const char* kTagIndices = "CImageFile indices";
constexpr const char* kTagPalette = "CImageFile palette";
constexpr const char* kTagFile = "ImageLoad";
constexpr int kPaletteBytes = 256 * 3;
}  // namespace

void ImageSetError(int code, const char* text)
{
  gImageError = code;
  TextCopy(gImageErrorText, text ? text : "");
}

// Detail longer than 255 characters is cut to fit the buffer with its terminator.
void ImageSetErrorF(int code, const char* fmt, ...)
{
  gImageError = code;
  va_list args;
  va_start(args, fmt);
  vsnprintf(gImageErrorText, sizeof(gImageErrorText), fmt, args);
  va_end(args);
}

// The limit is inclusive: with the default of 2^26 pixels, 8192 x 8192 passes and 8192 x 8193 is
// refused as out of memory.
bool ImageSizeAllowed(long long width, long long height)
{
  if (width <= 0 || height <= 0)
  {
    ImageSetErrorF(eImageBadFormat, "Bad image size %lld x %lld", width, height);
    return false;
  }
  // Each side is checked first so the product cannot overflow.
  if ((unsigned long long)width > gImageMaxPixels || (unsigned long long)height > gImageMaxPixels ||
      (unsigned long long)width * (unsigned long long)height > gImageMaxPixels)
  {
    ImageSetErrorF(eImageOutOfMemory, "Image too large (%lld x %lld)", width, height);
    return false;
  }
  return true;
}

// Runs before the derived decoder's body, so an error left by a previous decoder cannot be
// mistaken for this one's.
CImageFile::CImageFile()
{
  ImageSetError(eImageOk, nullptr);
}

// Blocks that were never allocated are still null here, so HostFree has to accept null.
CImageFile::~CImageFile()
{
  HostFree(mpPixels);
  HostFree(mpIndices);
  HostFree(mpPalette);
  HostFree(mpColorHash);
}

bool CImageFile::mfAlloc(int width, int height)
{
  HostFree(mpPixels);
  HostFree(mpIndices);
  // Cleared before the size check, so a refusal leaves no pointer to freed memory for the
  // destructor to free again.
  mpPixels = mpIndices = nullptr;
  mWidth = mHeight = 0;
  if (!ImageSizeAllowed(width, height))
    return false;
  const size_t count = (size_t)width * (size_t)height;
  mpPixels = (uint8_t*)HostAlloc(count * 4, kTagPixels);
  mpIndices = (uint8_t*)HostAlloc(count, kTagIndices);
  if (!mpPixels || !mpIndices)
  {
    ImageSetError(eImageOutOfMemory, "Not enough memory");
    return false;
  }
  // Opaque black, written byte by byte so the order R, G, B, A holds on any
  // machine.
  // The host's blocks are aligned for any type, so the plane is filled as
  // words, which the compiler turns into wide stores.
  static const uint8_t kBlack[4] = {0, 0, 0, 255};
  uint32_t black;
  memcpy(&black, kBlack, 4);
  std::fill_n(reinterpret_cast<uint32_t*>(mpPixels), count, black);
  // The size is stored last: a nonzero size means both planes exist.
  mWidth = width;
  mHeight = height;
  return true;
}

bool CImageFile::mfAllocPalette()
{
  HostFree(mpPalette);
  mpPalette = (uint8_t*)HostAlloc(kPaletteBytes, kTagPalette);
  if (!mpPalette)
  {
    ImageSetError(eImageOutOfMemory, "Not enough memory");
    return false;
  }
  // Entries a decoder does not fill stay black.
  memset(mpPalette, 0, kPaletteBytes);
  return true;
}

namespace
{
// The refusal of a decoder that knew the data by their signature.
struct SImageVerdict
{
  bool mbSet = false;
  char mText[kImageErrorTextSize];
};

// True when the decoder's verdict ends the search: anything but "not my
// format".
template <class TDecoder>
bool TryDecoder(const uint8_t* data, size_t size, CImageFile*& result, SImageVerdict& verdict)
{
  CImageFile* image = new TDecoder(data, size);
  if (gImageError == eImageOk)
  {
    result = image;
    return true;
  }
  // Only the first refusal by signature is kept. Its text is copied because the next decoder's
  // constructor overwrites gImageErrorText.
  if (gImageError == eImageBadFormat && image->mbSignature && !verdict.mbSet)
  {
    verdict.mbSet = true;
    memcpy(verdict.mText, gImageErrorText, sizeof(verdict.mText));
  }
  delete image;
  // The error code outlives the deleted image. An out-of-memory failure returns true with result
  // still null, which stops the search.
  return gImageError != eImageBadFormat;
}
}  // namespace

CImageFile* ImageDecode(const uint8_t* data, size_t size)
{
  TGUARD("ImageDecode")
  {
    CImageFile* result = nullptr;
    SImageVerdict verdict;
    if (TryDecoder<CImagePng>(data, size, result, verdict) || TryDecoder<CImageGif>(data, size, result, verdict) ||
        TryDecoder<CImagePcx>(data, size, result, verdict) || TryDecoder<CImageJpg>(data, size, result, verdict))
      return result;
    // The return value is not needed, since result alone tells whether TGA succeeded.
    TryDecoder<CImageTga>(data, size, result, verdict);
    // Puts back the message that later decoders overwrote. For a GIF cut off in its colour table,
    // which the others then refuse, the caller sees "corrupt GIF file (truncated)".
    if (!result && verdict.mbSet)
      ImageSetError(eImageBadFormat, verdict.mText);
    return result;
  }
  TUNGUARD
}

namespace
{
// The whole file into a host block one byte longer than the file; null with
// the error state set when it cannot be read.
uint8_t* ReadWholeFile(FILE* file, size_t& size)
{
  // Starting at -1 lets a failed seek and a failed ftell share one error branch.
  long length = -1;
  if (fseek(file, 0, SEEK_END) == 0)
    length = ftell(file);
  if (length < 0 || fseek(file, 0, SEEK_SET) != 0)
  {
    ImageSetError(eImageIoError, "Cannot size the file");
    return nullptr;
  }
  size = (size_t)length;
  // The extra byte keeps the request nonzero for an empty file; it is not initialised here.
  uint8_t* buffer = (uint8_t*)HostAlloc(size + 1, kTagFile);
  if (!buffer)
  {
    ImageSetError(eImageOutOfMemory, "Not enough memory");
    return nullptr;
  }
  // An empty file passes this test with 0 bytes read and goes on to the decoders.
  if (fread(buffer, 1, size, file) != size)
  {
    HostFree(buffer);
    ImageSetError(eImageIoError, "Short read");
    return nullptr;
  }
  return buffer;
}
}  // namespace

CImageFile* ImageLoad(const char* path)
{
  TGUARD("ImageLoad")
  {
    // A null path is treated like a file that cannot be opened.
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file)
      return nullptr;
    size_t size = 0;
    uint8_t* buffer = ReadWholeFile(file, size);
    fclose(file);
    if (!buffer)
      return nullptr;
    CImageFile* image;
    try
    {
      image = ImageDecode(buffer, size);
    }
    catch (...)
    {
      // The block has no owning object, so it is freed by hand before the exception travels on.
      HostFree(buffer);
      throw;
    }
    // The data go away here while the image lives on, so a decoder must not rely on them after its
    // constructor.
    HostFree(buffer);
    return image;
  }
  TUNGUARD
}

void ImageReportError(const char* name)
{
  static const char* const kKinds[] = {"", "IO error", "Out of memory", "Bad format"};
  if (gImageError == eImageOk)
    return;
  // A code outside 1 to 3 gives an empty kind instead of reading beyond the table.
  const char* kind = gImageError >= 1 && gImageError <= 3 ? kKinds[gImageError] : "";
  const char* quote = name ? "'" : "";
  const char* colon = name ? "': " : "";
  // With the name a.gif, code 3 and the text "not a GIF file", the message is 'a.gif': Bad format
  // (not a GIF file)! Without a name, the quotes and colon disappear too.
  if (gImageErrorText[0])
    HostFatal("%s%s%s%s (%s)!\n", quote, name ? name : "", colon, kind, gImageErrorText);
  HostFatal("%s%s%s%s!\n", quote, name ? name : "", colon, kind);
}
