// Adding members and writing them to the pack. New members go behind the
// end of the file and are linked to the chain only once all of them are
// written, so a failed write leaves the pack on disk as it was.
#include <climits>
#include <cstring>

#include "RenderDll/Common/Resources/Lzss.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/Resources/ResStream.h"

namespace
{
bool IsWritable(const SResCacheItem& item)
{
  return (item.mnMode & (RA_WRITE | RA_CREATE)) != 0;
}

int CountAdded(const TArray<SResDirEntry>& dir, int& lastAdded)
{
  int added = 0;
  lastAdded = -1;
  for (int i = 0; i < dir.Num(); i++)
    if (dir[i].mnFlags & kResEntryAdded)
    {
      added++;
      lastAdded = i;
    }
  return added;
}

}  // namespace

// Stored bytes of a member about to be written: the pack's copy of the data,
// or a block (tag "malloc") with the unpacked size and the LZSS stream.
struct SResStoredData
{
  const uint8_t* mpBytes = nullptr;
  int mnSize = 0;
  uint8_t* mpBlock = nullptr;

  ~SResStoredData()
  {
    if (mpBlock)
      HostFree(mpBlock);
  }
};

// The chain on disk as mfFlush finds it.
struct SResDiskChain
{
  SResHeader mHeader;
  int mnCount;
  int32_t mnLastOffset;
  SResDirRecord mLast;
};

int CResFile::mfFileAdd(const SResDirEntry* entry)
{
  TGUARD("CResFile::mfFileAdd")
  SResCacheItem& item = mfItem();
  if (!(item.mnFlags & kResSlotOpened))
  {
    mfSetError("CResFile::mfFileAdd - Resource file <%s> is not open", mfPath());
    return -1;
  }
  if (!IsWritable(item))
  {
    mfSetError("CResFile::mfFileAdd - Operation 'Add' during RA_READ access mode in resource file <%s>",
               mfPath());
    return -1;
  }
  if (!entry || !entry->mszName[0] || entry->mnSize <= 0 || !entry->mpData ||
      (entry->mnType != kResTypeStored && entry->mnType != kResTypeLzss))
    return item.mDir.Num();
  // The pack keeps its own copy, so the caller's block may go at once.
  void* copy = HostAlloc((size_t)entry->mnSize, "malloc");
  if (!copy)
  {
    mfSetError("CResFile::mfFileAdd - Can't allocate %i memory for file <%s> in resource file <%s>",
               entry->mnSize, entry->mszName, mfPath());
    return -1;
  }
  memcpy(copy, entry->mpData, (size_t)entry->mnSize);
  SResDirEntry added = {};
  memcpy(added.mszName, entry->mszName, strnlen(entry->mszName, kResNameSize - 1));
  added.mnSize = entry->mnSize;
  added.mnLength = entry->mnSize;
  added.mnOffset = -1;
  added.mnValue = entry->mnValue;
  added.mnType = entry->mnType;
  added.mpData = copy;
  added.mnFlags = kResEntryAdded;
  item.mDir.AddElem(added);
  return item.mDir.Num();
  TUNGUARD
}

int CResFile::mfFlush()
{
  TGUARD("CResFile::mfFlush")
  SResCacheItem& item = mfItem();
  if (!(item.mnFlags & kResSlotOpened))
  {
    mfSetError("CResFile::mfFlush - Resource file <%s> is not open", mfPath());
    return 0;
  }
  if (!IsWritable(item))
  {
    mfSetError("CResFile::mfFlush - Operation 'Flush' during RA_READ access mode in resource file <%s>",
               mfPath());
    return -1;
  }
  SResDiskChain chain;
  if (!mfReadDiskChain(chain))
    return 0;
  const int count = item.mDir.Num();
  if (count == chain.mnCount)
    return 1;
  int lastAdded;
  if (count < chain.mnCount || count - chain.mnCount != CountAdded(item.mDir, lastAdded))
  {
    mfSetError("CResFile::mfFlush - Error number directory files in resource file <%s>", mfPath());
    return 0;
  }
  int32_t firstNew;
  if (!mfWriteAdded(lastAdded, chain.mnLastOffset, firstNew) || !mfLinkChain(chain, firstNew))
    return 0;
  return 1;
  TUNGUARD
}

bool CResFile::mfReadDiskChain(SResDiskChain& chain)
{
  SResCacheItem& item = mfItem();
  uint8_t raw[kResHeaderSize];
  if (!ResStreamReadAt(item, 0, raw, kResHeaderSize))
  {
    mfSetError("CResFile::mfFlush - Error read directory in resource file <%s>", mfPath());
    return false;
  }
  ResGetHeader(raw, chain.mHeader);
  chain.mnCount = 0;
  chain.mnLastOffset = -1;
  // The disk can hold no more records than the directory read from it; a
  // longer chain is damage and ends the walk.
  for (int32_t offset = chain.mHeader.mnFirst; offset >= 0; offset = chain.mLast.mnNext)
  {
    if (chain.mnCount == item.mDir.Num())
    {
      mfSetError("CResFile::mfFlush - Error number directory files in resource file <%s>", mfPath());
      return false;
    }
    uint8_t rawRecord[kResRecordSize];
    if (!ResStreamReadAt(item, offset, rawRecord, kResRecordSize))
    {
      mfSetError("CResFile::mfFlush - Error read directory in resource file <%s>", mfPath());
      return false;
    }
    ResGetRecord(rawRecord, chain.mLast);
    chain.mnLastOffset = offset;
    chain.mnCount++;
  }
  return true;
}

bool CResFile::mfWriteAdded(int lastAdded, int32_t prev, int32_t& firstNew)
{
  SResCacheItem& item = mfItem();
  int64_t at = ResStreamSize(item);
  firstNew = -1;
  for (int i = 0; i <= lastAdded; i++)
  {
    SResDirEntry& entry = item.mDir[i];
    if (!(entry.mnFlags & kResEntryAdded))
      continue;
    int64_t next;
    if (!mfWriteMember(entry, at, prev, i == lastAdded, next))
      return false;
    if (firstNew < 0)
      firstNew = (int32_t)at;
    prev = (int32_t)at;
    at = next;
  }
  return true;
}

bool CResFile::mfPackMember(const SResDirEntry& entry, SResStoredData& stored)
{
  stored.mpBytes = static_cast<const uint8_t*>(entry.mpData);
  stored.mnSize = entry.mnSize;
  if (entry.mnType != kResTypeLzss)
    return true;
  // Worst case every byte is a literal: 9/8 of the data, a flag byte for a
  // last short group, and the 4-byte size in front.
  const int64_t blockSize = 4 + LzssEncodeBound(entry.mnSize);
  if (blockSize <= INT_MAX)
    stored.mpBlock = static_cast<uint8_t*>(HostAlloc((size_t)blockSize, "malloc"));
  const int packed =
      stored.mpBlock ? LzssEncode(stored.mpBytes, entry.mnSize, stored.mpBlock + 4, (int)blockSize - 4) : -1;
  if (packed < 0)
  {
    mfSetError("CResFile::mfFlush - Can't allocate %i memory for file <%s> in resource file <%s>",
               blockSize <= INT_MAX ? (int)blockSize : INT_MAX, entry.mszName, mfPath());
    return false;
  }
  ResPutU32(stored.mpBlock, (uint32_t)entry.mnSize);
  stored.mpBytes = stored.mpBlock;
  stored.mnSize = 4 + packed;
  return true;
}

// Writes one record at `at` with its data right behind it. The next record
// goes behind the larger of the unpacked size and the stored size, so a
// member that packs to more than its own size is never overwritten.
bool CResFile::mfWriteMember(SResDirEntry& entry, int64_t at, int32_t prev, bool last, int64_t& next)
{
  SResStoredData stored;
  if (!mfPackMember(entry, stored))
    return false;
  next = at + kResRecordSize + (entry.mnSize > stored.mnSize ? entry.mnSize : stored.mnSize);
  SResDirRecord record = {};
  memcpy(record.mszName, entry.mszName, kResNameSize);
  record.mnSize = stored.mnSize;
  record.mnOffset = (int32_t)(at + kResRecordSize);
  record.mnNext = last ? -1 : (int32_t)next;
  record.mnPrev = prev;
  record.mnValue = entry.mnValue;
  record.mnType = entry.mnType;
  uint8_t raw[kResRecordSize];
  ResPutRecord(raw, record);
  if (at < 0 || next > INT32_MAX || !ResStreamWriteAt(mfItem(), at, raw, kResRecordSize))
  {
    mfSetError("CResFile::mfFlush - Error write directory in resource file <%s>", mfPath());
    return false;
  }
  if (!ResStreamWriteAt(mfItem(), record.mnOffset, stored.mpBytes, stored.mnSize))
  {
    mfSetError("CResFile::mfFlush - Error write file <%s> in resource file <%s>", entry.mszName, mfPath());
    return false;
  }
  // The member now reads from disk like any other.
  HostFree(entry.mpData);
  entry.mpData = nullptr;
  entry.mnLength = 0;
  entry.mnSize = stored.mnSize;
  entry.mnOffset = record.mnOffset;
  entry.mnPos = 0;
  entry.mnFlags &= ~kResEntryAdded;
  return true;
}

bool CResFile::mfLinkChain(SResDiskChain& chain, int32_t firstNew)
{
  SResCacheItem& item = mfItem();
  bool written = true;
  if (chain.mnCount > 0)
  {
    chain.mLast.mnNext = firstNew;
    uint8_t raw[kResRecordSize];
    ResPutRecord(raw, chain.mLast);
    written = ResStreamWriteAt(item, chain.mnLastOffset, raw, kResRecordSize);
  }
  SResHeader header = {};
  memcpy(header.mId, kResId, 4);
  header.mnVersion = kResVersion;
  header.mnCount = item.mDir.Num();
  header.mnFirst = chain.mnCount > 0 ? chain.mHeader.mnFirst : firstNew;
  uint8_t raw[kResHeaderSize];
  ResPutHeader(raw, header);
  if (!written || !ResStreamWriteAt(item, 0, raw, kResHeaderSize) || fflush(item.mpFile) != 0)
  {
    mfSetError("CResFile::mfFlush - Error write directory in resource file <%s>", mfPath());
    return false;
  }
  return true;
}
