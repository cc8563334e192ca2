// The texture record. The host reads it through the texture table, so the
// fields up to mpAlpha keep their order and kinds; what follows them is the
// plug-in's own.
#pragma once

#include <cstdint>

#include "Shared/Interface/ContractCheck.h"

inline constexpr int kTexShortNameSize = 48;
inline constexpr int kTexPackNameSize = 16;
inline constexpr int kTexNameSize = 64;

// Source pixel kinds (meKind), as texture packs store them.
enum ETexKind
{
  eTexKindPaletted = 0,
  eTexKindRGB = 2,
  eTexKindRGBA = 3,
  eTexKindDXT1 = 8,
  eTexKindDXT3 = 9,
  eTexKindDXT5 = 10,
};

// Load flags (mnFlags).
inline constexpr uint32_t FT_NOMIPS = 0x1;           // GL_LINEAR both ways, no mipmap filter
inline constexpr uint32_t FT_NOMIPLEVELS = 0x2;      // one level only
inline constexpr uint32_t FT_HASALPHA = 0x4;
inline constexpr uint32_t FT_GENERIC4 = 0x8;         // one level, internal format 4
inline constexpr uint32_t FT_LIGHTMAP = 0x1000;
inline constexpr uint32_t FT_PROCEDURE = 0x2000;
inline constexpr uint32_t FT_DEFAULT = 0x4000;       // survives a release, never halved
inline constexpr uint32_t FT_AUTOPROC = 0x10000;
inline constexpr uint32_t FT_BLENDED = 0x40000;
inline constexpr uint32_t FT_SKY = 0x80000;
inline constexpr uint32_t FT_CLAMP = 0x100000;
inline constexpr uint32_t FT_DETAIL = 0x200000;
inline constexpr uint32_t FT_DXT1 = 0x400000;
inline constexpr uint32_t FT_DXT3 = 0x800000;
inline constexpr uint32_t FT_DXT5 = 0x1000000;
inline constexpr uint32_t FT_COMPRESSED = FT_DXT1 | FT_DXT3 | FT_DXT5;
inline constexpr uint32_t FT_BUMP_ALPHA = 0x8000000;
inline constexpr uint32_t FT_BUMP_GREEN = 0x10000000;
inline constexpr uint32_t FT_BUMP_RED = 0x20000000;
inline constexpr uint32_t FT_BUMP_BLUE = 0x40000000;
inline constexpr uint32_t FT_BUMP_INTENSITY = 0x80000000;

// The mode of bump textures: their record holds the normal map.
inline constexpr int kTexModeBump = 0xA0;

struct STexture
{
  int mbLoaded;                        // 1 when the record describes a texture
  int mnNumber;                        // index in the table
  char mShortName[kTexShortNameSize];  // last component of the name (cut to fit)
  char mPackName[kTexPackNameSize];    // "Walls.ttx", "AllImages", or empty (cut to fit)
  uint32_t mnFlags;                    // FT_ flags
  int mnMode;                          // the mode asked for (kTexModeBump for normal maps)
  char mName[kTexNameSize];            // the name as asked for (cut to fit; see mszFullName)
  int mnWidth;                         // as uploaded
  int mnHeight;
  int mnSrcWidth;                      // of the source image
  int mnSrcHeight;
  float mAvgColor[3];                  // r, g, b in 0..1
  int meKind;                          // ETexKind
  int mnGLId;                          // OpenGL texture object name
  int mnLightmap;                      // lightmap number, -1 for other textures
  STexture* mpNextFrame;               // next frame of an animated sequence
  uint32_t* mpPalette;                 // procedural textures: 256 colours in upload order
  uint8_t* Data;                       // procedural textures: one palette index per texel
  uint8_t* mpAlpha;                    // alpha channel of pack textures with alpha

  // The plug-in's own: the whole name as asked for (host block), the key of
  // every lookup, so names longer than mName holds stay apart.
  char* mszFullName;
  uint32_t mnAskedFlags;  // the flags the caller gave, which a reload asks for again
  int mnLevels;           // mip levels uploaded (1: a single-level texture)
  // Released while what draws with it was kept (a display reset): the
  // record keeps its slot for that texture until a reload brings it back.
  int mbReloadPending;
};

TAVRO_CONTRACT_OFFSET(STexture, mbLoaded, 0);
TAVRO_CONTRACT_OFFSET(STexture, mnNumber, 4);
TAVRO_CONTRACT_OFFSET(STexture, mShortName, 8);
TAVRO_CONTRACT_OFFSET(STexture, mPackName, 56);
TAVRO_CONTRACT_OFFSET(STexture, mnFlags, 72);
TAVRO_CONTRACT_OFFSET(STexture, mnMode, 76);
TAVRO_CONTRACT_OFFSET(STexture, mName, 80);
TAVRO_CONTRACT_OFFSET(STexture, mnWidth, 144);
TAVRO_CONTRACT_OFFSET(STexture, mnHeight, 148);
TAVRO_CONTRACT_OFFSET(STexture, mnSrcWidth, 152);
TAVRO_CONTRACT_OFFSET(STexture, mnSrcHeight, 156);
TAVRO_CONTRACT_OFFSET(STexture, mAvgColor, 160);
TAVRO_CONTRACT_OFFSET(STexture, meKind, 172);
TAVRO_CONTRACT_OFFSET(STexture, mnGLId, 176);
TAVRO_CONTRACT_OFFSET(STexture, mnLightmap, 180);
TAVRO_CONTRACT_OFFSET(STexture, mpNextFrame, 184);
TAVRO_CONTRACT_OFFSET(STexture, mpPalette, 188);
TAVRO_CONTRACT_OFFSET(STexture, Data, 192);
TAVRO_CONTRACT_OFFSET(STexture, mpAlpha, 196);
