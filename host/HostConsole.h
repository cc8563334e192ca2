// The host's console variables: records registered by the plug-in and the
// display variables the host owns itself. Names are found ignoring case.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Interface/ConsoleVar.h"

class CHostLogImpl;

class CHostConsole
{
public:
  explicit CHostConsole(CHostLogImpl& log);
  ~CHostConsole();
  CHostConsole(const CHostConsole&) = delete;
  CHostConsole& operator=(const CHostConsole&) = delete;

  // Registration fills value, integer and string from a saved setting of the
  // same name when there is one, else from the default.
  void mfRegister(SConsoleVar* var);
  void mfUnregister(SConsoleVar* var);
  SConsoleVar* mfFind(const char* name) const;
  // Sets from text; sets the modified bit when the text changes. Unknown
  // names are remembered as saved settings for a later registration.
  void mfSet(const char* name, const char* value);
  // A value the host "read from its configuration" before registration.
  void mfSetSaved(const char* name, const char* value);

  int mnRegisterCalls = 0;
  int mnUnregisterCalls = 0;
  // Names in the order the plug-in registered / unregistered them.
  std::vector<std::string> mRegisterOrder, mUnregisterOrder;

  // The display variables the host registers itself.
  static const char* const kHostVars[11][2];

private:
  struct SEntry
  {
    SConsoleVar* mpVar;
    std::string mValue;
  };
  static std::string mfKey(const char* name);
  static void mfAssign(SEntry& entry, const char* value);

  CHostLogImpl& mLog;
  std::map<std::string, SEntry> mVars;
  std::map<std::string, std::string> mSaved;
  std::vector<std::unique_ptr<SConsoleVar>> mOwned;
};
