/*
 * Turns printf-style calls into text and sends it through mfKeep, which prints and stores it by
 * level. A fatal error also records its text, starts a new unwind history and throws; mfUnwind
 * then adds to that history as the exception passes.
 */
#include "host/HostLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

static std::string FormatV(const char* fmt, va_list args)
{
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It uses up its argument list, hence the copy; the second pass
  // writes the text with the original.
  int length = vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (length <= 0)
    return std::string();
  std::string text((size_t)length, '\0');
  vsnprintf(text.data(), (size_t)length + 1, fmt, args);
  return text;
}

void CHostLogImpl::mfKeep(int level, std::string text)
{
  // Messages without a level carry -1, so they pass this test at any print level from 0 up.
  if (mnPrintLevel >= 0 && level <= mnPrintLevel)
  {
    fputs(text.c_str(), stderr);
    if (text.empty() || text.back() != '\n')
      fputc('\n', stderr);
  }
  if (mbKeep)
    mEntries.push_back({level, std::move(text)});
}

void CHostLogImpl::mfPrintf(const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  std::string text = FormatV(fmt, args);
  va_end(args);
  mfKeep(kLogNoLevel, std::move(text));
}

void CHostLogImpl::mfLog(int level, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  std::string text = FormatV(fmt, args);
  va_end(args);
  mfKeep(level, std::move(text));
}

void CHostLogImpl::mfHostLog(int level, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  std::string text = FormatV(fmt, args);
  va_end(args);
  mfKeep(level, std::move(text));
}

void CHostLogImpl::mfFatal(const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  std::string text = FormatV(fmt, args);
  va_end(args);
  mnFatals++;
  mLastFatal = text;
  // Cleared before the throw, so the history holds only names added for this error.
  mUnwind.clear();
  mfKeep(0, "Fatal: " + text);
  // Throws the member's text, not the local's, which is destroyed during unwinding. The pointer
  // holds until the next fatal error or mfClear.
  if (mbFatalAsText)
    throw mLastFatal.c_str();
  throw CHostError(text);
}

void CHostLogImpl::mfUnwind(const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  mUnwind.push_back(FormatV(fmt, args));
  va_end(args);
}

bool CHostLogImpl::mfContains(const char* text, int level) const
{
  for (const SLogEntry& entry : mEntries)
    if ((level == -2 || entry.mnLevel == level) && entry.mText.find(text) != std::string::npos)
      return true;
  return false;
}

void CHostLogImpl::mfClear()
{
  mEntries.clear();
  mUnwind.clear();
  mLastFatal.clear();
  mnFatals = 0;
}
