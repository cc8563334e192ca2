/*
 * Prints a verb's failure to standard error and returns 1 for the caller to pass on.
 */
#include "tools/common/ToolFail.h"

#include <cstdarg>
#include <cstdio>

int ToolFail(const char* verb, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  fprintf(stderr, "tavrokit %s: ", verb);
  vfprintf(stderr, fmt, args);
  fprintf(stderr, "\n");
  va_end(args);
  return 1;
}

int ToolFail(const char* verb, const std::string& message)
{
  // Going through "%s" prints a percent sign in the message as text.
  return ToolFail(verb, "%s", message.c_str());
}
