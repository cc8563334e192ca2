// The element of a curved patch: its finest render mesh with the error of
// every row and column, a cull sphere and box, the sphere its level of
// detail is measured from, and the collision facets the level built for it.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Renderer/RenderStatus.h"
#include "RenderDll/Common/Tess/Tess.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "TavroDll/Geometry/MathLib.h"

struct SPatchCollide;

class CRECurve final : public CREBase
{
public:
  CRECurve() : CREBase(eREType_Curve) {}
  // A copy owns arrays of its own and no collision record.
  CRECurve(const CRECurve& other);
  CRECurve& operator=(const CRECurve&) = delete;
  ~CRECurve() override;
  static void* operator new(size_t size) { return REClientAlloc(size, "new CRECurve"); }
  static void operator delete(void* block) { REClientFree(block); }

  void mfFillRB() override;
  // Sphere, then the box when the sphere crosses the frustum; the object is
  // not used.
  int mfCullTest(SRenderObject*) override;
  uint64_t mfApplyDynLights(uint64_t mask) override;
  CREBase* mfDuplicate() const override;

  // The error the view allows at the detail sphere's distance.
  float mfAllowedError() const;
  // The rows or columns drawn at `allowed`: the first, the last and every
  // inner one whose error is not above it. Returns how many went to `out`.
  static int mfUsedLines(const float* errors, int count, float allowed, int* out);

  SVec3 mMins{}, mMaxs{};
  SVec3 mCullCentre{};
  float mfCullRadius = 0;
  SVec3 mDetailCentre{};
  float mfDetailRadius = 0;
  SCurveVert* mpVerts = nullptr;  // width x height, row by row; "malloc"
  int mnWidth = 0, mnHeight = 0;
  float* mpColErrors = nullptr;  // width entries; "malloc"
  float* mpRowErrors = nullptr;  // height entries; "malloc"
  int mnLMX = 0, mnLMY = 0, mnLMWidth = 0, mnLMHeight = 0;
  uint8_t* mpTexels = nullptr;  // the patch's corner in the lightmap block
  // The view's lights whose sphere's box meets the patch's box this frame.
  uint64_t mnLitMask = 0;
  int mnLitFrame = 0;
  SPatchCollide* mpCollide = nullptr;  // owned

private:
  // One strip of `rows` used rows from `first` into the running batch.
  void mfWriteStrip(const int* rows, int count, const int* cols, int width);
};

// Counters of the status report, cleared at every frame's start.
struct SCurveStats
{
  int mnCullTests;
  int mnFills;
  int mnVerts;
  int mnIndices;
  int mnSphereOut, mnSphereIn, mnSphereClip;
  int mnBoxOut, mnBoxIn, mnBoxClip;
};
extern SCurveStats gCurveStats;

void CurveStatsClear();
void CurveStatusLines(TfnStatusLine print, void* context);
