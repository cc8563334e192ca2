// The read-only zip data archive: its directory, its members (stored or
// deflated), and the one archive the process keeps open for resource packs
// that are not found as loose files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// One member as the archive's directory describes it: the fields of its
// central directory header (an entry found by scanning the local headers has
// the local header's fields and zero for the others), and its own copies of
// its name, extra field and comment.
struct SZipEntry
{
  uint16_t mnVersionMadeBy;
  uint16_t mnVersionNeeded;
  uint16_t mnFlags;
  uint16_t mnMethod;
  uint16_t mnTime;
  uint16_t mnDate;
  uint32_t mnCrc32;
  uint32_t mnCompressedSize;
  uint32_t mnSize;  // uncompressed
  uint16_t mnNameLength;
  uint16_t mnExtraLength;
  uint16_t mnCommentLength;
  uint16_t mnFirstDisk;
  uint16_t mnInternalAttributes;
  uint32_t mnExternalAttributes;
  uint32_t mnLocalOffset;

  // The name (terminated), the extra field and the comment (terminated),
  // stored right behind the entry in its own block; an entry that took the
  // place of a later one of the same name points into that one's block.
  char* mpszName;
  uint8_t* mpExtra;
  char* mpszComment;

  SZipEntry* mpNext;
};

class CZipArchive
{
public:
  // Opens the file and reads its directory. The object exists even when the
  // file cannot be read; it then has no entries.
  explicit CZipArchive(const char* path);
  ~CZipArchive();
  CZipArchive(const CZipArchive&) = delete;
  CZipArchive& operator=(const CZipArchive&) = delete;

  // True when a member of exactly that name exists: names compare byte by
  // byte (case and separators matter), a name field ending at its first NUL;
  // `size`, when given, then receives its uncompressed size.
  bool mfLookup(const char* name, size_t* size) const;

  // The member's whole contents in a new host block (tag "new") that the
  // caller frees with HostFree; `size`, when given, receives the number of
  // bytes. Null (and a size of 0) when the member is missing or its data
  // cannot be read. An empty member gives a one-byte block and a size of 0,
  // so that it differs from a failure.
  uint8_t* mfReadMember(const char* name, size_t* size);
  // The same for an entry of this archive; its size is entry.mnSize.
  uint8_t* mfReadEntry(const SZipEntry& entry);

  const SZipEntry* mfFind(const char* name) const;
  // The entries in directory order, linked through mpNext.
  const SZipEntry* mfFirstEntry() const { return mpFirst; }
  int mfNumEntries() const { return mnEntries; }

  bool mfIsOpen() const { return mpFile != nullptr; }
  const char* mfGetPath() const { return mpszPath; }
  // The archive comment (terminated), or null when the end record had none
  // or was not found; `length` receives its length.
  const char* mfGetComment(int* length) const;

private:
  // Reading the directory (ZipDirectory.cpp).
  void mfReadDirectory();
  bool mfFindEnd(uint64_t* position, uint8_t* record);
  bool mfReadEnd(uint64_t position, const uint8_t* record);
  void mfReadCentral(uint64_t start, uint64_t end);
  void mfScanLocal();
  // Each reads one record at *position and moves it past the record; false
  // when the directory ends there.
  bool mfReadCentralEntry(uint64_t* position, uint64_t end);
  bool mfReadLocalEntry(uint64_t* position);
  // Reads the name (and, when it names a member, the extra field and the
  // comment) that follow a header and adds the entry. False when the
  // directory ends here.
  bool mfReadNamedEntry(const SZipEntry& fields);

  // The entry list and its name index (ZipArchive.cpp).
  bool mfAddEntry(SZipEntry* entry);
  struct SIndexSlot
  {
    SZipEntry* mpEntry;
    uint32_t mnHash;
  };
  SIndexSlot* mfIndexSlot(const char* name, uint32_t hash) const;
  void mfGrowIndex();
  void mfFreeAll();

  // Reading a member (ZipMember.cpp).
  bool mfSeekData(const SZipEntry& entry);
  bool mfInflate(const SZipEntry& entry, uint8_t* out);

  char* mpszPath = nullptr;
  FILE* mpFile = nullptr;
  uint64_t mnFileSize = 0;

  SZipEntry* mpFirst = nullptr;
  SZipEntry* mpLast = nullptr;
  int mnEntries = 0;
  // Open addressing over the names, so a large directory is read, and
  // duplicates replaced, without comparing every pair of names. Slots keep
  // the hash, so most probes never touch an entry.
  SIndexSlot* mpIndex = nullptr;
  size_t mnIndexSize = 0;

  char* mpszComment = nullptr;
  int mnCommentLength = 0;
};

// The process-wide data archive (the resource packs' ResSetDataDir names it).
// Opening closes the archive opened before, then opens `path` only when the
// file begins with the local-header signature; true when an archive is open
// afterwards.
bool ResArchiveOpen(const char* path);
void ResArchiveClose();
// The open data archive, or null.
CZipArchive* ResDataArchive();
// A member of the data archive read whole (host block, tag "new", freed by
// the caller), `size` receiving its length; null with a size of 0 when no
// archive is open or it has no readable member of that name.
uint8_t* ResArchiveRead(const char* path, size_t* size);
