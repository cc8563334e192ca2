// Windings of the facet builder: a huge square on a plane, cut down by
// planes to the convex part that stays in front of each.
#include <cmath>
#include <cstddef>

#include "RenderDll/Common/Package/HostServices.h"
#include "TavroDll/engine/CurvWorld.h"

namespace
{
// Half the side of a plane's first winding.
constexpr float kBaseWindingHalf = 32768.0f;
// The box starts inside out so that the first point replaces both ends; coordinates must stay
// within this range.
constexpr float kBoundsStart = 99999.0f;

// The values index the side counters in mfClipWinding.
enum ESide
{
  eSide_Front = 0,
  eSide_Back = 1,
  eSide_On = 2,
};
}  // namespace

// Reserves one block with room for exactly `points` points but sets the count to 0. The caller
// owns it and releases it through mfFreeWinding.
SWinding* CCurvWorld::mfAllocWinding(int points)
{
  const size_t size = offsetof(SWinding, mPoints) + sizeof(SVec3) * size_t(points);
  SWinding* w = static_cast<SWinding*>(HostAlloc(size, "malloc"));
  w->mnPoints = 0;
  return w;
}

void CCurvWorld::mfFreeWinding(SWinding* w)
{
  HostFree(w);
}

// Expects a unit normal. For (0,0,1) at 10 the corners lie at x and y of plus or minus 32768, with
// z = 10.
SWinding* CCurvWorld::mfBaseWindingForPlane(const SVec3& normal, float dist)
{
  int axis = -1;
  float largest = -1;
  for (int i = 0; i < 3; i++)
  {
    const float v = std::fabs(normal[i]);
    if (v > largest)
    {
      largest = v;
      axis = i;
    }
  }
  // Even a zero normal selects an axis; only components that are all NaN end up here.
  if (axis < 0)
    HostFatal("CCurvWorld::mfBaseWindingForPlane: no axis found");
  // Starting from an axis other than the dominant one keeps `up` from being parallel to the
  // normal, so something remains after the projection.
  SVec3 up = axis == 2 ? SVec3{1, 0, 0} : SVec3{0, 0, 1};
  up -= normal * Dot(up, normal);
  MathNormalize(up);
  SVec3 right = Cross(up, normal);
  up *= kBaseWindingHalf;
  right *= kBaseWindingHalf;
  const SVec3 origin = normal * dist;
  SWinding* w = mfAllocWinding(4);
  w->mnPoints = 4;
  w->mPoints[0] = origin - right + up;
  w->mPoints[1] = origin + right + up;
  w->mPoints[2] = origin + right - up;
  w->mPoints[3] = origin - right - up;
  return w;
}

// A fatal error leaves `w` to its owner.
SWinding* CCurvWorld::mfClipWinding(SWinding* w, const SVec3& normal, float dist, float epsilon)
{
  // Takes ownership of w: the result is w itself, a new winding with w freed, or null with w
  // freed.
  const int n = w->mnPoints;
  float dists[MAX_POINTS_ON_WINDING + 1];
  int sides[MAX_POINTS_ON_WINDING + 1];
  int counts[3] = {};
  if (n > MAX_POINTS_ON_WINDING)
    HostFatal("CCurvWorld::mfClipWinding: MAX_POINTS_ON_WINDING");
  for (int i = 0; i < n; i++)
  {
    dists[i] = Dot(w->mPoints[i], normal) - dist;
    sides[i] = dists[i] > epsilon ? eSide_Front : (dists[i] < -epsilon ? eSide_Back : eSide_On);
    counts[sides[i]]++;
  }
  // Repeating the first entry lets the loop look at i + 1 without wrapping.
  dists[n] = dists[0];
  sides[n] = sides[0];
  // A winding lying wholly within the tolerance of the plane is dropped too.
  if (!counts[eSide_Front])
  {
    mfFreeWinding(w);
    return nullptr;
  }
  if (!counts[eSide_Back])
    return w;
  const int room = n + 4;
  SWinding* out = mfAllocWinding(room);
  auto add = [&](const SVec3& p) {
    if (out->mnPoints >= room || out->mnPoints >= MAX_POINTS_ON_WINDING)
    {
      // The message must be chosen before `out` is freed, because the test reads its count.
      const bool estimate = out->mnPoints >= room;
      mfFreeWinding(out);
      HostFatal(estimate ? "CCurvWorld::mfClipWinding: points exceeded estimate"
                         : "CCurvWorld::mfClipWinding: MAX_POINTS_ON_WINDING");
    }
    out->mPoints[out->mnPoints++] = p;
  };
  for (int i = 0; i < n; i++)
  {
    const SVec3& p = w->mPoints[i];
    if (sides[i] == eSide_On)
    {
      add(p);
      continue;
    }
    if (sides[i] == eSide_Front)
      add(p);
    if (sides[i + 1] == eSide_On || sides[i + 1] == sides[i])
      continue;
    const SVec3& next = w->mPoints[(i + 1) % n];
    // Distances 3 and -1 give t = 0.75. The ends lie on opposite sides beyond the tolerance, so
    // the divisor cannot be zero.
    const float t = dists[i] / (dists[i] - dists[i + 1]);
    SVec3 mid;
    for (int a = 0; a < 3; a++)
    {
      // On an axial plane the coordinate is known exactly, so rounding from the interpolation is
      // avoided.
      if (normal[a] == 1)
        mid[a] = dist;
      else if (normal[a] == -1)
        mid[a] = -dist;
      else
        mid[a] = p[a] + t * (next[a] - p[a]);
    }
    add(mid);
  }
  // Freed only now, as the loop reads its points by reference.
  mfFreeWinding(w);
  return out;
}

SWinding* CCurvWorld::mfCopyWinding(const SWinding& w)
{
  SWinding* copy = mfAllocWinding(w.mnPoints);
  copy->mnPoints = w.mnPoints;
  for (int i = 0; i < w.mnPoints; i++)
    copy->mPoints[i] = w.mPoints[i];
  return copy;
}

void CCurvWorld::mfWindingBounds(const SWinding& w, SVec3& mins, SVec3& maxs)
{
  // An empty winding leaves mins above maxs.
  mins = {kBoundsStart, kBoundsStart, kBoundsStart};
  maxs = -mins;
  for (int i = 0; i < w.mnPoints; i++)
    for (int a = 0; a < 3; a++)
    {
      const float v = w.mPoints[i][a];
      mins[a] = v < mins[a] ? v : mins[a];
      maxs[a] = v > maxs[a] ? v : maxs[a];
    }
}
