// Client effects an effector body gives itself with a Flare stage or a
// ClientEffect block: what their compilation fills. Each is a zero-filled
// block of the host allocator under its own tag, released with delete.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RenderDll/Common/rendelements/RendElement.h"

struct SOrient;

inline constexpr int kREPolyBlend = 5;
inline constexpr int kREAnimPolyBlend = 6;
inline constexpr int kREPolyBlendOrients = 16;

// Zero-filled host blocks tagged with the class's name.
void* REClientAlloc(size_t size, const char* tag);
void REClientFree(void* block);

enum EFlareRgbStyle
{
  eFRS_Identity = 0,
  eFRS_Fixed = 1,
  eFRS_Poly = 2,
  eFRS_LightStyle = 3,
};

enum EFlareEmit
{
  eFE_Poly = 0,
  eFE_Point = 1,
};

class CREFlare : public CREBase
{
public:
  CREFlare() : CREBase(eREType_Flare) {}
  static void* operator new(size_t size) { return REClientAlloc(size, "new CREFlare"); }
  static void operator delete(void* block) { REClientFree(block); }

  CEffector* mpFlareEffector{};  // class 2, or null
  int meRgbStyle{};              // EFlareRgbStyle
  float mfColorScale{};
  float mColor[4]{};             // for Fixed
  int mnLightStyle{};            // for LightStyle
  float mfOffset{};
  int meEmitType{};              // EFlareEmit
};

// Poly-blend flags.
inline constexpr uint32_t kPolyBlendTrace = 0x10000;
inline constexpr uint32_t kPolyBlendOrient0 = 0x20000;

class CREPolyBlend : public CREBase
{
public:
  explicit CREPolyBlend(int kind = kREPolyBlend) : CREBase(kind) {}
  static void* operator new(size_t size) { return REClientAlloc(size, "new CREPolyBlend"); }
  static void operator delete(void* block) { REClientFree(block); }

  uint32_t mnFlags{};
  float mfScaleX{};
  float mfScaleY{};
  int mnOrients{};
  SOrient* mpOrients[kREPolyBlendOrients]{};
  int mbRgbDecay{};
  float mRgbDecay[3]{};
  int mbAlphaDecay{};
  float mAlphaDecay[3]{};
  int mbBeam{};  // plain poly blends only
};

class CREAnimPolyBlend : public CREPolyBlend
{
public:
  CREAnimPolyBlend() : CREPolyBlend(kREAnimPolyBlend) {}
  static void* operator new(size_t size) { return REClientAlloc(size, "new CREAnimPolyBlend"); }
  static void operator delete(void* block) { REClientFree(block); }
};
