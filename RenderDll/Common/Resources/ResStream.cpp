/*
 * Gives a resource pack one set of read, write, seek and close operations over two backings: a
 * memory image when mpImage is set, a disk file otherwise. Reads and writes go through
 * ResStreamSeek first, which checks the offset, so they depend on no earlier position. Images
 * refuse writes.
 */
#include "RenderDll/Common/Resources/ResStream.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Resources/ResFile.h"

namespace
{
// Pack offsets are 32-bit, so every valid position fits a long on every
// target.
bool FileSeek(FILE* file, int64_t offset)
{
  return offset >= 0 && offset <= INT32_MAX && fseek(file, (long)offset, SEEK_SET) == 0;
}
}  // namespace

int64_t ResStreamSize(SResCacheItem& item)
{
  if (item.mpImage)
    return item.mnImageSize;
  if (!item.mpFile || fseek(item.mpFile, 0, SEEK_END) != 0)
    return -1;
  return ftell(item.mpFile);
}

bool ResStreamSeek(SResCacheItem& item, int64_t offset)
{
  if (item.mpImage)
  {
    if (offset < 0 || offset > item.mnImageSize)
      return false;
    item.mnImagePos = offset;
    return true;
  }
  return item.mpFile && FileSeek(item.mpFile, offset);
}

bool ResStreamReadAt(SResCacheItem& item, int64_t offset, void* out, int64_t size)
{
  if (size < 0 || !ResStreamSeek(item, offset))
    return false;
  if (item.mpImage)
  {
    // The seek has left offset within 0 to mnImageSize, so the subtraction cannot go negative: at
    // offset 90 of a 100-byte image, a size of 20 exceeds the 10 left and fails.
    if (size > item.mnImageSize - offset)
      return false;
    memcpy(out, item.mpImage + offset, (size_t)size);
    item.mnImagePos = offset + size;
    return true;
  }
  return fread(out, 1, (size_t)size, item.mpFile) == (size_t)size;
}

bool ResStreamWriteAt(SResCacheItem& item, int64_t offset, const void* data, int64_t size)
{
  if (item.mpImage || size < 0 || !ResStreamSeek(item, offset))
    return false;
  return fwrite(data, 1, (size_t)size, item.mpFile) == (size_t)size;
}

void ResStreamClose(SResCacheItem& item)
{
  if (item.mpFile)
    fclose(item.mpFile);
  // Clearing the fields makes a second close do nothing.
  item.mpFile = nullptr;
  if (item.mpImage)
    HostFree(item.mpImage);
  item.mpImage = nullptr;
  item.mnImageSize = item.mnImagePos = 0;
}
