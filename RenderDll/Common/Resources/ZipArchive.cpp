// The archive object, its entry list and the name index over it.
#include "RenderDll/Common/Resources/ZipArchive.h"

#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Resources/ZipFormat.h"

namespace
{
constexpr size_t kFirstIndexSize = 64;

// An entry's texts live in its own block unless it took over those of a
// duplicate, whose block then stays with it.
void ReleaseTexts(SZipEntry* entry)
{
  if (entry->mpszName != (char*)(entry + 1))
    HostFree((SZipEntry*)entry->mpszName - 1);
}

// FNV-1a over the exact bytes: names are compared byte by byte, so they are
// hashed that way too.
uint32_t NameHash(const char* name)
{
  uint32_t hash = 2166136261u;
  for (; *name; name++)
    hash = (hash ^ (uint8_t)*name) * 16777619u;
  return hash;
}
}  // namespace

CZipArchive::CZipArchive(const char* path)
{
  TGUARD("CZipArchive::CZipArchive")
  if (!path)
    return;
  const size_t length = strlen(path);
  mpszPath = (char*)HostAlloc(length + 1, "CZipArchive path");
  if (mpszPath)
    memcpy(mpszPath, path, length + 1);
  mpFile = fopen(path, "rb");
  if (!mpFile)
    return;
  try
  {
    mfReadDirectory();
  }
  catch (...)
  {
    // The destructor does not run for an object that never finished.
    mfFreeAll();
    throw;
  }
  TUNGUARD
}

CZipArchive::~CZipArchive()
{
  mfFreeAll();
}

void CZipArchive::mfFreeAll()
{
  for (SZipEntry* entry = mpFirst; entry;)
  {
    SZipEntry* next = entry->mpNext;
    ReleaseTexts(entry);
    HostFree(entry);
    entry = next;
  }
  mpFirst = mpLast = nullptr;
  mnEntries = 0;
  HostFree(mpIndex);
  mpIndex = nullptr;
  mnIndexSize = 0;
  HostFree(mpszComment);
  mpszComment = nullptr;
  mnCommentLength = 0;
  HostFree(mpszPath);
  mpszPath = nullptr;
  if (mpFile)
    fclose(mpFile);
  mpFile = nullptr;
}

const char* CZipArchive::mfGetComment(int* length) const
{
  if (length)
    *length = mpszComment ? mnCommentLength : 0;
  return mpszComment;
}

// A name is the text up to its first NUL: a name field with a NUL inside
// means what a lookup by that text can ask for.
CZipArchive::SIndexSlot* CZipArchive::mfIndexSlot(const char* name, uint32_t hash) const
{
  const size_t mask = mnIndexSize - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask)
  {
    SIndexSlot& slot = mpIndex[i];
    if (!slot.mpEntry || (slot.mnHash == hash && strcmp(slot.mpEntry->mpszName, name) == 0))
      return &slot;
  }
}

void CZipArchive::mfGrowIndex()
{
  const size_t size = mnIndexSize ? mnIndexSize * 2 : kFirstIndexSize;
  SIndexSlot* index = (SIndexSlot*)HostAlloc(size * sizeof(SIndexSlot), "CZipArchive index");
  if (!index)
    return;
  memset(index, 0, size * sizeof(SIndexSlot));
  SIndexSlot* old = mpIndex;
  const size_t oldSize = mnIndexSize;
  mpIndex = index;
  mnIndexSize = size;
  // Names are unique in the old index: each goes to the first free slot.
  for (size_t i = 0; i < oldSize; i++)
  {
    if (!old[i].mpEntry)
      continue;
    size_t at = old[i].mnHash & (size - 1);
    while (mpIndex[at].mpEntry)
      at = (at + 1) & (size - 1);
    mpIndex[at] = old[i];
  }
  HostFree(old);
}

const SZipEntry* CZipArchive::mfFind(const char* name) const
{
  if (!name || !mpIndex)
    return nullptr;
  return mfIndexSlot(name, NameHash(name))->mpEntry;
}

bool CZipArchive::mfLookup(const char* name, size_t* size) const
{
  const SZipEntry* entry = mfFind(name);
  if (entry && size)
    *size = entry->mnSize;
  return entry != nullptr;
}

// Takes over `entry`, a block from mfReadNamedEntry. An entry of the same
// name keeps its place in the list and takes the new fields and texts.
bool CZipArchive::mfAddEntry(SZipEntry* entry)
{
  try
  {
    // Kept at most half full, so probes stay short and always end.
    if ((size_t)(mnEntries + 1) * 2 > mnIndexSize)
      mfGrowIndex();
  }
  catch (...)
  {
    HostFree(entry);
    throw;
  }
  if ((size_t)(mnEntries + 1) * 2 > mnIndexSize)
  {
    HostFree(entry);
    return false;
  }
  const uint32_t hash = NameHash(entry->mpszName);
  SIndexSlot* slot = mfIndexSlot(entry->mpszName, hash);
  if (SZipEntry* old = slot->mpEntry)
  {
    ReleaseTexts(old);
    SZipEntry* next = old->mpNext;
    *old = *entry;
    old->mpNext = next;
    return true;
  }
  entry->mpNext = nullptr;
  (mpLast ? mpLast->mpNext : mpFirst) = entry;
  mpLast = entry;
  *slot = {entry, hash};
  mnEntries++;
  return true;
}
