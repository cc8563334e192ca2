// Containers and the names table beside the standard library's nearest
// equivalents: appends, integer-keyed lookups and case-blind name lookups.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Shared/Basic/Names.h"
#include "Shared/TArray.h"
#include "Shared/TCommon.h"

namespace
{

constexpr int kAppends = 4096;
constexpr int kMapKeys = 4096;
constexpr int kNames = 1024;

// --- TArrayAppend ----------------------------------------------------------

void TArrayAppendOurs(benchmark::State& state)
{
  // Each pass starts from an empty array, so growth and the final release are timed along with the
  // appends.
  for (auto _ : state)
  {
    TArray<int> array;
    for (int i = 0; i < kAppends; i++)
      array.AddElem(i);
    // Together these two calls make the compiler treat the elements as read, so the appends cannot
    // be dropped as dead work.
    benchmark::DoNotOptimize(array.mpData);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}

void TArrayAppendAnchor(benchmark::State& state)
{
  for (auto _ : state)
  {
    std::vector<int> vector;
    for (int i = 0; i < kAppends; i++)
      vector.push_back(i);
    benchmark::DoNotOptimize(vector.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}

// The part before the slash pairs the two results in the report.
BENCHMARK(TArrayAppendOurs)->Name("TArrayAppend/ours");
BENCHMARK(TArrayAppendAnchor)->Name("TArrayAppend/anchor");

// --- TMapFind --------------------------------------------------------------

// Scattered 32-bit keys, the same for both maps.
const std::vector<int>& MapKeys()
{
  static const std::vector<int> keys = [] {
    // The seed is fixed and the standard defines this generator's output, so each run looks up the
    // same keys.
    std::mt19937 random(1234);
    std::vector<int> out(kMapKeys);
    for (int& key : out)
      key = (int)random();
    // About half of the keys are negative, since the full 32-bit range is cast to int.
    return out;
  }();
  return keys;
}

void* ValueOf(int i)
{
  // Distinct, non-null multiples of 16, from 16 for i = 0 to 65536 for i = 4095. They are only
  // compared or passed on, never dereferenced.
  return reinterpret_cast<void*>((uintptr_t)(i + 1) * 16);
}

void TMapFindOurs(benchmark::State& state)
{
  TMap<int, void*> map;
  const std::vector<int>& keys = MapKeys();
  // Filling the map comes before the timed loop, so only lookups are measured.
  for (int i = 0; i < kMapKeys; i++)
    map.Add(keys[i], ValueOf(i));
  // One iteration looks up all 4096 keys in the order they were added, which is why the item count
  // is multiplied by kMapKeys.
  for (auto _ : state)
    for (int key : keys)
      benchmark::DoNotOptimize(map.FindRef(key));
  state.SetItemsProcessed(state.iterations() * kMapKeys);
}

void TMapFindAnchor(benchmark::State& state)
{
  std::unordered_map<int, void*> map;
  const std::vector<int>& keys = MapKeys();
  for (int i = 0; i < kMapKeys; i++)
    map.emplace(keys[i], ValueOf(i));
  for (auto _ : state)
    for (int key : keys)
    {
      auto found = map.find(key);
      // Reduces the iterator to the stored pointer, or null on a miss, so the result is a plain
      // pointer as in a lookup by value.
      benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
    }
  state.SetItemsProcessed(state.iterations() * kMapKeys);
}

BENCHMARK(TMapFindOurs)->Name("TMapFind/ours");
BENCHMARK(TMapFindAnchor)->Name("TMapFind/anchor");

// --- NameLookup ------------------------------------------------------------

// Effector-like names; each lookup spells its name in another case than
// the one it was added with.
struct SNameSet
{
  // Parallel lists: the same index holds the same name in both, differing only in case.
  std::vector<std::string> mAdded, mLookedUp;
};

const SNameSet& Names()
{
  static const SNameSet names = [] {
    SNameSet out;
    char text[kNameSize];
    for (int i = 0; i < kNames; i++)
    {
      // For i = 7 this adds Textures/Bench/Wall_0007 and looks up textures/bench/WALL_0007.
      snprintf(text, sizeof(text), "Textures/Bench/Wall_%04d", i);
      out.mAdded.push_back(text);
      snprintf(text, sizeof(text), "textures/bench/WALL_%04d", i);
      out.mLookedUp.push_back(text);
    }
    return out;
  }();
  return names;
}

void NameLookupOurs(benchmark::State& state)
{
  const SNameSet& names = Names();
  // Every name is added before timing starts, so the NFM_Find lookups in the loop ask for names
  // that were already entered.
  for (const std::string& name : names.mAdded)
    CName(name.c_str(), NFM_Add);
  for (auto _ : state)
    for (const std::string& name : names.mLookedUp)
      benchmark::DoNotOptimize(CName(name.c_str(), NFM_Find));
  state.SetItemsProcessed(state.iterations() * kNames);
}

void FoldCase(const std::string& text, std::string& key)
{
  // Assigning into the caller's string reuses its capacity, which keeps repeated allocations out
  // of the timed loop.
  key.assign(text);
  // The cast matters: toupper is undefined for negative values other than EOF, and char may be
  // signed.
  for (char& c : key)
    c = (char)std::toupper((unsigned char)c);
}

void NameLookupAnchor(benchmark::State& state)
{
  const SNameSet& names = Names();
  std::unordered_map<std::string, int> map;
  std::string key;
  for (int i = 0; i < kNames; i++)
  {
    FoldCase(names.mAdded[i], key);
    // Values start at 1, which leaves 0 to mean a miss in the loop below.
    map.emplace(key, i + 1);
  }
  for (auto _ : state)
    for (const std::string& name : names.mLookedUp)
    {
      // The standard map compares case exactly, so folding the name is part of the cost of each
      // lookup.
      FoldCase(name, key);
      auto found = map.find(key);
      benchmark::DoNotOptimize(found == map.end() ? 0 : found->second);
    }
  state.SetItemsProcessed(state.iterations() * kNames);
}

BENCHMARK(NameLookupOurs)->Name("NameLookup/ours");
BENCHMARK(NameLookupAnchor)->Name("NameLookup/anchor");

}  // namespace
