// Fog factors of a fogged batch: how deep each vertex lies inside the fog
// volume, as seen from the eye.
#include <algorithm>
#include <cstring>

#include "RenderDll/Common/Effectors/EfEvalInternal.h"
#include "RenderDll/Common/Renderer/LevelFog.h"
#include "TavroDll/Geometry/MathLib.h"

namespace
{
// The distance factor, from the FogGen wave when the volume has one (kept
// in the volume for the batches after it).
float FogDistFactor(SLevelFog& fog)
{
  if (fog.mFogGen.meForm == eWF_None)
    return fog.mfDistFactor;
  const float w = std::max(EvalWaveForm(&fog.mFogGen), 1.0f);
  fog.mfDistFactor = fog.mnAxis != 0 ? 2.0f / (w * w) : 1.0f / w;
  return fog.mfDistFactor;
}

struct SFogPlane
{
  SEvalVec mNormal;  // in the object's space, scaled by the distance factor
  float mfDist;
};

SFogPlane ObjectFogPlane(SLevelFog& fog)
{
  const float k = FogDistFactor(fog);
  const SEvalVec n = EvalVec(fog.mPlaneNormal);
  SFogPlane plane;
  plane.mNormal = {EvalDot(EvalVec(gEval.mAxes[0]), n) * k, EvalDot(EvalVec(gEval.mAxes[1]), n) * k,
                   EvalDot(EvalVec(gEval.mAxes[2]), n) * k};
  plane.mfDist = (fog.mfPlaneDist - EvalDot(EvalVec(gEval.mOrigin), n)) * k;
  return plane;
}

float EyeDistance(const SEvalVec& eye, const float* p)
{
  const SEvalVec d = {eye.x - p[0], eye.y - p[1], eye.z - p[2]};
  return FastSqrt(EvalDot(d, d));
}

// kEyeInside: the eye is in the fog too, so the whole path counts.
template <bool kEyeInside>
void FillFactors(SRenderBuffer& rb, const SFogPlane& plane, float e)
{
  const SEvalVec eye = EvalVec(gEval.mEye);
  for (int i = 0; i < rb.mnVerts; i++)
  {
    const float* p = rb.mpPositions[i];
    const float h = EvalDot(plane.mNormal, EvalVec(p)) - plane.mfDist;
    float factor = 0.0f;
    if (h >= 0.0f)
    {
      const float length = EyeDistance(eye, p);
      if constexpr (kEyeInside)
        factor = (h + e) * length * 0.5f;
      else
        factor = h / (h - e) * length * h * 0.5f;
      factor = std::min(factor, 1.0f);
    }
    rb.mpFogFactors[i] = factor;
  }
}
}  // namespace

void EvalFogFactors()
{
  SRenderBuffer& rb = EvalBuffer();
  if (!rb.mpFog)
    return;
  if (EvalVarFloat(CV_r_NoFog) != 0.0f)
  {
    memset(rb.mpFogFactors, 0, sizeof(float) * (size_t)rb.mnVerts);
    return;
  }
  const SFogPlane plane = ObjectFogPlane(*rb.mpFog);
  const float e = EvalDot(plane.mNormal, EvalVec(gEval.mEye)) - plane.mfDist;
  if (e >= 0.0f)
    FillFactors<true>(rb, plane, e);
  else
    FillFactors<false>(rb, plane, e);
}
