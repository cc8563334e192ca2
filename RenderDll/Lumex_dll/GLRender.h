// The OpenGL renderer of Lumex.
#pragma once

#include "RenderDll/Common/Renderer/Render3D.h"

inline constexpr int kRendererKindOpenGL = 4;

class CRender3DOpenGL : public CRender3D
{
public:
  CRender3DOpenGL(int a, int b);

  CRender3D* mfDestroy(int deleteFlag) override;  // 11

protected:
  ~CRender3DOpenGL();
};
