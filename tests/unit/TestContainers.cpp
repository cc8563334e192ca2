// TArray, CBArray/TUArray and TMap: growth, removal, deep copy, the hash
// map's chains and rehashing, and every consistency check as a fatal
// assertion with its expression text.
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "Shared/TArray.h"
#include "Shared/TCommon.h"
#include "host/HostLog.h"
#include "tests/unit/CoreTest.h"

namespace
{

// The fixture adds lookups and snapshots to the core test, so the cases can compare a container's
// own fields with what the host's memory records and fatal log say.
class ContainersTest : public CCoreTest
{
protected:
  // Finds the host's record of the block at p. The tests read null as "no longer allocated", so a
  // stale address may be passed here as long as it is not dereferenced.
  const CHostMemoryImpl::SBlock* Block(const void* p) const { return mHost.mMemory.mfFind(p); }

  // Takes a snapshot: the vector holds its own copy, so a later Remove or reallocation of the
  // array does not change it.
  template <class T>
  static std::vector<T> Contents(const TArray<T>& a)
  {
    return std::vector<T>(a.mpData, a.mpData + a.Num());
  }

  // Appends 0 to n - 1 without clearing first, so in a fresh array each element equals its index.
  template <class T>
  static void Fill(TArray<T>& a, int n)
  {
    for (int i = 0; i < n; i++)
      a.AddElem((T)i);
  }

  // Runs `call`, which must fail the assertion `expression` in `module`.
  void ExpectAssert(const std::function<void()>& call, const char* expression, const char* module)
  {
    // The throw is caught here, so the test goes on and can check both the logged assertion and
    // the state the failed call left behind.
    EXPECT_THROW(call(), CHostError) << expression;
    EXPECT_TRUE(LastFatalIsAssert(expression, module)) << mHost.mLog.mfLastFatal();
  }
};

// --- TArray ----------------------------------------------------------------

TEST_F(ContainersTest, TArrayGrowsByAQuarterPlus32AndKeepsContents)
{
  TArray<int> a;
  a.AddElem(7);
  // The rule counts the new element first and divides in integers: 1 + 1/4 + 32 = 33.
  EXPECT_EQ(a.mnMax, 33);
  ASSERT_NE(Block(a.mpData), nullptr);
  EXPECT_EQ(Block(a.mpData)->mnSize, 33 * sizeof(int));
  EXPECT_EQ(Block(a.mpData)->mTag, "TArray");

  for (int i = 1; i < 33; i++)
    a.AddElem(7 + i);
  EXPECT_EQ(a.mnMax, 33);
  a.AddElem(40);
  EXPECT_EQ(a.Num(), 34);
  // The 34th element no longer fits in 33, so the capacity is worked out again from the new count:
  // 34 + 34/4 + 32 = 34 + 8 + 32 = 74.
  EXPECT_EQ(a.mnMax, 74);
  EXPECT_EQ(Block(a.mpData)->mnSize, 74 * sizeof(int));
  for (int i = 0; i < 34; i++)
    EXPECT_EQ(a[i], 7 + i);

  // A bulk Add grows by the same rule from the new count: 100 + 25 + 32.
  TArray<int> b;
  b.Add(100);
  EXPECT_EQ(b.Num(), 100);
  EXPECT_EQ(b.mnMax, 157);
}

TEST_F(ContainersTest, TArrayAddElemOfItsOwnElementSurvivesGrowth)
{
  struct SRecord
  {
    int mnA, mnB, mnC;
  };
  TArray<SRecord> a;
  for (int i = 0; i < 33; i++)
    a.AddElem({i, i * 2, i * 3});
  ASSERT_EQ(a.Num(), a.mnMax);  // the next append reallocates
  // The argument refers into the very block that this append replaces, so its value has to be
  // carried over before the old memory goes. The source index is 5, hence 5, 10, 15 below.
  const SRecord* added = a.AddElem(a[5]);
  EXPECT_EQ(added, &a[33]);
  EXPECT_EQ(a[33].mnA, 5);
  EXPECT_EQ(a[33].mnB, 10);
  EXPECT_EQ(a[33].mnC, 15);
}

TEST_F(ContainersTest, TArrayRemoveMovesTheTailDown)
{
  struct SCase
  {
    int mnIndex, mnCount;
  };
  // The pairs cover nothing removed at the front and at index 10, one past the last element, then
  // a middle run, a run ending at the tail, and the whole array.
  const SCase cases[] = {{0, 0}, {0, 1}, {3, 2}, {8, 2}, {10, 0}, {0, 10}, {4, 6}};
  for (const SCase& c : cases)
  {
    TArray<int> a;
    Fill(a, 10);
    const int max = a.mnMax;
    std::vector<int> expected = Contents(a);
    // The vector's erase serves as the model: the same half-open range, index to index + count, is
    // taken out of both.
    expected.erase(expected.begin() + c.mnIndex, expected.begin() + c.mnIndex + c.mnCount);
    a.Remove(c.mnIndex, c.mnCount);
    EXPECT_EQ(Contents(a), expected) << c.mnIndex << "," << c.mnCount;
    EXPECT_EQ(a.mnMax, max);
  }
}

TEST_F(ContainersTest, TArrayClearShrinkAndFree)
{
  TArray<int> a;
  Fill(a, 10);
  a.Shrink();
  EXPECT_EQ(a.mnMax, 10);
  EXPECT_EQ(Block(a.mpData)->mnSize, 10 * sizeof(int));
  EXPECT_EQ(Contents(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // Cleared, the array keeps its block; Shrink leaves it; Free returns it.
  a.Remove(0, a.Num());
  EXPECT_EQ(a.Num(), 0);
  EXPECT_EQ(a.mnMax, 10);
  // The counter is sampled just before Shrink, since an unchanged capacity alone would not show
  // that no reallocation took place.
  const uint64_t reallocs = mHost.mMemory.mnReallocs;
  a.Shrink();
  EXPECT_EQ(a.mnMax, 10);
  EXPECT_EQ(mHost.mMemory.mnReallocs, reallocs);
  // Free clears mpData, so the address is kept beforehand. It serves only as a lookup key
  // afterwards.
  const void* block = a.mpData;
  a.Free();
  EXPECT_EQ(Block(block), nullptr);
  EXPECT_EQ(a.mpData, nullptr);
  EXPECT_EQ(a.mnMax, 0);
}

TEST_F(ContainersTest, TArrayDeepCopyOwnsExactlyTheSourceCount)
{
  TArray<int> source;
  Fill(source, 5);
  TArray<int> copy;
  Fill(copy, 3);  // a previous block is released, not leaked
  // Both arrays hold a block at this point. The total stays equal only if the copy gives up its
  // old block for the new one.
  const int liveBefore = mHost.mMemory.mfLiveWithTag("TArray");
  copy.mfCopyFrom(source);
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag("TArray"), liveBefore);
  EXPECT_EQ(copy.Num(), 5);
  // A copy is sized exactly, without the growth slack: 5, where appending up to five elements had
  // left room for 33.
  EXPECT_EQ(copy.mnMax, 5);
  EXPECT_NE(copy.mpData, source.mpData);
  EXPECT_EQ(Block(copy.mpData)->mnSize, 5 * sizeof(int));
  EXPECT_EQ(Block(copy.mpData)->mTag, "TArray");
  EXPECT_EQ(Contents(copy), Contents(source));
  copy[0] = 99;
  EXPECT_EQ(source[0], 0);

  // An empty source with a block still gives a zeroed copy.
  source.Remove(0, source.Num());
  copy.mfCopyFrom(source);
  EXPECT_EQ(copy.mpData, nullptr);
  EXPECT_EQ(copy.Num(), 0);
  EXPECT_EQ(copy.mnMax, 0);
}

TEST_F(ContainersTest, TArrayChecksAreFatalAndLeaveTheArrayAsItWas)
{
  // Big enough that no count of them fits in memory: only the byte size
  // overflows, never an allocation.
  struct SHuge
  {
    // With elements of 2^40 bytes, the 2^24 asked for below already come to 2^64 bytes, one more
    // than a 64-bit size_t can hold.
    char mBytes[1ull << 40];
  };
  TArray<int> a;
  Fill(a, 3);
  TArray<SHuge> huge;
  struct SCase
  {
    std::function<void()> mCall;
    const char* mExpression;
  };
  // With 3 elements in use, each call gets past the earlier checks and fails its own. Adding
  // INT_MAX overflows the count itself, while INT_MAX - 10 gives a valid count of INT_MAX - 7 that
  // overflows only once the quarter and the 32 are added.
  const SCase cases[] = {
      {[&] { a.Remove(-1, 1); }, "Index>=0"},
      {[&] { a.Remove(4, 0); }, "Index<=mnUse"},
      {[&] { a.Remove(1, -1); }, "Count>=0"},
      {[&] { a.Remove(1, INT_MAX); }, "Count<=INT_MAX-Index"},
      {[&] { a.Remove(1, 5); }, "(Index+Count)<=mnUse"},
      {[&] { a.Add(-1); }, "n>=0"},
      {[&] { a.Add(INT_MAX); }, "n<=INT_MAX-mnUse"},
      {[&] { a.Add(INT_MAX - 10); }, "grown<=INT_MAX"},
      {[&] { huge.Add(1 << 24); }, "(size_t)count<=SIZE_MAX/sizeof(T)"},
  };
  for (const SCase& c : cases)
  {
    // Sampled for each case, so a check that fired only after reallocating would show up.
    const uint64_t reallocs = mHost.mMemory.mnReallocs;
    ExpectAssert(c.mCall, c.mExpression, "Shared/TArray.h");
    EXPECT_EQ(a.Num(), 3);
    EXPECT_EQ(a.mnMax, 33);
    EXPECT_EQ(huge.Num(), 0);
    EXPECT_EQ(mHost.mMemory.mnReallocs, reallocs);
  }
  EXPECT_EQ(Contents(a), (std::vector<int>{0, 1, 2}));

  a.mnMax = 2;  // a corrupted capacity
  ExpectAssert([&] { a.Shrink(); }, "mnMax>=mnUse", "Shared/TArray.h");
  a.mnMax = 33;
}

// --- CBArray and TUArray ---------------------------------------------------

TEST_F(ContainersTest, CBArrayGrowsByThreeEighthsPlus32)
{
  TUArray<int> a;
  EXPECT_EQ(a.Add(1), 0);
  // Three eighths of one element round down to nothing: 1 + 3/8 + 32 = 33.
  EXPECT_EQ(a.ArrayMax, 33);
  EXPECT_EQ(Block(a.Data)->mnSize, 33 * sizeof(int));
  EXPECT_EQ(Block(a.Data)->mTag, "TArray");

  // Within capacity, Add(0) reports the count and touches no memory.
  const uint64_t calls = mHost.mMemory.mnAllocs + mHost.mMemory.mnReallocs;
  EXPECT_EQ(a.Add(0), 1);
  EXPECT_EQ(mHost.mMemory.mnAllocs + mHost.mMemory.mnReallocs, calls);

  // 41 elements: 41 + 123/8 + 32 = 88.
  EXPECT_EQ(a.Add(40), 1);
  EXPECT_EQ(a.Num(), 41);
  EXPECT_EQ(a.ArrayMax, 88);
  EXPECT_EQ(Block(a.Data)->mnSize, 88 * sizeof(int));
}

TEST_F(ContainersTest, TUArrayPlacementCreationIndexingAndRemoval)
{
  struct SItem
  {
    int mnA;
    short mnB;
  };
  TUArray<SItem> a;
  // Placement new on the array appends one element and constructs the item in it, so six rounds
  // give a count of 6.
  for (int i = 0; i < 6; i++)
    new (a) SItem{i, (short)(i * 10)};
  ASSERT_EQ(a.Num(), 6);
  EXPECT_EQ(a(4).mnA, 4);
  EXPECT_EQ(a(4).mnB, 40);
  EXPECT_EQ(&a(a.Num()), &a(0) + 6);  // one past the last passes the check

  // Takes out indices 1 to 3, so the old items 4 and 5 move down to 1 and 2, which is why 50 is
  // expected last.
  a.Remove(1, 3);
  ASSERT_EQ(a.Num(), 3);
  EXPECT_EQ(a(0).mnA, 0);
  EXPECT_EQ(a(1).mnA, 4);
  EXPECT_EQ(a(2).mnB, 50);
}

TEST_F(ContainersTest, TUArrayEmptyKeepsSlackOrReturnsTheBlock)
{
  TUArray<double> a;
  a.Add(50);
  a.Empty(5);
  EXPECT_EQ(a.Num(), 0);
  EXPECT_EQ(a.ArrayMax, 5);
  EXPECT_EQ(Block(a.Data)->mnSize, 5 * sizeof(double));

  const void* block = a.Data;
  a.Empty();
  EXPECT_EQ(a.Data, nullptr);
  EXPECT_EQ(a.ArrayMax, 0);
  EXPECT_EQ(Block(block), nullptr);
}

TEST_F(ContainersTest, CBArrayChecksAreFatalUnderTheirGuards)
{
  TUArray<int> a;
  a.Add(3);
  const int max = a.ArrayMax;
  struct SCase
  {
    std::function<void()> mCall;
    const char* mExpression;
    const char* mModule;
    // The function names expected in the unwind history, innermost first. An empty list means the
    // failing call records none.
    std::vector<std::string> mUnwind;
  };
  const char* kBody = "Shared/TCommon.cpp";
  const char* kHeader = "Shared/TCommon.h";
  const std::vector<std::string> add = {"CBArray::Add", "TUArray::Add"};
  // The count is 3, so a(4) is the first index refused, and Remove(2, 5) fails because only 3 - 2
  // = 1 element follows index 2.
  const SCase cases[] = {
      {[&] { a.Add(-1); }, "Count>=0", kBody, add},
      {[&] { a.Add(INT_MAX); }, "Count<=INT_MAX-ArrayNum", kBody, add},
      {[&] { a.Add(INT_MAX - 10); }, "grown<=INT_MAX", kBody, add},
      {[&] { a.Empty(-1); }, "Slack>=0", kBody, {"CBArray::Empty", "TUArray::Empty"}},
      {[&] { a(-1); }, "i>=0", kHeader, {"TUArray::operator()"}},
      {[&] { a(4); }, "i<=ArrayNum", kHeader, {"TUArray::operator()"}},
      {[&] { a.Remove(2, 5); }, "Count<=ArrayNum-Index", kBody, {}},
      {[&] { a.Remove(-1, 1); }, "Index>=0", kBody, {}},
  };
  for (const SCase& c : cases)
  {
    ExpectAssert(c.mCall, c.mExpression, c.mModule);
    // The whole history is compared, so names left over from the previous case would fail this
    // one.
    EXPECT_EQ(mHost.mLog.mfUnwindHistory(), c.mUnwind) << c.mExpression;
    EXPECT_EQ(a.Num(), 3);
    EXPECT_EQ(a.ArrayMax, max);
  }

  // A corrupted count or capacity is caught on the way in.
  a.ArrayNum = -1;
  ExpectAssert([&] { a.Add(1); }, "ArrayNum>=0", kBody);
  // One above the capacity. Num now fails too, so the count cannot be read through it until the
  // field is restored below.
  a.ArrayNum = max + 1;
  ExpectAssert([&] { a.Num(); }, "ArrayMax>=ArrayNum", kHeader);
  ExpectAssert([&] { a.Add(1); }, "ArrayMax>=ArrayNum", kBody);
  a.ArrayNum = 3;
}

// --- TMap ------------------------------------------------------------------

using CIntMap = TMap<int, const char*>;

// A key that shares buckets with many others at every table size.
int MapKey(int i)
{
  // Gives 0, 65, 130, 192, 257 and so on: all distinct, yet the remainder by 8, 16, 32 or 64 is
  // only ever 0, 1 or 2.
  return i * 64 + (i % 3);
}

TEST_F(ContainersTest, TMapDoublesItsBucketsPastTwicePlusEight)
{
  struct SCase
  {
    int mnPairs, mnBuckets;
  };
  // The pairs sit on both sides of each limit, twice the buckets plus eight: 8 buckets hold 24
  // pairs, 16 hold 40 and 32 hold 72, and one pair more doubles the table.
  const SCase cases[] = {{1, 8}, {24, 8}, {25, 16}, {40, 16}, {41, 32}, {72, 32}, {73, 64}};
  // Only the addresses matter: each pair stores a different pointer into this array, and the
  // lookups compare pointers, not text.
  static const char kValues[100] = {};
  for (const SCase& c : cases)
  {
    CIntMap map;
    for (int i = 0; i < c.mnPairs; i++)
      map.Add(MapKey(i), kValues + i);
    EXPECT_EQ(map.HashCount, c.mnBuckets) << c.mnPairs;
    EXPECT_EQ(Block(map.Hash)->mnSize, c.mnBuckets * sizeof(int));
    EXPECT_EQ(Block(map.Hash)->mTag, "HashMapHash");
    for (int i = 0; i < c.mnPairs; i++)
      EXPECT_EQ(map.FindRef(MapKey(i)), kValues + i) << c.mnPairs << ": " << i;
  }
}

TEST_F(ContainersTest, TMapSameKeyTwiceKeepsBothAndTheNewerWins)
{
  CIntMap map;
  map.Add(5, "old");
  map.Add(5, "new");
  EXPECT_EQ(map.Pairs.Num(), 2);
  EXPECT_STREQ(map.FindRef(5), "new");
  // Adds other keys until the table first grows. With two pairs present that takes 23 fillers, the
  // 25th pair being the first past the limit of 24. The rebuilt chains must still put the newer
  // pair ahead of the older.
  for (int i = 0; map.HashCount == 8; i++)
    map.Add(1000 + i, "filler");
  EXPECT_STREQ(map.FindRef(5), "new");

  // Set overwrites the pair found first and adds nothing.
  const int pairs = map.Pairs.Num();
  // The returned pointer leads to the value stored in the map. The older pair with the same key
  // stays untouched, as the last check shows.
  const char** stored = map.Set(5, "set");
  EXPECT_STREQ(*stored, "set");
  EXPECT_EQ(map.Pairs.Num(), pairs);
  EXPECT_STREQ(map.FindRef(5), "set");
  EXPECT_STREQ(map.Pairs(0).Value, "old");
}

TEST_F(ContainersTest, TMapAbsentKeysAndNegativeKeys)
{
  CIntMap map;
  EXPECT_EQ(map.FindRef(3), nullptr);
  map.Add(-3, "minus");
  EXPECT_EQ(map.FindRef(3), nullptr);
  EXPECT_STREQ(map.FindRef(-3), "minus");
  map.Set(3, "plus");
  EXPECT_EQ(map.Pairs.Num(), 2);
  EXPECT_STREQ(map.FindRef(3), "plus");
}

TEST_F(ContainersTest, TMapReturnsAllItsMemory)
{
  const int hashes = mHost.mMemory.mfLiveWithTag("HashMapHash");
  const int arrays = mHost.mMemory.mfLiveWithTag("TArray");
  {
    // The inner scope destroys the map before the final counts are taken.
    CIntMap map;
    for (int i = 0; i < 100; i++)
      map.Add(i, "v");
    // A hundred pairs take the table from 8 through 16 and 32 to 64 buckets, so a single live
    // table means each replaced one was released.
    EXPECT_EQ(mHost.mMemory.mfLiveWithTag("HashMapHash"), hashes + 1);
  }
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag("HashMapHash"), hashes);
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag("TArray"), arrays);
}

TEST_F(ContainersTest, TMapRehashChecksTheBucketCount)
{
  CIntMap map;
  struct SCase
  {
    int mnCount;
    const char* mExpression;
  };
  // Each count breaks one rule only: 12 is large enough but 12 & 11 = 8, while 4 is a power of two
  // (4 & 3 = 0) but below 8.
  const SCase cases[] = {{12, "!(HashCount&(HashCount-1))"}, {4, "HashCount>=8"}};
  for (const SCase& c : cases)
  {
    map.HashCount = c.mnCount;
    ExpectAssert([&] { map.Rehash(); }, c.mExpression, "Shared/TCommon.h");
    EXPECT_EQ(mHost.mLog.mfUnwindHistory(), std::vector<std::string>{"TMap::Rehash"});
  }
  // A valid count goes back before the map is destroyed.
  map.HashCount = 8;
}

}  // namespace
