// Reading the archive's directory: the end record, the central directory,
// and the scan of local headers when the central directory is unusable.
// Every length and offset taken from the file is checked against the file
// (or the directory) before it is followed.
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Resources/ZipArchive.h"
#include "RenderDll/Common/Resources/ZipFormat.h"

using namespace ZipFormat;

void CZipArchive::mfReadDirectory()
{
  if (!FileSize(mpFile, &mnFileSize))
    return;
  uint64_t end = 0;
  uint8_t record[kEndSize];
  if (mfFindEnd(&end, record) && mfReadEnd(end, record))
    mfReadCentral(Get32(record + eEndDirectoryOffset), end);
  if (mnEntries == 0)
    mfScanLocal();
}

// Backwards through the last 65557 bytes in overlapping windows; within a
// window the last position goes first, so the last end record of the file
// wins. A window's position 0 is checked too: the window below sees it as
// well, except at offset 0, where an archive with no members has its end
// record.
bool CZipArchive::mfFindEnd(uint64_t* position, uint8_t* record)
{
  const uint64_t lowest = mnFileSize > kEndSearchSpan ? mnFileSize - kEndSearchSpan : 0;
  uint8_t window[kSearchWindow];
  uint64_t start = mnFileSize;
  while (lowest < start)
  {
    start = start > (uint64_t)kSearchStep ? start - kSearchStep : 0;
    const uint64_t left = mnFileSize - start;
    const size_t want = left < (uint64_t)kSearchWindow ? (size_t)left : (size_t)kSearchWindow;
    if (!Seek(mpFile, start))
      continue;
    const size_t got = fread(window, 1, want, mpFile);
    if (got < (size_t)kEndSize)
      continue;
    for (size_t i = got - kEndSize + 1; i-- > 0;)
    {
      if (HasSignature(window + i, kEndSignature))
      {
        *position = start + i;
        memcpy(record, window + i, kEndSize);
        return true;
      }
    }
  }
  return false;
}

// Takes the archive comment that follows the end record.
bool CZipArchive::mfReadEnd(uint64_t position, const uint8_t* record)
{
  const uint16_t length = Get16(record + eEndCommentLength);
  const uint64_t start = position + kEndSize;
  if (start + length > mnFileSize || !Seek(mpFile, start))
    return false;
  if (!mpszComment || mnCommentLength != length)
  {
    char* comment = (char*)HostRealloc(mpszComment, (size_t)length + 1, "CZipArchive comment");
    if (!comment)
      return false;
    mpszComment = comment;
  }
  mnCommentLength = 0;
  mpszComment[0] = 0;
  if (!ReadExact(mpFile, mpszComment, length))
    return false;
  mpszComment[length] = 0;
  mnCommentLength = length;
  return true;
}

// The central directory cannot reach past the end record that points at it,
// whatever its own size and entry counts say.
void CZipArchive::mfReadCentral(uint64_t start, uint64_t end)
{
  if (start >= end || !Seek(mpFile, start))
    return;
  uint64_t position = start;
  while (mfReadCentralEntry(&position, end))
  {
  }
}

bool CZipArchive::mfReadCentralEntry(uint64_t* position, uint64_t end)
{
  uint8_t header[kCentralSize];
  if (*position + kCentralSize > end || !ReadExact(mpFile, header, kCentralSize) ||
      !HasSignature(header, kCentralSignature))
    return false;
  SZipEntry fields = {};
  fields.mnVersionMadeBy = Get16(header + eCentralVersionMadeBy);
  fields.mnVersionNeeded = Get16(header + eCentralVersionNeeded);
  fields.mnFlags = Get16(header + eCentralFlags);
  fields.mnMethod = Get16(header + eCentralMethod);
  fields.mnTime = Get16(header + eCentralTime);
  fields.mnDate = Get16(header + eCentralDate);
  fields.mnCrc32 = Get32(header + eCentralCrc32);
  fields.mnCompressedSize = Get32(header + eCentralCompressedSize);
  fields.mnSize = Get32(header + eCentralSize);
  fields.mnNameLength = Get16(header + eCentralNameLength);
  fields.mnExtraLength = Get16(header + eCentralExtraLength);
  fields.mnCommentLength = Get16(header + eCentralCommentLength);
  fields.mnFirstDisk = Get16(header + eCentralFirstDisk);
  fields.mnInternalAttributes = Get16(header + eCentralInternalAttributes);
  fields.mnExternalAttributes = Get32(header + eCentralExternalAttributes);
  fields.mnLocalOffset = Get32(header + eCentralLocalOffset);
  *position += kCentralSize + (uint64_t)fields.mnNameLength + fields.mnExtraLength + fields.mnCommentLength;
  if (fields.mnNameLength > kMaxName || *position > end)
    return false;
  return mfReadNamedEntry(fields);
}

// Local headers follow one another from the start of the file, each member's
// data behind its header. Members whose sizes are only in a data descriptor
// end the scan, since nothing says where their data stops.
void CZipArchive::mfScanLocal()
{
  uint64_t position = 0;
  while (mfReadLocalEntry(&position))
  {
  }
}

bool CZipArchive::mfReadLocalEntry(uint64_t* position)
{
  uint8_t header[kLocalSize];
  if (*position > UINT32_MAX || *position + kLocalSize > mnFileSize || !Seek(mpFile, *position) ||
      !ReadExact(mpFile, header, kLocalSize) || !HasSignature(header, kLocalSignature))
    return false;
  SZipEntry fields = {};
  fields.mnVersionNeeded = Get16(header + eLocalVersionNeeded);
  fields.mnFlags = Get16(header + eLocalFlags);
  fields.mnMethod = Get16(header + eLocalMethod);
  fields.mnTime = Get16(header + eLocalTime);
  fields.mnDate = Get16(header + eLocalDate);
  fields.mnCrc32 = Get32(header + eLocalCrc32);
  fields.mnCompressedSize = Get32(header + eLocalCompressedSize);
  fields.mnSize = Get32(header + eLocalSize);
  fields.mnNameLength = Get16(header + eLocalNameLength);
  fields.mnExtraLength = Get16(header + eLocalExtraLength);
  fields.mnLocalOffset = (uint32_t)*position;
  *position += kLocalSize + (uint64_t)fields.mnNameLength + fields.mnExtraLength + fields.mnCompressedSize;
  if (fields.mnNameLength > kMaxName)
    return false;
  return mfReadNamedEntry(fields);
}

// The name, extra field and comment that follow a header, read into the
// entry's block behind its fields. Directories are read past and dropped.
bool CZipArchive::mfReadNamedEntry(const SZipEntry& fields)
{
  const size_t nameLength = fields.mnNameLength;
  const size_t extraLength = fields.mnExtraLength;
  const size_t commentLength = fields.mnCommentLength;
  SZipEntry* entry = (SZipEntry*)HostAlloc(
      sizeof(SZipEntry) + nameLength + 1 + extraLength + commentLength + 1, "SZipEntry");
  if (!entry)
    return false;
  *entry = fields;
  entry->mpszName = (char*)(entry + 1);
  entry->mpExtra = (uint8_t*)entry->mpszName + nameLength + 1;
  entry->mpszComment = (char*)entry->mpExtra + extraLength;
  if (!ReadExact(mpFile, entry->mpszName, nameLength) || !ReadExact(mpFile, entry->mpExtra, extraLength) ||
      !ReadExact(mpFile, entry->mpszComment, commentLength))
  {
    HostFree(entry);
    return false;
  }
  entry->mpszName[nameLength] = 0;
  entry->mpszComment[commentLength] = 0;
  if (IsDirectoryName(entry->mpszName, (int)strlen(entry->mpszName)))
  {
    HostFree(entry);
    return true;
  }
  return mfAddEntry(entry);
}
