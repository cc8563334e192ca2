// Loading a level: the demo scene compiled by the level tool, written once,
// then loaded through the registry as the host asks for its map, without a
// renderer (nothing is uploaded and no effector is compiled) and destroyed.
// The anchor copies the file's bytes once with memcpy. Figures in bytes of
// the file per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "bench/BenchFiles.h"

namespace
{
void LoadOurs(benchmark::State& state)
{
  const SBenchFile& demo = BenchDemoLevel();
  gHost.mszMapsPath = demo.mDir.c_str();
  int surfaces = 0;
  for (auto _ : state)
  {
    CModel* model = CModel::mfForName(demo.mName.c_str(), 0);
    surfaces = model ? static_cast<CModelBsp*>(model)->mSurfaces.Num() : 0;
    CModel::mfClearAll();
  }
  if (!surfaces)
    state.SkipWithError("the demo level did not load");
  state.SetBytesProcessed(state.iterations() * (int64_t)demo.mBytes.size());
}

void LoadAnchor(benchmark::State& state)
{
  const SBenchFile& demo = BenchDemoLevel();
  std::vector<uint8_t> copy(demo.mBytes.size());
  for (auto _ : state)
  {
    memcpy(copy.data(), demo.mBytes.data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  if (copy.empty())
    state.SkipWithError("no demo level");
  state.SetBytesProcessed(state.iterations() * (int64_t)copy.size());
}

BENCHMARK(LoadOurs)->Name("LevelLoad/ours");
BENCHMARK(LoadAnchor)->Name("LevelLoad/anchor");
}  // namespace
