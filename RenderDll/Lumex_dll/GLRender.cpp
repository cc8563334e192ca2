#include "RenderDll/Lumex_dll/GLRender.h"

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Textures/TextureTable.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

CRender3DOpenGL::CRender3DOpenGL(int a, int b) : CRender3D(a, b)
{
  mfRegisterVariables();
  mfInitFrameDefaults();
  GLTexForgetAll();
}

// Everything the renderer allocated goes back to the host: the render
// buffer, the variables, the effector system with its script files and
// declarations, the models, the item lists and the texture table.
CRender3DOpenGL::~CRender3DOpenGL()
{
  mfRB_Free();
  mfUnRegisterVariables();
  mfFreeCommon();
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

// The default textures back in the slots they had when resources were
// last freed, then the system effectors compiled again.
void CRender3DOpenGL::mfBuildDefault()
{
  TGUARD("CRender3DOpenGL::mfBuildDefault")
  GLTexBuildDefaults(mnTexturesAtFree);
  CEffector::mfInitSystem();
  TUNGUARD
}

// Bit 1 is a release of everything a level made (models, procedures,
// effectors); without it the effectors stay and only the textures go, each
// keeping its slot for the reload of a display reset.
void CRender3DOpenGL::mfFreeResources(int flags)
{
  TGUARD("CRender3DOpenGL::mfFreeResources")
  mnTexturesAtFree = gnTextures;
  if (flags & 1)
    mfClearLevelResources();
  mfFreeTextures(!(flags & 1));
  if (flags & 2)
    mfBuildDefault();
  mfEndFreeResources(flags);
  TUNGUARD
}
