// Unpacking an LZSS member against a plain copy of the same number of bytes:
// what decompression costs over reading stored data.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Resources/Lzss.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// About 1 MB of text with the short repeats of script and name tables.
const Bytes& Plain()
{
  static const Bytes plain = [] {
    std::string text;
    for (unsigned i = 0; text.size() < (1u << 20); i++)
      text += "texture Walls/stone" + std::to_string(i % 211) + " { blend add; map $lightmap; rgbgen wave sin " +
              std::to_string(i % 17) + " }\n";
    return Bytes(text.begin(), text.end());
  }();
  return plain;
}

const Bytes& Packed()
{
  static const Bytes packed = [] {
    const Bytes& plain = Plain();
    Bytes out((size_t)LzssEncodeBound((int64_t)plain.size()));
    out.resize((size_t)LzssEncode(plain.data(), (int)plain.size(), out.data(), (int)out.size()));
    return out;
  }();
  return packed;
}

void BenchLzssDecodeOurs(benchmark::State& state)
{
  const Bytes& packed = Packed();
  Bytes out(Plain().size());
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(LzssDecode(packed.data(), (int)packed.size(), out.data(), (int)out.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)out.size());
}

void BenchLzssDecodeAnchor(benchmark::State& state)
{
  const Bytes& plain = Plain();
  Bytes out(plain.size());
  for (auto _ : state)
  {
    memcpy(out.data(), plain.data(), plain.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)out.size());
}
}  // namespace

BENCHMARK(BenchLzssDecodeOurs)->Name("LzssDecode/ours");
BENCHMARK(BenchLzssDecodeAnchor)->Name("LzssDecode/anchor");
