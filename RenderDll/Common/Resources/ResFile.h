// Resource packs: named members in one file, stored as they are or LZSS-
// compressed. Open packs live in a process-wide cache of 8 slots, so a pack
// that several loaders open in turn is opened, and its directory read, once.
// Errors are reported as text in the object, never thrown; running out of
// cache slots is the one fatal error.
#pragma once

#include <cstdint>
#include <cstdio>

#include "RenderDll/Common/Resources/ResFormat.h"
#include "Shared/TArray.h"

// Access modes of Open.
enum
{
  RA_READ = 1,
  RA_WRITE = 2,
  RA_CREATE = 4,
};

inline constexpr int kResCacheSlots = 8;
inline constexpr int kResPathSize = 1024;
inline constexpr int kResErrorSize = 1024;

// SResDirEntry::mnFlags
inline constexpr int kResEntryAdded = 1;    // added and not yet written
inline constexpr int kResEntryDeleted = 2;  // marked deleted (in memory only)

// SResCacheItem::mnFlags
inline constexpr int kResSlotInUse = 1;   // some CResFile lives on the slot
inline constexpr int kResSlotOpened = 2;  // header and directory read

// One member in memory.
struct SResDirEntry
{
  char mszName[kResNameSize];
  int mnSize;        // stored bytes
  int mnLength;      // 0 until the member is read whole; then its unpacked length
  int mnOffset;      // offset of the stored data in the file
  int mnPos;         // read position of mfFileRead2 and mfFileSeek
  uint32_t mnValue;  // the record's uninterpreted word
  int mnType;        // kResTypeStored or kResTypeLzss
  void* mpData;      // the member's bytes once read whole (owned by the pack)
  int mnFlags;       // kResEntryAdded, kResEntryDeleted
};

// One slot of the process-wide cache.
struct SResCacheItem
{
  char mszPath[kResPathSize];  // empty when the slot is free
  FILE* mpFile;
  // A pack read from the data archive: its whole contents, owned by the slot.
  uint8_t* mpImage;
  int64_t mnImageSize;
  int64_t mnImagePos;
  int mnFlags;       // kResSlotInUse, kResSlotOpened
  int mnUsers;       // live CResFile objects on the slot
  double mdLastUse;  // seconds of the last construction on the slot
  TArray<SResDirEntry> mDir;
  int mnMode;  // access mode of the open
};

extern SResCacheItem gResCache[kResCacheSlots];

struct SResDiskChain;
struct SResStoredData;

// A pack as one caller sees it. Objects on the same path share one slot:
// one file position, one directory, one set of read positions.
class CResFile
{
public:
  // Takes the slot of `path` (ignoring case), else the idle slot used least
  // recently. Fatal when every slot is in use.
  explicit CResFile(const char* path);
  ~CResFile();
  CResFile(const CResFile&) = delete;
  CResFile& operator=(const CResFile&) = delete;

  // RA_READ, RA_READ|RA_WRITE (update) or a mode with RA_CREATE and without
  // RA_READ (create or truncate). 1 on success, also when already open. A
  // pack not found on disk is read from the data archive when it has a
  // member named exactly like the path (read only).
  int Open(int mode);
  // The last error, or null when there was none.
  const char* mfGetError();

  int mfFileGetNum(const char* name);  // index, or -1 with an error
  int mfFileFind(const char* name);    // index, or -1 quietly

  // Loads member n whole into the pack's buffer; its length, or 0.
  int mfFileRead(int n);
  int mfFileRead(const char* name) { return mfFileRead(mfFileGetNum(name)); }
  // The loaded buffer of member n, or null.
  void* mfFileGetBuf(int n);
  void* mfFileGetBuf(const char* name) { return mfFileGetBuf(mfFileGetNum(name)); }
  // Reads member n whole into `data`, which holds `capacity` bytes; its
  // length, or 0.
  int mfFileRead(int n, void* data, int capacity);
  int mfFileRead(const char* name, void* data, int capacity)
  {
    return mfFileRead(mfFileGetNum(name), data, capacity);
  }
  // `size` bytes from the read position into a new block (tag "malloc") that
  // the caller frees: unpacked bytes of a loaded member, else stored bytes.
  void* mfFileRead2(int n, int size);
  void* mfFileRead2(const char* name, int size) { return mfFileRead2(mfFileGetNum(name), size); }
  // type 0: from the start; 1: from the read position; 2: back from the
  // stored size. 0 on success, -1 on failure.
  int mfFileSeek(int n, int offset, int type);
  int mfFileSeek(const char* name, int offset, int type)
  {
    return mfFileSeek(mfFileGetNum(name), offset, type);
  }
  // The unpacked length once known, else the stored size; -1 on a bad index.
  int mfFileLength(int n);
  int mfFileLength(const char* name) { return mfFileLength(mfFileGetNum(name)); }
  // Appends a member (name, mnSize = bytes of mpData, mnType, mnValue,
  // mpData); the data is copied. Entries with no name, no bytes, no data or
  // an unknown type are ignored. The member count, or -1.
  int mfFileAdd(const SResDirEntry* entry);
  // Marks member n deleted (in memory only). The member count, or -1.
  int mfFileDelete(int n);
  int mfFileDelete(const char* name) { return mfFileDelete(mfFileGetNum(name)); }
  // Writes the added members: 1, 0 on failure, -1 in RA_READ mode.
  int mfFlush();

  // The directory as read and added to.
  int mfNumFiles() const;
  const SResDirEntry* mfGetEntry(int n) const;
  int mfGetSlot() const { return mnSlot; }

  // Frees the slot's member buffers, directory and file and empties it.
  // Objects still alive on it keep their claim and see an empty pack.
  static void mfReleaseSlot(int slot);

private:
  SResCacheItem& mfItem() const { return gResCache[mnSlot]; }
  const char* mfPath() const { return gResCache[mnSlot].mszPath; }
  void mfSetError(const char* fmt, ...) TAVRO_PRINTF(2, 3);
  SResDirEntry* mfEntry(int n, const char* operation);

  bool mfOpenFile(int mode);
  bool mfReadDirectory();
  bool mfWriteEmptyHeader();
  bool mfUnpackedSize(SResDirEntry& entry, int& size);
  bool mfReadMember(SResDirEntry& entry, uint8_t* out, int size);
  bool mfReadLzss(SResDirEntry& entry, uint8_t* out, int size);
  bool mfReadDiskChain(SResDiskChain& chain);
  bool mfWriteAdded(int lastAdded, int32_t prev, int32_t& firstNew);
  bool mfPackMember(const SResDirEntry& entry, SResStoredData& stored);
  bool mfWriteMember(SResDirEntry& entry, int64_t at, int32_t prev, bool last, int64_t& next);
  bool mfLinkChain(SResDiskChain& chain, int32_t firstNew);

  int mnSlot;
  char mszError[kResErrorSize];
};

// Releases every slot; called when the renderer frees its resources.
void ResCloseAll();

// Opens dir + "/Tavro.tpk" as the process-wide data archive when it begins
// with a zip local header, closing the archive opened before.
void ResSetDataDir(const char* dir);
