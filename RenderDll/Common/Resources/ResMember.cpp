// Reading members: whole into the pack's buffer or the caller's, piece by
// piece from a read position, and their lengths. Every read is bounded by
// the member: a loaded buffer by its length, the file by the stored size.
#include <cstring>

#include "RenderDll/Common/Resources/Lzss.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/Resources/ResStream.h"

namespace
{
// The bytes mfFileRead2 and mfFileSeek move within: unpacked bytes once the
// member is loaded, stored bytes before.
int64_t ReadExtent(const SResDirEntry& entry)
{
  // Tests mpData rather than mnLength, because reading into a caller's buffer records mnLength
  // while leaving the member unloaded.
  return entry.mpData ? entry.mnLength : entry.mnSize;
}
}  // namespace

// The unpacked size of a member; for LZSS the 4 bytes in front of the
// stream, which must be a size the stream can produce.
bool CResFile::mfUnpackedSize(SResDirEntry& entry, int& size)
{
  if (entry.mnType == kResTypeStored)
  {
    size = entry.mnSize;
    return true;
  }
  if (entry.mnType != kResTypeLzss)
  {
    mfSetError("CResFile::mfFileRead - Unknown storage type %d of file <%s> in resource file <%s>",
               entry.mnType, entry.mszName, mfPath());
    return false;
  }
  uint8_t raw[4];
  // The length test comes first: it keeps the prefix read inside the member and mnSize - 4 below
  // from going negative.
  if (entry.mnSize < 4 || !ResStreamReadAt(mfItem(), entry.mnOffset, raw, 4))
  {
    mfSetError("CResFile::mfFileRead - Error read file <%s> in resource file <%s>", entry.mszName, mfPath());
    return false;
  }
  size = (int32_t)ResGetU32(raw);
  // A prefix with its top bit set, such as 0x80000000, turns negative in the cast and is refused.
  // Both limits apply before mfFileRead allocates size bytes.
  if (size < 0 || size > LzssDecodeBound(entry.mnSize - 4))
  {
    mfSetError("CResFile::mfFileRead - Error read file <%s> in resource file <%s>", entry.mszName, mfPath());
    return false;
  }
  return true;
}

// Loads the packed bytes into a temporary block and decodes them into out, which must hold size
// bytes. mfUnpackedSize must have accepted the entry first; 104 stored bytes then mean 100 packed
// ones behind the prefix.
bool CResFile::mfReadLzss(SResDirEntry& entry, uint8_t* out, int size)
{
  const int packed = entry.mnSize - 4;
  uint8_t* stream = packed > 0 ? static_cast<uint8_t*>(HostAlloc((size_t)packed, "malloc")) : nullptr;
  if (!stream)
  {
    mfSetError("CResFile::mfFileRead - Can't allocate %i memory for file <%s> in resource file <%s>", packed,
               entry.mszName, mfPath());
    return false;
  }
  const bool read = ResStreamReadAt(mfItem(), (int64_t)entry.mnOffset + 4, stream, packed);
  // An output shorter than declared is damage, never a member with an
  // undefined tail.
  const bool whole = read && LzssDecode(stream, packed, out, size) == size;
  HostFree(stream);
  if (!whole)
    mfSetError("CResFile::mfFileRead - Error read file <%s> in resource file <%s>", entry.mszName, mfPath());
  return whole;
}

// Expects size from mfUnpackedSize, which has already turned away unknown types; anything not LZSS
// here is copied straight from the pack.
bool CResFile::mfReadMember(SResDirEntry& entry, uint8_t* out, int size)
{
  if (entry.mnType == kResTypeLzss)
    return mfReadLzss(entry, out, size);
  if (!ResStreamReadAt(mfItem(), entry.mnOffset, out, size))
  {
    mfSetError("CResFile::mfFileRead - Error read file <%s> in resource file <%s>", entry.mszName, mfPath());
    return false;
  }
  return true;
}

// Loads member n into a block the entry keeps and returns its unpacked length. A second call finds
// mpData set and reads nothing. A return of 0 means failure.
int CResFile::mfFileRead(int n)
{
  TGUARD("CResFile::mfFileRead")
  SResDirEntry* entry = mfEntry(n, "CResFile::mfFileRead");
  if (!entry)
    return 0;
  if (entry->mpData)
    return entry->mnLength;
  int size;
  if (!mfUnpackedSize(*entry, size))
    return 0;
  // A member of 0 bytes cannot be loaded: its block would be empty.
  uint8_t* data = size > 0 ? static_cast<uint8_t*>(HostAlloc((size_t)size, "malloc")) : nullptr;
  if (!data)
  {
    mfSetError("CResFile::mfFileRead - Can't allocate %i memory for file <%s> in resource file <%s>", size,
               entry->mszName, mfPath());
    return 0;
  }
  if (!mfReadMember(*entry, data, size))
  {
    HostFree(data);
    return 0;
  }
  // Set only after a full read, so a failure leaves the entry unloaded and a later call can try
  // again.
  entry->mpData = data;
  entry->mnLength = size;
  return size;
  TUNGUARD
}

// Copies from the loaded block when there is one, otherwise unpacks straight into data without
// keeping a block. A return of 0 can be a failure or an empty member.
int CResFile::mfFileRead(int n, void* data, int capacity)
{
  TGUARD("CResFile::mfFileRead")
  SResDirEntry* entry = mfEntry(n, "CResFile::mfFileRead");
  if (!entry)
    return 0;
  if (!data)
  {
    mfSetError("CResFile::mfFileRead - data is NULL for file <%s> in resource file <%s>", entry->mszName,
               mfPath());
    return 0;
  }
  int size = entry->mnLength;
  if (!entry->mpData && !mfUnpackedSize(*entry, size))
    return 0;
  if (size > capacity)
  {
    mfSetError("CResFile::mfFileRead - Buffer of %i bytes is too small for %i bytes of file <%s> in resource "
               "file <%s>",
               capacity, size, entry->mszName, mfPath());
    return 0;
  }
  if (entry->mpData)
    memcpy(data, entry->mpData, (size_t)size);
  else if (size > 0 && !mfReadMember(*entry, static_cast<uint8_t*>(data), size))
    return 0;
  // Recorded even when no block was loaded, so mfFileLength reports the unpacked size from now on.
  entry->mnLength = size;
  return size;
  TUNGUARD
}

void* CResFile::mfFileGetBuf(int n)
{
  TGUARD("CResFile::mfFileGetBuf")
  SResDirEntry* entry = mfEntry(n, "CResFile::mfFileGetBuf");
  return entry ? entry->mpData : nullptr;
  TUNGUARD
}

// Returns size bytes from mnPos in a new host block that passes to the caller. There is no short
// read: with 10 bytes in the member and mnPos at 8, asking for 4 gives null and mnPos stays at 8.
// An LZSS member not yet loaded yields its stored bytes, prefix included.
void* CResFile::mfFileRead2(int n, int size)
{
  TGUARD("CResFile::mfFileRead2")
  SResDirEntry* entry = mfEntry(n, "CResFile::mfFileRead2");
  if (!entry)
    return nullptr;
  void* out = size > 0 ? HostAlloc((size_t)size, "malloc") : nullptr;
  if (!out)
  {
    mfSetError("CResFile::mfFileRead2 - Can't allocate %i memory for file <%s> in resource file <%s>", size,
               entry->mszName, mfPath());
    return nullptr;
  }
  const int64_t at = entry->mnPos;
  bool read = at + size <= ReadExtent(*entry);
  if (read && entry->mpData)
    memcpy(out, static_cast<uint8_t*>(entry->mpData) + at, (size_t)size);
  else if (read)
    read = ResStreamReadAt(mfItem(), entry->mnOffset + at, out, size);
  if (!read)
  {
    HostFree(out);
    mfSetError("CResFile::mfFileRead2 - Error read file <%s> in resource file <%s>", entry->mszName, mfPath());
    return nullptr;
  }
  entry->mnPos += size;
  return out;
  TUNGUARD
}

int CResFile::mfFileSeek(int n, int offset, int type)
{
  TGUARD("CResFile::mfFileSeek")
  SResDirEntry* entry = mfEntry(n, "CResFile::mfFileSeek");
  if (!entry)
    return -1;
  int64_t position;
  switch (type)
  {
    case 0: position = offset; break;
    case 1: position = (int64_t)entry->mnPos + offset; break;
    // Counts back from the stored size, so offset is subtracted: mnSize 100 and offset 10 give 90.
    case 2: position = (int64_t)entry->mnSize - offset; break;
    default:
      mfSetError("CResFile::mfFileSeek - error seek type in resource file <%s>", mfPath());
      return -1;
  }
  if (position < 0 || position > ReadExtent(*entry))
  {
    mfSetError("CResFile::mfFileSeek - Seek to %lld outside file <%s> in resource file <%s>",
               (long long)position, entry->mszName, mfPath());
    return -1;
  }
  entry->mnPos = (int)position;
  if (entry->mpData)
    return 0;
  return ResStreamSeek(mfItem(), entry->mnOffset + position) ? 0 : -1;
  TUNGUARD
}

// An LZSS member stored in 104 bytes that unpacks to 300 gives 104 until either mfFileRead
// overload succeeds, then 300. A recorded length of 0 also falls back to mnSize.
int CResFile::mfFileLength(int n)
{
  TGUARD("CResFile::mfFileLength")
  const SResDirEntry* entry = mfEntry(n, "CResFile::mfFileLength");
  if (!entry)
    return -1;
  return entry->mnLength ? entry->mnLength : entry->mnSize;
  TUNGUARD
}

// Only marks the entry; a loaded block stays in place. Success returns the file count, so callers
// must test for -1.
int CResFile::mfFileDelete(int n)
{
  TGUARD("CResFile::mfFileDelete")
  SResDirEntry* entry = mfEntry(n, "CResFile::mfFileDelete");
  if (!entry)
    return -1;
  entry->mnFlags |= kResEntryDeleted;
  return mfNumFiles();
  TUNGUARD
}
