// Small records the host hands to the renderer's operations or reads back
// from them. Pointer-free records keep their offsets on every target.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Shared/Interface/ContractCheck.h"

class CEffector;

inline constexpr int kFontNameSize = 64;
inline constexpr int kFontGlyphs = 255;
inline constexpr int kFontFirstChar = 33;  // glyph 0 is "!"

struct SGlyph
{
  uint16_t mnX, mnY, mnWidth, mnHeight;  // pixels inside the font image
};

// One bitmap font; the host reads the current one through slot 7.
struct SFont
{
  int32_t mnIndex;
  char mszName[kFontNameSize];
  CEffector* mpEffector;     // the font image, effector class 5
  float mfInvWidth;          // 1 / texture width
  float mfInvHeight;         // 1 / texture height
  int32_t mnLineHeight;      // height of glyph 0
  int32_t mnSpacing;         // 2
  int32_t mnGlyphs;          // at most kFontGlyphs
  int32_t mnSpaceWidth;      // 4
  SGlyph mGlyphs[kFontGlyphs];
};

TAVRO_CONTRACT_OFFSET(SFont, mszName, 4);
TAVRO_CONTRACT_OFFSET(SFont, mpEffector, 68);
TAVRO_CONTRACT_OFFSET(SFont, mfInvWidth, 72);
TAVRO_CONTRACT_OFFSET(SFont, mnLineHeight, 80);
TAVRO_CONTRACT_OFFSET(SFont, mnSpacing, 84);
TAVRO_CONTRACT_OFFSET(SFont, mnGlyphs, 88);
TAVRO_CONTRACT_OFFSET(SFont, mnSpaceWidth, 92);
TAVRO_CONTRACT_OFFSET(SFont, mGlyphs, 96);
TAVRO_CONTRACT_SIZE(SFont, 96 + 8 * kFontGlyphs);

// The fog of slot 17: mode "None", "Linear", "Exp" or "Exp2" (anything else
// means none), colour and density.
struct SFogParams
{
  const char* mszMode;
  float mColor[3];
  float mfDensity;
};

TAVRO_CONTRACT_SIZE(SFogParams, 20);

// A vertex of a 2D polygon: six 32-bit values.
struct SPolyVert
{
  float mfX, mfY, mfZ;
  uint8_t mColor[4];  // red, green, blue, alpha in memory order
  float mfS, mfT;
};

static_assert(sizeof(SPolyVert) == 24);
static_assert(offsetof(SPolyVert, mColor) == 12);
static_assert(offsetof(SPolyVert, mfS) == 16);
