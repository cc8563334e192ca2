// The everyday growable array of plain data: a block from the host
// allocator, a count in use and a capacity. Elements are raw memory: growing,
// shrinking and removing move them as bytes and never construct or destroy
// them, so whatever an element owns is released by the array's owner.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "RenderDll/Common/Package/HostServices.h"

template <class T>
class TArray
{
public:
  T* mpData;
  int mnUse;
  int mnMax;

  // Constant-initialised, so a process-wide array is a valid empty array
  // before any static constructor runs.
  constexpr TArray() : mpData(nullptr), mnUse(0), mnMax(0) {}
  ~TArray() { Free(); }

  // A byte copy would leave two owners of one block; copies go through
  // mfCopyFrom, which allocates a block of their own.
  TArray(const TArray&) = delete;
  TArray& operator=(const TArray&) = delete;

  TArray(TArray&& other) noexcept : mpData(other.mpData), mnUse(other.mnUse), mnMax(other.mnMax)
  {
    other.mpData = nullptr;
    other.mnUse = other.mnMax = 0;
  }

  TArray& operator=(TArray&& other) noexcept
  {
    if (this != &other)
    {
      Free();
      std::swap(mpData, other.mpData);
      std::swap(mnUse, other.mnUse);
      std::swap(mnMax, other.mnMax);
    }
    return *this;
  }

  int Num() const { return mnUse; }

  T& operator[](int i) { return mpData[i]; }
  const T& operator[](int i) const { return mpData[i]; }

  // Grows the count by n; the new elements are uninitialised. Every check
  // runs before the fields change, so a fatal assertion leaves the array as
  // it was.
  void Add(int n)
  {
    TASSERT(n>=0);
    TASSERT(n<=INT_MAX-mnUse);
    const int count = mnUse + n;
    if (count > mnMax)
      mfGrowTo(count);
    mnUse = count;
  }

  // The value is taken by value: an element of this very array stays valid
  // even when the growth below moves the block.
  T* AddElem(T value)
  {
    const int index = mnUse;
    Add(1);
    return ::new (static_cast<void*>(mpData + index)) T(std::move(value));
  }

  void Remove(int Index, int Count)
  {
    TASSERT(Index>=0);
    TASSERT(Index<=mnUse);
    TASSERT(Count>=0);
    TASSERT(Count<=INT_MAX-Index);
    TASSERT((Index+Count)<=mnUse);
    const int tail = mnUse - Index - Count;
    if (Count > 0 && tail > 0)
      memmove(static_cast<void*>(mpData + Index), static_cast<const void*>(mpData + Index + Count),
              (size_t)tail * sizeof(T));
    mnUse -= Count;
  }

  // Hands the slack back once the array is filled. An emptied array keeps
  // its block until Free.
  void Shrink()
  {
    if (mnUse <= 0)
      return;
    TASSERT(mnMax>=mnUse);
    if (mnMax != mnUse)
    {
      mnMax = mnUse;
      Reserve();
    }
  }

  void Reserve()
  {
    mpData = static_cast<T*>(HostRealloc(mpData, mfBytes(mnMax), "TArray"));
  }

  void Free()
  {
    if (mpData)
    {
      HostFree(mpData);
      mpData = nullptr;
    }
    mnMax = 0;
    mnUse = 0;
  }

  // Deep copy for owners that copy themselves: exactly the source's count,
  // in a block of its own; an empty source gives a zeroed array.
  void mfCopyFrom(const TArray& source)
  {
    if (this == &source)
      return;
    Free();
    const int n = source.mnUse;
    if (n <= 0)
      return;
    mpData = static_cast<T*>(HostAlloc(mfBytes(n), "TArray"));
    memcpy(static_cast<void*>(mpData), static_cast<const void*>(source.mpData), mfBytes(n));
    mnUse = mnMax = n;
  }

private:
  // A quarter more plus 32 elements; the sum must still be a count.
  void mfGrowTo(int count)
  {
    const long long grown = (long long)count + (count >> 2) + 32;
    TASSERT(grown<=INT_MAX);
    const size_t bytes = mfBytes((int)grown);
    mpData = static_cast<T*>(HostRealloc(mpData, bytes, "TArray"));
    mnMax = (int)grown;
  }

  static size_t mfBytes(int count)
  {
    TASSERT(count>=0);
    TASSERT((size_t)count<=SIZE_MAX/sizeof(T));
    return (size_t)count * sizeof(T);
  }
};
