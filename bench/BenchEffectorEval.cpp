// Effector evaluation: vertices per second of each evaluator on one batch,
// beside a memcpy of the arrays the evaluator reads (positions and normals)
// as the anchor. Batches of 1k to 64k vertices.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/LevelFog.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "Shared/Interface/ViewRecords.h"
#include "tests/support/RenderBufferFixture.h"

namespace
{
// One batch of n random vertices with every array the evaluators touch.
struct SBenchBatch
{
  // mfAttach ties this storage to mRB, and mRB and gEval point at other members, so a batch must
  // stay where it was built.
  SRenderBufferArrays mArrays;
  SRenderBuffer mRB{};
  CEffector mEf{};
  SLevelFog mFogVolume{};
  SEfLayer mLayer{};
  STexture* mpTexture = reinterpret_cast<STexture*>(this);  // any non-null slot texture

  explicit SBenchBatch(int n) : mArrays(n)
  {
    // The fixed seed gives each figure of the same size the same data on every run with one
    // library.
    std::mt19937 rng(7);
    // Positions spread over 1000 units on each axis. Normal components are drawn separately, so
    // the normals are not of unit length.
    std::uniform_real_distribution<float> coord(-500, 500), unit(-1, 1);
    for (int i = 0; i < n; i++)
    {
      for (int c = 0; c < 3; c++)
        mArrays.mPositions[i][c] = coord(rng), mArrays.mNormals[i][c] = unit(rng);
      mArrays.mBase[i][0] = unit(rng), mArrays.mBase[i][1] = unit(rng);
      for (int c = 0; c < 4; c++)
        mArrays.mClient[i][c] = (uint8_t)rng();
    }
    mArrays.mfAttach(mRB);
    mRB.mnVerts = n;
    mRB.mpEffector = &mEf;
    mFogVolume.mPlaneNormal[2] = -1;
    mFogVolume.mfDistFactor = 1.0f / 512;
    mLayer.mSlots[0].mpTexture = mpTexture;
    EvalInitTables();
    // EvalDeforms and EvalFogFactors take no argument; the global record is how this batch is
    // handed to them.
    gEval.mpBuffer = &mRB;
    gEval.mfTime = 12.5f;
    gEval.mEye[2] = 100;
    gEval.mSpecularDir[2] = 1;
  }
};

template <typename TEval>
void RunEval(benchmark::State& state, TEval eval)
{
  // Built outside the loop, so filling the arrays is not timed.
  SBenchBatch batch((int)state.range(0));
  for (auto _ : state)
  {
    // The same batch goes in each time; its arrays are not refilled between iterations.
    eval(batch);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The batch is a local, so the global pointer is cleared before it would dangle.
  gEval.mpBuffer = nullptr;
}

void Anchor(benchmark::State& state)
{
  const size_t n = (size_t)state.range(0);
  // Two vectors per vertex, one for the position and one for the normal: 1024 vertices copy 2048
  // elements.
  std::vector<TRBVec4> in(2 * n), out(2 * n);
  for (auto _ : state)
  {
    memcpy(out.data(), in.data(), sizeof(TRBVec4) * 2 * n);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Deform(SBenchBatch& b, int type, int form)
{
  // Emptied first so that exactly one deform is present; otherwise the list would gain one per
  // iteration. This small setup is part of the timed work.
  b.mEf.mDeforms.Free();
  b.mEf.mDeforms.AddElem(SEfDeform{type, SEfWave{form, 0, 0.001f, 0.1f, 1.0f, 0}, 1.0f / 64});
  EvalDeforms();
}

void TexCoords(SBenchBatch& b, int gen, int mod)
{
  SEfTexSlot& slot = b.mLayer.mSlots[0];
  slot.meTexGen = gen;
  // Only the first modifier of slot 0 is written; the rest of the layer keeps its initial zeros.
  slot.mTexMods[0] = SEfTexMod{mod, SEfWave{eWF_Sin, 1, 0.1f, 0, 1, 0}, {1, 0, 0}, {0, 1, 0}, 0.3f, 0.2f};
  EvalTexCoords(&b.mLayer);
}

void Colors(SBenchBatch& b, int rgb, int alpha)
{
  b.mLayer.meRgbGen = rgb;
  b.mLayer.meAlphaGen = alpha;
  // The decay fields are set for every colour figure, so the setup cost is the same whichever
  // generators are chosen.
  b.mLayer.mnDecayTime = 64;
  b.mLayer.mDecay[0] = 255;
  EvalColors(&b.mLayer);
}

void FogFactors(SBenchBatch& b)
{
  // Set here and not in the constructor, so only this figure assigns a fog volume.
  b.mRB.mpFog = &b.mFogVolume;
  EvalFogFactors();
}

struct SFigure
{
  const char* mName;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*mfnEval)(SBenchBatch& b);
};

// Adding a row is enough to register a new figure with its anchor.
const SFigure gFigures[] = {
    {"EvalDeformWave", [](SBenchBatch& b) { Deform(b, eDT_Wave, eWF_Sin); }},
    {"EvalDeformBulge", [](SBenchBatch& b) { Deform(b, eDT_Bulge, eWF_Sin); }},
    {"EvalDeformFromCenter", [](SBenchBatch& b) { Deform(b, eDT_FromCenter, eWF_SawTooth); }},
    {"EvalFogFactors", FogFactors},
    {"EvalTexGenEnvironment", [](SBenchBatch& b) { TexCoords(b, eTG_Environment, eTM_None); }},
    {"EvalTexModTurbulence", [](SBenchBatch& b) { TexCoords(b, eTG_Texture, eTM_Turbulence); }},
    {"EvalTexModRotate", [](SBenchBatch& b) { TexCoords(b, eTG_Texture, eTM_Rotate); }},
    {"EvalRgbFromClient", [](SBenchBatch& b) { Colors(b, eRGB_FromClient, eALPHA_FromClient); }},
    {"EvalRgbLightingDiffuse", [](SBenchBatch& b) { Colors(b, eRGB_LightingDiffuse, eALPHA_Identity); }},
    {"EvalAlphaSpecular", [](SBenchBatch& b) { Colors(b, eRGB_Identity, eALPHA_LightingSpecular); }},
    {"EvalAlphaVertDecay", [](SBenchBatch& b) { Colors(b, eRGB_Identity, eALPHA_VertDecay); }},
};

// Each figure beside its anchor, over the batch sizes.
const bool gRegistered = [] {
  // Runs during static initialisation, before main reads the list of benchmarks. The table must
  // stay above this in the file so that it is initialised first.
  for (const SFigure& figure : gFigures)
  {
    const std::string name = figure.mName;
    // The function pointer is copied into the lambda, which runs long after this loop has ended.
    // The range gives both ends and the powers of 8 between them: 1024, 4096, 32768 and 65536.
    benchmark::RegisterBenchmark((name + "/ours").c_str(),
                                 [fn = figure.mfnEval](benchmark::State& state) { RunEval(state, fn); })
        ->RangeMultiplier(8)
        ->Range(1024, 65536);
    benchmark::RegisterBenchmark((name + "/anchor").c_str(), Anchor)->RangeMultiplier(8)->Range(1024, 65536);
  }
  // The value is unused; it exists so that the initialiser runs.
  return true;
}();
}  // namespace
