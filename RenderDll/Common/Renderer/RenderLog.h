// Lines the renderer writes to its call log, and the timings beside them.
// Both cost nothing while the log is closed.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "Shared/Util/Printf.h"

class CRender3D;

// Formatted write to the renderer's open log file; nothing while it is closed.
void RenderLogPrintf(CRender3D* renderer, const char* fmt, ...) TAVRO_PRINTF(2, 3);
void RenderLogVPrintf(CRender3D* renderer, const char* fmt, va_list args);

// A log file longer than this is emptied when it is opened again.
inline constexpr long kRenderLogMaxBytes = 65536;

// Opens `path` for appending as the renderer's log file and writes the
// opening banner naming `api`; false (and no file) when it cannot be opened.
// Nothing happens while a log file is open.
bool RenderLogOpen(CRender3D* renderer, const char* path, const char* api);
// Writes the closing banner after `lead` and closes the file, if open.
void RenderLogClose(CRender3D* renderer, const char* api, const char* lead = "\n");

// A stretch of work timed from the processor's counter, only while the log
// is open (the start is 0 otherwise).
class CRenderTimer
{
public:
  explicit CRenderTimer(CRender3D* renderer);
  // Milliseconds since the start.
  int mfMilliseconds() const;

private:
  uint64_t mnStart;
};
