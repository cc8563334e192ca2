/*
 * Implements the platform layer on Linux: libraries through dlopen, clocks, and file paths.
 * Library handles may also stand for the built-in GDI library, which is answered by PlatGdiProc
 * and never reaches dlsym or dlclose.
 */
#include "RenderDll/Platform/Platform.h"
#include "RenderDll/Platform/PlatformLinux.h"

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

void* PlatLoadLibrary(const char* path)
{
  // RTLD_NOW makes missing symbols fail here rather than at the first call.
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
  // dlerror clears its message when read, so a second call reports "no error".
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
  // Computed in 64 bits, then cut to 32: the value wraps after about 49.7 days, so compare times
  // by unsigned difference.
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

double PlatProcessSeconds()
{
  timespec used;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return (double)used.tv_sec + (double)used.tv_nsec * 1e-9;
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
  // readlink adds no terminator and cuts silently, so a completely filled buffer counts as too
  // small.
  if (length <= 0 || length >= size - 1)
    return false;
  out[length] = 0;
  // "/opt/game/run" becomes "/opt/game", without a trailing slash.
  char* slash = strrchr(out, '/');
  if (!slash)
    return false;
  *slash = 0;
  return true;
}

bool PlatListDir(const char* dir, TfnPlatDirEntry onEntry, void* user)
{
  DIR* handle = opendir(dir);
  if (!handle)
    return false;
  const size_t dirLen = strlen(dir);
  while (struct dirent* entry = readdir(handle))
  {
    const char* name = entry->d_name;
    if (!strcmp(name, ".") || !strcmp(name, ".."))
      continue;
    char path[PATH_MAX];
    // Entries whose full path would not fit are left out, and the listing goes on.
    if (dirLen + 1 + strlen(name) >= sizeof path)
      continue;
    snprintf(path, sizeof path, "%s/%s", dir, name);
    struct stat link, target;
    // lstat sees the link itself, stat its target. A dangling link is reported as ePlatOther with
    // isLink set.
    const bool isLink = lstat(path, &link) == 0 && S_ISLNK(link.st_mode);
    int kind = ePlatOther;
    if (stat(path, &target) == 0)
      kind = S_ISDIR(target.st_mode) ? ePlatDir : (S_ISREG(target.st_mode) ? ePlatFile : ePlatOther);
    // The callback can end the listing early; the result is still true.
    if (!onEntry(name, kind, isLink, user))
      break;
  }
  closedir(handle);
  return true;
}

bool PlatRealPath(const char* path, char* out, int size)
{
  char resolved[PATH_MAX];
  if (!realpath(path, resolved) || (int)strlen(resolved) >= size)
    return false;
  memcpy(out, resolved, strlen(resolved) + 1);
  return true;
}
