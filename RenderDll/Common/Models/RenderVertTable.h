// Numbering the render vertices of an element: one per distinct (position,
// texture coordinate) pair of its triangle corners. Entry p belongs to
// position p until a second st shows up for it; later pairs take entries
// from the position count on, in order. Each entry also links the next entry
// of its position, so the search for a pair walks only that position's
// entries: the same entry the scan of every later entry would find, as each
// pair is entered once.
#pragma once

#include <cstdint>
#include <cstring>

#include "Shared/TArray.h"

struct SPairEntry
{
  uint8_t mbUsed;
  int16_t mnVert, mnSt;
  int32_t mnNext;  // the next entry of the same position, 0: none
};

class CPairTable
{
public:
  // `verts` positions, at most `capacity` render vertices in all.
  CPairTable(int verts, int capacity) : mnNextFree(verts), mnCapacity(capacity)
  {
    mTable.Add(capacity);
    memset(static_cast<void*>(mTable.mpData), 0, sizeof(SPairEntry) * size_t(capacity));
  }

  // The render vertex of position p with st s; -1 when the table is full.
  int mfFind(int16_t p, int16_t s)
  {
    if (!mTable[p].mbUsed)
    {
      mTable[p] = {1, p, s, 0};
      return p;
    }
    int at = p;
    for (;;)
    {
      if (mTable[at].mnSt == s)
        return at;
      if (!mTable[at].mnNext)
        break;
      at = mTable[at].mnNext;
    }
    if (mnNextFree >= mnCapacity)
      return -1;
    mTable[at].mnNext = mnNextFree;
    mTable[mnNextFree] = {1, p, s, 0};
    return mnNextFree++;
  }

  int mfCount() const { return mnNextFree; }
  const SPairEntry& operator[](int j) const { return mTable[j]; }

private:
  TArray<SPairEntry> mTable;
  int mnNextFree;
  int mnCapacity;
};
