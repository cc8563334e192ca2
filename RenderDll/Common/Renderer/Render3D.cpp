/*
 * Holds the common renderer's construction, frame start and small queries, which answer from
 * stored state, the host or the model registry. Construction publishes the object through
 * gRenderer, and destruction withdraws it.
 */
#include "RenderDll/Common/Renderer/Render3D.h"

#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderRandom.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Platform/Platform.h"

CRender3D* gRenderer;
int gRendererKind = kRendererKindNone;
int gColorsBGR;

// The object arrives zero-filled from the export; only what is not zero
// starts here. The back-end's constructor registers the variables.
CRender3D::CRender3D(int a, int b)
{
  gRenderer = this;
  // Zero could pass for a real key, so the cache starts at -1.
  mnFogKey = -1;
  mPipe.mnDetailLight = -1;
  PlatPutEnv("FX_GLIDE_NO_SPLASH", "0");
}

CRender3D::~CRender3D()
{
  // A renderer constructed later has already replaced the pointer, which must then stay.
  if (gRenderer == this)
    gRenderer = nullptr;
}

void CRender3D::mfSetRandomSeed(uint32_t seed)
{
  RenderSeedAllRandom(seed);
}

void CRender3D::mfStartFrame(int frame, float eye, float time)
{
  mnFrame = frame;
  mfEye = eye;
  mfFrameTime = time;
  // Without a key pointer from the host the frame sees 0.
  mnLastKey = gHost.mpLastKey ? *gHost.mpLastKey : 0;
}

int CRender3D::mfGetRendererKind()
{
  return gRendererKind;
}

// The flag is passed on inverted: 0 gives ModelForName true, anything else false.
CModel* CRender3D::mfLoadModel(const char* name, int flag)
{
  TGUARD("CRender3D::mfLoadModel")
  return ModelForName(name, !flag);
  TUNGUARD
}

int CRender3D::mfIsOpened()
{
  return mbOpened;
}

int CRender3D::mfIsMultitexture()
{
  return mbMultitexture;
}

int CRender3D::mfIsBump()
{
  return mbBump;
}

int CRender3D::mfIsHWGamma()
{
  return mbHWGamma;
}

// This default ignores its arguments and reports texture compression.
int CRender3D::mfBackEndOp(int, SEfLayer*, CEffector*)
{
  return mbTexCompression;
}

uint8_t* CRender3D::mfGetGammaTable()
{
  return mGammaTable;
}

uint8_t* CRender3D::mfGetGammaTable2()
{
  return mGammaTable2;
}

char* CRender3D::mfGetDeviceName()
{
  return gHost.mszDeviceName;
}

void CRender3D::mfSetDeviceName(const char* name)
{
  HostSetDeviceName(name ? name : "");
}

// Stencil shadows need at least four stencil bits, whatever r_Shadows says.
int CRender3D::mfStencilShadows()
{
  // Returns the variable's own value, not just 1: with 8 stencil bits and r_Shadows 2 the answer
  // is 2, with no stencil bits 0.
  return mnStencilBits >= 4 ? CV_r_Shadows.mnValue : 0;
}
