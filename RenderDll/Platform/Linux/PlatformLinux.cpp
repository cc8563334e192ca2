#include "RenderDll/Platform/Platform.h"
#include "RenderDll/Platform/PlatformLinux.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

void* PlatLoadLibrary(const char* path)
{
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* PlatGetProc(void* library, const char* name)
{
  if (PlatIsGdiLibrary(library))
    return PlatGdiProc(name);
  return library ? dlsym(library, name) : nullptr;
}

void PlatFreeLibrary(void* library)
{
  if (library && !PlatIsGdiLibrary(library))
    dlclose(library);
}

const char* PlatLibraryError()
{
  const char* text = dlerror();
  return text ? text : "no error";
}

const char* PlatLibraryExtension()
{
  return ".so";
}

uint32_t PlatMilliseconds()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)((uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u);
}

uint64_t PlatCycles()
{
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
#endif
}

void PlatSleep(uint32_t ms)
{
  usleep(ms * 1000u);
}

void PlatPutEnv(const char* name, const char* value)
{
  setenv(name, value, 1);
}

bool PlatProgramDir(char* out, int size)
{
  if (size <= 1)
    return false;
  ssize_t length = readlink("/proc/self/exe", out, (size_t)size - 1);
  if (length <= 0 || length >= size - 1)
    return false;
  out[length] = 0;
  char* slash = strrchr(out, '/');
  if (!slash)
    return false;
  *slash = 0;
  return true;
}
