// Decoded images and the decoders that make them. Every picture the renderer
// loads comes through ImageLoad or ImageDecode; the decoder is chosen by the
// content of the data, never by the file name. TGA, PCX and GIF are decoded
// here, PNG and JPEG by their libraries.
//
// Failures never throw: a decoder sets the process-wide error code and detail
// text, which the caller reads right after the load. A failed image is
// destroyed by ImageDecode; a decoder constructed directly leaves a partly
// filled image for its owner to destroy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Shared/Util/Printf.h"

// The process-wide error state, reset by every decoder's construction.
enum EImageError
{
  eImageOk = 0,
  eImageIoError = 1,
  eImageOutOfMemory = 2,
  eImageBadFormat = 3,  // also: the data are not of the decoder's format
};

constexpr int kImageErrorTextSize = 256;

extern int gImageError;
extern char gImageErrorText[kImageErrorTextSize];

// Largest image accepted, in pixels. Both planes of a larger one are refused
// as out of memory before anything is allocated; the limit also keeps
// width x height x 4 inside a signed 32-bit byte count, as long as it is
// not raised above INT_MAX / 4.
extern size_t gImageMaxPixels;
constexpr size_t kImageDefaultMaxPixels = size_t(1) << 26;

// Whether an image of this size may be made: a side of zero or below is bad
// format, more than gImageMaxPixels pixels is out of memory. Sets the error
// state when not.
bool ImageSizeAllowed(long long width, long long height);

// Sets both parts of the error state; a null text empties the detail.
void ImageSetError(int code, const char* text);
void ImageSetErrorF(int code, const char* fmt, ...) TAVRO_PRINTF(2, 3);

enum EImageFormat
{
  eImageNone = 0,
  eImagePcx = 1,
  eImageTga = 2,
  eImageJpeg = 3,
  eImageGif = 4,
  eImagePng = 5,
};

class CImageFile
{
public:
  int mWidth = 0;
  int mHeight = 0;
  int mDepth = 0;       // source bits per pixel (TGA)
  int mNumColors = -1;  // distinct colours; nothing counts them
  int mTransIndex = -1; // transparent palette index of a GIF
  // Row by row from the top, each pixel the bytes R, G, B, A.
  uint8_t* mpPixels = nullptr;
  // One palette index per pixel: written by PCX and GIF, allocated for
  // every image.
  uint8_t* mpIndices = nullptr;
  void* mpColorHash = nullptr;  // never built; freed when set
  int mFormat = eImageNone;
  // RGB triples: 256 entries for PCX and GIF (a GIF's table is padded with
  // black, so every byte of the index plane names an entry); null otherwise.
  uint8_t* mpPalette = nullptr;
  // The data carry this decoder's signature: its refusal is the one worth
  // reporting, whatever the decoders after it say.
  bool mbSignature = false;

  virtual ~CImageFile();

  CImageFile(const CImageFile&) = delete;
  CImageFile& operator=(const CImageFile&) = delete;

  // Stores the size and replaces both planes; every pixel starts as
  // R = G = B = 0, A = 255. A size ImageSizeAllowed refuses, or an
  // allocation the host refuses (out of memory), sets the error state, leaves
  // no planes and gives false.
  bool mfAlloc(int width, int height);

protected:
  // Resets the error state: construction of a decoder starts here.
  CImageFile();

  // A zeroed palette of 256 RGB entries.
  bool mfAllocPalette();
};

// Each decoder decodes in its constructor. The data stay the caller's.
class CImageTga : public CImageFile
{
public:
  CImageTga(const uint8_t* data, size_t size);
};

class CImagePcx : public CImageFile
{
public:
  CImagePcx(const uint8_t* data, size_t size);
};

class CImageGif : public CImageFile
{
public:
  CImageGif(const uint8_t* data, size_t size);
};

class CImagePng : public CImageFile
{
public:
  CImagePng(const uint8_t* data, size_t size);

  // The library's reader takes its bytes from here.
  const uint8_t* mpReadPos = nullptr;
  size_t mnReadLeft = 0;
};

class CImageJpg : public CImageFile
{
public:
  CImageJpg(const uint8_t* data, size_t size);
};

// Reads the whole file and decodes it. Null when the file cannot be opened
// (the error state is left alone) or when decoding fails.
CImageFile* ImageLoad(const char* path);

// Tries PNG, GIF, PCX and JPEG in that order; the first that does not call
// the data bad format decides. When all four refuse, TGA has the last word;
// if it refuses too, the error is that of the first decoder whose signature
// the data carry, else the Targa decoder's.
CImageFile* ImageDecode(const uint8_t* data, size_t size);

// Passes the current error, with `name` when given, to the host's fatal
// error. Does nothing when there is no error.
void ImageReportError(const char* name);
