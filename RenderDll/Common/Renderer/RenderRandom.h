// The renderer's own random numbers: 15 bits per draw on every platform, so
// effects that spread their values (particle sprays) behave the same on
// every run-time library. Seeded from the clock when the plug-in starts; a
// host or a test seeds it to repeat a run.
#pragma once

#include <cstdint>

inline constexpr int kRenderRandMax = 32767;

void RenderSeedRandom(uint32_t seed);
// Seeds this generator and the run-time library's together: the plug-in's
// start (from the clock) and the host's fixed seed (slot 91).
void RenderSeedAllRandom(uint32_t seed);
// 0 .. kRenderRandMax.
int RenderRand();

// A spread factor in [-1, 1): (draw - 16383) / 16384.
inline float RenderRandSpread()
{
  return float(RenderRand() - 16383) * (1.0f / 16384.0f);
}

// base + spread factor x spread.
inline float RenderRandAround(float base, float spread)
{
  return base + RenderRandSpread() * spread;
}
