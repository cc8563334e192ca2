// The tables every procedure shares: byte sines and the cheap table XOR
// generator all procedures draw from in the order they step.
#include <cmath>

#include "RenderDll/Common/ProcTextures/TexProcs.h"

uint8_t gTexProcSinTab[256];
uint8_t gTexProcCosTab[256];
uint8_t gTexProcSinTab32[256];

namespace
{
constexpr int kRandWords = 64;
uint32_t gRandWords[kRandWords];
int gRandIdx;
bool gTablesBuilt;
bool gRandSeeded;

// The table's bytes come from a fixed linear congruential sequence rather
// than the run-time library's generator, so every platform draws the same
// pictures from the same seed.
void FillRandom(uint32_t seed)
{
  uint32_t state = seed;
  uint8_t bytes[kRandWords * 4];
  for (uint8_t& b : bytes)
  {
    state = state * 214013u + 2531011u;
    b = uint8_t((state >> 16) & 0x7fff);
  }
  for (int i = 0; i < kRandWords; i++)
    gRandWords[i] = uint32_t(bytes[i * 4]) | uint32_t(bytes[i * 4 + 1]) << 8 | uint32_t(bytes[i * 4 + 2]) << 16 |
                    uint32_t(bytes[i * 4 + 3]) << 24;
  gRandIdx = 0;
  gRandSeeded = true;
}
}  // namespace

void TexProcInitTables()
{
  if (gTablesBuilt)
    return;
  gTablesBuilt = true;
  const double step = 2.0 * 3.14159265358979323846 / 256.0;
  for (int i = 0; i < 256; i++)
  {
    gTexProcSinTab[i] = uint8_t(int(std::sin(i * step) * 127.5 + 127.45));
    gTexProcCosTab[i] = uint8_t(int(std::cos(i * step) * 127.5 + 127.45));
    const int lifted = gTexProcSinTab[i] + 32;
    gTexProcSinTab32[i] = uint8_t(lifted > 255 ? 255 : lifted);
  }
  if (!gRandSeeded)
    FillRandom(1);
}

void TexProcSeedRandom(uint32_t seed)
{
  FillRandom(seed);
}

uint32_t TexProcNextRand()
{
  const uint32_t r = gRandWords[(gRandIdx - 32) & (kRandWords - 1)];
  gRandIdx = (gRandIdx + 1) & (kRandWords - 1);
  gRandWords[gRandIdx] ^= r;
  return r;
}
