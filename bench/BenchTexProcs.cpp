// Steps of the procedural textures, counted in steps per second: a 256 x 256
// water texture (drops, wave, refraction) and a 128 x 128 sparks texture (a
// fire's emitters, their sparks, the cooling). Each anchor is a memcpy of the
// texture's pixels, the floor of any step that rewrites them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/ProcTextures/TexProcSparks.h"
#include "RenderDll/Common/ProcTextures/TexProcWater.h"
#include "RenderDll/Common/Textures/Texture.h"

namespace
{
// A texture record with its own pixels and a grey palette.
struct SBenchTexture
{
  STexture mTex{};
  std::vector<uint8_t> mPixels;
  std::vector<uint32_t> mPalette = std::vector<uint32_t>(256);

  explicit SBenchTexture(int side) : mPixels(size_t(side) * side)
  {
    for (size_t i = 0; i < mPixels.size(); i++)
      mPixels[i] = uint8_t(i * 7);
    mTex.mnWidth = mTex.mnHeight = side;
    mTex.Data = mPixels.data();
    mTex.mpPalette = mPalette.data();
  }
};

template <class T>
T* Declare(const char* fullName, std::string block)
{
  TexProcDeclare("Bench", fullName, block.data());
  return static_cast<T*>(TexProcFind(strstr(fullName, "::") + 2));
}

void Anchor(benchmark::State& state, int side)
{
  std::vector<uint8_t> from(size_t(side) * side, 1), to(from.size());
  for (auto _ : state)
  {
    memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void WaterStepOurs(benchmark::State& state)
{
  TexProcSeedRandom(5);
  SBenchTexture tex(256);
  CWaterProcedure* water = Declare<CWaterProcedure>(
      "Water::BenchPool", "USize = 256 VSize = 256 WaveAmplitude = 120\n"
                          "Drop 'RainDrops' { X = 0 Y = 0 Size = 255 Depth = 250 }\n"
                          "Drop 'Whirly' { X = 128 Y = 128 Size = 40 Depth = 255 Speed = 8 }\n");
  water->mSource = &tex.mTex;
  for (auto _ : state)
  {
    water->mfFrame(0);
    benchmark::DoNotOptimize(water->mpOutput);
  }
  state.SetItemsProcessed(state.iterations());
  CTexProcedure::mfClearAll();
}

void SparksStepOurs(benchmark::State& state)
{
  TexProcSeedRandom(5);
  SBenchTexture tex(128);
  CSparksProcedure* sparks = Declare<CSparksProcedure>(
      "Sparks::BenchFire", "USize = 128 VSize = 128 Heat = 236 Rising LimitSparks = 1024\n"
                           "Spark 'Blaze' { X = 40 Y = 120 Heat = 250 }\nSpark 'Blaze' { X = 88 Y = 120 Heat = 250 }\n"
                           "Spark 'Cone' { X = 64 Y = 110 Heat = 240 }\nSpark 'Burn' { X = 64 Y = 126 }\n");
  sparks->mSource = &tex.mTex;
  for (int i = 0; i < 100; i++)
    sparks->mfFrame(0);  // the pool filled as in a running fire
  for (auto _ : state)
  {
    sparks->mfFrame(0);
    benchmark::DoNotOptimize(tex.mPixels.data());
  }
  state.SetItemsProcessed(state.iterations());
  CTexProcedure::mfClearAll();
}
}  // namespace

BENCHMARK(WaterStepOurs)->Name("WaterStep256/ours");
BENCHMARK_CAPTURE(Anchor, water, 256)->Name("WaterStep256/anchor");
BENCHMARK(SparksStepOurs)->Name("SparksStep128/ours");
BENCHMARK_CAPTURE(Anchor, sparks, 128)->Name("SparksStep128/anchor");
