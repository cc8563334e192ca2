// The plug-in's copy of the host's services and the conventions every part
// of the renderer follows: allocation with tags, logging with levels, fatal
// errors, guards and assertions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Shared/Interface/PackageInterface.h"
#include "Shared/Util/Printf.h"

// The "in" entries of the table as the export copied them. Out entries of
// this copy are never used.
extern SPackageInterface gHost;

// Log levels the renderer uses.
enum ELogLevel
{
  eLogWarning = 3,    // bad data, unavailable features
  eLogStartup = 4,    // start-up, driver and pixel-format information
  eLogLoading = 5,    // loading statistics and notes
  eLogTeardown = 7,   // warnings while the display is torn down
  eLogSkeleton = 8,   // skeletons of motion models
  eLogCurve = 9,      // curved surfaces
  eLogKeyword = 16,   // allowed keywords listed after an unknown one
  eLogContext = 17,   // context line before an unknown-keyword warning
};

void* HostAlloc(size_t size, const char* tag);
void* HostRealloc(void* block, size_t size, const char* tag);
void HostFree(void* block);
void HostCheckpoint();

void HostLog(int level, const char* fmt, ...) TAVRO_PRINTF(2, 3);
void HostPrintf(const char* fmt, ...) TAVRO_PRINTF(1, 2);
[[noreturn]] void HostFatal(const char* fmt, ...) TAVRO_PRINTF(1, 2);
void HostUnwind(const char* functionName);

// A 32-bit field of the files the host's byte-order functions are for
// (texture packs; levels and meshes with their loaders): the bytes as they
// lie in the file, put in the machine's order by the host's mfnLELong.
// Without that function (tools that fill no table) they are read as
// little-endian.
int32_t HostReadLELong(const void* at);

// Full path of `name` inside `dir` into `out`, always a buffer of the size
// the host contract names. A path the buffer could not hold (directory, one
// separator, name, NUL) is a missing file: the host is not asked, `out` is
// left empty, a warning is logged and the result is false.
using THostPath = char[kHostPathSize];
bool HostMakePath(const char* name, const char* dir, THostPath& out);

// Copies `text` into the host's device-name buffer within its capacity,
// always terminated; a name that does not fit is cut and the cut is logged.
void HostSetDeviceName(const char* text);

// A failed internal check: reports the expression text, source path and line
// through the host's fatal error. Does not return.
[[noreturn]] void AssertFailed(const char* expression, const char* file, int line);

#define TASSERT(expr) ((expr) ? (void)0 : AssertFailed(#expr, __FILE__, __LINE__))

// Guards. A message raised as text passes through untouched; anything else
// adds the guarded function's name to the host's unwind history on its way
// out, innermost first, and is raised again unchanged.
#define TGUARD(name)                              \
  {                                               \
    static constexpr const char* kGuardName = name; \
    try                                           \
    {

// A handler of const char* also takes a char* (a qualification conversion).
#define TUNGUARD                \
  }                             \
  catch (const char*)           \
  {                             \
    throw;                      \
  }                             \
  catch (...)                   \
  {                             \
    HostUnwind(kGuardName);     \
    throw;                      \
  }                             \
  }
