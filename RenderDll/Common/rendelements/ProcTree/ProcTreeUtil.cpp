// The tables and the random numbers every tree is grown from.
#include <cmath>
#include <numbers>
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/rendelements/ProcTree/ProcTree.h"

namespace
{
constexpr int kTenths = 900;  // tenths of a degree in a quarter turn
constexpr double kModulus = 2147483647.0;
constexpr int64_t kModulusInt = 2147483647;
constexpr int64_t kMultiplier = 16807;

double gSinTable[kTenths + 1];
bool gbSinTable;
double gdSeed = 1.0;

// The sine of 0..90 degrees, linearly between neighbouring tenths.
double QuarterSin(double degrees)
{
  // Tools and tests grow trees without the plug-in's entry.
  if (!gbSinTable)
    TreeBuildTables();
  const double at = degrees * 10.0;
  int i = int(at);
  i = i < 0 ? 0 : (i > kTenths ? kTenths : i);
  const int next = i < kTenths ? i + 1 : i;
  const double frac = at - i;
  return gSinTable[i] + (gSinTable[next] - gSinTable[i]) * frac;
}
}  // namespace

STreeStats gTreeStats;

void TreeBuildTables()
{
  TASSERT(!gbSinTable);
  gbSinTable = true;
  for (int i = 0; i <= kTenths; i++)
    gSinTable[i] = std::sin(i * std::numbers::pi / 1800.0);
}

bool TreeTablesBuilt()
{
  return gbSinTable;
}

double TreeSin(double degrees)
{
  double d = std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0;
  if (d < 0.0)
    d += 360.0;
  const int quadrant = d >= 360.0 ? 0 : int(d / 90.0);
  const double within = d - quadrant * 90.0;
  switch (quadrant)
  {
    case 0: return QuarterSin(within);
    case 1: return QuarterSin(90.0 - within);
    case 2: return -QuarterSin(within);
    default: return -QuarterSin(90.0 - within);
  }
}

double TreeCos(double degrees)
{
  return TreeSin(std::isfinite(degrees) ? std::fmod(degrees, 360.0) + 90.0 : 90.0);
}

void TreeRandomSeed(double seed)
{
  gdSeed = seed;
}

double TreeRandom()
{
  const double x = kMultiplier * gdSeed;
  gdSeed = x - std::floor(x / kModulus) * kModulus;
  return gdSeed / kModulus;
}

// Every step is exact in doubles (16807 times a seed below 2^31 stays below
// 2^53), so the integer power gives the very seed `count` steps would.
void TreeRandomSkip(int64_t count)
{
  if (count <= 0)
    return;
  int64_t factor = 1, base = kMultiplier;
  for (int64_t n = count; n; n >>= 1)
  {
    if (n & 1)
      factor = factor * base % kModulusInt;
    base = base * base % kModulusInt;
  }
  const int64_t seed = int64_t(gdSeed) % kModulusInt;
  gdSeed = double(factor * seed % kModulusInt);
}

STreeRandom* STreeRandom::mfNew()
{
  auto* node = static_cast<STreeRandom*>(HostAlloc(sizeof(STreeRandom), "STreeRandom"));
  node->mdValue = TreeRandom();
  node->mpLeft = node->mpRight = nullptr;
  return node;
}

// Iterative, so a tree of any depth is freed without deep recursion.
void STreeRandom::mfFree(STreeRandom* node)
{
  while (node)
  {
    if (node->mpLeft)
    {
      STreeRandom* left = node->mpLeft;
      node->mpLeft = left->mpRight;
      left->mpRight = node;
      node = left;
      continue;
    }
    STreeRandom* next = node->mpRight;
    HostFree(node);
    node = next;
  }
}

STreeRandom* STreeRandom::mfLeft()
{
  if (!mpLeft)
    mpLeft = mfNew();
  return mpLeft;
}

STreeRandom* STreeRandom::mfRight()
{
  if (!mpRight)
    mpRight = mfNew();
  return mpRight;
}
