// Vertex deformations of the current effector, moving positions in place
// along their normals.
#include "RenderDll/Common/Effectors/EfEvalInternal.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "Shared/Interface/ViewRecords.h"
#include "TavroDll/Geometry/MathLib.h"

namespace
{
// Moves one vertex by d along its normal.
inline void Push(float* p, const float* n, float d)
{
  p[0] += d * n[0];
  p[1] += d * n[1];
  p[2] += d * n[2];
}

// Vertices the effector keeps still: those on a surface edge, when it asks.
template <bool kKeepEdges>
inline bool Kept(const float* p)
{
  if constexpr (kKeepEdges)
    return std::bit_cast<uint32_t>(p[3]) != 0;
  else
    return false;
}

template <bool kKeepEdges>
void PushAll(SRenderBuffer& rb, float d)
{
  for (int i = 0; i < rb.mnVerts; i++)
    if (!Kept<kKeepEdges>(rb.mpPositions[i]))
      Push(rb.mpPositions[i], rb.mpNormals[i], d);
}

// A wave that runs over the vertices: the table is read at the frame's
// phase plus the vertex's own term.
template <bool kKeepEdges, bool kWithTexCoords>
void PushWave(SRenderBuffer& rb, const SEfDeform& def, const float* table, float scale)
{
  const SEfWave& w = def.mWave;
  const float base = gEval.mfTime * w.mfFreq + w.mfPhase;
  for (int i = 0; i < rb.mnVerts; i++)
  {
    float* p = rb.mpPositions[i];
    if (Kept<kKeepEdges>(p))
      continue;
    float sum = p[0] + p[1] + p[2];
    if constexpr (kWithTexCoords)
      sum += rb.mpBaseTexCoords[i][0] + rb.mpBaseTexCoords[i][1];
    const float d = table[WaveIndex(sum * def.mfDivInv + base)] * w.mfAmp * scale + w.mfLevel;
    Push(p, rb.mpNormals[i], d);
  }
}

template <bool kKeepEdges>
void DeformWave(SRenderBuffer& rb, const SEfDeform& def)
{
  const SEfWave& w = def.mWave;
  const float scale = EvalVarFloat(CV_r_WaveScale);
  if (w.meForm != eWF_Sin && w.meForm != eWF_Square && w.meForm != eWF_Triangle)
    HostFatal("ERROR: fWaveDeform_C called with invalid function '%d' in Effector '%s'\n", w.meForm,
              EvalEffectorName());
  if (w.mfFreq == 0.0f)
  {
    const float d = (gWaveTables[eWT_Sin][WaveIndex(w.mfPhase)] + w.mfLevel) * scale * w.mfAmp;
    PushAll<kKeepEdges>(rb, d);
  }
  else if (w.meForm == eWF_Square)
  {
    const float base = gEval.mfTime * w.mfFreq + w.mfPhase;
    PushAll<kKeepEdges>(rb, gWaveTables[eWT_Square][WaveIndex(base)] * w.mfAmp * scale + w.mfLevel);
  }
  else
    PushWave<kKeepEdges, false>(rb, def, gWaveTables[w.meForm - eWF_Sin], scale);
}

template <bool kKeepEdges>
void DeformBulge(SRenderBuffer& rb, const SEfDeform& def)
{
  PushWave<kKeepEdges, true>(rb, def, gWaveTables[eWT_Sin], EvalVarFloat(CV_r_WaveScale));
}

template <bool kKeepEdges>
void DeformSqueeze(SRenderBuffer& rb, const SEfDeform& def)
{
  PushAll<kKeepEdges>(rb, EvalWaveForm(&def.mWave));
}

// Away from the centre the element gave; a vertex at the centre stays.
// Without an object the wave runs from time 0.
void DeformFromCenter(SRenderBuffer& rb, const SEfDeform& def)
{
  const float start = gEval.mpObject ? gEval.mpObject->mfStartTime : 0.0f;
  const float d = EvalWaveForm2(&def.mWave, gEval.mfTime - start);
  for (int i = 0; i < rb.mnVerts; i++)
  {
    float* p = rb.mpPositions[i];
    float u[3] = {p[0] - gEval.mCenter[0], p[1] - gEval.mCenter[1], p[2] - gEval.mCenter[2]};
    const float length = FastSqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (length != 0.0f)
      for (float& c : u)
        c /= length;
    Push(p, u, d);
  }
}

using TfnDeform = void (*)(SRenderBuffer& rb, const SEfDeform& def);

// By type, then by whether edge vertices stay: [type][keep edges].
const TfnDeform gDeforms[][2] = {
    {nullptr, nullptr},
    {DeformWave<false>, DeformWave<true>},
    {DeformBulge<false>, DeformBulge<true>},
    {DeformSqueeze<false>, DeformSqueeze<true>},
    {DeformFromCenter, DeformFromCenter},
};
constexpr unsigned kDeformTypes = sizeof(gDeforms) / sizeof(gDeforms[0]);
}  // namespace

void EvalDeforms()
{
  SRenderBuffer& rb = EvalBuffer();
  const CEffector* ef = rb.mpEffector;
  const int keepEdges = (ef->mFlags & EF_NODEFORMEDGES) ? 1 : 0;
  for (int i = 0; i < ef->mDeforms.Num(); i++)
  {
    const SEfDeform& def = ef->mDeforms[i];
    if ((unsigned)def.meType >= kDeformTypes || !gDeforms[def.meType][0])
      HostFatal("Unknown deform type %d in Effector '%s'\n", def.meType, ef->mName);
    gDeforms[def.meType][keepEdges](rb, def);
  }
}
