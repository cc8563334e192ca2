// The visibility test of a spray, which is also where it lives: the frame's
// simulation step runs first (once per frame however often the spray is
// tested), then the end of the spray is told to the host, then the box of
// what is alive is tested against the view.
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/CREParticleSpray.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
void Extend(SVec3& mins, SVec3& maxs, const SVec3& p)
{
  for (int a = 0; a < 3; a++)
  {
    mins[a] = p[a] < mins[a] ? p[a] : mins[a];
    maxs[a] = p[a] > maxs[a] ? p[a] : maxs[a];
  }
}

// The trail entry a particle of this kind is drawn from, or null.
const SVec3* DrawnTrail(const SParticle& p, const SParticleInfo& info)
{
  if (info.mePrimitive == ePP_Lines)
    return &p.mpTrail[0];
  if (info.mePrimitive == ePP_PolySegs || info.mePrimitive == ePP_Beam)
    return &p.mpTrail[info.mnStackSize - 1];
  return nullptr;
}

// The box of the live particles, widened by half the largest quad so a
// quad reaching into the view from outside keeps the spray; false when
// nothing is alive.
bool SprayBounds(const CREParticleSpray& spray, SVec3& mins, SVec3& maxs)
{
  if (!spray.mpFirst)
    return false;
  mins = maxs = spray.mpFirst->mPos;
  float size = 0.0f;
  for (const SParticle* p = spray.mpFirst; p; p = p->mpNext)
  {
    const SParticleInfo& info = p->mbSpark ? spray.mParams.mSparks : spray.mParams.mParticle;
    Extend(mins, maxs, p->mPos);
    if (const SVec3* trail = DrawnTrail(*p, info))
      Extend(mins, maxs, *trail);
    const float s = p->mfSize < 0.0f ? -p->mfSize : p->mfSize;
    size = s > size ? s : size;
  }
  const SVec3 margin = {size * 0.5f, size * 0.5f, size * 0.5f};
  mins -= margin;
  maxs += margin;
  return true;
}
}  // namespace

void CREParticleSpray::mfPrepare(SRenderObject* object)
{
  const int frame = gRenderer ? gRenderer->mPipe.mnRenderFrame : 0;
  if (!mbSimulated || mnSimFrame != frame)
  {
    mfSimulate(object);
    mnSimFrame = frame;
    mbSimulated = 1;
  }
  mfCheckEnd(object);
}

int CREParticleSpray::mfCullTest(SRenderObject* object)
{
  mfPrepare(object);
  if (CV_r_NoCull.mnValue)
    return 0;
  if (CV_r_NoParticles.mnValue)
    return 1;
  ParticleStatsForFrame().mnOccludingSprays++;
  SVec3 mins, maxs;
  if (!gRenderer || !SprayBounds(*this, mins, maxs))
    return 1;
  const SVec3 origin = mfOriginOf(object);
  return RenderBoxInView(gRenderer->mView, mins + origin, maxs + origin) ? 0 : 1;
}

void CREParticleSpray::mfCheckEnd(SRenderObject* object) const
{
  if (!object)
    return;
  const bool burntOut = mParams.mfLife < 0.0f && !mpFirst;
  const float now = gRenderer ? gRenderer->mfFrameTime : 0.0f;
  const bool timeUp = mParams.mfLife > 0.0f && now - object->mfStartTime >= mParams.mfLife;
  if (burntOut || timeUp)
    object->mbSeqFinished = 1;
}
