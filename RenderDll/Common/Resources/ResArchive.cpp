// A pack found in the data archive is read whole and served from memory:
// every pack operation then works on it as on a file opened for reading.
#include "RenderDll/Common/Resources/ResArchive.h"

#include <cstdio>

#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/Resources/ZipArchive.h"

bool ResOpenFromArchive(SResCacheItem& item)
{
  size_t size = 0;
  uint8_t* image = ResArchiveRead(item.mszPath, &size);
  if (!image)
    return false;
  item.mpImage = image;
  item.mnImageSize = (int64_t)size;
  item.mnImagePos = 0;
  return true;
}

void ResSetDataDir(const char* dir)
{
  TGUARD("ResSetDataDir")
  char path[kResPathSize];
  const int length = dir ? snprintf(path, sizeof(path), "%s/Tavro.tpk", dir) : -1;
  if (length < 0 || length >= (int)sizeof(path))
  {
    if (dir)
      HostLog(eLogWarning, "Data directory '%.64s...' is too long; no data archive\n", dir);
    ResArchiveClose();
    return;
  }
  ResArchiveOpen(path);
  TUNGUARD
}
