// The encoder keeps one binary search tree per first byte over the strings
// that start at every ring position in the window; inserting the string at
// the write position walks its tree and finds the longest match on the way.
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Resources/Lzss.h"

int64_t LzssEncodeBound(int64_t size)
{
  return size > 0 ? size + (size + 7) / 8 : 0;
}

namespace
{
constexpr int kRingMask = kLzssRingSize - 1;
constexpr int kNil = kLzssRingSize;           // no node
constexpr int kRoot = kLzssRingSize + 1;      // roots kRoot + first byte

struct SLzssTrees
{
  // The ring plus a copy of its first 17 bytes behind it, so a string that
  // wraps compares without masking.
  uint8_t mText[kLzssRingSize + kLzssMaxMatch - 1];
  int mnLeft[kLzssRingSize + 1];
  int mnRight[kLzssRingSize + 257];
  int mnParent[kLzssRingSize + 1];
  int mnMatchPosition;
  int mnMatchLength;

  void mfInit()
  {
    memset(mText, 0, sizeof(mText));
    memset(mText, ' ', kLzssStart);
    for (int i = kRoot; i < kRoot + 256; i++)
      mnRight[i] = kNil;
    for (int i = 0; i < kLzssRingSize; i++)
      mnParent[i] = kNil;
  }

  // Replaces node `p` by node `r` in its tree.
  void mfReplace(int p, int r)
  {
    mnParent[r] = mnParent[p];
    mnLeft[r] = mnLeft[p];
    mnRight[r] = mnRight[p];
    mnParent[mnLeft[p]] = r;
    mnParent[mnRight[p]] = r;
    mfRelink(p, r);
  }

  // Points the parent of `p` at `q` instead.
  void mfRelink(int p, int q)
  {
    const int parent = mnParent[p];
    if (mnRight[parent] == p)
      mnRight[parent] = q;
    else
      mnLeft[parent] = q;
    mnParent[p] = kNil;
  }

  // Inserts the string at ring position `r` and leaves the longest match
  // met on the way in mnMatchPosition/mnMatchLength. A string equal over the
  // whole match length replaces the older node, which is the farther one.
  void mfInsert(int r)
  {
    const uint8_t* key = mText + r;
    int p = kRoot + key[0];
    int cmp = 1;
    mnLeft[r] = mnRight[r] = kNil;
    mnMatchLength = 0;
    for (;;)
    {
      int& child = cmp >= 0 ? mnRight[p] : mnLeft[p];
      if (child == kNil)
      {
        child = r;
        mnParent[r] = p;
        return;
      }
      p = child;
      int i = 1;
      for (; i < kLzssMaxMatch; i++)
        if ((cmp = key[i] - mText[p + i]) != 0)
          break;
      if (i > mnMatchLength)
      {
        mnMatchPosition = p;
        mnMatchLength = i;
        if (i >= kLzssMaxMatch)
          break;
      }
    }
    mfReplace(p, r);
  }

  void mfDelete(int p)
  {
    if (mnParent[p] == kNil)
      return;
    int q;
    if (mnRight[p] == kNil)
      q = mnLeft[p];
    else if (mnLeft[p] == kNil)
      q = mnRight[p];
    else
    {
      // The greatest node of the left subtree takes p's place.
      q = mnLeft[p];
      if (mnRight[q] != kNil)
      {
        while (mnRight[q] != kNil)
          q = mnRight[q];
        mnRight[mnParent[q]] = mnLeft[q];
        mnParent[mnLeft[q]] = mnParent[q];
        mnLeft[q] = mnLeft[p];
        mnParent[mnLeft[p]] = q;
      }
      mnRight[q] = mnRight[p];
      mnParent[mnRight[p]] = q;
    }
    mnParent[q] = mnParent[p];
    mfRelink(p, q);
  }

  // Puts byte `c` at ring position `s`, and into the copy behind the ring.
  void mfPut(int s, uint8_t c)
  {
    mText[s] = c;
    if (s < kLzssMaxMatch - 1)
      mText[s + kLzssRingSize] = c;
  }
};

// Writes items behind their flag bytes and refuses to pass the capacity.
class CLzssWriter
{
public:
  CLzssWriter(uint8_t* out, int capacity) : mpOut(out), mnCapacity(capacity) {}

  bool mfLiteral(uint8_t c)
  {
    if (!mfStartItem(1))
      return false;
    mpOut[mnFlagAt] |= (uint8_t)(1 << mnBit);
    mpOut[mnSize++] = c;
    return true;
  }

  bool mfReference(int position, int length)
  {
    if (!mfStartItem(2))
      return false;
    mpOut[mnSize++] = (uint8_t)position;
    mpOut[mnSize++] = (uint8_t)(((position >> 4) & 0xF0) | (length - kLzssMinMatch));
    return true;
  }

  int mfSize() const { return mnSize; }

private:
  // Moves to the next flag bit, opening a new flag byte after every eighth
  // item, and checks that the item's bytes fit.
  bool mfStartItem(int bytes)
  {
    if (++mnBit == 8)
    {
      if (mnSize >= mnCapacity)
        return false;
      mnFlagAt = mnSize++;
      mpOut[mnFlagAt] = 0;
      mnBit = 0;
    }
    return mnCapacity - mnSize >= bytes;
  }

  uint8_t* mpOut;
  int mnCapacity;
  int mnSize = 0;
  int mnFlagAt = 0;
  int mnBit = 7;
};

int EncodeWithTrees(SLzssTrees& t, const uint8_t* in, int size, CLzssWriter& writer)
{
  t.mfInit();
  int s = 0;
  int r = kLzssStart;
  int ahead = size < kLzssMaxMatch ? size : kLzssMaxMatch;  // bytes left to code from r on
  int next = ahead;                                         // next input byte to read
  memcpy(t.mText + r, in, (size_t)ahead);
  // The spaces before the start are strings too, so the first run of spaces
  // in the input is already a match.
  for (int i = 1; i <= kLzssMaxMatch; i++)
    t.mfInsert(r - i);
  t.mfInsert(r);
  while (ahead > 0)
  {
    int length = t.mnMatchLength < ahead ? t.mnMatchLength : ahead;
    bool fits;
    if (length < kLzssMinMatch)
    {
      length = 1;
      fits = writer.mfLiteral(t.mText[r]);
    }
    else
      fits = writer.mfReference(t.mnMatchPosition, length);
    if (!fits)
      return -1;
    for (int i = 0; i < length; i++)
    {
      t.mfDelete(s);
      if (next < size)
        t.mfPut(s, in[next++]);
      else
        ahead--;
      s = (s + 1) & kRingMask;
      r = (r + 1) & kRingMask;
      if (ahead > 0)
        t.mfInsert(r);
    }
  }
  return writer.mfSize();
}
}  // namespace

int LzssEncode(const uint8_t* in, int size, uint8_t* out, int capacity)
{
  if (size <= 0)
    return 0;
  if (!in || !out || capacity <= 0)
    return -1;
  SLzssTrees* trees = static_cast<SLzssTrees*>(HostAlloc(sizeof(SLzssTrees), "malloc"));
  if (!trees)
    return -1;
  CLzssWriter writer(out, capacity);
  const int length = EncodeWithTrees(*trees, in, size, writer);
  HostFree(trees);
  return length;
}
