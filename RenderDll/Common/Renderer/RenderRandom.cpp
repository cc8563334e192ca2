#include "RenderDll/Common/Renderer/RenderRandom.h"

#include <cstdlib>

#include "RenderDll/Common/ProcTextures/TexProcs.h"

namespace
{
uint32_t gRandomState = 1;
}  // namespace

void RenderSeedRandom(uint32_t seed)
{
  gRandomState = seed;
}

void RenderSeedAllRandom(uint32_t seed)
{
  srand(seed);
  RenderSeedRandom(seed);
  TexProcSeedRandom(seed);
}

// A linear congruential step; the draw is bits 16-30 of the state, the bits
// with the longest period.
int RenderRand()
{
  gRandomState = gRandomState * 214013u + 2531011u;
  return int((gRandomState >> 16) & uint32_t(kRenderRandMax));
}
