// The frame pipeline's state: the view as the renderer keeps it (also what
// the back-end's view set-up reads), the current model and object while
// models queue their items, the view's lights and the frame's counters.
#pragma once

#include <cstdint>

#include "Shared/Interface/ViewRecords.h"
#include "Shared/TArray.h"
#include "TavroDll/Geometry/MathLib.h"

class CModel;
class CEffector;
struct SPortal;

// Dynamic lights that light a view; the detail pass adds one of its own.
inline constexpr int kMaxViewLights = 32;
inline constexpr int kMaxPipeLights = kMaxViewLights + 1;

// The view being drawn.
struct SViewState
{
  int mViewport[4];        // x, y from the bottom of the screen, width, height
  float mfFovX, mfFovY;    // degrees
  SVec3 mEye;
  SVec3 mForward, mLeft, mUp;
  SPlane mFrustum[4];      // left, right, bottom, top; points inside are in front
  float mProjMatrix[16];   // column-major as glLoadMatrixf takes it
  float mViewMatrix[16];   // world to eye, column-major
  int mScissor[4];         // x, y, width, height as glScissor takes them
  int mbPortal;            // seen through a portal
  int mbMirror;            // that portal is a mirror: culled sides exchange
  float mPortalPlane[4];   // world-space normal and distance (n.p = d on the plane)
  SVec3 mVisOrigin;        // where the visible set of a portal view is found from
  int mnPortalViews;       // portal views of this frame
  int mnPortalIndex;       // the portal view being drawn, 1..mnPortalViews
};

// Whether some of a world-space box is inside the view's frustum.
bool RenderBoxInView(const SViewState& view, const SVec3& mins, const SVec3& maxs);
// Where a sphere lies against the view's frustum.
enum ERenderSphereSide
{
  eSphere_Inside = 0,
  eSphere_Crossing = 1,
  eSphere_Outside = 2,
};
int RenderSphereInView(const SViewState& view, const SVec3& centre, float radius);
// A view model (the player's weapon) is left out without r_Hand and in
// portal and mirror views.
bool ViewModelHidden(const SRenderObject& object, const SViewState& view);

// The qualified names the pipeline's guards report, by back-end.
struct SPipeNames
{
  const char* mszRenderFrame;
  const char* mszStartRenderFrame;
  const char* mszRenderView;
  const char* mszEndRenderFrame;
  const char* mszFillEffector;
};

// The light an object is drawn with (0-255 per channel).
struct SObjectLight
{
  SVec3 mAmbient;
  SVec3 mDirected;
  SVec3 mDir;
};

struct SPipeState
{
  SRenderView mHostView;     // the host's view record as copied
  SRenderView* mpHostView;   // where the flags and the visible set go back
  SViewState mMainView;      // the view outside any portal
  CModel* mpWorldModel;      // the level, or null
  int64_t mnOverdraw;        // fragments drawn in the last frame (r_MeasureOverdraw)
  CModel* mpCurModel;
  SRenderObject* mpCurObject;  // the object whose items are being queued
  int mnCurObject;           // its number, -1 for the world
  SRenderObject* mpViewer;   // the frame's viewer object
  int mnRenderFrame;         // +1 at every frame's start
  int mnViewNum;             // +1 at every view
  int mnVisSet;              // the visible set in use
  // What the level's marks were made from; the marks are made again when
  // any of it changes (or the view asks).
  CModel* mpVisWorld;
  int mnVisCluster;
  int mbVisAll;              // r_NoVis at the marking
  uint8_t mVisAreas[512];    // the view's area mask (4096 areas at most)
  int mnPortalDepth;         // 0 in the main view
  int mnPortalViews;         // portal views of the frame (depth slices)
  int mnPortalIndex;         // the slice of the portal view being drawn
  const SPortal* mpCurPortal;  // the portal whose view is being drawn, or null
  SVec3 mSunPoint;           // set by the last sun object
  SVec3 mLightDir;           // the frame's light direction
  // The view's lights in an array of ours, so the detail light never lands
  // past the host's; bit i of a light mask is light i.
  SDynLight mLights[kMaxPipeLights];
  int mnLights;
  uint64_t mnAllLights;
  int mnSkyFrame;            // the last frame whose world walk met a sky surface
  int mnDetailLight;         // the detail pass's light, -1 when the view has none
  // Objects models add for the frame (never written into the host's array).
  TArray<SRenderObject*> mFrameObjects;
  int mnViewFirstItem;       // the first item of the view being drawn
  SVec3 mWorldMins, mWorldMaxs;  // bounds of the world seen by the view
  // The batch walk.
  CEffector* mpCurEffector;
  int mnCurLightmap;
  SObjectLight mObjLight;
};
