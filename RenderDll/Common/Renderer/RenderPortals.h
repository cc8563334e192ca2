// Portals: world faces whose effector sorts as a portal are windows into a
// second view (a mirror, or the view from a camera object), drawn first and
// then covered by the faces' portal layers. The records and the frames of
// the geometry live here; the view recursion is CRender3D's.
#pragma once

#include "RenderDll/Common/Renderer/RendItems.h"
#include "TavroDll/Geometry/MathLib.h"

class CREFlatSurf;
struct SRenderObject;

inline constexpr int kPortalMaxSurfaces = 128;  // per portal; more are ignored
inline constexpr int kPortalMaxRecords = 8;     // per call; more portals are ignored
inline constexpr int kPortalMaxItems = 1024;    // portal items one call looks at
inline constexpr int kPortalMaxDepth = 3;       // portal views nest no deeper
inline constexpr int kPortalMaxEffectors = 8;   // effectors a portal's cover is drawn with

// The surfaces of one plane and one object, and where they fall on screen.
struct SPortal
{
  SPlane mPlane;      // as the faces store it (the object's space for an object)
  int mnObject;       // -1 for the world
  int mnSurfaces;
  CREFlatSurf* mpSurfaces[kPortalMaxSurfaces];
  int mBounds[4];     // window x, y (from the bottom), width, height
  float mfBounds[4];  // least x, least y, greatest x, greatest y
};

// The frames a portal carries the view between.
struct SPortalCamera
{
  SVec3 mSurfOrigin;
  SVec3 mSurfAxes[3];
  SVec3 mCamOrigin;
  SVec3 mCamAxes[3];
  SVec3 mVisOrigin;
  int mbMirror;
};

// Groups the leading portal items into records by (plane, object), in order
// of first appearance. Stops at the first item whose sort class is above
// the portal's; keeps world faces only; with `skip`, faces in the plane and
// object of that portal are left out. `records` has room for
// kPortalMaxRecords. The result is the number of items walked; *recordCount
// the records made.
int PortalCollect(const SRendItem* items, int count, const SPortal* skip, SPortal* records, int* recordCount);

// Whether two faces' planes are the same plane (faces keep their own copy of
// the plane, so equal planes are equal within rounding).
bool PortalSamePlane(const SPlane& a, const SPlane& b);

// The frames of a portal seen from `eye`: a camera object's (flag kObjCamera)
// or, for the world and other objects, the mirror of the plane. `object`
// null: the world. `time` is the view's time in seconds (a camera's turn).
void PortalCamera(const SPlane& plane, const SRenderObject* object, const SVec3& eye, float time,
                  SPortalCamera& out);

// A point and a direction carried from the surface frame into the camera's.
SVec3 PortalCarryPoint(const SPortalCamera& cam, const SVec3& p);
SVec3 PortalCarryVector(const SPortalCamera& cam, const SVec3& v);
