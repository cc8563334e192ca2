// The console variable record shared with the host.
#pragma once

#include <cstdint>

#include "Shared/Interface/ContractCheck.h"

// Flag bit the host sets when a variable's value changes; the renderer
// clears it when it has reacted.
inline constexpr int kVarModified = 2;

struct SConsoleVar
{
  const char* mszName;     // written by the renderer
  const char* mszDefault;  // written by the renderer
  int32_t mnFlags;         // registration flags, then the modified bit
  float mfValue;           // host: current value as a float
  int32_t mnValue;         // host: current value as an integer
  const char* mszValue;    // host: current value as text
  void* mpHost[4];         // the host's own use
};

TAVRO_CONTRACT_SIZE(SConsoleVar, 40);
TAVRO_CONTRACT_OFFSET(SConsoleVar, mszName, 0);
TAVRO_CONTRACT_OFFSET(SConsoleVar, mszDefault, 4);
TAVRO_CONTRACT_OFFSET(SConsoleVar, mnFlags, 8);
TAVRO_CONTRACT_OFFSET(SConsoleVar, mfValue, 12);
TAVRO_CONTRACT_OFFSET(SConsoleVar, mnValue, 16);
TAVRO_CONTRACT_OFFSET(SConsoleVar, mszValue, 20);
TAVRO_CONTRACT_OFFSET(SConsoleVar, mpHost, 24);
