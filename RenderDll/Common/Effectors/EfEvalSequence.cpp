// The frame of an animated slot that belongs to an object's own time.
#include <cmath>
#include <cstdint>

#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
// Frames since the start, counted on 64 bits; a count that does not fit
// is taken as far past the end.
int64_t FramesSince(float elapsed, float frameTime, int offset)
{
  const double n = std::trunc((double)elapsed / (double)frameTime);
  if (!(std::fabs(n) < 4.0e18))
    return n < 0 ? -1 : INT64_MAX / 2;
  return (int64_t)n + offset;
}
}  // namespace

// A compiled sequence reads its own list. A slot whose frames were only
// linked (no list) walks the textures' links; callers keep n within the
// frame count, so a ring is walked no further than that.
STexture* SEfTexSlot::mfFrameAt(int64_t n) const
{
  if (n < 0)
    return nullptr;
  if (mFrames.Num() > 0)
    return n < mFrames.Num() ? mFrames[(int)n] : nullptr;
  STexture* frame = mpFirstFrame;
  for (int64_t i = 0; i < n && frame; i++)
    frame = frame->mpNextFrame;
  return frame;
}

// Without an object the sequence runs from time 0 and is never marked.
void SEfTexSlot::mfSetFrame(SRenderObject* object, int offset)
{
  if (!(mfFrameTime != 0.0f) || std::isnan(mfFrameTime) || !mpFirstFrame)
    return;
  const float start = object ? object->mfStartTime : 0.0f;
  int64_t n = FramesSince(gEval.mfTime - start, mfFrameTime, offset);
  if (n < 0)
  {
    if (object)
      object->mfStartTime = gEval.mfTime;
    n = 0;
  }
  if (mbLoop && mnFrames > 0)
    n %= mnFrames;
  else if (mnFrames > 0 && n > mnFrames)
    n = mnFrames;  // past the last frame either way; keeps the walk short
  STexture* frame = mfFrameAt(n);
  if (!frame && object)
    object->mbSeqFinished = 1;
  mpTexture = frame;
}

void EvalAdvanceSequences(CEffector* ef, SRenderObject* object, float time)
{
  if (!ef)
    return;
  gEval.mfTime = time;
  for (int i = 0; i < ef->mLayers.Num(); i++)
    for (SEfTexSlot& slot : ef->mLayers[i].mSlots)
      if (slot.mpFirstFrame)
        slot.mfSetFrame(object, 0);
}
