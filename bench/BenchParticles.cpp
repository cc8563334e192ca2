// The simulation step of a particle spray: 4096 live particles moved, aged
// and renewed (about 70 born and as many dying each step), counted in
// particles per second. The anchor is the bare arithmetic of the same
// update over plain arrays, with no list, no births and no deaths.
#include <benchmark/benchmark.h>

#include <vector>

#include "RenderDll/Common/Renderer/RenderRandom.h"
#include "RenderDll/Common/rendelements/CREParticleSpray.h"

namespace
{
constexpr int kParticles = 4096;
constexpr int kLife = 60;

void ParticleStepOurs(benchmark::State& state)
{
  RenderSeedRandom(3);
  CREParticleSpray* spray = new CREParticleSpray;
  spray->mParams.mnTotalParticles = kParticles;
  spray->mParams.mnEmits = kParticles / kLife + 1;
  spray->mParams.mnVarEmits = 0;
  spray->mParams.mParticle.mnLife = kLife;
  spray->mParams.mParticle.mnVarLife = 0;
  spray->mfAllocPools();
  for (int i = 0; i < kLife * 2; i++)
    spray->mfSimulate(nullptr);
  long long particles = 0;
  for (auto _ : state)
  {
    spray->mfSimulate(nullptr);
    particles += spray->mnAlive;
  }
  state.SetItemsProcessed(particles);
  delete spray;
}

struct SPlainParticles
{
  std::vector<SVec3> mPos, mVelocity;
  std::vector<float> mColor, mColorStep, mSize, mSizeStep;
  std::vector<int> mLife;
};

void ParticleStepAnchor(benchmark::State& state)
{
  SPlainParticles p;
  p.mPos.assign(kParticles, {0, 0, 0});
  p.mVelocity.assign(kParticles, {0.01f, 0.02f, 0.05f});
  p.mColor.assign(kParticles * 4, 1.0f);
  p.mColorStep.assign(kParticles * 4, -0.01f);
  p.mSize.assign(kParticles, 1.0f);
  p.mSizeStep.assign(kParticles, 0.01f);
  p.mLife.assign(kParticles, 1 << 30);
  const SVec3 force = {0.0f, 0.0f, -0.001f};
  for (auto _ : state)
  {
    for (int i = 0; i < kParticles; i++)
    {
      p.mPos[i] += p.mVelocity[i];
      p.mVelocity[i] += force;
      for (int c = 0; c < 4; c++)
        p.mColor[i * 4 + c] += p.mColorStep[i * 4 + c];
      p.mSize[i] += p.mSizeStep[i];
      p.mLife[i]--;
    }
    benchmark::DoNotOptimize(p.mPos.data());
    benchmark::DoNotOptimize(p.mColor.data());
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}
}  // namespace

BENCHMARK(ParticleStepOurs)->Name("ParticleStep/ours");
BENCHMARK(ParticleStepAnchor)->Name("ParticleStep/anchor");
