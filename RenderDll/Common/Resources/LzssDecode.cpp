#include "RenderDll/Common/Resources/Lzss.h"

#include <cstring>

int64_t LzssDecodeBound(int64_t size)
{
  return size > 0 ? size * (kLzssMaxMatch / 2) : 0;
}

namespace
{
// What a ring byte holds before the stream writes it.
inline uint8_t InitialRingByte(int index)
{
  return index < kLzssStart ? ' ' : 0;
}

// The ring always holds the last 4096 bytes of output, so a reference is
// served from the output itself: ring slot `position` was last written by
// the output byte `distance` places back (a whole ring back when the slot is
// the write position). Sources before the first output byte are the ring's
// initial contents. Copies may overlap their own output and go byte by byte.
int CopyReference(uint8_t* out, int produced, int end, int position)
{
  const int writeSlot = (kLzssStart + produced) & (kLzssRingSize - 1);
  int distance = (writeSlot - position) & (kLzssRingSize - 1);
  if (distance == 0)
    distance = kLzssRingSize;
  int source = produced - distance;
  while (produced < end && source < 0)
  {
    out[produced++] = InitialRingByte((position++) & (kLzssRingSize - 1));
    source++;
  }
  if (produced == end)
    return end;
  if (distance >= end - produced)
  {
    memcpy(out + produced, out + source, (size_t)(end - produced));
    return end;
  }
  while (produced < end)
    out[produced++] = out[source++];
  return produced;
}
}  // namespace

int LzssDecode(const uint8_t* in, int size, uint8_t* out, int capacity)
{
  if (!in || size <= 0 || !out || capacity <= 0)
    return 0;
  const uint8_t* inEnd = in + size;
  int produced = 0;
  unsigned flags = 0;
  while (produced < capacity)
  {
    flags >>= 1;
    if (!(flags & 0x100))
    {
      if (in == inEnd)
        break;
      flags = *in++ | 0xFF00u;  // the high byte counts the eight items
    }
    if (flags & 1)
    {
      if (in == inEnd)
        break;
      out[produced++] = *in++;
      continue;
    }
    if (inEnd - in < 2)
      break;
    const int position = in[0] | ((in[1] & 0xF0) << 4);
    const int length = (in[1] & 0x0F) + kLzssMinMatch;
    in += 2;
    const int end = capacity - produced < length ? capacity : produced + length;
    produced = CopyReference(out, produced, end, position);
  }
  return produced;
}
