// The curve element's life, its cull test, its dynamic lights and the
// status counters of curved patches.
#include <cstring>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBoxSide.h"
#include "RenderDll/Common/Renderer/RenderStatus.h"
#include "RenderDll/Common/rendelements/CRECurve.h"
#include "RenderDll/Common/rendelements/DynLightMask.h"
#include "TavroDll/engine/CurvWorld.h"

SCurveStats gCurveStats;

namespace
{
// Copies bit for bit into a new host block the caller must release; a null source gives null.
template <typename T>
T* CopyBlock(const T* from, size_t count)
{
  if (!from)
    return nullptr;
  T* to = static_cast<T*>(HostAlloc(sizeof(T) * count, "malloc"));
  memcpy(to, from, sizeof(T) * count);
  return to;
}
}  // namespace

// mpCollide is left at its null initial value: the destructor frees it, so a shared pointer would
// be released twice.
CRECurve::CRECurve(const CRECurve& other) : CREBase(other)
{
  mMins = other.mMins;
  mMaxs = other.mMaxs;
  mCullCentre = other.mCullCentre;
  mfCullRadius = other.mfCullRadius;
  mDetailCentre = other.mDetailCentre;
  mfDetailRadius = other.mfDetailRadius;
  // The sides are set before the arrays because the element counts below are read from this
  // object.
  mnWidth = other.mnWidth;
  mnHeight = other.mnHeight;
  mpVerts = CopyBlock(other.mpVerts, size_t(mnWidth) * size_t(mnHeight));
  mpColErrors = CopyBlock(other.mpColErrors, size_t(mnWidth));
  mpRowErrors = CopyBlock(other.mpRowErrors, size_t(mnHeight));
  mnLMX = other.mnLMX;
  mnLMY = other.mnLMY;
  mnLMWidth = other.mnLMWidth;
  mnLMHeight = other.mnLMHeight;
  mpTexels = other.mpTexels;  // into the level's block, which neither owns
  mnLitMask = other.mnLitMask;
  mnLitFrame = other.mnLitFrame;
}

CRECurve::~CRECurve()
{
  HostFree(mpVerts);
  HostFree(mpColErrors);
  HostFree(mpRowErrors);
  PatchCollideFree(mpCollide);
}

CREBase* CRECurve::mfDuplicate() const
{
  return new CRECurve(*this);
}

// Returns 1 to drop the patch and 0 to keep it. Every call raises one sphere counter, and only a
// crossing sphere goes on to raise a box counter, so the three box counters add up to
// mnSphereClip.
int CRECurve::mfCullTest(SRenderObject*)
{
  gCurveStats.mnCullTests++;
  const SViewState& view = gRenderer->mView;
  const int side = RenderSphereInView(view, mCullCentre, mfCullRadius);
  if (side == eSphere_Outside)
  {
    gCurveStats.mnSphereOut++;
    return 1;
  }
  if (side == eSphere_Inside)
  {
    gCurveStats.mnSphereIn++;
    return 0;
  }
  gCurveStats.mnSphereClip++;
  const int box = RenderBoxSide(view, mMins, mMaxs);
  if (box == eSphere_Outside)
  {
    gCurveStats.mnBoxOut++;
    return 1;
  }
  (box == eSphere_Inside ? gCurveStats.mnBoxIn : gCurveStats.mnBoxClip)++;
  // A box that crosses the frustum is kept, just like one wholly inside.
  return 0;
}

// A light lights the patch when its box (origin +- radius) meets the
// patch's box.
uint64_t CRECurve::mfApplyDynLights(uint64_t mask)
{
  // The patch's own mask and frame number go along with the test; mfFillRB uses mnLitMask only
  // while mnLitFrame is the current render frame.
  return DynLightsReaching(mask, mnLitMask, mnLitFrame, [this](const SDynLight& light) {
    // A gap on one axis is enough to reject the light, and touching counts as meeting: with the
    // patch starting at x = 0, a light at x = -10 passes that side with radius 10 but not with 9.
    for (int a = 0; a < 3; a++)
      if (!(light.mOrigin[a] - light.mfRadius <= mMaxs[a] && light.mOrigin[a] + light.mfRadius >= mMins[a]))
        return false;
    return true;
  });
}

void CurveStatsClear()
{
  gCurveStats = {};
}

void CurveStatusLines(TfnStatusLine print, void* context)
{
  const SCurveStats& s = gCurveStats;
  // The values are read when the table is built. "Num Render Curves" shows mnFills and "Num BSP
  // Occlude Curves" shows mnCullTests, so a patch filled or tested twice counts twice.
  const SStatusLine lines[] = {
      {"Num Indices: %i\n", s.mnIndices},   {"Num Verts: %i\n", s.mnVerts},         {"BBox Clip: %i\n", s.mnBoxClip},
      {"BBox In: %i\n", s.mnBoxIn},         {"BBox Out: %i\n", s.mnBoxOut},         {"Sphere Clip: %i\n", s.mnSphereClip},
      {"Sphere In: %i\n", s.mnSphereIn},    {"Sphere Out: %i\n", s.mnSphereOut},    {"Num Render Curves: %i\n", s.mnFills},
      {"Num BSP Occlude Curves: %i\n", s.mnCullTests}};
  PrintStatusLines(lines, "\nCurves status info:\n", print, context);
}
