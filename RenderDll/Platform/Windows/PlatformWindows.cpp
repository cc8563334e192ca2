#include "RenderDll/Platform/Platform.h"

#include <windows.h>
#include <mmsystem.h>
#include <intrin.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char gszLibraryError[64];

void* PlatLoadLibrary(const char* path)
{
  HMODULE module = LoadLibraryA(path);
  if (!module)
    snprintf(gszLibraryError, sizeof(gszLibraryError), "LoadLibrary error %lu", GetLastError());
  return (void*)module;
}

void* PlatGetProc(void* library, const char* name)
{
  return (void*)GetProcAddress((HMODULE)library, name);
}

void PlatFreeLibrary(void* library)
{
  if (library)
    FreeLibrary((HMODULE)library);
}

const char* PlatLibraryError()
{
  return gszLibraryError;
}

const char* PlatLibraryExtension()
{
  return ".dll";
}

uint32_t PlatMilliseconds()
{
  return timeGetTime();
}

uint64_t PlatCycles()
{
  return __rdtsc();
}

void PlatSleep(uint32_t ms)
{
  Sleep(ms);
}

void PlatPutEnv(const char* name, const char* value)
{
  SetEnvironmentVariableA(name, value);
  _putenv_s(name, value);
}

bool PlatProgramDir(char* out, int size)
{
  if (size <= 1)
    return false;
  DWORD length = GetModuleFileNameA(nullptr, out, (DWORD)size);
  if (length == 0 || length >= (DWORD)size)
    return false;
  char* slash = strrchr(out, '\\');
  char* other = strrchr(out, '/');
  if (other > slash)
    slash = other;
  if (!slash)
    return false;
  *slash = 0;
  return true;
}
