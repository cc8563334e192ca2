// The render status report's pieces: every kind of element prints its
// counters through one line printer, in the order the report stacks them
// upwards (so each page's heading comes last and ends up on top).
#pragma once

#include <cstddef>
#include <cstdint>

using TfnStatusLine = void (*)(void* context, const char* line);

struct SStatusLine
{
  const char* mszFormat;  // one "%i"
  int mnValue;
};

// The longest line the report prints; longer ones are cut.
inline constexpr int kStatusLineSize = 128;

// Prints each line formatted with its value, then the heading (if any).
void PrintStatusLines(const SStatusLine* lines, int count, const char* heading, TfnStatusLine print, void* context);

template <size_t N>
void PrintStatusLines(const SStatusLine (&lines)[N], const char* heading, TfnStatusLine print, void* context)
{
  PrintStatusLines(lines, int(N), heading, print, context);
}

// A page of the report: the lines of one kind of element.
using TfnStatusPage = void (*)(TfnStatusLine print, void* context);

// What the report keeps between calls, for the life of the renderer.
struct SStatusReport
{
  struct SConsoleVar* mpVar;  // "scr_printrenderstatus", once the host has it
  uint64_t mnTicks;           // the last processor-time reading, 0 before it
  int mnCountdown;            // calls until the next reading
  float mfFrameTime;          // seconds, 0 until two readings exist
};
