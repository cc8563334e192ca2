#include "RenderDll/Common/Resources/ZipFormat.h"

#include <cstdio>

namespace ZipFormat
{
// Archives are addressed by 32-bit offsets; the file itself may be larger,
// and `long` is 32 bits on Windows.
bool Seek(FILE* file, uint64_t position)
{
#ifdef _WIN32
  return position <= (uint64_t)INT64_MAX && _fseeki64(file, (__int64)position, SEEK_SET) == 0;
#else
  return position <= (uint64_t)INT64_MAX && fseeko(file, (off_t)position, SEEK_SET) == 0;
#endif
}

bool FileSize(FILE* file, uint64_t* size)
{
#ifdef _WIN32
  if (_fseeki64(file, 0, SEEK_END) != 0)
    return false;
  const __int64 end = _ftelli64(file);
#else
  if (fseeko(file, 0, SEEK_END) != 0)
    return false;
  const off_t end = ftello(file);
#endif
  if (end < 0)
    return false;
  *size = (uint64_t)end;
  return true;
}

bool ReadExact(FILE* file, void* out, size_t count)
{
  return count == 0 || fread(out, 1, count, file) == count;
}
}  // namespace ZipFormat
