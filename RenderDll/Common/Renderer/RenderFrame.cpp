// A frame's 3D view from start to end: the host's record copied, the frame's
// counters and lists reset, the view drawn, the borders around a smaller
// view, and the record's words written back.
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderGuard.h"
#include "RenderDll/Common/Renderer/RenderLog.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/CRECurve.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "RenderDll/Common/rendelements/CREMeshModel.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"
#include "RenderDll/Common/rendelements/REPoly.h"

const SPipeNames& CRender3D::mfPipeNames() const
{
  static const SPipeNames kNames = {"CRender3D::mfRenderFrame", "CRender3D::mfStartRenderFrame",
                                    "CRender3D::mfRenderView", "CRender3D::mfEndRenderFrame",
                                    "CRender3D::mfFillEffector"};
  return kNames;
}

void CRender3D::mfRenderFrame(SRenderView* view)
{
  TGUARD_AS(mfPipeNames().mszRenderFrame)
  if (!view)
    return;
  RenderLogPrintf(this, "\n--Start Render frame %i\n", mPipe.mnRenderFrame);
  const CRenderTimer timer(this);
  mPipe.mHostView = *view;
  mPipe.mpHostView = view;
  mfStartRenderFrame();
  mfBuildView(mPipe.mHostView);
  mfRenderView();
  mfSunFlares();
  mfSet2D();
  mfEndRenderFrame();
  mfClearItems();
  view->mnVisSet = mPipe.mnVisSet;
  view->mnFlags = mPipe.mHostView.mnFlags;
  RenderLogPrintf(this, "TotalTime 'RenderWorld': %d ms\n", timer.mfMilliseconds());
  RenderLogPrintf(this, "--End Render frame\n");
  TUNGUARD
}

void CRender3D::mfStartRenderFrame()
{
  TGUARD_AS(mfPipeNames().mszStartRenderFrame)
  mRBStats = {};
  PolyBlendStatsClear();
  WorldSurfStatsClear();
  CurveStatsClear();
  PolyListStatsClear();
  gMeshStats = {};
  gMotionStats = {};
  RendItemsClear();
  RendItemsNewFrame();
  mPipe.mFrameObjects.Remove(0, mPipe.mFrameObjects.Num());
  mPipe.mpCurModel = mPipe.mpWorldModel;
  const SRenderView& view = mPipe.mHostView;
  mPipe.mpCurObject = view.mnObjects > 0 && view.mpObjects ? view.mpObjects[0] : nullptr;
  mPipe.mnCurObject = -1;
  // Only a viewer object of this frame's view may be handed to the host.
  mPipe.mpViewer = nullptr;
  mPipe.mnRenderFrame++;
  TUNGUARD
}

void CRender3D::mfEndRenderFrame()
{
  TGUARD_AS(mfPipeNames().mszEndRenderFrame)
  if (CV_r_MeasureOverdraw.mnValue)
    mPipe.mnOverdraw = mfReadOverdraw();
  mfDrawBorders();
  TUNGUARD
}

// The strips of the screen around a view that does not cover it, tiled with
// the border texture at its own size.
void CRender3D::mfDrawBorders()
{
  const SRenderView& v = mPipe.mHostView;
  const int right = v.mnX + v.mnWidth, bottom = v.mnY + v.mnHeight;
  const int strips[4][4] = {
      {0, 0, mnWidth, v.mnY},
      {0, bottom, mnWidth, mnHeight - bottom},
      {0, v.mnY, v.mnX, v.mnHeight},
      {right, v.mnY, mnWidth - right, v.mnHeight},
  };
  int texture = 0;
  for (const int* strip : strips)
  {
    if (strip[2] <= 0 || strip[3] <= 0)
      continue;
    if (!texture)
      texture = mfGetTexNumForName(VarString(CV_r_BorderTexture), 0);
    if (!texture)
      return;
    mfDrawPartialPicForNum(texture, strip, strip, nullptr, 0);
  }
}

void CRender3D::mfClearItems()
{
  RendItemsClear();
  mfClearPolys();
}

void CRender3D::mfAddFrameObject(SRenderObject* object)
{
  if (object)
    mPipe.mFrameObjects.AddElem(object);
}
