#include "RenderDll/Common/Renderer/RenderLog.h"

#include <cstdio>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Platform/Platform.h"

void RenderLogVPrintf(CRender3D* renderer, const char* fmt, va_list args)
{
  if (renderer && renderer->mpLogFile)
    vfprintf(renderer->mpLogFile, fmt, args);
}

void RenderLogPrintf(CRender3D* renderer, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  RenderLogVPrintf(renderer, fmt, args);
  va_end(args);
}

CRenderTimer::CRenderTimer(CRender3D* renderer) : mnStart(renderer && renderer->mpLogFile ? PlatCycles() : 0) {}

int CRenderTimer::mfMilliseconds() const
{
  if (!mnStart)
    return 0;
  return (int)((double)(PlatCycles() - mnStart) * gHost.mdSecondsPerCycle * 1000.0);
}
