// The one data archive of the process. It stays open until the next call
// that sets it, and members are read fresh on every request.
#include <cstdio>
#include <new>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Resources/ZipArchive.h"
#include "RenderDll/Common/Resources/ZipFormat.h"

namespace
{
// Owned here: the object is built in a HostAlloc block, so it is released by an explicit
// destructor call and HostFree, not by delete.
CZipArchive* gpDataArchive = nullptr;

bool StartsWithLocalHeader(const char* path)
{
  FILE* file = fopen(path, "rb");
  if (!file)
    return false;
  uint8_t signature[4];
  const bool found = ZipFormat::ReadExact(file, signature, sizeof(signature)) &&
                     ZipFormat::HasSignature(signature, ZipFormat::kLocalSignature);
  fclose(file);
  return found;
}
}  // namespace

void ResArchiveClose()
{
  TGUARD("ResArchiveClose")
  CZipArchive* archive = gpDataArchive;
  // Cleared first, so ResDataArchive cannot return an archive that is being destroyed.
  gpDataArchive = nullptr;
  if (archive)
  {
    archive->~CZipArchive();
    HostFree(archive);
  }
  TUNGUARD
}

// The old archive is closed before the new path is checked, so a failed open leaves no archive at
// all.
bool ResArchiveOpen(const char* path)
{
  TGUARD("ResArchiveOpen")
  ResArchiveClose();
  if (!path || !StartsWithLocalHeader(path))
    return false;
  void* block = HostAlloc(sizeof(CZipArchive), "CZipArchive");
  if (!block)
    return false;
  try
  {
    gpDataArchive = new (block) CZipArchive(path);
  }
  catch (...)
  {
    // Placement new does not release the block when the constructor throws, and gpDataArchive is
    // still null then.
    HostFree(block);
    throw;
  }
  return true;
  TUNGUARD
}

CZipArchive* ResDataArchive()
{
  return gpDataArchive;
}

uint8_t* ResArchiveRead(const char* path, size_t* size)
{
  TGUARD("ResArchiveRead")
  if (size)
    *size = 0;
  return gpDataArchive ? gpDataArchive->mfReadMember(path, size) : nullptr;
  TUNGUARD
}
