// An untyped growable array whose operations take the element size (one
// out-of-line copy of the growth code for every element type), a typed
// layer over it, and an integer-keyed hash map built on that layer. Like
// TArray, all three hold plain data: elements are moved as bytes and never
// constructed or destroyed by the container.
#pragma once

#include <cstddef>
#include <new>

#include "RenderDll/Common/Package/HostServices.h"

class CBArray
{
public:
  void* Data = nullptr;
  int ArrayNum = 0;
  int ArrayMax = 0;

  CBArray() = default;
  // Guarded like every public operation, so a failure inside it reaches the
  // caller with its name in the unwind history instead of terminating.
  ~CBArray() noexcept(false);
  CBArray(const CBArray&) = delete;
  CBArray& operator=(const CBArray&) = delete;

  int Num() const
  {
    TASSERT(ArrayNum>=0);
    TASSERT(ArrayMax>=ArrayNum);
    return ArrayNum;
  }

  // Returns the index of the first new element.
  int Add(int Count, int ElementSize);
  void Empty(int ElementSize, int Slack);
  void Remove(int Index, int Count, int ElementSize);
};

template <class T>
class TUArray : public CBArray
{
public:
  TUArray() = default;
  ~TUArray()
  {
    TASSERT(ArrayNum>=0);
    TASSERT(ArrayMax>=ArrayNum);
    Remove(0, ArrayNum);
  }

  // Index ArrayNum (one past the last element) passes, so a caller may take
  // the address where the next element will go.
  T& operator()(int i)
  {
    TGUARD("TUArray::operator()")
    TASSERT(i>=0);
    TASSERT(i<=ArrayNum);
    TASSERT(ArrayMax>=ArrayNum);
    return static_cast<T*>(Data)[i];
    TUNGUARD
  }

  int Add(int n)
  {
    TGUARD("TUArray::Add")
    return CBArray::Add(n, (int)sizeof(T));
    TUNGUARD
  }

  void Empty(int Slack = 0)
  {
    TGUARD("TUArray::Empty")
    CBArray::Empty((int)sizeof(T), Slack);
    TUNGUARD
  }

  void Remove(int Index, int Count) { CBArray::Remove(Index, Count, (int)sizeof(T)); }
};

// Placement creation: `new(array) T(...)` builds a new last element in place.
template <class T>
void* operator new(size_t, TUArray<T>& array)
{
  TGUARD("TUArray::operator new")
  const int index = array.Add(1);
  return &array(index);
  TUNGUARD
}

// Called only when the element's constructor throws: the slot stays raw
// memory at the end of the array, like any element the container holds.
template <class T>
void operator delete(void*, TUArray<T>&)
{
}

// Hash map from an integer key (its own hash) to a value. Pairs keep their
// insertion order; buckets chain them newest first.
template <class K, class V>
class TMap
{
public:
  struct TPair
  {
    int HashNext;
    K Key;
    V Value;
  };

  TUArray<TPair> Pairs;
  int* Hash;
  int HashCount;

  TMap() : Hash(nullptr), HashCount(8)
  {
    TGUARD("TMap::TMap")
    Rehash();
    TUNGUARD
  }

  ~TMap()
  {
    if (Hash)
      HostFree(Hash);
    Hash = nullptr;
  }

  TMap(const TMap&) = delete;
  TMap& operator=(const TMap&) = delete;

  void Rehash()
  {
    TGUARD("TMap::Rehash")
    TASSERT(!(HashCount&(HashCount-1)));
    TASSERT(HashCount>=8);
    int* heads = static_cast<int*>(HostAlloc((size_t)HashCount * sizeof(int), "HashMapHash"));
    for (int b = 0; b < HashCount; b++)
      heads[b] = -1;
    for (int i = 0; i < Pairs.Num(); i++)
    {
      TPair& pair = Pairs(i);
      const int b = mfBucket(pair.Key);
      pair.HashNext = heads[b];
      heads[b] = i;
    }
    if (Hash)
      HostFree(Hash);
    Hash = heads;
    TUNGUARD
  }

  // Appends without looking for the key: a second pair with the same key
  // stands ahead of the first in its chain.
  V* Add(const K& Key, const V& Value)
  {
    TGUARD("TMap::Add")
    TPair* pair = new (Pairs) TPair{-1, Key, Value};
    const int b = mfBucket(Key);
    pair->HashNext = Hash[b];
    Hash[b] = Pairs.Num() - 1;
    // Widened so the doubling test itself cannot overflow.
    if (2LL * HashCount + 8 < Pairs.Num())
    {
      HashCount *= 2;
      Rehash();
    }
    return &pair->Value;
    TUNGUARD
  }

  V* Set(const K& Key, const V& Value)
  {
    TGUARD("TMap::Set")
    if (TPair* pair = mfFind(Key))
    {
      pair->Value = Value;
      return &pair->Value;
    }
    return Add(Key, Value);
    TUNGUARD
  }

  V FindRef(const K& Key)
  {
    TGUARD("TMap::FindRef")
    const TPair* pair = mfFind(Key);
    return pair ? pair->Value : V();
    TUNGUARD
  }

private:
  int mfBucket(const K& Key) const { return (int)Key & (HashCount - 1); }

  TPair* mfFind(const K& Key)
  {
    TPair* pairs = static_cast<TPair*>(Pairs.Data);
    for (int i = Hash[mfBucket(Key)]; i != -1; i = pairs[i].HashNext)
      if (pairs[i].Key == Key)
        return &pairs[i];
    return nullptr;
  }
};
