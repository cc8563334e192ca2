// The log file: writes, the banners, and following gl_Log.
#include "RenderDll/Lumex_dll/GLLog.h"

#include <cstdarg>
#include <cstdio>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderLog.h"
#include "RenderDll/Lumex_dll/GLRender.h"


void GLLogVPrintf(CRender3D* renderer, const char* fmt, va_list args)
{
  RenderLogVPrintf(renderer, fmt, args);
}

void GLLogPrintf(CRender3D* renderer, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  GLLogVPrintf(renderer, fmt, args);
  va_end(args);
}

void CRender3DOpenGL::mfLogPrintf(const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  GLLogVPrintf(this, fmt, args);
  va_end(args);
}

void CRender3DOpenGL::mfEnableCallLog(int flag)
{
  GLEnableCallLog(this, flag);
}

void GLLogFlush(CRender3D* renderer)
{
  if (renderer && renderer->mpLogFile)
    fflush(renderer->mpLogFile);
}

void GLEnableCallLog(CRender3D* renderer, int flag)
{
  if (flag)
    GLLogInstall(renderer);
  else
    GLLogRemove();
}

// Level 1 takes the wrappers out as well: the log then holds only the lines
// other parts write, as that level promises.
void GLLogApplyLevel(CRender3D* renderer, int level, const char* path)
{
  GLEnableCallLog(renderer, level == 2);
  if (!level)
  {
    RenderLogClose(renderer, "OpenGL");
    return;
  }
  RenderLogOpen(renderer, path, "OpenGL");
}

void GLLogClose(CRender3D* renderer)
{
  GLLogApplyLevel(renderer, 0);
}
