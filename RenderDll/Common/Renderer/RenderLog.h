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
