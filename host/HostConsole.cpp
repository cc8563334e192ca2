/*
 * Keeps console variables in a map from lower-case name to the caller's record and the host's own
 * copy of the value text. Registering takes the value from the saved settings or the default,
 * setting rewrites it, and unregistering moves it back to the saved settings, so it survives a
 * plug-in reload. Records are not copied: each must stay alive while it is registered.
 */
#include "host/HostConsole.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "host/HostLog.h"

const char* const CHostConsole::kHostVars[11][2] = {
    {"vid_fullscreen", "0"}, {"vid_width", "640"},     {"vid_height", "480"},
    {"vid_colordepth", "32"}, {"vid_zdepth", "24"},    {"vid_alphadepth", "8"},
    {"vid_stencildepth", "8"}, {"vid_xpos", "0"},      {"vid_ypos", "0"},
    {"vid_gamma", "1.0"},     {"scr_printrenderstatus", "0"},
};

CHostConsole::CHostConsole(CHostLogImpl& log) : mLog(log)
{
  for (const auto& pair : kHostVars)
  {
    auto var = std::make_unique<SConsoleVar>();
    var->mszName = pair[0];
    var->mszDefault = pair[1];
    mfRegister(var.get());
    // Moving the pointer leaves the record where it is, so the address just registered stays good.
    mOwned.push_back(std::move(var));
  }
  // The host's own registrations are not the plug-in's.
  mnRegisterCalls = 0;
  mRegisterOrder.clear();
}

CHostConsole::~CHostConsole() = default;

std::string CHostConsole::mfKey(const char* name)
{
  std::string key(name ? name : "");
  for (char& c : key)
    c = (char)tolower((unsigned char)c);
  return key;
}

void CHostConsole::mfAssign(SEntry& entry, const char* value)
{
  entry.mValue = value ? value : "";
  SConsoleVar* var = entry.mpVar;
  // The record borrows the entry's text, so it must be set again after each change. The numbers
  // are parsed from the same text: "0.75" gives 0.75 and 0.
  var->mszValue = entry.mValue.c_str();
  var->mfValue = (float)atof(var->mszValue);
  var->mnValue = atoi(var->mszValue);
}

void CHostConsole::mfRegister(SConsoleVar* var)
{
  mnRegisterCalls++;
  mRegisterOrder.push_back(var->mszName ? var->mszName : "");
  std::string key = mfKey(var->mszName);
  if (mVars.count(key))
    mLog.mfHostLog(3, "Console variable '%s' registered twice\n", var->mszName);
  // A second registration takes over the name; the first record is then no longer the one found,
  // and unregistering it is refused below.
  SEntry& entry = mVars[key];
  entry.mpVar = var;
  auto saved = mSaved.find(key);
  mfAssign(entry, saved != mSaved.end() ? saved->second.c_str() : var->mszDefault);
}

void CHostConsole::mfUnregister(SConsoleVar* var)
{
  mnUnregisterCalls++;
  mUnregisterOrder.push_back(var->mszName ? var->mszName : "");
  auto found = mVars.find(mfKey(var->mszName));
  if (found == mVars.end() || found->second.mpVar != var)
  {
    mLog.mfHostLog(3, "Console variable '%s' was not registered\n", var->mszName);
    return;
  }
  // Keep the value for the next registration, as a console would.
  mSaved[found->first] = found->second.mValue;
  // The value text belongs to the entry about to be erased, so the record is pointed back at its
  // default first.
  var->mszValue = var->mszDefault;
  mVars.erase(found);
}

SConsoleVar* CHostConsole::mfFind(const char* name) const
{
  auto found = mVars.find(mfKey(name));
  return found == mVars.end() ? nullptr : found->second.mpVar;
}

void CHostConsole::mfSet(const char* name, const char* value)
{
  std::string key = mfKey(name);
  auto found = mVars.find(key);
  if (found == mVars.end())
  {
    mSaved[key] = value ? value : "";
    return;
  }
  // The comparison is by text, so "1" and "1.0" count as a change even though the numbers agree.
  if (found->second.mValue == (value ? value : ""))
    return;
  mfAssign(found->second, value);
  found->second.mpVar->mnFlags |= kVarModified;
}

void CHostConsole::mfSetSaved(const char* name, const char* value)
{
  mSaved[mfKey(name)] = value ? value : "";
}
