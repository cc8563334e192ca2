/*
 * Appends formatted text to the file the renderer holds in mpLogFile and times work while that
 * file is open. The pointer is the shared state: RenderLogOpen sets it, RenderLogClose clears it,
 * and the print functions and CRenderTimer test it, so their callers need no check of their own.
 */
#include "RenderDll/Common/Renderer/RenderLog.h"

#include <cstdio>
#include <ctime>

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
  // A start of 0 marks a timer made while the log was closed.
  if (!mnStart)
    return 0;
  return (int)((double)(PlatCycles() - mnStart) * gHost.mdSecondsPerCycle * 1000.0);
}

namespace
{
// The date and time as the C run-time library of the original platform
// writes them ("MM/DD/YY" and "HH:MM:SS").
void WriteBanner(FILE* file, const char* lead, const char* api, const char* what)
{
  // Both start empty, so the banner still prints, with blank fields, when localtime returns null.
  char date[16] = "";
  char clock[16] = "";
  const time_t now = time(nullptr);
  if (const tm* local = localtime(&now))
  {
    strftime(date, sizeof date, "%m/%d/%y", local);
    strftime(clock, sizeof clock, "%H:%M:%S", local);
  }
  fprintf(file, "%s==========================================\n", lead);
  fprintf(file, "%s Log file %s: %s (%s)\n", api, what, date, clock);
  fprintf(file, "==========================================\n");
}
}  // namespace

bool RenderLogOpen(CRender3D* renderer, const char* path, const char* api)
{
  if (renderer->mpLogFile)
    return true;
  HostLog(eLogLoading, "%s log file '%s'\n", api, path);
  FILE* file = fopen(path, "a+");
  // The seek comes first so that ftell gives the file's length: 65536 bytes are kept, 65537 are
  // emptied by reopening with "w".
  if (file && fseek(file, 0, SEEK_END) == 0 && ftell(file) > kRenderLogMaxBytes)
  {
    fclose(file);
    file = fopen(path, "w");
  }
  renderer->mpLogFile = file;
  if (!file)
    return false;
  WriteBanner(file, "\n", api, "open");
  return true;
}

void RenderLogClose(CRender3D* renderer, const char* api, const char* lead)
{
  if (!renderer->mpLogFile)
    return;
  WriteBanner(renderer->mpLogFile, lead, api, "close");
  fclose(renderer->mpLogFile);
  // Cleared so that later prints skip the closed file and RenderLogOpen can open one again.
  renderer->mpLogFile = nullptr;
}
