/*
 * Turns the raw bytes of a pack member into a checked STexPackMember and writes headers of the
 * same layout. TexParseMember decodes the header, rejects bad fields, then settles the palette and
 * finally the pixel data, since each step relies on values the previous one has bounded. Nothing
 * is copied: the resulting pointers lead into the caller's bytes or palette, which must outlive
 * the result.
 */
#include "RenderDll/Common/Textures/TexturePack.h"

#include <cstring>

#include "RenderDll/Common/Images/ImageFile.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Textures/Texture.h"

namespace
{
// Fields are little-endian; the host's byte-order function reads them.
int ReadLE32(const uint8_t* at)
{
  return HostReadLELong(at);
}

void WriteLE32(uint8_t* at, int value)
{
  // The shift is done unsigned, lowest byte first, so 0x0102 is stored as 02 01 00 00 and a
  // negative value keeps its bit pattern.
  for (int i = 0; i < 4; i++)
    at[i] = uint8_t(uint32_t(value) >> (8 * i));
}

int64_t UncompressedSize(int kind, int width, int height)
{
  // Widened first because two sides of 32768 at 4 bytes a texel give 2^32, too much for an int.
  const int64_t texels = int64_t(width) * height;
  return kind == eTexKindRGB ? texels * 3 : kind == eTexKindRGBA ? texels * 4 : texels;
}

bool Fail(const char** why, const char* text)
{
  if (why)
    *why = text;
  return false;
}

// Whole levels of the chain that `size` bytes hold, from level 0.
int LevelsHeld(int kind, int width, int height, int64_t size)
{
  int levels = 0;
  // For DXT1 at 8 x 8 with 50 bytes, the levels take 32, 8 and 8, leaving 2; the 1 x 1 level needs
  // 8, so the result is 3.
  for (int w = width, h = height;; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
  {
    const int64_t level = TexDxtLevelSize(kind, w, h);
    if (level > size)
      break;
    size -= level;
    levels++;
    if (w == 1 && h == 1)
      break;
  }
  return levels;
}
}  // namespace

bool TexKindKnown(int kind)
{
  return kind == eTexKindPaletted || kind == eTexKindRGB || kind == eTexKindRGBA || TexKindCompressed(kind);
}

bool TexKindCompressed(int kind)
{
  return kind == eTexKindDXT1 || kind == eTexKindDXT3 || kind == eTexKindDXT5;
}

int64_t TexDxtLevelSize(int kind, int width, int height)
{
  // Sides round up to whole 4 x 4 blocks, so 5 x 5 in DXT1 takes 2 * 2 * 8 = 32 bytes.
  return int64_t((width + 3) / 4) * ((height + 3) / 4) * (kind == eTexKindDXT1 ? 8 : 16);
}

int TexFullChainLevels(int width, int height)
{
  int levels = 1;
  // Each side stops at 1 while the other goes on halving: 8 x 2, 4 x 1, 2 x 1, 1 x 1 is 4 levels.
  while (width > 1 || height > 1)
  {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    levels++;
  }
  return levels;
}

bool TexParseMember(const uint8_t* bytes, int size, const uint8_t* palette, STexPackMember& out, const char** why)
{
  // A rejected member may leave header fields filled in, but mpData stays null until every check
  // has passed.
  memset(&out, 0, sizeof out);
  if (!bytes || size < kTexHeaderSize)
    return Fail(why, "shorter than its header");
  STexPackHeader& h = out.mHeader;
  h.mnWidth = ReadLE32(bytes + kTexHdrWidth);
  h.mnHeight = ReadLE32(bytes + kTexHdrHeight);
  h.mnDataOffset = ReadLE32(bytes + kTexHdrDataOffset);
  h.meKind = ReadLE32(bytes + kTexHdrKind);
  h.mnFlags = ReadLE32(bytes + kTexHdrFlags);
  for (int c = 0; c < 3; c++)
    h.mAvgColor[c] = ReadLE32(bytes + kTexHdrAverage + 4 * c);
  if (h.mnWidth < 1 || h.mnHeight < 1 || h.mnWidth > kTexMaxSide || h.mnHeight > kTexMaxSide)
    return Fail(why, "bad size");
  if (uint64_t(h.mnWidth) * uint64_t(h.mnHeight) > gImageMaxPixels)
    return Fail(why, "too large");
  if (!TexKindKnown(h.meKind))
    return Fail(why, "unknown kind");
  // An offset equal to the size passes here with nothing left, and the data checks below then
  // reject it.
  if (h.mnDataOffset < kTexHeaderSize || h.mnDataOffset > size)
    return Fail(why, "data outside the member");
  for (int& c : h.mAvgColor)
    c = c < 0 ? 0 : c > 255 ? 255 : c;
  const uint8_t* data = bytes + h.mnDataOffset;
  int64_t left = size - h.mnDataOffset;
  if (h.meKind == eTexKindPaletted)
  {
    // A palette of the member's own lies ahead of its pixels and replaces the one passed in.
    if (h.mnFlags & kTexHeaderOwnPalette)
    {
      if (left < kTexPaletteSize)
        return Fail(why, "truncated palette");
      palette = data;
      data += kTexPaletteSize;
      left -= kTexPaletteSize;
    }
    if (!palette)
      return Fail(why, "no palette");
    out.mpPalette = palette;
  }
  if (TexKindCompressed(h.meKind))
  {
    out.mnLevels = LevelsHeld(h.meKind, h.mnWidth, h.mnHeight, left);
    if (out.mnLevels < 1)
      return Fail(why, "truncated data");
  }
  else if (left < UncompressedSize(h.meKind, h.mnWidth, h.mnHeight))
    return Fail(why, "truncated data");
  out.mpData = data;
  // This is everything after the palette, so it can exceed what the pixels need.
  out.mnDataSize = int(left);
  return true;
}

void TexWriteHeader(uint8_t out[kTexHeaderSize], const STexPackHeader& header)
{
  memset(out, 0, kTexHeaderSize);
  WriteLE32(out + kTexHdrWidth, header.mnWidth);
  WriteLE32(out + kTexHdrHeight, header.mnHeight);
  WriteLE32(out + kTexHdrDataOffset, header.mnDataOffset);
  WriteLE32(out + kTexHdrKind, header.meKind);
  WriteLE32(out + kTexHdrFlags, header.mnFlags);
  for (int c = 0; c < 3; c++)
    WriteLE32(out + kTexHdrAverage + 4 * c, header.mAvgColor[c]);
}
