// Portal records and frames: grouping the leading portal items, and the
// surface and camera frames a portal carries the view between.
#include "RenderDll/Common/Renderer/RenderPortals.h"

#include <cmath>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
constexpr float kSameNormal = 0.001f;
constexpr float kSameDist = 0.1f;
// A mirror's visible set is found from just this side of the glass.
constexpr float kMirrorVisFraction = 0.499f;

int ItemObject(uint32_t key)
{
  const int object = KeyObject(key);
  return object == kKeyWorldObject ? -1 : object;
}

SPortal* FindRecord(SPortal* records, int count, const SPlane& plane, int object)
{
  for (int i = 0; i < count; i++)
    if (records[i].mnObject == object && PortalSamePlane(records[i].mPlane, plane))
      return &records[i];
  return nullptr;
}

// The plane where the object puts it: normal into world axes, distance
// moved by the origin.
SPlane PlaceObjectPlane(const SPlane& plane, const SRenderObject& object)
{
  SPlane out = plane;
  const SVec3 n = plane.mNormal;
  out.mNormal = Vec(object.mAxes[0]) * n.x + Vec(object.mAxes[1]) * n.y + Vec(object.mAxes[2]) * n.z;
  out.mfDist = plane.mfDist + Dot(out.mNormal, Vec(object.mOrigin));
  return out;
}

// The surface's second axis: across the plane with the third axis as near
// world up as the plane allows, so a camera's up is the screen's up.
SVec3 SurfaceSecondAxis(const SVec3& normal)
{
  SVec3 axis;
  if (MathNormalizeTo(Cross({0.0f, 0.0f, 1.0f}, normal), axis))
    return axis;
  MathPerpendicular(axis, normal);
  return axis;
}
}  // namespace

bool PortalSamePlane(const SPlane& a, const SPlane& b)
{
  return std::fabs(a.mNormal.x - b.mNormal.x) < kSameNormal && std::fabs(a.mNormal.y - b.mNormal.y) < kSameNormal &&
         std::fabs(a.mNormal.z - b.mNormal.z) < kSameNormal && std::fabs(a.mfDist - b.mfDist) < kSameDist;
}

int PortalCollect(const SRendItem* items, int count, const SPortal* skip, SPortal* records, int* recordCount)
{
  *recordCount = 0;
  int walked = 0;
  for (; walked < count; walked++)
  {
    const SRendItem& item = items[walked];
    const CEffector* ef = EffectorForNum(KeyEffector(item.mnSortKey));
    if (!ef || ef->mnSort > eS_Portal)
      break;
    // Items past the limit are walked (so they are not drawn as ordinary
    // faces) but not looked at.
    if (walked >= kPortalMaxItems || !item.mpElement || item.mpElement->mnType != eREType_FlatSurf)
      continue;
    CREFlatSurf* face = static_cast<CREFlatSurf*>(item.mpElement);
    const int object = ItemObject(item.mnSortKey);
    if (skip && skip->mnObject == object && PortalSamePlane(skip->mPlane, face->mPlane))
      continue;
    SPortal* record = FindRecord(records, *recordCount, face->mPlane, object);
    if (!record)
    {
      if (*recordCount >= kPortalMaxRecords)
        continue;
      record = &records[(*recordCount)++];
      *record = {};
      record->mPlane = face->mPlane;
      record->mnObject = object;
    }
    if (record->mnSurfaces < kPortalMaxSurfaces)
      record->mpSurfaces[record->mnSurfaces++] = face;
  }
  return walked;
}

void PortalCamera(const SPlane& facePlane, const SRenderObject* object, const SVec3& eye, float time,
                  SPortalCamera& out)
{
  const SPlane plane = object ? PlaceObjectPlane(facePlane, *object) : facePlane;
  const SVec3 n = plane.mNormal;
  out.mSurfAxes[0] = n;
  out.mSurfAxes[1] = SurfaceSecondAxis(n);
  out.mSurfAxes[2] = Cross(out.mSurfAxes[0], out.mSurfAxes[1]);
  if (object && (object->mnFlags & kObjCamera))
  {
    const SVec3 position = Vec(object->mOrigin);
    out.mSurfOrigin = position - n * (Dot(position, n) - plane.mfDist);
    out.mCamOrigin = Vec(object->mCamOrigin);
    out.mVisOrigin = out.mCamOrigin;
    SVec3 right;
    MathAnglesToAxes(Vec(object->mCamAngles), &out.mCamAxes[0], &right, &out.mCamAxes[2]);
    out.mCamAxes[1] = -right;
    if (object->mnRotateSpeed)
    {
      // The whole frame rolls, so the view stays square.
      const float degrees = float(object->mnRotateSpeed) * time;
      MathRotateAroundAxis(out.mCamAxes[1], out.mCamAxes[0], out.mCamAxes[1], degrees);
      MathRotateAroundAxis(out.mCamAxes[2], out.mCamAxes[0], out.mCamAxes[2], degrees);
    }
    out.mbMirror = 0;
    return;
  }
  out.mSurfOrigin = n * plane.mfDist;
  out.mCamOrigin = out.mSurfOrigin;
  out.mCamAxes[0] = -n;
  out.mCamAxes[1] = out.mSurfAxes[1];
  out.mCamAxes[2] = out.mSurfAxes[2];
  out.mbMirror = 1;
  const SVec3 reflected = eye - n * (2.0f * (Dot(n, eye) - plane.mfDist));
  out.mVisOrigin = eye + (reflected - eye) * kMirrorVisFraction;
}

SVec3 PortalCarryVector(const SPortalCamera& cam, const SVec3& v)
{
  SVec3 out{0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; i++)
    out += cam.mCamAxes[i] * Dot(v, cam.mSurfAxes[i]);
  return out;
}

SVec3 PortalCarryPoint(const SPortalCamera& cam, const SVec3& p)
{
  return cam.mCamOrigin + PortalCarryVector(cam, p - cam.mSurfOrigin);
}
