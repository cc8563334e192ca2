// Loading a level: the demo scene compiled by the level tool, written once,
// then loaded through the registry as the host asks for its map, without a
// renderer (nothing is uploaded and no effector is compiled) and destroyed.
// The anchor copies the file's bytes once with memcpy. Figures in bytes of
// the file per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "tests/support/Files.h"
#include "tools/level/LevelCompile.h"

namespace
{
struct SDemoLevel
{
  std::string mDir, mName;
  std::vector<uint8_t> mBytes;  // the file as written
};

// Compiles the demo scene once per run; empty bytes when it cannot.
const SDemoLevel& DemoLevel()
{
  static SDemoLevel demo = [] {
    SDemoLevel out;
    std::ifstream file(TAVRO_DEMO_SCENE, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    level::SScene scene;
    std::map<std::string, std::vector<uint8_t>> members;
    std::string error;
    const std::string path = ScratchPath("bench_level", ".tlv");
    if (!level::ParseScene(text.str(), scene, error) || !level::CompileLevel(scene, members, error) ||
        !level::WriteLevelPack(path, members, error))
    {
      fprintf(stderr, "bench: the demo level: %s\n", error.c_str());
      return out;
    }
    ResCloseAll();
    out.mDir = path.substr(0, path.rfind('/'));
    out.mName = path.substr(out.mDir.size() + 1);
    std::ifstream in(path, std::ios::binary);
    out.mBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out;
  }();
  return demo;
}

void LoadOurs(benchmark::State& state)
{
  const SDemoLevel& demo = DemoLevel();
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
  const SDemoLevel& demo = DemoLevel();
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
