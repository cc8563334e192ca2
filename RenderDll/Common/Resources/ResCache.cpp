// The process-wide cache of open packs. A slot is claimed by every live
// CResFile on its path and counts them, so a slot shared by two objects is
// never handed to a third path while either lives.
#include <cstring>

#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/Resources/ResStream.h"
#include "RenderDll/Platform/Platform.h"
#include "Shared/Util/Text.h"

SResCacheItem gResCache[kResCacheSlots];

namespace
{
double Now()
{
  return (double)PlatCycles() * gHost.mdSecondsPerCycle;
}

int FindSlotOfPath(const char* path)
{
  for (int i = 0; i < kResCacheSlots; i++)
    if (gResCache[i].mszPath[0] && TextEqualNoCase(gResCache[i].mszPath, path))
      return i;
  return -1;
}

// The idle slot with the oldest last use; ties go to the lower slot.
int FindIdleSlot()
{
  int best = -1;
  for (int i = 0; i < kResCacheSlots; i++)
    if (gResCache[i].mnUsers == 0 && (best < 0 || gResCache[i].mdLastUse < gResCache[best].mdLastUse))
      best = i;
  return best;
}

// A path that does not fit the slot is kept as no path at all: Open then
// reports it has no name instead of opening a different, cut-off file.
const char* UsablePath(const char* path)
{
  if (!path)
    return "";
  if (strlen(path) >= (size_t)kResPathSize)
  {
    HostLog(eLogWarning, "Resource path '%.64s...' is longer than %d characters\n", path, kResPathSize - 1);
    return "";
  }
  return path;
}
}  // namespace

CResFile::CResFile(const char* path)
{
  TGUARD("CResFile::CResFile")
  mszError[0] = 0;
  const char* usable = UsablePath(path);
  int slot = usable[0] ? FindSlotOfPath(usable) : -1;
  if (slot < 0)
  {
    slot = FindIdleSlot();
    if (slot < 0)
      HostFatal("CResFile::CResFile: Couldn't find free Cache items");
    mfReleaseSlot(slot);
    TextCopy(gResCache[slot].mszPath, usable);
  }
  SResCacheItem& item = gResCache[slot];
  item.mnUsers++;
  item.mnFlags |= kResSlotInUse;
  item.mdLastUse = Now();
  mnSlot = slot;
  TUNGUARD
}

// Read positions start over only when the last object leaves the slot: the
// objects that remain are still reading.
CResFile::~CResFile()
{
  SResCacheItem& item = mfItem();
  if (item.mnUsers > 0)
    item.mnUsers--;
  if (item.mnUsers > 0)
    return;
  item.mnFlags &= ~kResSlotInUse;
  for (int i = 0; i < item.mDir.Num(); i++)
    item.mDir[i].mnPos = 0;
}

void CResFile::mfReleaseSlot(int slot)
{
  if (slot < 0 || slot >= kResCacheSlots)
    return;
  SResCacheItem& item = gResCache[slot];
  for (int i = 0; i < item.mDir.Num(); i++)
    if (item.mDir[i].mpData)
      HostFree(item.mDir[i].mpData);
  item.mDir.Free();
  ResStreamClose(item);
  item.mszPath[0] = 0;
  item.mnFlags = item.mnUsers > 0 ? kResSlotInUse : 0;
  item.mnMode = 0;
  item.mdLastUse = 0;  // an emptied slot is the first to be taken again
}

void ResCloseAll()
{
  for (int i = 0; i < kResCacheSlots; i++)
    CResFile::mfReleaseSlot(i);
}
