// Tear-down: what the set-up made, in reverse, and the close of the display.
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderLog.h"
#include "RenderDll/Quarn_dll/D3DRender.h"
#include "RenderDll/Quarn_dll/D3DSetup.h"

namespace
{
// Each release that raises is ignored: the pointer is cleared either way.
void Release(CD3DLayer* layer, TD3DHandle& object)
{
  if (!object)
    return;
  try
  {
    layer->mfRelease(object);
  }
  catch (...)
  {
  }
  object = nullptr;
}
}  // namespace

int CRender3DD3D::mfUnSetRes()
{
  TGUARD("CRender3DD3D::mfUnSetRes")
  // The caches only: a ramp applied now would cover the desktop's, which
  // the close has just put back.
  mfFlushCaches();
  mfReleaseTexSurfs();
  mfFreeFillers();
  Release(mpLayer, mD3D.mVertexBuffer7);
  Release(mpLayer, mD3D.mTransformBuffer7);
  Release(mpLayer, mD3D.mNormCubeMap);
  Release(mpLayer, mD3D.mGammaControl);
  Release(mpLayer, mD3D.mDirect3DDevice7);
  Release(mpLayer, mD3D.mZSurface7);
  Release(mpLayer, mD3D.mBackSurface7);
  Release(mpLayer, mD3D.mPrimarySurface7);
  if (mbModeChanged && mD3D.mDirectDraw7)
  {
    mpLayer->mfRestoreDisplayMode(mD3D.mDirectDraw7);
    mpLayer->mfFlipToGDISurface(mD3D.mDirectDraw7);
  }
  mbModeChanged = 0;
  if (mbCoopLevelSet && mD3D.mDirectDraw7)
    mpLayer->mfSetCooperativeLevel(mD3D.mDirectDraw7, mhWnd, kDDSclWindowed);
  mbCoopLevelSet = 0;
  Release(mpLayer, mD3D.mDirect3D7);
  Release(mpLayer, mD3D.mDirectDraw7);
  if (mbCOMInitialised)
    mpLayer->mfCoUninitialize();
  mbCOMInitialised = 0;
  if (mbLibraryLoaded)
    mpLayer->mfUnloadLibrary();
  mbLibraryLoaded = 0;
  mbInFrame = 0;
  return 1;
  TUNGUARD
}

void CRender3DD3D::mfReleaseDevice()
{
  mfUnSetRes();
  mfCloseWindow();
  D3DFreeDevices(mDDrawDevices);
  mDisplayModes.Free();
  mZBufferFormats.Free();
  mTextureFormats.Free();
  mD3DDevices.Free();
}

void CRender3DD3D::mfClose(int keep)
{
  TGUARD("CRender3DD3D::mfClose")
  // Not open any more before the resources go, so their release loads
  // nothing again for a display that is closing.
  mbOpened = 0;
  if (!keep)
    mfFreeResources(1);
  mfRestoreGamma();
  mfReleaseDevice();
  RenderLogClose(this, "Direct3D", "\n\n");
  mbKeepOnClose = keep;
  mbDisplayLost = 0;
  TUNGUARD
}
