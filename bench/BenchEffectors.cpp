// The effector system's two costs at load: indexing the script files at
// start-up (against a plain pass over the same bytes), and compiling one
// effector body (against copying that body, which every compile does first).
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Textures/Texture.h"

namespace
{
// One opaque effector with three layers; both compile benchmarks copy this same text.
const char* const kBody =
    "Params { Sort = Opaque Cull = Back }\n"
    "Layer { Map = $Lightmap }\n"
    "Layer { Map = Walls/stone Blend (DST_COLOR ZERO) tcMod { Scroll { UScroll = 0.5 VScroll = 0 } } }\n"
    "Layer { Map = Walls/glow Blend (ONE ONE) rgbGen 'Wave' { Type = Sin Amp = 0.5 Level = 0.5 Freq = 1 } }\n";

// About 1 MB of script: effectors with the body above, comments between.
const std::string& Script()
{
  // Built on the first call. The size is checked before each append, so the text ends slightly
  // above 1048576 bytes. Names run Walls/stone0, Walls/stone1 and on, which is why the index
  // benchmark can ask for Walls/stone1.
  static const std::string script = [] {
    std::string text = ".StartScript\nVersion = 1.0\n";
    for (int i = 0; text.size() < (1u << 20); i++)
      text += "// effector " + std::to_string(i) + "\n.Effector 'Walls/stone" + std::to_string(i) + "'\n{\n" +
              kBody + "}\n";
    return text + ".EndScript\n";
  }();
  return script;
}

// A renderer whose textures are records of its own.
class CRender3DBench : public CRender3D
{
public:
  CRender3DBench() : CRender3D(0, 0) {}
  // Deletes nothing, since the benchmark builds the renderer in static storage and ends it by
  // hand.
  CRender3D* mfDestroy(int) override { return this; }
  TfnDrawLayer mfGetDrawFunc(int) override { return nullptr; }
  STexture* mfLoadTexture(const char* name, int, int) override
  {
    // A name seen before returns its existing record, so compiling the same body again adds no
    // textures.
    for (STexture& tex : mRecords)
      if (strcmp(tex.mName, name) == 0)
        return &tex;
    // A deque does not move its elements when it grows at the end, so pointers already handed out
    // stay valid; a vector would break them.
    STexture& tex = mRecords.emplace_back();
    snprintf(tex.mName, sizeof tex.mName, "%s", name);
    tex.mnWidth = tex.mnHeight = 64;
    return &tex;
  }

private:
  std::deque<STexture> mRecords;
};

void BenchIndexOurs(benchmark::State& state)
{
  const std::string& script = Script();
  // One extra byte holds the terminating null, which the anchor's scan relies on to stop.
  std::vector<char> text(script.size() + 1);
  for (auto _ : state)
  {
    // The scan takes a writable buffer, so every pass starts from a fresh copy. The anchor makes
    // the same copy, which leaves the difference to the indexing.
    memcpy(text.data(), script.c_str(), script.size() + 1);
    // The index is created and freed within each pass, so no pass meets entries from the last one.
    // The lookup has to come before the free.
    EfIndexCreate();
    CEffector::mfScanScript(text.data(), 0);
    benchmark::DoNotOptimize(EfFindBody("Walls/stone1"));
    EfIndexFree();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)script.size());
}

// The same copy, then one look at every byte.
void BenchIndexAnchor(benchmark::State& state)
{
  const std::string& script = Script();
  std::vector<char> text(script.size() + 1);
  for (auto _ : state)
  {
    memcpy(text.data(), script.c_str(), script.size() + 1);
    int braces = 0;
    for (const char* p = text.data(); *p; p++)
      braces += *p == '{';
    benchmark::DoNotOptimize(braces);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)script.size());
}

void BenchCompileOurs(benchmark::State& state)
{
  // Renderer and effector are both constructed by placement new in aligned storage that was zeroed
  // first.
  alignas(CRender3DBench) static unsigned char storage[sizeof(CRender3DBench)];
  memset(storage, 0, sizeof storage);
  CRender3DBench* renderer = new (storage) CRender3DBench;
  const size_t length = strlen(kBody);
  std::vector<char> body(length + 1);
  alignas(CEffector) unsigned char record[sizeof(CEffector)];
  memset(record, 0, sizeof record);
  CEffector* ef = new (record) CEffector;
  for (auto _ : state)
  {
    memcpy(body.data(), kBody, length + 1);
    CEffector::mfCompile(ef, body.data());
    benchmark::DoNotOptimize(ef->mnPassType);
    // Undoes the compile: the one record is reused, so its layers, flags and sort are reset before
    // the next pass.
    EfCutLayers(ef, 0);
    ef->mFlags = 0;
    ef->mnSort = 0;
  }
  EfCutLayers(ef, 0);
  // Placement new has no matching delete, so the destructors are called by hand, the effector
  // first and the renderer it was compiled under last.
  ef->CEffector::~CEffector();
  renderer->CRender3DBench::~CRender3DBench();
  state.SetItemsProcessed((int64_t)state.iterations());
}

void BenchCompileAnchor(benchmark::State& state)
{
  const size_t length = strlen(kBody);
  std::vector<char> body(length + 1);
  for (auto _ : state)
  {
    // The length plus one takes the terminator too, matching the copy in the compile benchmark
    // byte for byte.
    memcpy(body.data(), kBody, length + 1);
    benchmark::DoNotOptimize(body.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed((int64_t)state.iterations());
}
}  // namespace

BENCHMARK(BenchIndexOurs)->Name("EffectorIndex/ours");
BENCHMARK(BenchIndexAnchor)->Name("EffectorIndex/anchor");
BENCHMARK(BenchCompileOurs)->Name("EffectorCompile/ours");
BENCHMARK(BenchCompileAnchor)->Name("EffectorCompile/anchor");
