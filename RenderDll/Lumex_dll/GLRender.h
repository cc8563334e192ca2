// The OpenGL renderer of Lumex.
#pragma once

#include "RenderDll/Common/Renderer/Render3D.h"
#include "Shared/Util/Printf.h"

inline constexpr int kRendererKindOpenGL = 4;

class CRender3DOpenGL final : public CRender3D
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

  // The call log (GLLog.cpp): a formatted write to the open log file, and
  // the call-log wrappers installed (1) or removed (0).
  void mfLogPrintf(const char* fmt, ...) TAVRO_PRINTF(2, 3);
  void mfEnableCallLog(int flag);

protected:
  ~CRender3DOpenGL();
};
