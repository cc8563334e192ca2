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

// Sleeps the calling thread for about `ms` milliseconds.
void PlatSleep(uint32_t ms);

// Adds "NAME=value" to the process environment.
void PlatPutEnv(const char* name, const char* value);

// Directory of the running program, with no trailing separator, written into
// `out` (size bytes). False when it does not fit or cannot be found.
bool PlatProgramDir(char* out, int size);
