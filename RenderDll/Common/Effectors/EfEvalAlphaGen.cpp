// Alpha sources: each writes the alpha byte of every vertex of the batch.
#include <algorithm>

#include "RenderDll/Common/Effectors/EfEvalColors.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
void FillAlpha(SRenderBuffer& rb, uint8_t alpha)
{
  for (int i = 0; i < rb.mnVerts; i++)
    rb.mpOutColors[i][3] = alpha;
}

// Identity and Fixed colour sources have written the alpha already.
bool RgbWroteAlpha(const SEfLayer& layer)
{
  return layer.meRgbGen == eRGB_Identity || layer.meRgbGen == eRGB_Fixed;
}

void AlphaIdentity(SRenderBuffer& rb, const SEfLayer& layer)
{
  if (!RgbWroteAlpha(layer))
    FillAlpha(rb, 255);
}

template <bool kInverted>
void AlphaObject(SRenderBuffer& rb, const SEfLayer&)
{
  if (!gEval.mpObject)
    return;
  const uint8_t a = gEval.mpObject->mColor[3];
  FillAlpha(rb, kInverted ? (uint8_t)(255 - a) : a);
}

void AlphaFromClient(SRenderBuffer& rb, const SEfLayer& layer)
{
  if (layer.meRgbGen == eRGB_FromClient)
    return;
  for (int i = 0; i < rb.mnVerts; i++)
    rb.mpOutColors[i][3] = rb.mpClientColors[i][3];
}

void AlphaWave(SRenderBuffer& rb, const SEfLayer& layer)
{
  FillAlpha(rb, ToByte(EvalWaveForm(&layer.mAlphaWave) * 255.0f));
}

void AlphaFixed(SRenderBuffer& rb, const SEfLayer& layer)
{
  if (layer.meRgbGen != eRGB_Fixed)
    FillAlpha(rb, layer.mColor[3]);
}

// The highlight of a light in direction l, seen from the eye.
inline float Highlight(const SEvalVec& l, const SEvalVec& n, const SEvalVec& eye, const float* p, float shininess)
{
  const SEvalVec r = EvalReflect(l, n);
  const SEvalVec v = EvalNormalize({eye.x - p[0], eye.y - p[1], eye.z - p[2]});
  return EvalSpecularTerm(EvalDot(r, v), shininess);
}

void AlphaSpecular(SRenderBuffer& rb, const SEfLayer&)
{
  const SEvalVec l = EvalVec(gEval.mSpecularDir);
  const SEvalVec eye = EvalVec(gEval.mEye);
  const float shininess = EvalVarFloat(CV_r_Shininess);
  for (int i = 0; i < rb.mnVerts; i++)
  {
    const float term = Highlight(l, EvalVec(rb.mpNormals[i]), eye, rb.mpPositions[i], shininess);
    rb.mpOutColors[i][3] = ToByte(term * 255.0f);
  }
}

// Adds one dynamic light's highlight, fading to nothing at its radius.
void AddLightSpecular(SRenderBuffer& rb, const SDynLight& light, float shininess)
{
  const SEvalVec eye = EvalVec(gEval.mEye);
  const float radius = light.mfRadius;
  if (!(radius > 0.0f))
    return;
  for (int i = 0; i < rb.mnVerts; i++)
  {
    const float* p = rb.mpPositions[i];
    const SEvalVec q = {light.mObjOrigin[0] - p[0], light.mObjOrigin[1] - p[1], light.mObjOrigin[2] - p[2]};
    const float distSq = EvalDot(q, q);
    if (distSq > radius)
      continue;
    const float attenuation = (radius - distSq) / radius;
    const float term = Highlight(EvalNormalize(q), EvalVec(rb.mpNormals[i]), eye, p, shininess);
    // A term past 1 (unit-less normals) saturates here as it does without
    // the light, instead of wrapping through an int conversion.
    const int sum = ToByte(term * attenuation * 255.0f) + rb.mpOutColors[i][3];
    rb.mpOutColors[i][3] = (uint8_t)std::min(sum, 255);
  }
}

void AlphaDynSpecular(SRenderBuffer& rb, const SEfLayer& layer)
{
  if (gEval.mnViewFlags & kViewNoDynSpecular)
  {
    FillAlpha(rb, 0);
    return;
  }
  AlphaSpecular(rb, layer);
  const float shininess = EvalVarFloat(CV_r_Shininess);
  for (int l = 0; l < gEval.mnLights; l++)
    if (!(gEval.mpLights[l].mnFlags & kLightNoObjects))
      AddLightSpecular(rb, gEval.mpLights[l], shininess);
}

float HighestZ(const SRenderBuffer& rb)
{
  float top = -99999.0f;
  for (int i = 0; i < rb.mnVerts; i++)
    top = std::max(top, rb.mpPositions[i][2]);
  return top;
}

// From the first decay value at the top of the batch to the second at the
// decay height below it. A height of 0 or less has no slope: the top gets
// the first value and everything below it the second.
void AlphaVertDecay(SRenderBuffer& rb, const SEfLayer& layer)
{
  const float a0 = layer.mDecay[0], a1 = layer.mDecay[1];
  const float height = (float)layer.mnDecayTime;
  const float top = HighestZ(rb);
  for (int i = 0; i < rb.mnVerts; i++)
  {
    const float below = top - rb.mpPositions[i][2];
    float f = height > 0.0f ? 1.0f - below / height : (below > 0.0f ? 0.0f : 1.0f);
    f = std::max(f, 0.0f);
    rb.mpOutColors[i][3] = ToByte(a1 + (a0 - a1) * f);
  }
}

void AlphaNone(SRenderBuffer&, const SEfLayer&) {}
}  // namespace

// By source number; 4, 7-10 and 14 write nothing.
const TfnColorGen gAlphaGens[kAlphaGens] = {
    AlphaIdentity,    AlphaObject<false>, AlphaObject<true>, AlphaFromClient, AlphaNone,
    AlphaSpecular,    AlphaWave,          AlphaNone,         AlphaNone,       AlphaNone,
    AlphaNone,        AlphaFixed,         AlphaDynSpecular,  AlphaVertDecay,  AlphaNone,
};
