#include "RenderDll/Lumex_dll/GLRender.h"

#include "RenderDll/Common/Package/HostServices.h"

CRender3DOpenGL::CRender3DOpenGL(int a, int b) : CRender3D(a, b)
{
  gRenderer = this;
}

CRender3DOpenGL::~CRender3DOpenGL()
{
  if (gRenderer == this)
    gRenderer = nullptr;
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
