// GIF87a and GIF89a: the first image of the file, with its global or local
// colour table, interlaced or not.
#include <cstring>

#include "RenderDll/Common/Images/ImageFile.h"
#include "RenderDll/Common/Images/ImageReader.h"
#include "RenderDll/Common/Package/HostServices.h"

namespace
{
constexpr int kMaxBits = 12;
constexpr int kMaxCodes = 1 << kMaxBits;
constexpr int kMaxMinCodeSize = kMaxBits - 1;

// The LZW tables, shared by every decode. A string is at most one longer
// than the number of codes, so the output stack never overflows on a valid
// file.
uint16_t gGifPrefix[kMaxCodes];
uint8_t gGifSuffix[kMaxCodes];
uint8_t gGifStack[kMaxCodes + 1];

// The palette index of a literal code. Code sizes above 8 bits have
// literals that name no palette entry; they are taken as index 0.
uint8_t Literal(int code)
{
  return code < 256 ? (uint8_t)code : 0;
}

struct SGifError
{
  const char* mszText;
};

// Codes of the joined data, least significant bit first. -1 once the data
// are used up.
class CGifBits
{
public:
  CGifBits(const uint8_t* data, size_t size) : mpData(data), mnSize(size) {}

  int mfCode(int width)
  {
    while (mnHave < width)
    {
      if (mnPos >= mnSize)
        return -1;
      mnBuffer |= (uint32_t)mpData[mnPos++] << mnHave;
      mnHave += 8;
    }
    const int code = mnBuffer & ((1u << width) - 1);
    mnBuffer >>= width;
    mnHave -= width;
    return code;
  }

private:
  const uint8_t* mpData;
  size_t mnSize;
  size_t mnPos = 0;
  uint32_t mnBuffer = 0;
  int mnHave = 0;
};

// Places decoded indices: rows in order, or the four interlace passes.
// Indices beyond the last row are dropped.
class CGifOutput
{
public:
  CGifOutput(CImageFile& image, bool interlaced) : mImage(image), mbInterlaced(interlaced) {}

  void mfPut(uint8_t index)
  {
    if (mbDone)
      return;
    const size_t at = (size_t)mnY * mImage.mWidth + mnX;
    mImage.mpIndices[at] = index;
    uint8_t* pixel = mImage.mpPixels + at * 4;
    memcpy(pixel, mImage.mpPalette + index * 3, 3);
    pixel[3] = 0;
    if (++mnX == mImage.mWidth)
      mfNextRow();
  }

  // Data that end before the last row leave the rest of the image in the
  // background colour, so no byte of either plane is left unwritten.
  void mfFill(uint8_t index)
  {
    while (!mbDone)
      mfPut(index);
  }

private:
  void mfNextRow()
  {
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    mnX = 0;
    if (!mbInterlaced)
    {
      mbDone = ++mnY >= mImage.mHeight;
      return;
    }
    mnY += kStep[mnPass];
    while (mnY >= mImage.mHeight)
    {
      if (++mnPass == 4)
      {
        mbDone = true;
        return;
      }
      mnY = kStart[mnPass];
    }
  }

  CImageFile& mImage;
  bool mbInterlaced;
  bool mbDone = false;
  int mnX = 0;
  int mnY = 0;
  int mnPass = 0;
};

// Writes the string of `code` to the output; `first` is the first index of
// the previous string on entry and of this one on return.
void EmitString(int code, int prev, int next, int clear, int& first, CGifOutput& out)
{
  int sp = 0;
  int cur = code;
  if (code == next)  // the string being defined: previous string + its first index
  {
    gGifStack[sp++] = (uint8_t)first;
    cur = prev;
  }
  while (cur >= clear)
  {
    if (sp >= kMaxCodes)
      throw SGifError{"Corrupt GIF file (OutCount)!"};
    gGifStack[sp++] = gGifSuffix[cur];
    cur = gGifPrefix[cur];
  }
  first = Literal(cur);
  out.mfPut((uint8_t)first);
  while (sp > 0)
    out.mfPut(gGifStack[--sp]);
}

// Codes grow by a bit once the next free code no longer fits. Checked after
// every code, the first after a clear included, which matters only for a
// minimum code size of 1 (its first free code, 4, already needs 3 bits).
void Widen(int next, int& width)
{
  if (next >= 1 << width && width < kMaxBits)
    width++;
}

// Decodes until the end code or the end of the data.
void DecodeLzw(const uint8_t* data, size_t size, int minCodeSize, CGifOutput& out)
{
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  CGifBits bits(data, size);
  int width = minCodeSize + 1;
  int next = clear + 2;
  int prev = -1;
  int first = 0;
  for (int code; (code = bits.mfCode(width)) >= 0 && code != end;)
  {
    if (code == clear)
    {
      width = minCodeSize + 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (prev < 0)
    {
      if (code > clear)
        throw SGifError{"corrupt GIF file (bad code)"};
      first = Literal(code);
      out.mfPut((uint8_t)first);
      prev = code;
      Widen(next, width);
      continue;
    }
    if (code > next)
      throw SGifError{"corrupt GIF file (bad code)"};
    EmitString(code, prev, next, clear, first, out);
    // A full table takes no more entries until the next clear code.
    if (next < kMaxCodes)
    {
      gGifPrefix[next] = (uint16_t)prev;
      gGifSuffix[next] = (uint8_t)first;
      next++;
    }
    Widen(next, width);
    prev = code;
  }
}

// A colour table of 2^bits entries into the padded palette.
void ReadColorTable(SImageReader& in, int flags, uint8_t* palette)
{
  const size_t bytes = (size_t)3 << ((flags & 7) + 1);
  const uint8_t* table = in.mfTake(bytes);
  if (!table)
    throw SGifError{"corrupt GIF file (truncated)"};
  memset(palette, 0, 768);
  memcpy(palette, table, bytes);
}

// Sub-blocks up to the zero-length one.
void SkipSubBlocks(SImageReader& in)
{
  for (int n; (n = in.mfByte()) != 0 && !in.mbShort;)
    in.mfSkip(n);
  if (in.mbShort)
    throw SGifError{"corrupt GIF file (truncated)"};
}

// Extensions up to the image descriptor; the graphic control block may name
// a transparent index.
void ReadExtensions(SImageReader& in, int& transIndex)
{
  for (;;)
  {
    const int b = in.mfByte();
    if (in.mbShort)
      throw SGifError{"corrupt GIF file (truncated)"};
    if (b == 0x2C)
      return;
    if (b != 0x21)
      throw SGifError{"corrupt GIF89a file"};
    const int label = in.mfByte();
    if (in.mbShort)
      throw SGifError{"corrupt GIF file (truncated)"};
    if (label == 0xF9 && in.mfHas(5) && in.mpData[in.mnPos] >= 4)
    {
      const uint8_t* block = in.mpData + in.mnPos;
      if (block[1] & 1)
        transIndex = block[4];
    }
    else if (label != 0x01 && label != 0xFE && label != 0xFF && label != 0xF9)
      throw SGifError{"invalid GIF89 extension"};
    SkipSubBlocks(in);
  }
}

// The data sub-blocks joined into `out`, which holds as much as the input.
size_t Unblock(SImageReader& in, uint8_t* out)
{
  size_t size = 0;
  for (int n; (n = in.mfByte()) != 0;)
  {
    const uint8_t* block = in.mfTake(n);
    if (!block)
      break;
    memcpy(out + size, block, n);
    size += n;
  }
  if (in.mbShort)
    throw SGifError{"corrupt GIF file (unblock)"};
  return size;
}

struct SGifBuffer
{
  uint8_t* mp;
  ~SGifBuffer() { HostFree(mp); }
};
}  // namespace

CImageGif::CImageGif(const uint8_t* data, size_t size)
{
  SImageReader in(data, size);
  const uint8_t* signature = in.mfTake(6);
  if (!signature || (memcmp(signature, "GIF87a", 6) != 0 && memcmp(signature, "GIF89a", 6) != 0))
  {
    ImageSetError(eImageBadFormat, "not a GIF file");
    return;
  }
  mbSignature = true;
  try
  {
    in.mfSkip(4);  // screen width and height
    const int screenFlags = in.mfByte();
    const uint8_t background = in.mfByte();
    if (in.mfByte() != 0 || in.mbShort)
      throw SGifError{"corrupt GIF file (bad screen descriptor)"};
    if (!mfAllocPalette())
      return;
    const bool global = screenFlags & 0x80;
    if (global)
      ReadColorTable(in, screenFlags, mpPalette);
    ReadExtensions(in, mTransIndex);
    in.mfSkip(4);  // left, top
    const int width = in.mfWord();
    const int height = in.mfWord();
    const int flags = in.mfByte();
    if (in.mbShort)
      throw SGifError{"corrupt GIF file (truncated)"};
    if (flags & 0x80)
      ReadColorTable(in, flags, mpPalette);
    else if (!global)
      throw SGifError{"GIF file without a color table"};
    const int minCodeSize = in.mfByte();
    if (in.mbShort || minCodeSize < 1 || minCodeSize > kMaxMinCodeSize)
      throw SGifError{"corrupt GIF file (bad code size)"};
    SGifBuffer joined{(uint8_t*)HostAlloc(in.mfLeft() + 1, "CImageGif data")};
    if (!joined.mp)
    {
      ImageSetError(eImageOutOfMemory, "Not enough memory");
      return;
    }
    const size_t joinedSize = Unblock(in, joined.mp);
    if (!mfAlloc(width, height))
      return;
    CGifOutput out(*this, flags & 0x40);
    DecodeLzw(joined.mp, joinedSize, minCodeSize, out);
    out.mfFill(background);
    mFormat = eImageGif;
  }
  catch (const SGifError& error)
  {
    ImageSetError(eImageBadFormat, error.mszText);
  }
}
