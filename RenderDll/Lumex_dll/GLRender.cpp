#include "RenderDll/Lumex_dll/GLRender.h"

#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Poly2D.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

CRender3DOpenGL::CRender3DOpenGL(int a, int b) : CRender3D(a, b)
{
  mfRegisterVariables();
  mfInitFrameDefaults();
  GLTexForgetAll();
}

CRender3DOpenGL::~CRender3DOpenGL()
{
  mfRB_Free();
  mfUnRegisterVariables();
  Poly2DFree();
  RendItemsFree();
  GLTexDestroyAll();
}

// The object came from the host allocator with its own tag, so it goes back
// the same way rather than through delete.
CRender3D* CRender3DOpenGL::mfDestroy(int deleteFlag)
{
  this->~CRender3DOpenGL();
  if (deleteFlag)
    HostFree(this);
  return this;
}

// mfOpen and mfClose: the driver set-up, GLSystem.cpp.

// A frame begins: the frame time every animation reads, the eye, the host's
// last key, then the work tied to variables changed since the last frame.
void CRender3DOpenGL::mfLock(int frame, float eye, float time)
{
  TGUARD("CRender3DOpenGL::mfLock")
  mfStartFrame(frame, eye, time);
  mfBeginFrame();
  TUNGUARD
}

void CRender3DOpenGL::mfUnLock()
{
  TGUARD("CRender3DOpenGL::mfUnLock")
  mfEndFrame();
  TUNGUARD
}

// The default textures back in their slots; the system effectors come with
// the effector compiler.
void CRender3DOpenGL::mfBuildDefault()
{
  TGUARD("CRender3DOpenGL::mfBuildDefault")
  GLTexBuildDefaults();
  TUNGUARD
}

void CRender3DOpenGL::mfFreeResources(int flags)
{
  TGUARD("CRender3DOpenGL::mfFreeResources")
  mfFreeTextures();
  EfFlaresFreeTextures();
  if (flags & 2)
    mfBuildDefault();
  if (flags & 1)
    mfLoadFonts();
  if (gHost.mppHitSurface)
    *gHost.mppHitSurface = nullptr;
  ResCloseAll();
  TUNGUARD
}
