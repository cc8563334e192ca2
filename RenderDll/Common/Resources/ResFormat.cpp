/*
 * Converts pack headers and directory records between structs and their bytes on disk. Each field
 * has a fixed offset and goes through ResPutU32 or ResGetU32 byte by byte, so neither struct
 * padding nor host byte order reaches the file. The Put and Get functions must keep the same
 * offsets.
 */
#include "RenderDll/Common/Resources/ResFormat.h"

#include <cstring>

void ResPutU32(uint8_t* out, uint32_t value)
{
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  out[0] = (uint8_t)value;
  out[1] = (uint8_t)(value >> 8);
  out[2] = (uint8_t)(value >> 16);
  out[3] = (uint8_t)(value >> 24);
}

uint32_t ResGetU32(const uint8_t* in)
{
  return (uint32_t)in[0] | ((uint32_t)in[1] << 8) | ((uint32_t)in[2] << 16) | ((uint32_t)in[3] << 24);
}

void ResPutHeader(uint8_t (&out)[kResHeaderSize], const SResHeader& header)
{
  memcpy(out, header.mId, 4);
  ResPutU32(out + 4, header.mnVersion);
  ResPutU32(out + 8, header.mnReserved);
  ResPutU32(out + 12, (uint32_t)header.mnCount);
  // An offset of -1 is stored as four FF bytes, and the cast in ResGetHeader brings it back as -1.
  ResPutU32(out + 16, (uint32_t)header.mnFirst);
}

void ResGetHeader(const uint8_t (&in)[kResHeaderSize], SResHeader& header)
{
  memcpy(header.mId, in, 4);
  header.mnVersion = ResGetU32(in + 4);
  header.mnReserved = ResGetU32(in + 8);
  header.mnCount = (int32_t)ResGetU32(in + 12);
  header.mnFirst = (int32_t)ResGetU32(in + 16);
}

void ResPutRecord(uint8_t (&out)[kResRecordSize], const SResDirRecord& record)
{
  // Clearing first and copying at most 63 characters leaves a NUL at the end.
  memset(out, 0, kResNameSize);
  memcpy(out, record.mszName, strnlen(record.mszName, kResNameSize - 1));
  ResPutU32(out + 64, (uint32_t)record.mnSize);
  ResPutU32(out + 68, (uint32_t)record.mnOffset);
  ResPutU32(out + 72, (uint32_t)record.mnNext);
  ResPutU32(out + 76, (uint32_t)record.mnPrev);
  ResPutU32(out + 80, record.mnValue);
  ResPutU32(out + 84, (uint32_t)record.mnType);
}

void ResGetRecord(const uint8_t (&in)[kResRecordSize], SResDirRecord& record)
{
  memcpy(record.mszName, in, kResNameSize);
  record.mszName[kResNameSize - 1] = 0;
  record.mnSize = (int32_t)ResGetU32(in + 64);
  record.mnOffset = (int32_t)ResGetU32(in + 68);
  record.mnNext = (int32_t)ResGetU32(in + 72);
  record.mnPrev = (int32_t)ResGetU32(in + 76);
  record.mnValue = ResGetU32(in + 80);
  record.mnType = (int32_t)ResGetU32(in + 84);
}
