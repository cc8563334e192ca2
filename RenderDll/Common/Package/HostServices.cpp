#include "RenderDll/Common/Package/HostServices.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

SPackageInterface gHost;

void* HostAlloc(size_t size, const char* tag)
{
  return gHost.mpMemory->mfAlloc(size, tag);
}

void* HostRealloc(void* block, size_t size, const char* tag)
{
  return gHost.mpMemory->mfRealloc(block, size, tag);
}

void HostFree(void* block)
{
  gHost.mpMemory->mfFree(block);
}

void HostCheckpoint()
{
  gHost.mpMemory->mfCheckpoint();
}

// The host's log operations are variadic; the renderer formats its message
// first and hands the host a plain "%s", so one va_list is never passed
// through an interface that cannot take it. Long messages are formatted in a
// host block rather than cut.
namespace
{
template <class F>
void FormatAndSend(const char* fmt, va_list args, F&& send)
{
  char text[1024];
  va_list copy;
  va_copy(copy, args);
  int length = vsnprintf(text, sizeof(text), fmt, copy);
  va_end(copy);
  if (length < (int)sizeof(text))
  {
    send(length < 0 ? "" : text);
    return;
  }
  char* large = (char*)HostAlloc((size_t)length + 1, "malloc");
  vsnprintf(large, (size_t)length + 1, fmt, args);
  struct SRelease
  {
    char* mp;
    ~SRelease() { HostFree(mp); }
  } release{large};
  send(large);
}
}  // namespace

void HostLog(int level, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  FormatAndSend(fmt, args, [level](const char* text) { gHost.mpLog->mfLog(level, "%s", text); });
  va_end(args);
}

void HostPrintf(const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  FormatAndSend(fmt, args, [](const char* text) { gHost.mpLog->mfPrintf("%s", text); });
  va_end(args);
}

void HostFatal(const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  FormatAndSend(fmt, args, [](const char* text) { gHost.mpLog->mfFatal("%s", text); });
  va_end(args);
  abort();  // a host whose fatal error returns has broken its contract
}

void HostUnwind(const char* functionName)
{
  gHost.mpLog->mfUnwind("%s", functionName);
}

int32_t HostReadLELong(const void* at)
{
  int32_t raw;
  memcpy(&raw, at, sizeof raw);
  if (gHost.mfnLELong)
    return gHost.mfnLELong(raw);
  const uint8_t* b = static_cast<const uint8_t*>(at);
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

bool HostMakePath(const char* name, const char* dir, THostPath& out)
{
  out[0] = 0;
  name = name ? name : "";
  dir = dir ? dir : "";
  // The most a host joining the two can write: directory, separator, name, NUL.
  if (strlen(dir) + strlen(name) + 2 > sizeof out)
  {
    HostLog(eLogWarning, "Path of '%s' in '%s' is too long; treated as missing\n", name, dir);
    return false;
  }
  gHost.mpFiles->mfMakePath(name, dir, out);
  return true;
}

void HostSetDeviceName(const char* text)
{
  char* buffer = gHost.mszDeviceName;
  if (!buffer)
    return;
  size_t length = strlen(text);
  if (length >= (size_t)kDeviceNameSize)
  {
    HostLog(eLogWarning, "Device name '%s' cut to %d characters\n", text, kDeviceNameSize - 1);
    length = kDeviceNameSize - 1;
  }
  memmove(buffer, text, length);
  buffer[length] = 0;
}

void AssertFailed(const char* expression, const char* file, int line)
{
  gHost.mpLog->mfFatal("Assert: Tavro fatal error <%s>. Module: <%s>. Line: %d", expression, file, line);
  abort();
}
