// The table-driven square root against the library's, over the kind of
// lengths particle and vertex loops take roots of.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "TavroDll/Geometry/MathLib.h"

namespace
{
// Fixed, log-uniform in [1e-3, 1e6]: every exponent parity and table region.
const std::vector<float>& SqrtInputs()
{
  static const std::vector<float> inputs = [] {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> exponent(-3, 6);
    std::vector<float> v(4096);
    for (float& x : v)
      x = std::pow(10.0f, exponent(rng));
    return v;
  }();
  return inputs;
}

template <typename TRoot>
void RunRoots(benchmark::State& state, TRoot root)
{
  FastSqrtBuildTable();
  const std::vector<float>& in = SqrtInputs();
  std::vector<float> out(in.size());
  for (auto _ : state)
  {
    for (size_t i = 0; i < in.size(); ++i)
      out[i] = root(in[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void BenchFastSqrtOurs(benchmark::State& state) { RunRoots(state, [](float x) { return FastSqrt(x); }); }
void BenchFastSqrtAnchor(benchmark::State& state) { RunRoots(state, [](float x) { return sqrtf(x); }); }
}  // namespace

BENCHMARK(BenchFastSqrtOurs)->Name("FastSqrt/ours");
BENCHMARK(BenchFastSqrtAnchor)->Name("FastSqrt/anchor");
