// Client effects an effector body gives itself with a Flare stage or a
// ClientEffect block: what their compilation fills. Each is a zero-filled
// block of the host allocator under its own tag, released with delete.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RenderDll/Common/Renderer/RenderStatus.h"
#include "RenderDll/Common/rendelements/RendElement.h"

struct SOrient;

inline constexpr int kREPolyBlend = 5;
inline constexpr int kREAnimPolyBlend = 6;
inline constexpr int kREPolyBlendOrients = 16;

// Zero-filled host blocks tagged with the class's name.
void* REClientAlloc(size_t size, const char* tag);
void REClientFree(void* block);

// A copy of an element in a block of its class's own tag; every parameter is
// copied, nothing is shared that either would free.
template <typename T>
T* REDuplicate(const T& element)
{
  return new T(element);
}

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
  CREBase* mfDuplicate() const override { return REDuplicate(*this); }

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

// The half-size of the blends the host makes for itself.
inline constexpr float kPolyBlendClientScale = 8.0f;

// A textured quad per orient, placed at its object and coloured from it.
class CREPolyBlend : public CREBase
{
public:
  explicit CREPolyBlend(int kind = kREPolyBlend) : CREBase(kind) {}
  static void* operator new(size_t size) { return REClientAlloc(size, "new CREPolyBlend"); }
  static void operator delete(void* block) { REClientFree(block); }

  void mfFillRB() override;
  int mfCullTest(SRenderObject* object) override;
  CREBase* mfDuplicate() const override { return REDuplicate(*this); }
  int mfIsPlaying(SRenderObject* object, float time) override;
  // What the host gets from mfCreateClientEffect: 8 x 8 and one orient, which
  // the host supplies (orient 0 stands in until it does).
  void mfSetClientDefaults();

  uint32_t mnFlags{};
  float mfScaleX{};
  float mfScaleY{};
  int mnOrients{};
  SOrient* mpOrients[kREPolyBlendOrients]{};
  int mbRgbDecay{};
  float mRgbDecay[3]{};    // two numbers of no effect, then the ramp's time
  int mbAlphaDecay{};
  float mAlphaDecay[3]{};  // start, end, time
  int mbBeam{};  // plain poly blends only

protected:
  // Writes a quad per orient for the batch's object.
  void mfFillQuads();
  // Makes room in the batch for one more quad.
  virtual void mfReserveQuad();
  // The quad whose indices start at `firstIndex` has been written.
  virtual void mfQuadWritten(int) {}
};

// A poly blend whose layers play their sequences once; quads of one batch may
// show different frames.
class CREAnimPolyBlend : public CREPolyBlend
{
public:
  CREAnimPolyBlend() : CREPolyBlend(kREAnimPolyBlend) {}
  static void* operator new(size_t size) { return REClientAlloc(size, "new CREAnimPolyBlend"); }
  static void operator delete(void* block) { REClientFree(block); }

  void mfFillRB() override;
  int mfCullTest(SRenderObject* object) override;
  CREBase* mfDuplicate() const override { return REDuplicate(*this); }
  int mfIsPlaying(SRenderObject* object, float time) override;

protected:
  void mfReserveQuad() override;
  void mfQuadWritten(int firstIndex) override;
};

// Counters of the status report, cleared at every frame's start.
struct SPolyBlendStats
{
  int mnIndices;      // written by both kinds
  int mnVerts;
  int mnAnimFills;
  int mnAnimCullTests;
  int mnFills;
  int mnCullTests;
};

extern SPolyBlendStats gPolyBlendStats;

void PolyBlendStatsClear();
// The report's lines in the order they are printed (upwards: the heading
// comes last).
void PolyBlendStatusLines(TfnStatusLine print, void* context);
