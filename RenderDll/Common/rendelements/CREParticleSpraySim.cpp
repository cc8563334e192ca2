// The simulation step of a spray: update the live particles, emit, spawn,
// collide and throw sparks.
#include <climits>

#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderRandom.h"
#include "RenderDll/Common/rendelements/CREParticleSpray.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
// What particles collide with in the world.
constexpr int kParticleTraceContents = 0x119;
// A trace that stops short of this part of the move hit something.
constexpr float kTraceHit = 0.99f;
// How far before a plane a stopped particle is left.
constexpr float kPlaneGap = 0.1f;

SVec3 Around(const SVec3& base, const SVec3& spread)
{
  return {RenderRandAround(base.x, spread.x), RenderRandAround(base.y, spread.y),
          RenderRandAround(base.z, spread.z)};
}

SVec3 ObjectOrigin(const SRenderObject* object)
{
  return object ? SVec3{object->mOrigin[0], object->mOrigin[1], object->mOrigin[2]} : SVec3{};
}

// Frames of a new particle's life: at least one, so its steps are finite,
// and within what an int counts.
int LifeFrames(float frames)
{
  constexpr float kMost = 1.0e9f;
  if (!(frames >= 1.0f))
    return 1;
  return frames < kMost ? int(frames) : int(kMost);
}

float Clamp01(float v)
{
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

void SpawnColors(SParticle& p, const SParticleInfo& info)
{
  for (int c = 0; c < 4; c++)
  {
    const float start = Clamp01(RenderRandAround(info.mStartColor[c], info.mVarStartColor[c]));
    const float end = Clamp01(RenderRandAround(info.mEndColor[c], info.mVarEndColor[c]));
    p.mColor[c] = p.mPrevColor[c] = start;
    p.mColorStep[c] = (end - start) / float(p.mnLife);
  }
}

// The view's forward axis, or +x without a renderer.
SVec3 ViewForward()
{
  return gRenderer ? gRenderer->mView.mForward : SVec3{1.0f, 0.0f, 0.0f};
}

// The direction and speed of a new particle: along the object's beam for
// beam particles, else from the emission angles.
SVec3 SpawnVelocity(const SParticleInfo& info, const SRenderObject* object, bool beam)
{
  const float speed = RenderRandAround(info.mfSpeed, info.mfVarSpeed);
  SVec3 dir;
  if (beam)
  {
    const SVec3 start = {object->mCamOrigin[0], object->mCamOrigin[1], object->mCamOrigin[2]};
    if (!MathNormalizeTo(ObjectOrigin(object) - start, dir))
      dir = ViewForward();
    return dir * speed;
  }
  const SVec3 angles = {-RenderRandAround(info.mfPitch, info.mfVarPitch), RenderRandAround(info.mfYaw, info.mfVarYaw),
                        0.0f};
  MathAnglesToAxes(angles, &dir, nullptr, nullptr);
  return dir * speed;
}

// Where a particle's move between two positions meets the spray's plane,
// as a part of the move; false when it does not cross it downwards.
bool PlaneCrossing(const SParticleSprayParams& params, const SVec3& from, const SVec3& to, const SVec3& base,
                   float* part)
{
  const SVec3 plane = params.mPlaneOffs + base;
  const float d0 = Dot(from - plane, params.mPlaneAxis);
  const float d1 = Dot(to - plane, params.mPlaneAxis);
  if (!(d0 >= 0.0f && d1 <= 0.0f))
    return false;
  // Resting on the plane without moving across it: stays where it is.
  *part = d0 > d1 ? (d0 - kPlaneGap) / (d0 - d1) : 0.0f;
  return true;
}

bool TraceCrossing(const SVec3& from, const SVec3& to, SRenderObject* object, float* part)
{
  if (!gHost.mfnTrace)
    return false;
  STraceResult result{};
  const float zero[3] = {0.0f, 0.0f, 0.0f};
  const float start[3] = {from.x, from.y, from.z};
  const float end[3] = {to.x, to.y, to.z};
  const STraceResult* hit = gHost.mfnTrace(&result, start, zero, zero, end, object, kParticleTraceContents);
  if (!hit || !(hit->mfFraction < kTraceHit))
    return false;
  *part = hit->mfFraction;
  return true;
}

// Wave and Whirl run on the frame time, so their waves repeat as any wave at
// the frame time does (Clamp would stop them for good after one period);
// Squeeze runs along the particle's life and honours Clamp.
void MoveStage(SParticle& p, const SPartMoveStage& stage, float time)
{
  switch (stage.meType)
  {
    case ePM_Wave: p.mPos += p.mMoveDir * EvalWaveFormAt(&stage.mWave, time); break;
    case ePM_Whirl:
    {
      SVec3 axis;
      if (MathNormalizeTo(p.mMoveDir, axis))
        MathRotateAroundAxis(p.mPos, axis, p.mPos, EvalWaveFormAt(&stage.mWave, time));
      break;
    }
    case ePM_Squeeze:
      p.mPos *= EvalWaveForm2(&stage.mWave, float(p.mnLife) / float(p.mnInitLife));
      break;
  }
}
}  // namespace

SVec3 CREParticleSpray::mfOriginOf(const SRenderObject* object) const
{
  return (mnFlags & kPartRelative) ? ObjectOrigin(object) : SVec3{};
}

// Where a new particle starts: where a spark is thrown, the object's beam
// start for beam particles, else the emission point with its spread (in the
// world when positions are not relative).
SVec3 CREParticleSpray::mfSpawnPos(const SVec3* at, const SRenderObject* object, bool beam) const
{
  if (at)
    return *at;
  const SVec3 spread = Around(mParams.mStartPos, mParams.mVarStartPos);
  if (beam)
    return spread + SVec3{object->mCamOrigin[0], object->mCamOrigin[1], object->mCamOrigin[2]} - mfOriginOf(object);
  return (mnFlags & kPartRelative) ? spread : spread + ObjectOrigin(object);
}

SParticle* CREParticleSpray::mfSpawn(const SParticleInfo& info, SParticlePool& pool, const SVec3* at,
                                     SRenderObject* object)
{
  SParticle* p = pool.mpFree;
  if (!p)
    return nullptr;
  pool.mpFree = p->mpNext;
  const bool beam = !at && object && info.mePrimitive == ePP_Beam;
  p->mPos = p->mBasePos = mfSpawnPos(at, object, beam);
  for (int i = 0; i < pool.mnStack; i++)
    p->mpTrail[i] = p->mPos;
  p->mVelocity = SpawnVelocity(info, object, beam);
  p->mMoveDir = Around(info.mDir, info.mVarDir);
  p->mnLife = p->mnInitLife = LifeFrames(RenderRandAround(float(info.mnLife), float(info.mnVarLife)));
  SpawnColors(*p, info);
  p->mfSize = RenderRandAround(info.mfStartSize, info.mfVarStartSize);
  p->mfSizeStep = (RenderRandAround(info.mfEndSize, info.mfVarEndSize) - p->mfSize) / float(p->mnLife);
  p->mbSpark = &pool == &mSparks;
  p->mpPrev = mpLast;
  p->mpNext = nullptr;
  (mpLast ? mpLast->mpNext : mpFirst) = p;
  mpLast = p;
  (p->mbSpark ? mnAliveSparks : mnAlive)++;
  return p;
}

void CREParticleSpray::mfRelease(SParticle& p)
{
  (p.mpPrev ? p.mpPrev->mpNext : mpFirst) = p.mpNext;
  (p.mpNext ? p.mpNext->mpPrev : mpLast) = p.mpPrev;
  SParticlePool& pool = p.mbSpark ? mSparks : mParticles;
  (p.mbSpark ? mnAliveSparks : mnAlive)--;
  p.mpPrev = nullptr;
  p.mpNext = pool.mpFree;
  pool.mpFree = &p;
}

void CREParticleSpray::mfUpdate(SParticle& p, const SParticleInfo& info, SRenderObject* object)
{
  const int stack = p.mbSpark ? mSparks.mnStack : mParticles.mnStack;
  for (int i = stack - 1; i > 0; i--)
    p.mpTrail[i] = p.mpTrail[i - 1];
  p.mpTrail[0] = p.mPos;
  p.mBasePos += p.mVelocity;
  p.mPos = p.mBasePos;
  const float time = gRenderer ? gRenderer->mfFrameTime : 0.0f;
  for (int i = 0; i < info.mnMoveStages; i++)
    MoveStage(p, info.mMoves[i], time);
  if (info.mfSqueeze != 0.0f)
  {
    const float k = float(p.mnLife) / float(p.mnInitLife) * info.mfSqueeze;
    p.mPos.x *= k;
    p.mPos.y *= k;
  }
  p.mVelocity += info.mForce;
  for (int c = 0; c < 4; c++)
  {
    p.mPrevColor[c] = p.mColor[c];
    p.mColor[c] += p.mColorStep[c];
  }
  p.mnLife--;
  p.mfSize += p.mfSizeStep;
  if (!p.mbSpark && mParams.meCollide != ePC_None)
    mfCollide(p, object);
}

// A particle that hits the plane or the world stops there, dies and throws
// its sparks.
void CREParticleSpray::mfCollide(SParticle& p, SRenderObject* object)
{
  const SVec3 origin = mfOriginOf(object);
  const SVec3 from = p.mpTrail[0] + origin, to = p.mPos + origin;
  float part = 0.0f;
  const bool hit = mParams.meCollide == ePC_Plane ? PlaneCrossing(mParams, from, to, ObjectOrigin(object), &part)
                                                   : TraceCrossing(from, to, object, &part);
  if (!hit)
    return;
  p.mPos = p.mpTrail[0] + (p.mPos - p.mpTrail[0]) * part;
  p.mnLife = 0;
  for (int i = 0; i < mParams.mnNumSparks; i++)
    mfSpawn(mParams.mSparks, mSparks, &p.mPos, object);
}

void CREParticleSpray::mfSimulate(SRenderObject* object)
{
  if (!mbPools)
    mfAllocPools();
  // Particles born during this pass (sparks) wait for the next frame.
  SParticle* const last = mpLast;
  for (SParticle *p = mpFirst, *next; p; p = next)
  {
    next = p->mpNext;
    const bool end = p == last;
    mfUpdate(*p, p->mbSpark ? mParams.mSparks : mParams.mParticle, object);
    if (p->mnLife <= 0)
      mfRelease(*p);
    if (end)
      break;
  }
  const float emits = RenderRandAround(float(mParams.mnEmits), float(mParams.mnVarEmits));
  int n = emits > 0.0f ? (emits < float(kPartMaxParticles) ? int(emits) : kPartMaxParticles) : 0;
  if (mParams.mfLife < 0.0f)
  {
    const int left = mParams.mnTotalParticles - mnEmitted;
    n = n < left ? n : (left > 0 ? left : 0);
  }
  mnEmitted = n < INT_MAX - mnEmitted ? mnEmitted + n : INT_MAX;
  for (int i = 0; i < n && mnAlive < mParams.mnTotalParticles; i++)
    if (!mfSpawn(mParams.mParticle, mParticles, nullptr, object))
      break;
}
