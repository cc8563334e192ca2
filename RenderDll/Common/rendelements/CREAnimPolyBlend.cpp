// The animated poly blend: the sequences of its effector's layers advance
// with the object's time, and each quad is recorded under the frame it
// shows, so the back-end draws every frame's quads with their own texture.
#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"

namespace
{
constexpr float kCullRadius = 100.0f;
// No sequence is longer; a chain is never walked further.
constexpr int64_t kLongestSequence = 4096;
constexpr int kQuadIndices = 6;

bool SphereOutside(const SViewState& view, const float* origin, float radius)
{
  const SVec3 centre = {origin[0], origin[1], origin[2]};
  for (const SPlane& plane : view.mFrustum)
    if (Dot(plane.mNormal, centre) - plane.mfDist < -radius)
      return true;
  return false;
}

// Layers beyond the batch's run tables are drawn without runs.
int RecordedLayers(const CEffector& ef)
{
  return ef.mLayers.Num() < kRBLayerCopies ? ef.mLayers.Num() : kRBLayerCopies;
}

// The frame a layer shows now, when its first slot plays a sequence.
STexture* LayerFrame(const SEfLayer& layer)
{
  return layer.mSlots[0].mpFirstFrame ? layer.mSlots[0].mpTexture : nullptr;
}

// The quad whose indices start at `first` continues the layer's last run.
bool ContinuesRun(const SRenderBuffer& rb, int layer, const STexture* frame, int first)
{
  const int runs = rb.mnSeqRuns[layer];
  if (runs == 0)
    return false;
  const SRBSeqRun& last = rb.mSeqRuns[layer][runs - 1];
  return last.mpTexture == frame && last.mnFirstIndex + last.mnIndices == first;
}

// Whether `elapsed` seconds of the slot's sequence stay on its chain of
// frames. A ring (a looping sequence) never ends; a chain bent into a ring
// by mistake is walked no further than its length.
bool SequenceRuns(const SEfTexSlot& slot, float elapsed)
{
  if (!(slot.mfFrameTime > 0.0f) || !slot.mpFirstFrame || slot.mbLoop)
    return true;
  const double passed = (double)elapsed / (double)slot.mfFrameTime;
  const int64_t limit = slot.mnFrames > 0 && slot.mnFrames < kLongestSequence ? slot.mnFrames : kLongestSequence;
  const int64_t steps = passed > 0.0 ? (passed < (double)limit ? (int64_t)passed : limit) : 0;
  return slot.mfFrameAt(steps) != nullptr;
}
}  // namespace

void CREAnimPolyBlend::mfFillRB()
{
  gPolyBlendStats.mnAnimFills++;
  CRender3D* renderer = gRenderer;
  CEffector* ef = renderer && renderer->mpRB ? renderer->mpRB->mpEffector : nullptr;
  if (ef && renderer->mpCurObject)
    EvalAdvanceSequences(ef, renderer->mpCurObject, renderer->mfFrameTime);
  mfFillQuads();
}

// When a layer's runs are all taken and the quad needs one more, the quads so
// far are drawn first and the batch starts again.
void CREAnimPolyBlend::mfReserveQuad()
{
  CREPolyBlend::mfReserveQuad();
  SRenderBuffer& rb = *gRenderer->mpRB;
  CEffector* ef = rb.mpEffector;
  if (!ef)
    return;
  for (int i = 0; i < RecordedLayers(*ef); i++)
  {
    const STexture* frame = LayerFrame(ef->mLayers[i]);
    if (frame && rb.mnSeqRuns[i] >= kRBSeqRuns && !ContinuesRun(rb, i, frame, rb.mnIndices))
    {
      gRenderer->mfRB_End();
      gRenderer->mfRB_Start(ef, rb.mpFog);
      return;
    }
  }
}

void CREAnimPolyBlend::mfQuadWritten(int firstIndex)
{
  SRenderBuffer& rb = *gRenderer->mpRB;
  const CEffector* ef = rb.mpEffector;
  if (!ef)
    return;
  for (int i = 0; i < RecordedLayers(*ef); i++)
  {
    STexture* frame = LayerFrame(ef->mLayers[i]);
    if (!frame)
      continue;
    if (ContinuesRun(rb, i, frame, firstIndex))
      rb.mSeqRuns[i][rb.mnSeqRuns[i] - 1].mnIndices += kQuadIndices;
    else if (rb.mnSeqRuns[i] < kRBSeqRuns)
      rb.mSeqRuns[i][rb.mnSeqRuns[i]++] = {frame, firstIndex, kQuadIndices};
  }
}

int CREAnimPolyBlend::mfCullTest(SRenderObject* object)
{
  gPolyBlendStats.mnAnimCullTests++;
  if (!object || !gRenderer || CV_r_NoCull.mnValue)
    return 0;
  return SphereOutside(gRenderer->mView, object->mOrigin, kCullRadius) ? 1 : 0;
}

// Over once any layer's sequence has played past its last frame.
int CREAnimPolyBlend::mfIsPlaying(SRenderObject* object, float time)
{
  const CEffector* ef = object ? object->mpEffector : nullptr;
  if (!ef)
    return 1;
  for (int i = 0; i < ef->mLayers.Num(); i++)
    for (const SEfTexSlot& slot : ef->mLayers[i].mSlots)
      if (!SequenceRuns(slot, time - object->mfStartTime))
        return 0;
  return 1;
}
