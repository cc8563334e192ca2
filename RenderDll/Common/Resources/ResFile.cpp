// Opening a pack, reading its directory, and finding members by name.
#include "RenderDll/Common/Resources/ResFile.h"

#include <cstdarg>
#include <cstring>

#include "RenderDll/Common/Resources/ResArchive.h"
#include "RenderDll/Common/Resources/ResStream.h"
#include "Shared/Util/Text.h"

// The text goes into this object's own buffer, cut to 1023 characters, and replaces the one
// before. A successful Open does not clear it, so callers should judge success by the return
// value, not by mfGetError.
void CResFile::mfSetError(const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  vsnprintf(mszError, sizeof(mszError), fmt, args);
  va_end(args);
}

const char* CResFile::mfGetError()
{
  return mszError[0] ? mszError : nullptr;
}

int CResFile::mfNumFiles() const
{
  return mfItem().mDir.Num();
}

// The pointer leads into the directory shared by the slot's objects and dies when mfReleaseSlot
// frees it.
const SResDirEntry* CResFile::mfGetEntry(int n) const
{
  const TArray<SResDirEntry>& dir = mfItem().mDir;
  return n >= 0 && n < dir.Num() ? &dir[n] : nullptr;
}

// Also catches the -1 of a failed name lookup; the text set here then replaces the one from
// mfFileGetNum.
SResDirEntry* CResFile::mfEntry(int n, const char* operation)
{
  TArray<SResDirEntry>& dir = mfItem().mDir;
  if (n < 0 || n >= dir.Num())
  {
    mfSetError("%s - error file number in resource file <%s>", operation, mfPath());
    return nullptr;
  }
  return &dir[n];
}

int CResFile::mfFileFind(const char* name)
{
  TArray<SResDirEntry>& dir = mfItem().mDir;
  if (!name)
    return -1;
  // Of several members whose names differ only in case, the one earliest in the directory wins.
  for (int i = 0; i < dir.Num(); i++)
    if (TextEqualNoCase(dir[i].mszName, name))
      return i;
  return -1;
}

int CResFile::mfFileGetNum(const char* name)
{
  const int n = mfFileFind(name);
  if (n < 0)
    mfSetError("CResFile::mfFileGetNum - Can't find file <%s> in resource file <%s>", name ? name : "",
               mfPath());
  return n;
}

int CResFile::Open(int mode)
{
  TGUARD("CResFile::Open")
  SResCacheItem& item = mfItem();
  if (!item.mszPath[0])
  {
    mfSetError("CResFile::Open - No Resource name");
    return 0;
  }
  // An open slot keeps the mode of its first Open: asking for update on a pack already open with
  // RA_READ returns 1, yet mfFileAdd still refuses.
  if (item.mnFlags & kResSlotOpened)
    return 1;
  // The modes that pass are 1 (read), 3 (update), and 4 or 6 (create); 2, 5 and 7 end in the
  // access mode error.
  if (!mfOpenFile(mode))
    return 0;
  item.mnMode = mode;
  // Mode 6, RA_WRITE with RA_CREATE, lacks the read bit, so it starts from an empty header instead
  // of a directory.
  const bool ready = (mode & RA_READ) ? mfReadDirectory() : mfWriteEmptyHeader();
  if (!ready)
  {
    // A pack that failed to open leaves the slot named but closed, so a
    // later Open starts again from the file.
    item.mDir.Free();
    ResStreamClose(item);
    item.mnMode = 0;
    return 0;
  }
  // Set last, so an opened slot has a complete directory or a freshly written header.
  item.mnFlags |= kResSlotOpened;
  return 1;
  TUNGUARD
}

bool CResFile::mfOpenFile(int mode)
{
  SResCacheItem& item = mfItem();
  const char* path = item.mszPath;
  if (mode == RA_READ)
  {
    item.mpFile = fopen(path, "rb");
    // A pack served from the archive leaves mpFile null; its bytes are in mpImage.
    if (!item.mpFile && !ResOpenFromArchive(item))
    {
      mfSetError("CResFile::Open - Can't open for read resource file <%s>", path);
      return false;
    }
    return true;
  }
  if (mode == (RA_READ | RA_WRITE))
  {
    // "r+b" keeps the contents and needs an existing file; the archive is not tried, as its image
    // is only for reading.
    item.mpFile = fopen(path, "r+b");
    if (!item.mpFile)
      mfSetError("CResFile::Open - Can't open for write resource file <%s>", path);
    return item.mpFile != nullptr;
  }
  if ((mode & RA_CREATE) && !(mode & RA_READ))
  {
    // "w+b" truncates but also permits reading, which mfFlush needs to walk the chain on disk.
    item.mpFile = fopen(path, "w+b");
    if (!item.mpFile)
      mfSetError("CResFile::Open - Can't create resource file <%s>", path);
    return item.mpFile != nullptr;
  }
  mfSetError("CResFile::Open - Error access mode for file <%s>", path);
  return false;
}

// The first offset must be -1, since 0 would be followed as a record. The count stays 0, so a pack
// created and never filled is refused as empty by a later RA_READ open.
bool CResFile::mfWriteEmptyHeader()
{
  SResHeader header = {};
  memcpy(header.mId, kResId, 4);
  header.mnVersion = kResVersion;
  header.mnFirst = -1;
  uint8_t raw[kResHeaderSize];
  ResPutHeader(raw, header);
  // Flushing here brings a delayed write error to light while Open can still fail.
  if (!ResStreamWriteAt(mfItem(), 0, raw, kResHeaderSize) || fflush(mfItem().mpFile) != 0)
  {
    mfSetError("CResFile::Open - Error write header in resource file <%s>", mfPath());
    return false;
  }
  return true;
}

namespace
{
// A record whose member lies outside the file, or whose sizes are negative,
// would send every later read astray.
bool RecordFits(const SResDirRecord& record, int64_t fileSize)
{
  // Widened before adding: two large 32-bit values could overflow and pass as a small sum.
  return record.mnSize >= 0 && record.mnOffset >= 0 &&
         (int64_t)record.mnOffset + record.mnSize <= fileSize;
}

// Reads the record at `offset`; false when it is short or does not fit.
bool ReadRecord(SResCacheItem& item, int64_t offset, int64_t fileSize, SResDirRecord& record)
{
  uint8_t raw[kResRecordSize];
  if (!ResStreamReadAt(item, offset, raw, kResRecordSize))
    return false;
  ResGetRecord(raw, record);
  return RecordFits(record, fileSize);
}

SResDirEntry EntryOfRecord(const SResDirRecord& record)
{
  // Zeroing marks the member as not yet loaded: no buffer, length 0, position 0. The chain links
  // are not kept; mfFlush reads them from disk again.
  SResDirEntry entry = {};
  memcpy(entry.mszName, record.mszName, kResNameSize);
  entry.mnSize = record.mnSize;
  entry.mnOffset = record.mnOffset;
  entry.mnValue = record.mnValue;
  entry.mnType = record.mnType;
  return entry;
}
}  // namespace

bool CResFile::mfReadDirectory()
{
  SResCacheItem& item = mfItem();
  const char* path = item.mszPath;
  uint8_t raw[kResHeaderSize];
  SResHeader header;
  if (!ResStreamReadAt(item, 0, raw, kResHeaderSize))
  {
    mfSetError("CResFile::Open - Error read header in resource file <%s>", path);
    return false;
  }
  ResGetHeader(raw, header);
  if (memcmp(header.mId, kResId, 4) != 0)
  {
    mfSetError("CResFile::Open - Error header-id in resource file <%s>", path);
    return false;
  }
  if (header.mnVersion != kResVersion)
  {
    mfSetError("CResFile::Open - Error version number in resource file <%s>", path);
    return false;
  }
  if (header.mnCount == 0)
  {
    mfSetError("CResFile::Open - Empty resource file <%s>", path);
    return false;
  }
  // Every member needs its record in the file: a count the file cannot hold
  // is damage, and is never allocated.
  const int64_t fileSize = ResStreamSize(item);
  // With a file of 300 bytes, (300 - 20) / 88 gives 3, so a count of 4 is refused before anything
  // is allocated.
  if (header.mnCount < 0 || fileSize < 0 || header.mnCount > (fileSize - kResHeaderSize) / kResRecordSize)
  {
    mfSetError("CResFile::Open - Error number directory files in resource file <%s>", path);
    return false;
  }
  item.mDir.mpData =
      static_cast<SResDirEntry*>(HostAlloc((size_t)header.mnCount * sizeof(SResDirEntry), "TArray"));
  if (!item.mDir.mpData)
  {
    mfSetError("CResFile::Open - Can't allocate memory for directory in resource file <%s>", path);
    return false;
  }
  // mnUse grows with each record stored, so after a failure halfway Open frees an array whose
  // count is right.
  item.mDir.mnMax = header.mnCount;
  item.mDir.mnUse = 0;
  // The chain may not run past the count: that also ends a cycle.
  for (int32_t offset = header.mnFirst; offset >= 0;)
  {
    // With a count of 2 and records linked A, B, A, the third step stops here.
    if (item.mDir.mnUse == header.mnCount)
    {
      mfSetError("CResFile::Open - Error number directory files in resource file <%s>", path);
      return false;
    }
    SResDirRecord record;
    if (!ReadRecord(item, offset, fileSize, record))
    {
      mfSetError("CResFile::Open - Error read directory in resource file <%s>", path);
      return false;
    }
    item.mDir.mpData[item.mDir.mnUse++] = EntryOfRecord(record);
    offset = record.mnNext;
  }
  // A chain shorter than the count fails too: mfFlush relies on directory and chain agreeing to
  // tell how many members were added.
  if (item.mDir.mnUse != header.mnCount)
  {
    mfSetError("CResFile::Open - Error number directory files in resource file <%s>", path);
    return false;
  }
  return true;
}
