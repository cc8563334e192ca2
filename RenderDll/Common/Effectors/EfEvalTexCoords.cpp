// Texture coordinates of a layer's slots: a generator, then up to four
// modifier stages, each working on what the one before left.
#include <cmath>
#include <cstring>
#include <iterator>

#include "RenderDll/Common/Effectors/EfEvalInternal.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
using TfnTexGen = void (*)(SRenderBuffer& rb, TRBVec2* out);
using TfnTexMod = void (*)(SRenderBuffer& rb, const SEfTexMod& mod, TRBVec2* tc);

void GenZero(SRenderBuffer& rb, TRBVec2* out)
{
  memset(out, 0, sizeof(TRBVec2) * (size_t)rb.mnVerts);
}

void GenLightmap(SRenderBuffer& rb, TRBVec2* out)
{
  // Copied rather than used in place, because the modifiers rewrite the output and other slots may
  // need the same source again.
  memcpy(out, rb.mpLmTexCoords, sizeof(TRBVec2) * (size_t)rb.mnVerts);
}

void GenTexture(SRenderBuffer& rb, TRBVec2* out)
{
  memcpy(out, rb.mpBaseTexCoords, sizeof(TRBVec2) * (size_t)rb.mnVerts);
}

void GenEnvironment(SRenderBuffer& rb, TRBVec2* out)
{
  const SEvalVec eye = EvalVec(gEval.mEye);
  for (int i = 0; i < rb.mnVerts; i++)
  {
    const float* p = rb.mpPositions[i];
    // For a vertex exactly at the eye the vector stays zero, the reflection is zero too, and the
    // coordinates become (0.5, 0.5).
    const SEvalVec v = EvalNormalize({eye.x - p[0], eye.y - p[1], eye.z - p[2]});
    const SEvalVec r = EvalReflect(v, EvalVec(rb.mpNormals[i]));
    // Components in -1..1 are mapped to 0..1, with z flipped: r.y = 0.5 gives 0.75, while r.z =
    // 0.5 gives 0.25.
    out[i][0] = 0.5f + 0.5f * r.y;
    out[i][1] = 0.5f - 0.5f * r.z;
  }
}

void GenSphereMap(SRenderBuffer& rb, TRBVec2* out)
{
  const float* m = gEval.mModelView;
  for (int i = 0; i < rb.mnVerts; i++)
  {
    const float* n = rb.mpNormals[i];
    // Elements 0, 4, 8 and 1, 5, 9 turn the normal into the first two view components. The
    // translation elements are left out because a normal is a direction.
    out[i][0] = 0.5f * (1.0f + n[0] * m[0] + n[1] * m[4] + n[2] * m[8]);
    out[i][1] = 0.5f * (1.0f - (n[0] * m[1] + n[1] * m[5] + n[2] * m[9]));
  }
}

// The object's own axes; without an object, those of the context (the
// identity unless the pipeline set others).
void GenSphereMapEnvironment(SRenderBuffer& rb, TRBVec2* out)
{
  const float(*a)[3] = gEval.mpObject ? gEval.mpObject->mAxes : gEval.mAxes;
  for (int i = 0; i < rb.mnVerts; i++)
  {
    const float* n = rb.mpNormals[i];
    // The normal's components weigh the three axes, which rotates it out of the object's space;
    // only the x and y of the result are used.
    out[i][0] = 0.5f * (1.0f + n[0] * a[0][0] + n[1] * a[1][0] + n[2] * a[2][0]);
    out[i][1] = 0.5f * (1.0f + n[0] * a[0][1] + n[1] * a[1][1] + n[2] * a[2][1]);
  }
}

// Indexed by meTexGen, so the order must follow that enumeration; EvalSlot takes its range check
// from the length of this table.
const TfnTexGen gTexGens[] = {GenZero, GenLightmap, GenTexture, GenEnvironment, GenSphereMap,
                              GenSphereMapEnvironment};

void ModTransform(SRenderBuffer& rb, const SEfTexMod& mod, TRBVec2* tc)
{
  for (int i = 0; i < rb.mnVerts; i++)
  {
    // Both inputs are read first, since the second line needs the old s after the first has
    // overwritten it.
    const float s = tc[i][0], t = tc[i][1];
    tc[i][0] = s * mod.mVecU[0] + t * mod.mVecV[0] + mod.mfU;
    tc[i][1] = s * mod.mVecU[1] + t * mod.mVecV[1] + mod.mfV;
  }
}

void ModTurbulence(SRenderBuffer& rb, const SEfTexMod& mod, TRBVec2* tc)
{
  const float* sine = gWaveTables[eWT_Sin];
  const float n = gEval.mfTime * mod.mWave.mfFreq + mod.mWave.mfPhase;
  const float amp = mod.mWave.mfAmp;
  for (int i = 0; i < rb.mnVerts; i++)
  {
    // Each coordinate is bent by the other's old value, hence the two copies. The factor 0.125
    // spreads one period of the sine over 8 texture units.
    const float s = tc[i][0], t = tc[i][1];
    tc[i][0] = s + sine[WaveIndex(t * 0.125f + n)] * amp;
    tc[i][1] = t + sine[WaveIndex(s * 0.125f + n)] * amp;
  }
}

void Offset(SRenderBuffer& rb, TRBVec2* tc, float ds, float dt)
{
  for (int i = 0; i < rb.mnVerts; i++)
  {
    tc[i][0] += ds;
    tc[i][1] += dt;
  }
}

void Scale(SRenderBuffer& rb, TRBVec2* tc, float ps, float pt, float centre)
{
  for (int i = 0; i < rb.mnVerts; i++)
  {
    // The centre is the point that does not move: with centre 0.5 and factor 2, 0.5 stays and 0.75
    // becomes 1.0.
    tc[i][0] = (tc[i][0] - centre) * ps + centre;
    tc[i][1] = (tc[i][1] - centre) * pt + centre;
  }
}

// The fraction of the distance run so far, in (-1, 0].
float ScrollPhase(float speed)
{
  // Taking off whole repeats leaves a repeating texture looking the same and keeps the offset
  // small as time grows. A distance of 2.25 gives 2.25 - 3 = -0.75, and exactly 2 gives 0.
  const float x = gEval.mfTime * speed;
  return x - std::ceil(x);
}

void ModScroll(SRenderBuffer& rb, const SEfTexMod& mod, TRBVec2* tc)
{
  Offset(rb, tc, ScrollPhase(mod.mfU), ScrollPhase(mod.mfV));
}

void ModConstScroll(SRenderBuffer& rb, const SEfTexMod& mod, TRBVec2* tc)
{
  Offset(rb, tc, mod.mfU, mod.mfV);
}

void ModScale(SRenderBuffer& rb, const SEfTexMod& mod, TRBVec2* tc)
{
  // Scales about the origin of the texture, unlike the stretch below, which holds the middle at
  // 0.5.
  Scale(rb, tc, mod.mfU, mod.mfV, 0.0f);
}

// A wave of 0 would stretch without limit: the coordinates then stay.
void ModStretch(SRenderBuffer& rb, const SEfTexMod& mod, TRBVec2* tc)
{
  const float w = EvalWaveForm(&mod.mWave);
  // The reciprocal makes the image grow with the wave: a value of 2 halves the coordinates'
  // distance from the middle, so the image looks twice as large.
  const float p = w != 0.0f ? 1.0f / w : 1.0f;
  Scale(rb, tc, p, p, 0.5f);
}

void ModRotate(SRenderBuffer& rb, const SEfTexMod& mod, TRBVec2* tc)
{
  // The angle in table steps: 1024 per turn of 360 degrees, backwards.
  const float steps = gEval.mfTime * mod.mfU * -2.8444f;
  // Converting a float outside the 64-bit range is undefined, so a huge angle is replaced by 0.
  // NaN fails the comparison and ends up there too.
  const int64_t i = std::fabs(steps) < 4.6e18f ? (int64_t)steps : 0;
  // The mask wraps negative steps as well, so -1 reads the last entry and no separate sign
  // handling is needed.
  const float sn = gWaveTables[eWT_Sin][i & kWaveTableMask];
  // A quarter turn is 256 of the 1024 steps, and the sine read that far ahead is the cosine.
  const float cs = gWaveTables[eWT_Sin][(i + 256) & kWaveTableMask];
  for (int v = 0; v < rb.mnVerts; v++)
  {
    const float a = tc[v][0] - 0.5f;
    const float b = tc[v][1] + 0.5f;
    tc[v][0] = b * sn - a * cs + 0.5f;
    tc[v][1] = a * sn + b * cs + 0.5f;
  }
}

// Indexed by meType, in the enumeration's order. The null entry is not called, because EvalSlot
// stops at eTM_None first.
const TfnTexMod gTexMods[] = {nullptr, ModTransform, ModTurbulence, ModScroll, ModConstScroll,
                              ModScale, ModStretch, ModRotate};

void EvalSlot(SRenderBuffer& rb, const SEfTexSlot& slot, TRBVec2* out)
{
  // The unsigned cast turns a negative number into a huge one, so one comparison covers both ends
  // of the table.
  if ((unsigned)slot.meTexGen >= std::size(gTexGens))
    HostFatal("ERROR: invalid eEvalTC '%d' specified for Effector\n", slot.meTexGen);
  // The generator has to run first: it fills the output for every vertex, and the modifiers read
  // and rewrite those values.
  gTexGens[slot.meTexGen](rb, out);
  for (const SEfTexMod& mod : slot.mTexMods)
  {
    // The first empty stage ends the chain, so a stage placed after a gap is not run.
    if (mod.meType == eTM_None)
      break;
    if ((unsigned)mod.meType >= std::size(gTexMods))
      HostFatal("ERROR: unknown TexMod '%d' in Effector '%s'\n", mod.meType, EvalEffectorName());
    gTexMods[mod.meType](rb, mod, out);
  }
}
}  // namespace

void EvalTexCoords(SEfLayer* layer)
{
  SRenderBuffer& rb = EvalBuffer();
  // A slot without a current texture is skipped and its output coordinates keep their old
  // contents. An animated slot's frame must therefore be chosen before this call, since that sets
  // mpTexture.
  for (int s = 0; s < kEfLayerSlots; s++)
    if (layer->mSlots[s].mpTexture)
      EvalSlot(rb, layer->mSlots[s], rb.mpOutTexCoords[s]);
}
