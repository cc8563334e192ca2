// Sun flares: whether the sun shows from the eye, and where the flares of
// the current group sit on the line from the screen's centre to the sun.
#include <cstring>

#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderVars.h"

namespace
{
constexpr int kSunTraceContents = 0x119;
constexpr float kSunSeen = 0.99f;
// The flares lie in a plane this far in front of the eye.
constexpr float kFlarePlane = 5.0f;
// A sun this close to the edge of the view (or behind it) draws no flares.
constexpr float kLeastSunCos = 0.2f;

bool HitsSky(const STraceResult& result)
{
  if (!result.mpSurface)
    return false;
  int32_t flags;
  memcpy(&flags, static_cast<const uint8_t*>(result.mpSurface) + kSurfaceFlagsOffset, sizeof flags);
  return (flags & kSurfaceFlagSky) != 0;
}

// Nothing of the world between the eye and the sun, or only sky. A host
// without traces has no world to hide it.
bool SunInSight(const SVec3& eye, const SVec3& sun, SRenderObject* viewer)
{
  if (!gHost.mfnTrace)
    return true;
  STraceResult result{};
  const float zero[3] = {0.0f, 0.0f, 0.0f};
  const float start[3] = {eye.x, eye.y, eye.z};
  const float end[3] = {sun.x, sun.y, sun.z};
  const STraceResult* hit = gHost.mfnTrace(&result, start, zero, zero, end, viewer, kSunTraceContents);
  return !hit || hit->mfFraction >= kSunSeen || HitsSky(*hit);
}
}  // namespace

bool CRender3D::mfPlaceSunFlares(SFlareGroup* group)
{
  if (!group || !CV_r_SunFlares.mnValue || group->mnFlares <= 0 || !group->mpFlares)
    return false;
  const SVec3& eye = mView.mEye;
  if (!SunInSight(eye, mPipe.mSunPoint, mPipe.mpViewer))
    return false;
  SVec3 toSun = mPipe.mSunPoint - eye;
  if (!MathNormalize(toSun))
    return false;
  const float c = Dot(toSun, mView.mForward);
  if (!(c > kLeastSunCos))
    return false;
  const SVec3 centre = eye + mView.mForward * kFlarePlane;
  const SVec3 line = eye + toSun * (kFlarePlane / c) - centre;
  const int count = group->mnFlares < kMaxFlares ? group->mnFlares : kMaxFlares;
  for (int i = 0; i < count; i++)
  {
    SFlare& flare = group->mpFlares[i];
    const SVec3 at = centre + line * flare.mfLocation;
    flare.mScreen[0] = at.x;
    flare.mScreen[1] = at.y;
    flare.mScreen[2] = at.z;
    flare.mfHalfSize = kFlarePlane * flare.mfScale;
  }
  return true;
}

void CRender3D::mfSunFlares()
{
  if (mfPlaceSunFlares(gpCurFlare))
    mfDrawSunFlares(gpCurFlare);
}
