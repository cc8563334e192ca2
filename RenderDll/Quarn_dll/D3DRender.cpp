/*
 * Builds and tears down the Direct3D renderer object and routes variable changes to it.
 * D3DSetLayer must supply the layer first, because the constructor fetches it once through
 * D3DLayer and reports a fatal error on null. The constructor opens no device; that is left to
 * mfOpen. The destructor gives the device back before the variables and the common state go.
 */
#include "RenderDll/Quarn_dll/D3DRender.h"

#include <cstring>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Quarn_dll/D3DVars.h"

namespace
{
CD3DLayer* gpLayer;

void ReactGamma(CRender3D* renderer)
{
  static_cast<CRender3DD3D*>(renderer)->mfSetGamma();
}

// Stencil shadows need at least 4 stencil bits.
void ReactShadows(CRender3D* renderer)
{
  if (CV_r_Shadows.mnValue && renderer->mnStencilBits < 4)
  {
    HostVarSet("r_shadows", "0");
    CV_r_Shadows.mnFlags &= ~kVarModified;
    HostLog(eLogWarning, "Stencil shadows is disabled (No Stencil buffer)\n");
  }
}
}  // namespace

CD3DLayer* D3DLayer()
{
  return gpLayer;
}

void D3DSetLayer(CD3DLayer* layer)
{
  gpLayer = layer;
}

CRender3DD3D::CRender3DD3D(int a, int b) : CRender3D(a, b)
{
  mpLayer = D3DLayer();
  if (!mpLayer)
    HostFatal("Direct3D is not available on this system\n");
  mfRegisterVariables();
  RenderSetReaction(eReactGamma, ReactGamma);
  RenderSetReaction(eReactShadows, ReactShadows);
  for (int i = 0; i < 256; i++)
    mGammaTable[i] = mGammaTable2[i] = uint8_t(i);
  mfLightScale = 1.0f;
  mnLightScaleByte = 255;
  mnCurState = 0x10100;
  for (int stage = 0; stage < kTextureUnits; stage++)
    mnStageColorOp[stage] = -1;
}

CRender3DD3D::~CRender3DD3D()
{
  mfReleaseDevice();
  mszDescription.Free();
  mfUnRegisterVariables();
  mfFreeCommon();
}

// The destructor is protected, so owners end the object here. Memory returns through HostFree only
// when deleteFlag is nonzero; after that the returned pointer is a mere address.
CRender3D* CRender3DD3D::mfDestroy(int deleteFlag)
{
  this->~CRender3DD3D();
  if (deleteFlag)
    HostFree(this);
  return this;
}

void CRender3DD3D::mfBuildDefault()
{
  TGUARD("CRender3DD3D::mfBuildDefault")
  CEffector::mfInitSystem();
  TUNGUARD
}

void CRender3DD3D::mfFreeResources(int flags)
{
  TGUARD("CRender3DD3D::mfFreeResources")
  if (flags & 1)
    mfClearLevelResources();
  if (flags & 2)
    mfBuildDefault();
  mfEndFreeResources(flags);
  TUNGUARD
}
