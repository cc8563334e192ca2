// Fixture for tests that link the renderer core directly. One host lives for
// the whole test program, because process-wide tables of the core (names,
// the square-root table) keep blocks from it between tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "RenderDll/Common/Package/HostServices.h"
#include "host/Host.h"

// Host messages are kept for the tests to read; TAVRO_TEST_LOG=<level> also
// prints them.
inline CHost& TestHost()
{
  static CHost* host = [] {
    CHost* made = new CHost;
    const char* level = getenv("TAVRO_TEST_LOG");
    made->mLog.mfSetPrintLevel(level ? atoi(level) : -1);
    return made;
  }();
  return *host;
}

class CCoreTest : public ::testing::Test
{
protected:
  CHost& mHost = TestHost();

  void SetUp() override
  {
    gHost = mHost.mfMakeTable();
    mHost.mLog.mfClear();
    mHost.mMemory.mfFailAfter(-1);
  }

  bool mfLogged(const char* text, int level = eLogWarning) const { return mHost.mLog.mfContains(text, level); }

  // Log entries (any level) containing `text`.
  int mfCount(const char* text) const
  {
    int n = 0;
    for (const SLogEntry& entry : mHost.mLog.mfEntries())
      if (entry.mText.find(text) != std::string::npos)
        n++;
    return n;
  }

  // The text a failed assertion of `expression` in `module` reports.
  static std::string AssertText(const char* expression, const char* module, int line)
  {
    return "Assert: Tavro fatal error <" + std::string(expression) + ">. Module: <" + module +
           ">. Line: " + std::to_string(line);
  }

  // True when the last fatal error is the assertion of `expression` in `module`,
  // whatever its line.
  bool LastFatalIsAssert(const char* expression, const char* module) const
  {
    const std::string prefix = "Assert: Tavro fatal error <" + std::string(expression) + ">. Module: <" +
                               module + ">. Line: ";
    return mHost.mLog.mfLastFatal().rfind(prefix, 0) == 0;
  }
};
