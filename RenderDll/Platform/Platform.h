// Our platform layer: what the system takes from the operating system,
// behind one small interface so the logic above it is the same everywhere.
#pragma once

#include <cstdint>

// Dynamic libraries. Loading gives null on failure; PlatLibraryError then
// tells why (a static text, valid until the next call).
void* PlatLoadLibrary(const char* path);
void* PlatGetProc(void* library, const char* name);
void PlatFreeLibrary(void* library);
const char* PlatLibraryError();

// File name extension of shared libraries, with its point.
const char* PlatLibraryExtension();

// The system's millisecond clock (wraps after about 49 days).
uint32_t PlatMilliseconds();

// The processor's time-stamp counter, or a monotonic nanosecond count where
// the processor has none.
uint64_t PlatCycles();

// Processor time the whole process (every thread) has used, in seconds.
double PlatProcessSeconds();

// Sleeps the calling thread for about `ms` milliseconds.
void PlatSleep(uint32_t ms);

// Adds "NAME=value" to the process environment.
void PlatPutEnv(const char* name, const char* value);

// Directory of the running program, with no trailing separator, written into
// `out` (size bytes). False when it does not fit or cannot be found.
bool PlatProgramDir(char* out, int size);

// What a directory entry is, as the platform reports it.
enum EPlatEntryKind
{
  ePlatOther = 0,
  ePlatFile = 1,
  ePlatDir = 2,
};

// Calls `onEntry(name, kind, isLink, user)` for every entry of `dir` but "."
// and ".." (in the order the system returns them; a link reports the kind of
// what it points to, ePlatOther when it dangles). `onEntry` returns false to
// stop. False when the directory cannot be read. Nothing here allocates
// through the C++ run-time, so a plug-in may call it freely.
using TfnPlatDirEntry = bool (*)(const char* name, int kind, bool isLink, void* user);
bool PlatListDir(const char* dir, TfnPlatDirEntry onEntry, void* user);

// The absolute path of an existing file or directory with every link
// resolved, written into `out` (size bytes); false when it does not exist or
// does not fit.
bool PlatRealPath(const char* path, char* out, int size);
