// The host log: keeps every message with its level, prints the levels the
// user chose, raises fatal errors as a host exception and keeps the unwind
// history of the error that is passing.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "Shared/Interface/PackageInterface.h"
#include "Shared/Util/Printf.h"

// What the host raises from a fatal error. It is not a text exception, so it
// passes through the plug-in's guards and each guard adds its name.
class CHostError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// Level used for messages logged without one (mfPrintf).
inline constexpr int kLogNoLevel = -1;

struct SLogEntry
{
  int mnLevel;
  std::string mText;
};

class CHostLogImpl final : public CHostLog
{
public:
#define TAVRO_HOST_RESERVED(n) \
  void mfReserved##n(const char*, ...) override {}
  TAVRO_HOST_RESERVED(0) TAVRO_HOST_RESERVED(1) TAVRO_HOST_RESERVED(2) TAVRO_HOST_RESERVED(3)
  TAVRO_HOST_RESERVED(4) TAVRO_HOST_RESERVED(5) TAVRO_HOST_RESERVED(6) TAVRO_HOST_RESERVED(7)
  TAVRO_HOST_RESERVED(8) TAVRO_HOST_RESERVED(9) TAVRO_HOST_RESERVED(10) TAVRO_HOST_RESERVED(11)
  TAVRO_HOST_RESERVED(12)
#undef TAVRO_HOST_RESERVED

  void mfPrintf(const char* fmt, ...) override;
  void mfLog(int level, const char* fmt, ...) override;
  [[noreturn]] void mfFatal(const char* fmt, ...) override;
  void mfUnwind(const char* fmt, ...) override;

  // Prints messages whose level is at most `maxLevel` to stderr (messages
  // without a level always print). A negative value prints nothing.
  void mfSetPrintLevel(int maxLevel) { mnPrintLevel = maxLevel; }
  // Raise fatal errors as a text (const char*) instead of CHostError.
  void mfSetFatalAsText(bool asText) { mbFatalAsText = asText; }
  // Long runs (fuzzing, benchmarks) keep no messages.
  void mfSetKeepEntries(bool keep) { mbKeep = keep; }

  // Host-side messages (the host's own notes and warnings).
  void mfHostLog(int level, const char* fmt, ...) TAVRO_PRINTF(3, 4);

  const std::vector<SLogEntry>& mfEntries() const { return mEntries; }
  // True when some kept message at `level` (any level when -2) contains `text`.
  bool mfContains(const char* text, int level = -2) const;
  void mfClear();

  // The last fatal error's text and the unwind history added since.
  const std::string& mfLastFatal() const { return mLastFatal; }
  const std::vector<std::string>& mfUnwindHistory() const { return mUnwind; }
  int mnFatals = 0;

private:
  void mfKeep(int level, std::string text);

  std::vector<SLogEntry> mEntries;
  std::vector<std::string> mUnwind;
  std::string mLastFatal;
  int mnPrintLevel = 4;
  bool mbFatalAsText = false;
  bool mbKeep = true;
};
