// The views behind portals: each visible portal's view drawn through the
// whole view pipeline into the portal's rectangle and its own depth slice,
// then the portal's surfaces over it with their portal layers.
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/RenderGuard.h"
#include "RenderDll/Common/Renderer/RenderLog.h"
#include "RenderDll/Common/Renderer/RenderPortals.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"

// Draws the views behind the leading portal items and returns how many items it walked. A result
// of 0 from the early exits means no item was taken.
int CRender3D::mfRenderPortals(SRendItem* items, int count)
{
  TGUARD("CRender3D::mfRenderPortals")
  if (CV_r_NoPortals.mnValue || mPipe.mnPortalDepth >= kPortalMaxDepth)
    return 0;
  if (mPipe.mnPortalDepth > 0 && !CV_r_PortalsRecursive.mnValue)
    return 0;
  // mpCurPortal points into this array while a view is drawn. Nested calls run inside this one and
  // have their own array, so the pointer stays valid.
  SPortal records[kPortalMaxRecords];
  int recordCount = 0;
  const int walked = PortalCollect(items, count, mPipe.mnPortalDepth ? mPipe.mpCurPortal : nullptr, records,
                                   &recordCount);
  SViewState saved = mView;
  mPipe.mnPortalViews += recordCount;
  mPipe.mnPortalDepth++;
  // The index starts at the top and falls by one per record. Two portals in the main view get 2,
  // then 1. If the first holds a nested portal, that one is drawn as 3 and the index is back at 2
  // afterwards.
  mPipe.mnPortalIndex += recordCount;
  for (int i = 0; i < recordCount; i++)
    if (!mfRenderWarpZone(&records[i], &saved))
      mPipe.mnPortalIndex--;
  mPipe.mnPortalDepth--;
  mView = saved;
  // The rest of the view keeps its slice among all the frame's portal views.
  mView.mnPortalViews = mPipe.mnPortalViews;
  return walked;
  TUNGUARD
}

// Returns 1 after drawing, having lowered mnPortalIndex itself. On 0 the caller lowers it, so each
// record uses up exactly one index.
int CRender3D::mfRenderWarpZone(SPortal* portal, SViewState* saved)
{
  if (!portal || !saved || portal->mnSurfaces <= 0)
    return 0;
  SRenderObject* object = portal->mnObject >= 0 ? mfObjectByNumber(portal->mnObject) : nullptr;
  if (portal->mnObject >= 0 && !object)
    return 0;
  if (!mfProjectBounds(portal, portal->mBounds, portal->mfBounds))
    return 0;
  SPortalCamera cam;
  PortalCamera(portal->mPlane, object, saved->mEye, mfFrameTime, cam);
  RenderLogPrintf(this, "    ********** Start Render Portal **********\n");
  SViewState& v = mView;
  v = *saved;
  v.mbPortal = 1;
  // A mirror seen in a mirror is the right way round again.
  v.mbMirror = saved->mbMirror ^ cam.mbMirror;
  v.mVisOrigin = cam.mVisOrigin;
  v.mEye = PortalCarryPoint(cam, saved->mEye);
  v.mForward = PortalCarryVector(cam, saved->mForward);
  v.mLeft = PortalCarryVector(cam, saved->mLeft);
  v.mUp = PortalCarryVector(cam, saved->mUp);
  // For a mirror the camera's first axis is the negated surface normal, so this gives the
  // surface's own plane back: a mirror at x = 64 facing +x yields (1, 0, 0) and 64.
  const SVec3 normal = -cam.mCamAxes[0];
  v.mPortalPlane[0] = normal.x;
  v.mPortalPlane[1] = normal.y;
  v.mPortalPlane[2] = normal.z;
  v.mPortalPlane[3] = Dot(normal, cam.mCamOrigin);
  for (int i = 0; i < 4; i++)
    v.mScissor[i] = portal->mBounds[i];
  v.mnPortalViews = mPipe.mnPortalViews;
  v.mnPortalIndex = mPipe.mnPortalIndex;
  mfFinishView();

  // Kept in locals because nested portal views replace the current portal while mfRenderView runs.
  const SPortal* outer = mPipe.mpCurPortal;
  const int firstItem = mPipe.mnViewFirstItem;
  mPipe.mpCurPortal = portal;
  mfRenderView();
  mPipe.mpCurPortal = outer;
  mPipe.mnViewFirstItem = firstItem;
  RenderLogPrintf(this, "    ********** End Render Portal **********\n");

  // The cover faces belong to the outer view, so that view is set up again before they are drawn.
  // The count is read afresh since nested portals may have raised it.
  mView = *saved;
  mView.mnPortalViews = mPipe.mnPortalViews;
  mfSetupView(0);
  mfDrawPortalCover(*portal, object);
  mPipe.mnPortalIndex--;
  return 1;
}

void CRender3D::mfDrawPortalCover(SPortal& portal, SRenderObject* object)
{
  mfSetDrawObject(object);
  const TfnDrawLayer portalLayers = mfGetDrawFunc(1);
  // Gathers the distinct effectors so that each gets one batch: surfaces using A, B, A become a
  // batch of two and a batch of one.
  CEffector* effectors[kPortalMaxEffectors];
  int effectorCount = 0;
  for (int i = 0; i < portal.mnSurfaces; i++)
  {
    CEffector* ef = portal.mpSurfaces[i]->mpEffector;
    bool known = false;
    for (int k = 0; k < effectorCount && !known; k++)
      known = effectors[k] == ef;
    if (ef && !known && effectorCount < kPortalMaxEffectors)
      effectors[effectorCount++] = ef;
  }
  for (int k = 0; k < effectorCount; k++)
  {
    CEffector* ef = effectors[k];
    // The layer function is swapped on the effector itself, which other surfaces share, so it is
    // put back once mfRB_End has finished the batch. Without portal layers the effector's own
    // function stays.
    const TfnDrawLayer own = ef->mpfnDraw;
    mPipe.mpCurEffector = ef;
    mfRB_Start(ef, nullptr);
    if (portalLayers)
      ef->mpfnDraw = portalLayers;
    for (int i = 0; i < portal.mnSurfaces; i++)
      if (portal.mpSurfaces[i]->mpEffector == ef)
        portal.mpSurfaces[i]->mfFillRB();
    mfRB_End();
    ef->mpfnDraw = own;
  }
  if (object)
    mfSetDrawObject(nullptr);
}
