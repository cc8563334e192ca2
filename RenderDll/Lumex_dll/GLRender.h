// The OpenGL renderer of Lumex.
#pragma once

#include "RenderDll/Common/Renderer/Render3D.h"

inline constexpr int kRendererKindOpenGL = 4;

class CRender3DOpenGL : public CRender3D
{
public:
  CRender3DOpenGL(int a, int b);

  CRender3D* mfDestroy(int deleteFlag) override;                // 11
  int mfOpen(const char* deviceName) override;                  // 12
  void mfClose(int keep) override;                              // 13
  void mfLock(int frame, float eye, float time) override;       // 15
  void mfUnLock() override;                                     // 16
  void mfBuildDefault() override;                               // 69
  void mfFreeResources(int flags) override;                     // 70

  // The common list (once per process), then the OpenGL list, in order.
  void mfRegisterVariables();
  void mfUnRegisterVariables();

protected:
  ~CRender3DOpenGL();
};
