// World faces and triangle soups as the world walk sees them: the cull
// tests, the planar dynamic lights and the status counters.
#include <cstdio>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderStatus.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"
#include "RenderDll/Common/rendelements/DynLightMask.h"

SWorldSurfStats gWorldSurfStats;

namespace
{
// A face seen nearly edge-on is kept whichever side the eye is on.
constexpr float kCullSlack = 8.0f;

}  // namespace

void WorldSurfStatsClear()
{
  gWorldSurfStats = {};
}

void FlatSurfStatusLines(TfnStatusLine print, void* context)
{
  const SWorldSurfStats& s = gWorldSurfStats;
  const SStatusLine lines[] = {
      {"Num Indices: %i\n", s.mnFlatIndices},          {"Num Verts: %i\n", s.mnFlatVerts},
      {"Num Rend. Details: %i\n", s.mnFlatRendDetails}, {"Num Calc. Details: %i\n", s.mnFlatCalcDetails},
      {"Num Rend Polys: %i\n", s.mnFlatVisible},       {"Num BSP Occluded Polys: %i\n", s.mnFlatCullTests}};
  PrintStatusLines(lines, "\nPolys status info:\n", print, context);
}

void TriSurfStatusLines(TfnStatusLine print, void* context)
{
  const SWorldSurfStats& s = gWorldSurfStats;
  const SStatusLine lines[] = {{"Num Indices: %i\n", s.mnSoupIndices},
                               {"Num Verts: %i\n", s.mnSoupVerts},
                               {"Num Rend. Meshs: %i\n", s.mnSoupFills},
                               {"Num Occlude Meshs: %i\n", s.mnSoupCullTests}};
  PrintStatusLines(lines, "\nTriMeshs status info:\n", print, context);
}

int CREFlatSurf::mfCullTest(SRenderObject*)
{
  return mfCullMode(mpEffector ? mpEffector->meCull : eCULL_Front);
}

int CREFlatSurf::mfCullMode(int mode)
{
  gWorldSurfStats.mnFlatCullTests++;
  const float d = Dot(gRenderer->mView.mEye, mPlane.mNormal);
  if ((mode == eCULL_Front && d < mPlane.mfDist - kCullSlack) ||
      (mode == eCULL_Back && d > mPlane.mfDist + kCullSlack))
    return 1;
  gWorldSurfStats.mnFlatVisible++;
  return 0;
}

// A light the walk says reaches the face's leaf lights the face only when
// its sphere crosses the face's plane.
uint64_t CREFlatSurf::mfApplyDynLights(uint64_t mask)
{
  return DynLightsReaching(mask, mnLitMask, mnLitFrame, [this](const SDynLight& light) {
    const float d = light.mOrigin[0] * mPlane.mNormal.x + light.mOrigin[1] * mPlane.mNormal.y +
                    light.mOrigin[2] * mPlane.mNormal.z - mPlane.mfDist;
    return -light.mfRadius <= d && d < light.mfRadius;
  });
}

// Sphere first; only a sphere that crosses the frustum asks the box.
int CRETriSurf::mfCullTest(SRenderObject*)
{
  gWorldSurfStats.mnSoupCullTests++;
  const SViewState& view = gRenderer->mView;
  const int side = RenderSphereInView(view, mCentre, mfRadius);
  if (side == eSphere_Inside)
    return 0;
  if (side == eSphere_Outside)
    return 1;
  return RenderBoxInView(view, mMins, mMaxs) ? 0 : 1;
}
