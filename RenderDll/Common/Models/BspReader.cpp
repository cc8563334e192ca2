/*
 * Finds pack members by name and hands out pointers into the pack's own buffers, with lengths and
 * record counts; the check functions end in HostFatal when an index or range from the file does
 * not fit.
 */
#include "RenderDll/Common/Models/BspReader.h"

#include "RenderDll/Common/Resources/ResFile.h"

SBspMember CBspReader::mfMember(const char* name)
{
  SBspMember member;
  const int n = mPack.mfFileFind(name);
  if (n < 0)
    return member;
  member.mnLength = mPack.mfFileRead(n);
  // Fetched after mfFileRead; a null buffer zeroes the length, so callers need only test mnLength.
  member.mpData = static_cast<const uint8_t*>(mPack.mfFileGetBuf(n));
  if (!member.mpData)
    member.mnLength = 0;
  return member;
}

SBspMember CBspReader::mfRecords(const char* name, int size, const char* function)
{
  SBspMember member = mfMember(name);
  // An absent member has length 0, which passes and gives count 0.
  if (member.mnLength % size)
    HostFatal("%s: funny data size in resource <%s>", function, mpModel);
  member.mnCount = member.mnLength / size;
  return member;
}

void CBspReader::mfCheckIndex(int64_t value, int64_t count, const char* function, const char* what)
{
  if (value < 0 || value >= count)
    HostFatal("%s: %s (%lld) in resource <%s>", function, what, (long long)value, mpModel);
}

void CBspReader::mfCheckRange(int64_t first, int64_t number, int64_t count, const char* function,
                              const char* what)
{
  // An empty range at the end passes: first 10, number 0, count 10.
  if (first < 0 || number < 0 || first + number > count)
    HostFatal("%s: %s (%lld + %lld > %lld) in resource <%s>", function, what, (long long)first,
              (long long)number, (long long)count, mpModel);
}
