// Sorting the render items of a view: 65,536 keys (the whole list) by our
// quicksort beside std::sort and beside a byte-wise radix sort. Two key
// sets: uniformly random keys, and keys shaped like a frame (a few sort
// classes, most items in the world object, a hundred effectors, a few
// lightmaps), where long runs of equal keys are the rule.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "RenderDll/Common/Renderer/RendItems.h"

namespace
{
constexpr int kKeys = kRendItemsMax;

std::vector<SRendItem> RandomKeys()
{
  std::mt19937 rng(11);
  std::vector<SRendItem> items(kKeys);
  for (SRendItem& item : items)
    item = {(uint32_t)rng(), nullptr};
  return items;
}

std::vector<SRendItem> FrameKeys()
{
  std::mt19937 rng(12);
  std::vector<SRendItem> items(kKeys);
  for (SRendItem& item : items)
  {
    const int sort = 2 + (int)(rng() % 4);
    const int object = rng() % 8 ? kKeyWorldObject : (int)(rng() % 200);
    item = {RendItemKey(sort, object, (int)(rng() % 100), (int)(rng() % 12), (int)(rng() % 2)), nullptr};
  }
  return items;
}

// Least significant byte first, four counting passes through a scratch list.
void RadixSort(std::vector<SRendItem>& items, std::vector<SRendItem>& scratch)
{
  for (int shift = 0; shift < 32; shift += 8)
  {
    int offsets[257] = {};
    for (const SRendItem& item : items)
      offsets[((item.mnSortKey >> shift) & 0xFF) + 1]++;
    for (int b = 0; b < 256; b++)
      offsets[b + 1] += offsets[b];
    for (const SRendItem& item : items)
      scratch[offsets[(item.mnSortKey >> shift) & 0xFF]++] = item;
    items.swap(scratch);
  }
}

template <typename TSort>
void RunSort(benchmark::State& state, std::vector<SRendItem> (*make)(), TSort sort)
{
  const std::vector<SRendItem> source = make();
  std::vector<SRendItem> items(kKeys), scratch(kKeys);
  for (auto _ : state)
  {
    state.PauseTiming();
    items = source;
    state.ResumeTiming();
    sort(items, scratch);
    benchmark::DoNotOptimize(items.data());
  }
  if (!std::is_sorted(items.begin(), items.end(),
                      [](const SRendItem& a, const SRendItem& b) { return a.mnSortKey < b.mnSortKey; }))
    state.SkipWithError("the keys came out unsorted");
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void Ours(std::vector<SRendItem>& items, std::vector<SRendItem>&)
{
  RendItemsSort(items.data(), (int)items.size());
}

void Std(std::vector<SRendItem>& items, std::vector<SRendItem>&)
{
  std::sort(items.begin(), items.end(),
            [](const SRendItem& a, const SRendItem& b) { return a.mnSortKey < b.mnSortKey; });
}

void Radix(std::vector<SRendItem>& items, std::vector<SRendItem>& scratch)
{
  RadixSort(items, scratch);
}

struct SKeySet
{
  const char* mName;
  std::vector<SRendItem> (*mfnMake)();
};

const bool gRegistered = [] {
  const SKeySet sets[] = {{"Random", RandomKeys}, {"Frame", FrameKeys}};
  for (const SKeySet& set : sets)
  {
    const std::string name = set.mName;
    auto make = set.mfnMake;
    benchmark::RegisterBenchmark(("SortKeys" + name + "VsStd/ours").c_str(),
                                 [make](benchmark::State& s) { RunSort(s, make, Ours); });
    benchmark::RegisterBenchmark(("SortKeys" + name + "VsStd/anchor").c_str(),
                                 [make](benchmark::State& s) { RunSort(s, make, Std); });
    benchmark::RegisterBenchmark(("SortKeys" + name + "VsRadix/ours").c_str(),
                                 [make](benchmark::State& s) { RunSort(s, make, Ours); });
    benchmark::RegisterBenchmark(("SortKeys" + name + "VsRadix/anchor").c_str(),
                                 [make](benchmark::State& s) { RunSort(s, make, Radix); });
  }
  return true;
}();
}  // namespace
