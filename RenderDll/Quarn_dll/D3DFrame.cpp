// The begin and end of a frame, the loss and return of the display, and the
// log file d3d_Log opens.
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderLog.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Quarn_dll/D3DRender.h"
#include "RenderDll/Quarn_dll/D3DVars.h"

namespace
{
constexpr const char* kStars = "***********************************\n";
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace

void CRender3DD3D::mfLogFrameLines(const char* const* lines, int count)
{
  for (int i = 0; i < count; i++)
    RenderLogPrintf(this, "%s", lines[i]);
}

void CRender3DD3D::mfApplyLogVariable()
{
  if (!CV_d3d_Log.mnValue)
  {
    RenderLogClose(this, "Direct3D");
    return;
  }
  // A log that cannot be opened turns logging off rather than retrying each frame.
  if (!RenderLogOpen(this, kD3DLogFileName, "Direct3D"))
  {
    HostLog(eLogWarning, "Can't open '%s', Direct3D log is off\n", kD3DLogFileName);
    HostVarSet("d3d_Log", "0");
    CV_d3d_Log.mnFlags &= ~kVarModified;
  }
}

void CRender3DD3D::mfLock(int frame, float eye, float time)
{
  TGUARD("CRender3DD3D::mfLock")
  mfStartFrame(frame, eye, time);
  mbInFrame = mfBeginFrame();
  TUNGUARD
}

void CRender3DD3D::mfUnLock()
{
  TGUARD("CRender3DD3D::mfUnlock")
  // After a loss nothing began, so nothing ends and nothing is shown.
  if (!mbInFrame)
    return;
  mfEndFrame();
  TUNGUARD
}

int CRender3DD3D::mfBeginFrame()
{
  const char* const kBegin[] = {kStars, "*********** BeginFrame ************\n", kStars};
  mfLogFrameLines(kBegin, 3);
  if (!mD3D.mDirect3DDevice7)
    return 0;
  if (D3DFailed(mpLayer->mfTestCooperativeLevel(mD3D.mDirectDraw7)))
  {
    mbDisplayLost = 1;
    return 0;
  }
  if (mbDisplayLost)
  {
    mbDisplayLost = 0;
    if (!mfSetRes())
      HostFatal("Error Reset 3D environment\n");
  }
  RenderApplyModifiedVariables(this);
  for (SPixFormat* format = mpPixFormats; format; format = format->mpNext)
    memset(format->mnFrameCounters, 0, sizeof format->mnFrameCounters);
  if (CV_d3d_Clear.mnValue)
    mpLayer->mfClear(mD3D.mDirect3DDevice7, kD3DClearTarget | kD3DClearZBuffer, 0, 1.0f, 0);
  TD3DHandle device = mD3D.mDirect3DDevice7;
  if (D3DFailed(mpLayer->mfBeginScene(device)))
  {
    const TD3DResult result = mpLayer->mfBeginScene(device);
    if (D3DFailed(result))
    {
      mfError("BeginScene failed", result);
      HostFatal("Error Lock Scene");
    }
  }
  TD3DResult result = mpLayer->mfSetViewport(device, 0, 0, mnWidth, mnHeight, 0.0f, 1.0f);
  if (D3DFailed(result))
    return mfError("SetViewport failed\n", result);
  result = mpLayer->mfSetClipStatus(device, 0.0f, 0.0f, (float)mnWidth, (float)mnHeight);
  if (D3DFailed(result))
    return mfError("SetClipStatus failed\n", result);
  mpLayer->mfSetTransform(device, 1, kIdentity);
  if (CV_d3d_Log.mnFlags & kVarModified)
  {
    CV_d3d_Log.mnFlags &= ~kVarModified;
    mfApplyLogVariable();
  }
  return 1;
}

void CRender3DD3D::mfEndFrame()
{
  const char* const kEnd[] = {kStars, "************ EndFrame *************\n", "***********************************\n\n\n"};
  mfLogFrameLines(kEnd, 3);
  mpLayer->mfEndScene(mD3D.mDirect3DDevice7);
  mbInFrame = 0;
  mfSwapBuffers();
}

int CRender3DD3D::mfSwapBuffers()
{
  TGUARD("CRender3DD3D::mfSwapBuffers")
  if (mpLogFile)
    fflush(mpLogFile);
  if (mbFullScreen)
  {
    // d3d_UseVSync 1 waits for the vertical blank; 0 flips at once.
    const uint32_t flags = CV_d3d_UseVSync.mnValue ? kDDFlipWait : kDDFlipWait | kDDFlipNoVSync;
    return mpLayer->mfFlip(mD3D.mPrimarySurface7, flags);
  }
  return mpLayer->mfBltToWindow(mD3D.mPrimarySurface7, mD3D.mBackSurface7, mhWnd);
  TUNGUARD
}

// Slot 22: the colour target, the z-buffer or both, as the flags ask
// (1 colour, 2 depth), like the other back-end.
void CRender3DD3D::mfClearScreen(float r, float g, float b, float a, int flags)
{
  if (!mbInFrame || !mD3D.mDirect3DDevice7)
    return;
  uint32_t targets = 0;
  if (flags & 1)
    targets |= kD3DClearTarget;
  if (flags & 2)
    targets |= kD3DClearZBuffer;
  if (!targets)
    return;
  auto byte = [](float value) { return (uint32_t)(value <= 0 ? 0 : value >= 1 ? 255 : (int)(value * 255.0f)); };
  // The bytes r, g, b, a in memory order; the device reads its colours with
  // red and blue the other way round, which the byte order of this plug-in
  // already is.
  uint32_t color = byte(a) << 24 | byte(b) << 16 | byte(g) << 8 | byte(r);
  if (gColorsBGR)
    color = byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
  mpLayer->mfClear(mD3D.mDirect3DDevice7, targets, color, 1.0f, 0);
}
