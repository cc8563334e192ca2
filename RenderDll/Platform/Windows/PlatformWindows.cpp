/*
 * Implements the platform interface with Win32 and C run-time calls: libraries, clocks, the
 * environment, and files and directories. The functions are independent of one another, except
 * that a failed PlatLoadLibrary leaves its text in a static buffer that PlatLibraryError returns.
 * Functions that fill a caller's buffer check its size and return false rather than hand back a
 * cut-off path.
 */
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
  // Only a failure writes the text, so a later successful load leaves the old message in place.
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

double PlatProcessSeconds()
{
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
    return 0.0;
  // A FILETIME is a 64-bit count of 100 ns units in two halves, so 10,000,000 units times 1e-7 is
  // one second. Kernel and user time are added.
  const auto hundredNs = [](const FILETIME& t) { return (double)((uint64_t)t.dwHighDateTime << 32 | t.dwLowDateTime); };
  return (hundredNs(kernel) + hundredNs(user)) * 1e-7;
}

void PlatSleep(uint32_t ms)
{
  Sleep(ms);
}

void PlatPutEnv(const char* name, const char* value)
{
  SetEnvironmentVariableA(name, value);
  // getenv reads the C run-time's own copy of the environment, so setting the Win32 one alone
  // would not reach it.
  _putenv_s(name, value);
}

bool PlatProgramDir(char* out, int size)
{
  if (size <= 1)
    return false;
  DWORD length = GetModuleFileNameA(nullptr, out, (DWORD)size);
  // A result equal to `size` means the path was cut off.
  if (length == 0 || length >= (DWORD)size)
    return false;
  char* slash = strrchr(out, '\\');
  char* other = strrchr(out, '/');
  // The later of the two separators ends the directory: "C:\Games\app.exe" gives "C:\Games".
  if (other > slash)
    slash = other;
  if (!slash)
    return false;
  *slash = 0;
  return true;
}

bool PlatListDir(const char* dir, TfnPlatDirEntry onEntry, void* user)
{
  char pattern[MAX_PATH];
  if (snprintf(pattern, sizeof pattern, "%s\\*", dir) >= (int)sizeof pattern)
    return false;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern, &data);
  if (find == INVALID_HANDLE_VALUE)
    return false;
  do
  {
    const char* name = data.cFileName;
    // `continue` jumps to the loop condition, so the next entry is still fetched.
    if (!strcmp(name, ".") || !strcmp(name, ".."))
      continue;
    const DWORD attributes = data.dwFileAttributes;
    const bool isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const int kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ePlatDir : ePlatFile;
    // Stopping early still closes the search handle and counts as success.
    if (!onEntry(name, kind, isLink, user))
      break;
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return true;
}

// The final path of the file behind every link, without the "\\?\" prefix
// the system puts before it.
bool PlatRealPath(const char* path, char* out, int size)
{
  // Access 0 is enough to query the path, and FILE_FLAG_BACKUP_SEMANTICS is what lets a directory
  // be opened. Links are followed by default.
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  char resolved[MAX_PATH * 2];
  DWORD length = GetFinalPathNameByHandleA(file, resolved, sizeof resolved, FILE_NAME_NORMALIZED);
  CloseHandle(file);
  if (length == 0 || length >= sizeof resolved)
    return false;
  const char* start = resolved;
  if (!strncmp(start, "\\\\?\\", 4))
    start += 4;
  // `>=` keeps room for the terminator.
  if ((int)strlen(start) >= size)
    return false;
  memcpy(out, start, strlen(start) + 1);
  return true;
}
