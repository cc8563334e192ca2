// Lightning in the sky: flashes at random delays, each a bolt at a random
// place over the horizon that brightens the sky while it lasts, followed by
// its thunder after a random sound delay.
#include <cmath>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLSky.h"

namespace
{
// How long a flash stays lit.
constexpr float kFlashSeconds = 0.2f;
// The bolt's height over the horizon, in degrees of elevation.
constexpr float kBoltLowest = 10.0f, kBoltHighest = 40.0f;
constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr const char* kThunderSound = "thunder";

// A value in min..max (either order) from the state's generator.
float Between(SLightningState& state, float a, float b)
{
  state.mnSeed = state.mnSeed * 1664525u + 1013904223u;
  const float unit = float(state.mnSeed >> 8) / float(1u << 24);
  return a + (b - a) * unit;
}

void StartFlash(SLightningState& state, float now)
{
  const SEfLightning& l = CEffector::mLightning;
  const float yaw = Between(state, 0.0f, 360.0f) * kDegrees;
  const float pitch = Between(state, kBoltLowest, kBoltHighest) * kDegrees;
  state.mDir = {std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw), std::sin(pitch)};
  state.mfDistance = Between(state, l.mfDistanceMin, l.mfDistanceMax);
  state.mnFlags |= kLightningLit;
  state.mfFlashEnd = now + kFlashSeconds;
  state.mfThunderTime = now + Between(state, l.mfSndDelayMin, l.mfSndDelayMax);
  state.mbThunderDue = 1;
  state.mfNextFlash = now + Between(state, l.mfDelayMin, l.mfDelayMax);
}
}  // namespace

void CRender3DOpenGL::mfUpdateLightning()
{
  SLightningState& state = mLightning;
  const float now = mfFrameTime;
  // A clock that went back (a new level, a restarted demo) starts over.
  if (!state.mbScheduled || now < state.mfLastTime)
  {
    state.mfNextFlash = now + Between(state, CEffector::mLightning.mfDelayMin, CEffector::mLightning.mfDelayMax);
    state.mbScheduled = 1;
  }
  state.mfLastTime = now;
  if (now >= state.mfNextFlash)
    StartFlash(state, now);
}

void CRender3DOpenGL::mfEndFlash()
{
  SLightningState& state = mLightning;
  const float now = mfFrameTime;
  if ((state.mnFlags & kLightningLit) && (now >= state.mfFlashEnd || now < state.mfLastTime))
    state.mnFlags &= ~kLightningLit;
  if (state.mbThunderDue && now >= state.mfThunderTime)
  {
    // The host hears of the thunder through the lightning record it shares:
    // the sound's handle, which it plays and clears.
    state.mbThunderDue = 0;
    CEffector::mLightning.mnReserved = gHost.mfnFindSound ? gHost.mfnFindSound(kThunderSound, 0) : 0;
  }
}

void CRender3DOpenGL::mfDrawBolt()
{
  CEffector* ef = CEffector::mLightning.mpEffector;
  if (!ef || !mpGLRB)
    return;
  const SLightningState& state = mLightning;
  const SVec3 eye = mView.mEye;
  const SVec3 centre = eye + state.mDir * state.mfDistance;
  const float half = state.mfDistance * 0.5f;
  const SVec3 left = mView.mLeft * half, up = mView.mUp * half;
  const SVec3 corners[4] = {centre + left + up, centre - left + up, centre - left - up, centre + left - up};
  static const float kST[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mfRB_Start(ef, nullptr);
  SRenderBuffer& rb = mpGLRB->mRB;
  for (int i = 0; i < 4; i++)
  {
    const SVec3 p = GLSkyPulledIn(eye, corners[i]);
    rb.mpPositions[i][0] = p.x;
    rb.mpPositions[i][1] = p.y;
    rb.mpPositions[i][2] = p.z;
    rb.mpBaseTexCoords[i][0] = kST[i][0];
    rb.mpBaseTexCoords[i][1] = kST[i][1];
    for (int c = 0; c < 4; c++)
      rb.mpClientColors[i][c] = 255;
  }
  static const uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; i++)
    rb.mpIndices[i] = kQuad[i];
  rb.mnVerts = 4;
  rb.mnIndices = 6;
  mfRB_End();
}
