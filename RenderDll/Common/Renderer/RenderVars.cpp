/*
 * Defines the common console variables and an array of their addresses from one macro list, so
 * both keep the same order. Registration walks that array through the host's callbacks, and a
 * process-wide flag stops a second pass until unregistering clears it. The by-name helpers go
 * through the same host table, so its callbacks must be set before any of these calls.
 */
#include "RenderDll/Common/Renderer/RenderVars.h"

#include <cstdio>

#include "RenderDll/Common/Package/HostServices.h"

TAVRO_COMMON_VARS(TAVRO_DEFINE_VAR)

namespace
{
SConsoleVar* const kCommonVars[] = {TAVRO_COMMON_VARS(TAVRO_VAR_ADDRESS)};

// Set by the first renderer of the process, cleared when a renderer
// unregisters its variables.
bool gbCommonRegistered;
}  // namespace

TVarList CommonVarList()
{
  // The span views a static array, so it stays valid after the return.
  return kCommonVars;
}

void RegisterVarList(TVarList list)
{
  for (SConsoleVar* var : list)
    gHost.mfnRegisterVar(var);
}

void UnregisterVarList(TVarList list)
{
  for (SConsoleVar* var : list)
    gHost.mfnUnregisterVar(var);
}

void RegisterCommonVars()
{
  if (gbCommonRegistered)
    return;
  RegisterVarList(CommonVarList());
  gbCommonRegistered = true;
}

void UnregisterCommonVars()
{
  UnregisterVarList(CommonVarList());
  gbCommonRegistered = false;
}

bool CommonVarsRegistered()
{
  return gbCommonRegistered;
}

const char* VarString(const SConsoleVar& var)
{
  if (var.mszValue)
    return var.mszValue;
  return var.mszDefault ? var.mszDefault : "";
}

SConsoleVar* HostVar(const char* name)
{
  return gHost.mfnFindVar(name);
}

int HostVarInt(const char* name)
{
  const SConsoleVar* var = HostVar(name);
  return var ? var->mnValue : 0;
}

float HostVarFloat(const char* name)
{
  const SConsoleVar* var = HostVar(name);
  return var ? var->mfValue : 0.0f;
}

const char* HostVarString(const char* name)
{
  const SConsoleVar* var = HostVar(name);
  return var ? VarString(*var) : "";
}

void HostVarSet(const char* name, const char* value)
{
  gHost.mfnSetVar(name, value);
}

void HostVarSetInt(const char* name, int value)
{
  // Enough for the longest int, -2147483648: 11 characters and the terminator.
  char text[16];
  snprintf(text, sizeof(text), "%i", value);
  HostVarSet(name, text);
}
