// The spray element itself: defaults of a fresh spray, its pools and free
// lists, duplicates, liveness and the frame's counters.
#include "RenderDll/Common/rendelements/CREParticleSpray.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"

namespace
{
void SetColor(float* color, float r, float g, float b, float a)
{
  color[0] = r;
  color[1] = g;
  color[2] = b;
  color[3] = a;
}

// Whatever is not set after the memset stays zero, which leaves sizes at 0 and turns off move
// stages and squeeze.
void DefaultInfo(SParticleInfo& info)
{
  memset(&info, 0, sizeof info);
  info.mfVarYaw = 360.0f;
  info.mfPitch = 90.0f;
  info.mfVarPitch = 40.0f;
  info.mfSpeed = 0.05f;
  info.mfVarSpeed = 0.01f;
  info.mnLife = 60;
  info.mnVarLife = 15;
  SetColor(info.mStartColor, 0.6f, 0.6f, 0.8f, 1.0f);
  SetColor(info.mVarStartColor, 0.1f, 0.1f, 0.1f, 0.1f);
  SetColor(info.mEndColor, 0.0f, 0.0f, 0.8f, 0.1f);
  SetColor(info.mVarEndColor, 0.1f, 0.1f, 0.2f, 0.1f);
  // Added to the velocity every frame: over the default 60 frames it sums to -0.06 in z, more than
  // the starting speed of 0.05.
  info.mForce = {0.0f, 0.0f, -0.001f};
  info.mePrimitive = ePP_Points;
  // At least one position is needed, since mfUpdate writes mpTrail[0] for every particle.
  info.mnStackSize = 1;
}

// Only MakePool adds to it and only FreePool subtracts, both through PoolBytes.
size_t gnPoolBytes;  // held by the pools of every spray

size_t PoolBytes(long long size, int stack)
{
  return size > 0 ? size_t(size) * (sizeof(SParticle) + sizeof(SVec3) * size_t(stack)) : 0;
}

// Entries of `size` particles with trails of `stack` positions, all free.
void MakePool(SParticlePool& pool, int size, int stack)
{
  // Overwrites the old pointers without freeing them, so the pool must already be released;
  // mfAllocPools calls mfFreePools first.
  pool = {};
  pool.mnSize = size;
  pool.mnStack = stack;
  // An empty pool keeps a null free list, at which mfSpawn gives up.
  if (size <= 0)
    return;
  gnPoolBytes += PoolBytes(size, stack);
  pool.mpEntries = static_cast<SParticle*>(HostAlloc(sizeof(SParticle) * size_t(size), "malloc"));
  pool.mpTrails = static_cast<SVec3*>(HostAlloc(sizeof(SVec3) * size_t(size) * size_t(stack), "malloc"));
  memset(static_cast<void*>(pool.mpEntries), 0, sizeof(SParticle) * size_t(size));
  // Pushing from the back makes the free list hand out entries in memory order: size 3 pushes 2,
  // 1, 0 and leaves 0, 1, 2.
  for (int i = size - 1; i >= 0; i--)
  {
    SParticle& p = pool.mpEntries[i];
    // Entry i owns positions i * stack onwards; with a stack of 4, entry 2 has 8 to 11. mfSpawn
    // fills them.
    p.mpTrail = pool.mpTrails + size_t(i) * size_t(stack);
    p.mpNext = pool.mpFree;
    pool.mpFree = &p;
  }
}

void FreePool(SParticlePool& pool)
{
  // Uses the size and stack recorded by MakePool, so it must come before the pool is cleared.
  if (pool.mpEntries)
    gnPoolBytes -= PoolBytes(pool.mnSize, pool.mnStack);
  HostFree(pool.mpEntries);
  HostFree(pool.mpTrails);
  pool = {};
}

// Script values that size the pools, held to what the pools can take.
int Bounded(const char* what, int value, int low, int high)
{
  if (value >= low && value <= high)
    return value;
  const int kept = value < low ? low : high;
  HostLog(eLogWarning, "Particle spray %s %d out of range %d..%d (use %d)\n", what, value, low, high, kept);
  return kept;
}

// The counters with the frame they belong to; mbUsed tells a real frame 0 from counters never
// touched.
struct SStatsFrame
{
  SParticleStats mStats;
  int mnFrame;
  bool mbUsed;
};
SStatsFrame gStats;

int CurrentFrame()
{
  return gRenderer ? gRenderer->mPipe.mnRenderFrame : 0;
}
}  // namespace

CREParticleSpray::CREParticleSpray() : CREBase(kREParticleSpray)
{
  mParams = {};
  DefaultInfo(mParams.mParticle);
  DefaultInfo(mParams.mSparks);
  mParams.mnTotalParticles = 4096;
  mParams.mnEmits = 100;
  mParams.mnVarEmits = 15;
  mParams.mPlaneAxis = {0.0f, 0.0f, -1.0f};
  mParams.mnNumSparks = 4;
  mnFlags = kPartRelative;
  mParticles = {};
  mSparks = {};
  mpFirst = mpLast = nullptr;
  mnAlive = mnAliveSparks = mnEmitted = 0;
  mnSimFrame = 0;
  // Makes the first mfPrepare simulate even when the renderer's frame is also 0.
  mbSimulated = 0;
  mbPools = 0;
}

CREParticleSpray::~CREParticleSpray()
{
  mfFreePools();
}

void* CREParticleSpray::operator new(size_t size)
{
  return REClientAlloc(size, "new CREParticleSpray");
}

void CREParticleSpray::operator delete(void* block)
{
  REClientFree(block);
}

// The live list runs through the pool entries, so it is emptied with them. mnEmitted stays, so a
// spray with a limited total does not start its count again.
void CREParticleSpray::mfFreePools()
{
  FreePool(mParticles);
  FreePool(mSparks);
  mpFirst = mpLast = nullptr;
  mnAlive = mnAliveSparks = 0;
  mbPools = 0;
}

void CREParticleSpray::mfAllocPools()
{
  mfFreePools();
  // Bounded values are written back because simulation and drawing index trails by mnStackSize and
  // loop over mnNumSparks.
  SParticleSprayParams& p = mParams;
  p.mnTotalParticles = Bounded("TotalParticles", p.mnTotalParticles, 0, kPartMaxParticles);
  p.mnNumSparks = Bounded("NumSparks", p.mnNumSparks, 0, kPartMaxSparks);
  p.mParticle.mnStackSize = Bounded("StackSize", p.mParticle.mnStackSize, 1, kPartMaxStack);
  p.mSparks.mnStackSize = Bounded("StackSize", p.mSparks.mnStackSize, 1, kPartMaxStack);
  // The defaults give 4096 * 4 = 16384 sparks; the largest values give 4194304, held to
  // kPartMaxSparkPool.
  const long long wanted = (long long)p.mnTotalParticles * p.mnNumSparks;
  int particles = p.mnTotalParticles;
  int sparks = wanted < kPartMaxSparkPool ? int(wanted) : kPartMaxSparkPool;
  // Past the renderer's budget both pools shrink alike to what is left;
  // spawning stops at a full pool, so the spray only thins out.
  const size_t need = PoolBytes(particles, p.mParticle.mnStackSize) + PoolBytes(sparks, p.mSparks.mnStackSize);
  // This spray's own former pools are already given back here. The comparison keeps the unsigned
  // subtraction from wrapping.
  const size_t left = gnPoolBytes < kPartPoolBudget ? kPartPoolBudget - gnPoolBytes : 0;
  if (need > left)
  {
    // need is above zero here, so part is below 1: 48 MB wanted with 12 MB left gives 0.25, and
    // 4096 particles become 1024. With nothing left both pools are empty.
    const double part = (double)left / (double)need;
    particles = int(particles * part);
    sparks = int(sparks * part);
    HostLog(eLogWarning,
            "Particle spray of Effector '%s' cut to %d particles and %d sparks (all sprays hold at most %d MB)\n",
            mpEffector ? mpEffector->mName : "", particles, sparks, int(kPartPoolBudget >> 20));
  }
  MakePool(mParticles, particles, p.mParticle.mnStackSize);
  MakePool(mSparks, sparks, p.mSparks.mnStackSize);
  // Set even for empty pools, so mfSimulate does not try again every frame.
  mbPools = 1;
}

size_t CREParticleSpray::mfPoolBytes()
{
  return gnPoolBytes;
}

CREBase* CREParticleSpray::mfDuplicate() const
{
  CREParticleSpray* copy = new CREParticleSpray;
  copy->mParams = mParams;
  copy->mnFlags = mnFlags;
  copy->mpEffector = mpEffector;
  // Comes after the parameters, which size the pools, and after mpEffector, which the warning
  // names. Live particles and counts are not copied.
  copy->mfAllocPools();
  return copy;
}

int CREParticleSpray::mfIsPlaying(SRenderObject*, float)
{
  return !(mnEmitted > 0 && mnAlive + mnAliveSparks == 0);
}

SParticleStats ParticleStats()
{
  return gStats.mbUsed && gStats.mnFrame == CurrentFrame() ? gStats.mStats : SParticleStats{};
}

// The reference is to shared counters that restart in the next frame, so fetch it anew each frame.
SParticleStats& ParticleStatsForFrame()
{
  if (!gStats.mbUsed || gStats.mnFrame != CurrentFrame())
    gStats = {{}, CurrentFrame(), true};
  return gStats.mStats;
}

void ParticleStatusLines(TfnStatusLine print, void* context)
{
  const SParticleStats s = ParticleStats();
  const SStatusLine lines[] = {{"Num Indices: %i\n", s.mnIndices},
                               {"Num Verts: %i\n", s.mnVerts},
                               {"Num Render Particles: %i\n", s.mnRenderParticles},
                               {"Num Render Particle Sprays: %i\n", s.mnRenderSprays},
                               {"Num Occluding Particle Sprays: %i\n", s.mnOccludingSprays}};
  PrintStatusLines(lines, "\nParticles status info:\n", print, context);
}
