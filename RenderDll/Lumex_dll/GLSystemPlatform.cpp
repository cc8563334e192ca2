// The few operating-system questions of the driver set-up that the platform
// layer does not answer: the library files of the current directory and the
// system's version.
#include "RenderDll/Lumex_dll/GLSystem.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#endif

namespace
{
// Besides hidden files this drops the "." and ".." entries of a directory scan.
bool IsHidden(const char* name)
{
  return name[0] == '.';
}

#ifndef _WIN32
bool EndsWith(const char* text, const char* end)
{
  const size_t length = strlen(text), endLength = strlen(end);
  // The length test comes first, as a shorter text would put the compared pointer before its
  // start.
  return length >= endLength && strcmp(text + length - endLength, end) == 0;
}

bool IsDirectory(const dirent* entry)
{
  // Some file systems report no type, and a link says nothing of its target; both go on to stat,
  // which follows links.
  if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
    return entry->d_type == DT_DIR;
  struct stat info;
  // The bare name resolves because the scan runs over the current directory. When stat fails, as
  // for a dangling link, the entry counts as a file and is still visited.
  return stat(entry->d_name, &info) == 0 && S_ISDIR(info.st_mode);
}
#endif
}  // namespace

#ifdef _WIN32
// The visitor ends the scan by returning true, and that is the result; false also covers a
// directory without matches.
bool GLForEachLibraryInCurrentDir(TfnGLVisitFile visit, void* context)
{
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA("*.dll", &found);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  bool stopped = false;
  do
  {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsHidden(found.cFileName))
      stopped = visit(context, found.cFileName);
  } while (!stopped && FindNextFileA(search, &found));
  FindClose(search);
  return stopped;
}

// Packs the version as major * 100 + minor, so 6.1 becomes 601; on failure the output is left
// untouched.
bool GLQueryOSVersion(int* version)
{
  OSVERSIONINFOA info = {};
  // GetVersionExA fails unless the structure states its own size beforehand.
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info))
    return false;
  *version = (int)(info.dwMajorVersion * 100 + info.dwMinorVersion);
  return true;
}
#else
bool GLForEachLibraryInCurrentDir(TfnGLVisitFile visit, void* context)
{
  DIR* dir = opendir(".");
  if (!dir)
    return false;
  bool stopped = false;
  while (!stopped)
  {
    const dirent* entry = readdir(dir);
    if (!entry)
      break;
    // The name belongs to the directory stream, so a visitor that wants to keep it must copy it.
    if (!IsHidden(entry->d_name) && EndsWith(entry->d_name, ".so") && !IsDirectory(entry))
      stopped = visit(context, entry->d_name);
  }
  closedir(dir);
  return stopped;
}

bool GLQueryOSVersion(int* version)
{
  struct utsname name;
  int major = 0, minor = 0;
  // One number is enough: "5.15.0" gives 515, and a release of just "6" gives 600 with minor still
  // 0.
  if (uname(&name) != 0 || sscanf(name.release, "%d.%d", &major, &minor) < 1)
    return false;
  *version = major * 100 + minor;
  return true;
}
#endif
