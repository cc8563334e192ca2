// The log file: writes, the banners, and following gl_Log.
#include "RenderDll/Lumex_dll/GLLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderLog.h"
#include "RenderDll/Lumex_dll/GLRender.h"

namespace
{
// The date and time as the C run-time library of the original platform
// writes them ("MM/DD/YY" and "HH:MM:SS").
void WriteBanner(FILE* file, const char* what)
{
  char date[16] = "";
  char clock[16] = "";
  const time_t now = time(nullptr);
  if (const tm* local = localtime(&now))
  {
    strftime(date, sizeof date, "%m/%d/%y", local);
    strftime(clock, sizeof clock, "%H:%M:%S", local);
  }
  fprintf(file, "\n==========================================\n");
  fprintf(file, "OpenGL Log file %s: %s (%s)\n", what, date, clock);
  fprintf(file, "==========================================\n");
}

FILE* OpenLogFile(const char* path)
{
  HostLog(eLogLoading, "OpenGL log file '%s'\n", path);
  FILE* file = fopen(path, "a+");
  if (!file)
    return nullptr;
  if (fseek(file, 0, SEEK_END) == 0 && ftell(file) > kGLLogMaxBytes)
  {
    fclose(file);
    file = fopen(path, "w");
  }
  return file;
}

void CloseLogFile(CRender3D* renderer)
{
  if (!renderer->mpLogFile)
    return;
  WriteBanner(renderer->mpLogFile, "close");
  fclose(renderer->mpLogFile);
  renderer->mpLogFile = nullptr;
}
}  // namespace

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
    CloseLogFile(renderer);
    return;
  }
  if (renderer->mpLogFile)
    return;
  renderer->mpLogFile = OpenLogFile(path);
  if (renderer->mpLogFile)
    WriteBanner(renderer->mpLogFile, "open");
}

void GLLogClose(CRender3D* renderer)
{
  GLLogApplyLevel(renderer, 0);
}
