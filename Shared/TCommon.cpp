#include "Shared/TCommon.h"

#include <climits>
#include <cstdint>
#include <cstring>

// Bytes of `count` elements; a size the platform cannot express is fatal
// instead of a short block.
static size_t ArrayBytes(int count, int ElementSize)
{
  TASSERT(count>=0);
  TASSERT(ElementSize>0);
  TASSERT((size_t)count<=SIZE_MAX/(size_t)ElementSize);
  return (size_t)count * (size_t)ElementSize;
}

int CBArray::Add(int Count, int ElementSize)
{
  TGUARD("CBArray::Add")
  TASSERT(Count>=0);
  TASSERT(ArrayNum>=0);
  TASSERT(ArrayMax>=ArrayNum);
  TASSERT(Count<=INT_MAX-ArrayNum);
  const int index = ArrayNum;
  const int count = ArrayNum + Count;
  if (count > ArrayMax)
  {
    // Three eighths more plus 32 elements, computed wide so that a count
    // near the limit is reported rather than wrapped.
    const long long grown = (long long)count + (3LL * count) / 8 + 32;
    TASSERT(grown<=INT_MAX);
    Data = HostRealloc(Data, ArrayBytes((int)grown, ElementSize), "TArray");
    ArrayMax = (int)grown;
  }
  ArrayNum = count;
  return index;
  TUNGUARD
}

// With no slack the block goes back to the host and Data becomes null; the
// block is freed explicitly rather than through a zero-byte reallocation.
void CBArray::Empty(int ElementSize, int Slack)
{
  TGUARD("CBArray::Empty")
  TASSERT(Slack>=0);
  const size_t bytes = ArrayBytes(Slack, ElementSize);
  ArrayNum = 0;
  ArrayMax = Slack;
  if (bytes)
    Data = HostRealloc(Data, bytes, "TArray");
  else if (Data)
  {
    HostFree(Data);
    Data = nullptr;
  }
  TUNGUARD
}

void CBArray::Remove(int Index, int Count, int ElementSize)
{
  if (!Count)
    return;
  TASSERT(Index>=0);
  TASSERT(Count>=0);
  TASSERT(Count<=ArrayNum-Index);
  const int tail = ArrayNum - Index - Count;
  char* bytes = static_cast<char*>(Data);
  if (tail > 0)
    memmove(bytes + (size_t)Index * ElementSize, bytes + (size_t)(Index + Count) * ElementSize,
            (size_t)tail * ElementSize);
  ArrayNum -= Count;
}

CBArray::~CBArray() noexcept(false)
{
  TGUARD("CBArray::~CBArray")
  if (Data)
    HostFree(Data);
  Data = nullptr;
  ArrayNum = 0;
  ArrayMax = 0;
  TUNGUARD
}
