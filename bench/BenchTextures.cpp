// Texture preparation in million texels per second: conversion of RGB and
// paletted sources to 32-bit upload pixels, and each mipmap filter, each
// beside a copy of the same bytes (memcpy), the floor any pass over the
// pixels pays.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "RenderDll/Common/Textures/TextureConvert.h"
#include "tests/support/TexFixtures.h"

namespace
{
constexpr int kSide = 512;
constexpr int kTexels = kSide * kSide;

using Bytes = std::vector<uint8_t>;

void Texels(benchmark::State& state, int texels)
{
  state.counters["Mtexel/s"] = benchmark::Counter(double(texels) * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void ConvertRGBOurs(benchmark::State& state)
{
  const Bytes src = TexPattern(kSide, kSide, 3);
  Bytes out(size_t(kTexels) * 4);
  for (auto _ : state)
  {
    TexConvertRGB(src.data(), kTexels, true, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  Texels(state, kTexels);
}

void ConvertPalettedOurs(benchmark::State& state)
{
  const Bytes indices = TexPattern(kSide, kSide, 1);
  const Bytes palette = TexPattern(256, 1, 4, 3);
  Bytes out(size_t(kTexels) * 4);
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(TexConvertPaletted(indices.data(), kTexels, palette.data(), 0, false, out.data()));
    benchmark::DoNotOptimize(out.data());
  }
  Texels(state, kTexels);
}

// The copy of the bytes each figure writes.
void CopyAnchor(benchmark::State& state)
{
  const Bytes src = TexPattern(kSide, kSide, 4);
  Bytes out(src.size());
  for (auto _ : state)
  {
    memcpy(out.data(), src.data(), src.size());
    benchmark::DoNotOptimize(out.data());
  }
  Texels(state, kTexels);
}

void Mip(benchmark::State& state, void (*filter)(const uint8_t*, int, int, uint8_t*))
{
  const Bytes src = TexPattern(kSide, kSide, 4);
  Bytes out(static_cast<size_t>(kTexels));
  for (auto _ : state)
  {
    filter(src.data(), kSide, kSide, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  Texels(state, kTexels);
}

void Mip2x2Ours(benchmark::State& state)
{
  Mip(state, TexMip2x2);
}

void Mip3x3Ours(benchmark::State& state)
{
  Mip(state, TexMip3x3);
}
}  // namespace

BENCHMARK(ConvertRGBOurs)->Name("TexConvertRGB/ours");
BENCHMARK(CopyAnchor)->Name("TexConvertRGB/anchor");
BENCHMARK(ConvertPalettedOurs)->Name("TexConvertPaletted/ours");
BENCHMARK(CopyAnchor)->Name("TexConvertPaletted/anchor");
BENCHMARK(Mip2x2Ours)->Name("TexMip2x2/ours");
BENCHMARK(CopyAnchor)->Name("TexMip2x2/anchor");
BENCHMARK(Mip3x3Ours)->Name("TexMip3x3/ours");
BENCHMARK(CopyAnchor)->Name("TexMip3x3/anchor");
