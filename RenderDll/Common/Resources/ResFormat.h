// The records of a resource pack file as they lie on disk, little-endian
// whatever the host's byte order, and their conversion to and from bytes.
#pragma once

#include <cstdint>

inline constexpr int kResHeaderSize = 20;
inline constexpr int kResRecordSize = 88;
inline constexpr int kResNameSize = 64;
inline constexpr uint32_t kResVersion = 1;
inline constexpr char kResId[4] = {'T', 'P', 'C', 'K'};

// Storage types of a member.
inline constexpr int kResTypeStored = 0;
inline constexpr int kResTypeLzss = 2;

// The file's header, at offset 0.
struct SResHeader
{
  char mId[4];
  uint32_t mnVersion;
  uint32_t mnReserved;  // written as 0, never read
  int32_t mnCount;      // number of members
  int32_t mnFirst;      // offset of the first directory record; -1 when empty
};

// One directory record, in front of its member's data; the records form a
// chain through their next offsets.
struct SResDirRecord
{
  char mszName[kResNameSize];  // NUL-terminated on write; unused bytes 0
  int32_t mnSize;              // stored bytes (LZSS: 4-byte unpacked size + stream)
  int32_t mnOffset;            // offset of the stored data
  int32_t mnNext;              // offset of the next record; -1 for the last
  int32_t mnPrev;              // offset of the previous record; -1 for the first
  uint32_t mnValue;            // kept with the member, not interpreted
  int32_t mnType;              // kResTypeStored or kResTypeLzss
};

void ResPutHeader(uint8_t (&out)[kResHeaderSize], const SResHeader& header);
void ResGetHeader(const uint8_t (&in)[kResHeaderSize], SResHeader& header);
void ResPutRecord(uint8_t (&out)[kResRecordSize], const SResDirRecord& record);
// The name is always terminated: a name that fills its 64 bytes without a
// NUL is cut to 63 characters.
void ResGetRecord(const uint8_t (&in)[kResRecordSize], SResDirRecord& record);

void ResPutU32(uint8_t* out, uint32_t value);
uint32_t ResGetU32(const uint8_t* in);
