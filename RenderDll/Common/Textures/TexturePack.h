// A texture pack member: a 108-byte header, then the pixels. The reader
// checks every header field against the member before anything is sized
// from it; the pack tool writes headers with the same layout.
#pragma once

#include <cstdint>

inline constexpr int kTexHeaderSize = 108;
inline constexpr int kTexPaletteSize = 256 * 4;           // r, g, b, a per entry
inline constexpr const char* kTexPaletteMember = "Palette";
inline constexpr const char* kTexCompressedSuffix = "_tc";
inline constexpr int kTexHeaderOwnPalette = 0x2;          // header flags: the member holds its palette
// Widest side a pack may describe (a larger one is a damaged header).
inline constexpr int kTexMaxSide = 1 << 15;

// Byte offsets of the fields the renderer reads.
inline constexpr int kTexHdrWidth = 32;
inline constexpr int kTexHdrHeight = 36;
inline constexpr int kTexHdrDataOffset = 40;
inline constexpr int kTexHdrKind = 76;
inline constexpr int kTexHdrFlags = 84;
inline constexpr int kTexHdrAverage = 96;

struct STexPackHeader
{
  int mnWidth;
  int mnHeight;
  int mnDataOffset;
  int meKind;
  int mnFlags;
  int mAvgColor[3];  // 0..255
};

// A member checked and taken apart: its header, its palette (own, given, or
// null for kinds that have none) and its pixel data with their size.
struct STexPackMember
{
  STexPackHeader mHeader;
  const uint8_t* mpPalette;
  const uint8_t* mpData;
  int mnDataSize;
  int mnLevels;  // compressed kinds: whole mip levels the data hold (at least 1)
};

// True for the kinds a pack may hold.
bool TexKindKnown(int kind);
bool TexKindCompressed(int kind);

// Bytes of one compressed level of w x h texels.
int64_t TexDxtLevelSize(int kind, int width, int height);
// Levels of a full chain down to 1 x 1.
int TexFullChainLevels(int width, int height);

// Checks `bytes` (the whole member) and fills `out`. `palette` is the pack's
// "Palette" member (kTexPaletteSize bytes) or null when it has none; a
// paletted member without a palette of its own needs it. False, with the
// reason in `why`, for a member that must be treated as missing.
bool TexParseMember(const uint8_t* bytes, int size, const uint8_t* palette, STexPackMember& out, const char** why);

// The header as the pack tool writes it (fields not named above are 0).
void TexWriteHeader(uint8_t out[kTexHeaderSize], const STexPackHeader& header);
