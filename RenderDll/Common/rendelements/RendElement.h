// The base of every render element: what the frame pipeline queues as a
// render item beside its sort key and later asks to fill the render buffer.
#pragma once

#include <cstdint>

struct SRenderObject;
struct SLevelFog;
class CEffector;
class CEffector;
struct SEfLayer;

// Element kinds the pipeline tells apart; the other kinds queue themselves.
enum ERenderElement
{
  eREType_Base = 0,
  eREType_FlatSurf = 1,      // world faces
  eREType_Curve = 2,         // curved patches
  eREType_MotionBone = 3,
  eREType_MeshModel = 4,
  eREType_ClientEffect = 9,  // client-effect elements and triangle soups
  eREType_Flare = 11,
  eREType_Poly = 12,         // a polygon of the 2D/3D polygon list
};

class CREBase
{
public:
  explicit CREBase(int kind = eREType_Base) : mnType(kind) {}
  virtual ~CREBase() = default;

  // Appends the element's vertices and triangles to the renderer's render
  // buffer (checking for overflow first).
  virtual void mfFillRB() {}
  // Non-zero when the element cannot be seen from the current view (with
  // `object`, or the world when null).
  virtual int mfCullTest(SRenderObject*) { return 0; }
  // Gives the element the dynamic lights of the view in `mask` (bit i: the
  // view's light i); the result is the mask of those that reach it.
  virtual uint64_t mfApplyDynLights(uint64_t) { return 0; }
  // Kinds the world walk does not know queue themselves.
  virtual void mfAddToList() {}
  // An element that draws the batch itself (the render buffer's mpDirect):
  // draws one layer of the effector.
  virtual void mfDraw(CEffector*, SEfLayer*) {}
  // A new element of the same kind and parameters, owned by the caller (an
  // effector copy takes its client effect this way); null for elements that
  // cannot be copied, whose copies then have none.
  virtual CREBase* mfDuplicate() const { return nullptr; }
  // Non-zero while the effect should stay for `object` at `time` (seconds);
  // 0 once it has played out.
  virtual int mfIsPlaying(SRenderObject*, float) { return 1; }
  // Gets the element ready to be drawn for `object` this frame without
  // asking whether it can be seen (a spray takes its simulation step). The
  // viewer's own effect is prepared and queued this way, never culled.
  virtual void mfPrepare(SRenderObject*) {}

  int mnType;               // ERenderElement
  int mnFrame = 0;          // the frame it was last queued in
  int mnViewStamp = 0;      // the view it was last handled in (world faces)
  int mnLightmap = 0;       // its surface's lightmap number, 0 when none
  int mnSurfFlags = 0;      // its surface's texture flags (4: sky)
  CEffector* mpEffector = nullptr;  // what a world face is drawn with
  SLevelFog* mpFog = nullptr;       // the fog volume a world face lies in
  uint64_t mnLightMask = 0; // dynamic lights accumulated over the frame
};
