// Targa: true colour, grey and colour-mapped, raw or run-length encoded, any
// origin and interleave. Tried last, since almost any data could pass for
// the start of a Targa header.
#include <algorithm>
#include <cstring>

#include "RenderDll/Common/Images/ImageFile.h"
#include "RenderDll/Common/Images/ImageReader.h"

namespace
{
constexpr int kMapSize = 16384;
constexpr int kMapLimit = 16382;
constexpr int kHeaderSize = 18;
constexpr int kMaxPacket = 128;

// Colour maps go into one process-wide table; only the entries the current
// file loaded are ever read back, so nothing of an earlier file shows through.
uint8_t gTgaColorMap[kMapSize][4];
const uint8_t kNoEntry[4] = {0, 0, 0, 0};

struct STgaHeader
{
  int mnIdLength;
  int mnMapType;
  int mnImageType;
  int mnMapFirst;
  int mnMapLength;
  int mnMapEntrySize;
  int mnWidth;
  int mnHeight;
  int mnPixelSize;
  int mnDescriptor;
};

enum ETgaPixel
{
  eGrey8,
  eGreyAlpha16,
  eRgb16,
  eBgr24,
  eBgra32,
  eMap8,
  eMap16,
};

struct STgaFormat
{
  ETgaPixel mKind;
  int mnBytes;     // stored bytes per pixel
  int mnMapFirst;  // the entries this file's map loaded
  int mnMapEnd;
};

bool IsTgaSize(int bits)
{
  return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

bool IsMapped(int type)
{
  return type == 1 || type == 9;
}

bool IsGrey(int type)
{
  return type == 3 || type == 11;
}

bool IsRle(int type)
{
  return type >= 9;
}

STgaHeader ReadHeader(SImageReader& in)
{
  STgaHeader h;
  h.mnIdLength = in.mfByte();
  h.mnMapType = in.mfByte();
  h.mnImageType = in.mfByte();
  h.mnMapFirst = in.mfWord();
  h.mnMapLength = in.mfWord();
  h.mnMapEntrySize = in.mfByte();
  in.mfWord();  // x origin
  in.mfWord();  // y origin
  h.mnWidth = in.mfWord();
  h.mnHeight = in.mfWord();
  h.mnPixelSize = in.mfByte();
  h.mnDescriptor = in.mfByte();
  return h;
}

// The detail text of a header this decoder cannot take, or null.
const char* CheckHeader(const STgaHeader& h)
{
  switch (h.mnImageType)
  {
  case 1: case 2: case 3: case 9: case 10: case 11:
    break;
  default:
    return "Unknown Targa image type";
  }
  if (IsMapped(h.mnImageType))
  {
    if (h.mnMapType != 1)
      return "Mapped image with bad color map type";
    if (!IsTgaSize(h.mnMapEntrySize))
      return "Unknown colormap pixel size";
    // A mapped pixel is an index of 8 or 16 bits.
    if (h.mnPixelSize != 8 && h.mnPixelSize != 15 && h.mnPixelSize != 16)
      return "Unknown pixel size";
  }
  else if (!IsTgaSize(h.mnPixelSize))
    return "Unknown pixel size";
  if (h.mnMapType == 1 && h.mnMapFirst + h.mnMapLength > kMapLimit)
    return "Too many colors in colormap";
  return nullptr;
}

uint8_t Expand5(int v)
{
  return (uint8_t)(v << 3 | v >> 2);
}

// 15 and 16 bits, stored lo, hi: x RRRRR GG GGG BBBBB.
void Rgb16(const uint8_t* in, uint8_t* out)
{
  const int lo = in[0], hi = in[1];
  out[0] = Expand5(hi >> 2 & 31);
  out[1] = Expand5((hi & 3) << 3 | lo >> 5);
  out[2] = Expand5(lo & 31);
}

// One colour-map entry of `bytes` stored bytes; the alpha byte stays 0.
void ReadMapEntry(const uint8_t* in, int bytes, uint8_t* out)
{
  switch (bytes)
  {
  case 1:
    out[0] = out[1] = out[2] = in[0];
    break;
  case 2:
    Rgb16(in, out);
    break;
  default:  // B, G, R and for 32 bits a fourth byte that is dropped
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    break;
  }
  out[3] = 0;
}

bool ReadColorMap(SImageReader& in, const STgaHeader& h, STgaFormat& format)
{
  format.mnMapFirst = format.mnMapEnd = 0;
  if (h.mnMapType != 1)
    return true;
  const int bytes = (h.mnMapEntrySize + 7) / 8;
  const uint8_t* entries = in.mfTake((size_t)h.mnMapLength * bytes);
  if (!entries)
    return false;
  if (!IsMapped(h.mnImageType))
    return true;  // a map nobody indexes
  for (int i = 0; i < h.mnMapLength; i++)
    ReadMapEntry(entries + i * bytes, bytes, gTgaColorMap[h.mnMapFirst + i]);
  format.mnMapFirst = h.mnMapFirst;
  format.mnMapEnd = h.mnMapFirst + h.mnMapLength;
  return true;
}

STgaFormat PixelFormat(const STgaHeader& h)
{
  STgaFormat format{};
  format.mnBytes = (h.mnPixelSize + 7) / 8;
  switch (format.mnBytes)
  {
  case 1:
    format.mKind = IsMapped(h.mnImageType) ? eMap8 : eGrey8;
    break;
  case 2:
    // A 16-bit grey pixel is a grey byte and an alpha byte, not 5-5-5.
    format.mKind = IsMapped(h.mnImageType) ? eMap16 : IsGrey(h.mnImageType) && h.mnPixelSize == 16 ? eGreyAlpha16
                                                                                                   : eRgb16;
    break;
  case 3:
    format.mKind = eBgr24;
    break;
  default:
    format.mKind = eBgra32;
    break;
  }
  return format;
}

// An index the file's map did not load reads as a zero entry.
const uint8_t* MapEntry(const STgaFormat& format, int index)
{
  if (index < format.mnMapFirst || index >= format.mnMapEnd)
    return kNoEntry;
  return gTgaColorMap[index];
}

// `count` stored pixels into RGBA.
void ConvertPixels(const STgaFormat& format, const uint8_t* in, uint8_t* out, int count)
{
  switch (format.mKind)
  {
  case eGrey8:
    for (int i = 0; i < count; i++, in++, out += 4)
    {
      out[0] = out[1] = out[2] = in[0];
      out[3] = 255;
    }
    break;
  case eGreyAlpha16:
    for (int i = 0; i < count; i++, in += 2, out += 4)
    {
      out[0] = out[1] = out[2] = in[0];
      out[3] = in[1];
    }
    break;
  case eRgb16:
    for (int i = 0; i < count; i++, in += 2, out += 4)
    {
      Rgb16(in, out);
      out[3] = 255;
    }
    break;
  case eBgr24:
    for (int i = 0; i < count; i++, in += 3, out += 4)
    {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 255;
    }
    break;
  case eBgra32:
    for (int i = 0; i < count; i++, in += 4, out += 4)
    {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
    }
    break;
  case eMap8:
    for (int i = 0; i < count; i++, in++, out += 4)
      memcpy(out, MapEntry(format, in[0]), 4);
    break;
  case eMap16:
    for (int i = 0; i < count; i++, in += 2, out += 4)
      memcpy(out, MapEntry(format, in[1] << 8 | in[0]), 4);
    break;
  }
}

// The destination row of each stored row: bottom-up unless the origin is at
// the top; with two- or four-way interleave every second or fourth row, then
// again from the next base row.
class CTgaRows
{
public:
  CTgaRows(const STgaHeader& h)
      : mnRows(h.mnHeight), mbTop(h.mnDescriptor & 0x20),
        mnStep((h.mnDescriptor >> 6) == 1 ? 2 : (h.mnDescriptor >> 6) == 2 ? 4 : 1)
  {
  }

  int mfNext()
  {
    const int row = mbTop ? mnTrue : mnRows - 1 - mnTrue;
    mnTrue += mnStep;
    if (mnTrue >= mnRows)
      mnTrue = ++mnBase;
    return row;
  }

private:
  int mnRows;
  bool mbTop;
  int mnStep;
  int mnTrue = 0;
  int mnBase = 0;
};

// Packets carry over from one row to the next.
struct STgaPacket
{
  int mnLeft = 0;
  bool mbRun = false;
  uint8_t mValue[4];
};

bool DecodeRawRow(SImageReader& in, const STgaFormat& format, uint8_t* out, int width)
{
  const uint8_t* stored = in.mfTake((size_t)width * format.mnBytes);
  if (!stored)
    return false;
  ConvertPixels(format, stored, out, width);
  return true;
}

bool DecodeRleRow(SImageReader& in, const STgaFormat& format, STgaPacket& packet, uint8_t* out, int width)
{
  int done = 0;
  while (done < width)
  {
    if (packet.mnLeft == 0)
    {
      const int c = in.mfByte();
      packet.mnLeft = (c & 0x7F) + 1;
      packet.mbRun = c & 0x80;
      if (packet.mbRun)
      {
        const uint8_t* stored = in.mfTake(format.mnBytes);
        if (!stored)
          return false;
        ConvertPixels(format, stored, packet.mValue, 1);
      }
      if (in.mbShort)
        return false;
    }
    const int take = std::min(packet.mnLeft, width - done);
    uint8_t* at = out + (size_t)done * 4;
    if (packet.mbRun)
    {
      for (int i = 0; i < take; i++)
        memcpy(at + i * 4, packet.mValue, 4);
    }
    else if (!DecodeRawRow(in, format, at, take))
      return false;
    packet.mnLeft -= take;
    done += take;
  }
  return true;
}

// Rows stored right to left (descriptor bit 4) are turned round once whole,
// since run packets may span rows.
void MirrorRow(uint8_t* row, int width)
{
  uint32_t* pixels = reinterpret_cast<uint32_t*>(row);
  std::reverse(pixels, pixels + width);
}

// Whether what is left of the input can hold the pixels at all, checked
// before the planes are allocated.
bool DataCanHold(const SImageReader& in, const STgaHeader& h, const STgaFormat& format)
{
  const size_t pixels = (size_t)h.mnWidth * (size_t)h.mnHeight;
  if (!IsRle(h.mnImageType))
    return pixels * format.mnBytes <= in.mfLeft();
  const size_t packets = (pixels + kMaxPacket - 1) / kMaxPacket;
  return packets * (1 + format.mnBytes) <= in.mfLeft();
}
}  // namespace

CImageTga::CImageTga(const uint8_t* data, size_t size)
{
  SImageReader in(data, size);
  if (!in.mfHas(kHeaderSize))
  {
    ImageSetError(eImageBadFormat, "Truncated Targa header");
    return;
  }
  const STgaHeader h = ReadHeader(in);
  if (const char* problem = CheckHeader(h))
  {
    ImageSetError(eImageBadFormat, problem);
    return;
  }
  STgaFormat format = PixelFormat(h);
  if (!in.mfSkip(h.mnIdLength) || !ReadColorMap(in, h, format) ||
      (h.mnWidth > 0 && h.mnHeight > 0 && !DataCanHold(in, h, format)))
  {
    ImageSetError(eImageBadFormat, "Truncated Targa file");
    return;
  }
  if (!mfAlloc(h.mnWidth, h.mnHeight))
    return;
  mDepth = h.mnPixelSize;
  CTgaRows rows(h);
  STgaPacket packet;
  const bool rightToLeft = h.mnDescriptor & 0x10;
  for (int n = 0; n < h.mnHeight; n++)
  {
    uint8_t* out = mpPixels + (size_t)rows.mfNext() * h.mnWidth * 4;
    const bool ok = IsRle(h.mnImageType) ? DecodeRleRow(in, format, packet, out, h.mnWidth)
                                         : DecodeRawRow(in, format, out, h.mnWidth);
    if (!ok)
    {
      ImageSetError(eImageBadFormat, "Truncated Targa file");
      return;
    }
    if (rightToLeft)
      MirrorRow(out, h.mnWidth);
  }
  mFormat = eImageTga;
}
