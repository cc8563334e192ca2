#include <cmath>

#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Textures/Texture.h"

// The frame of an animated texture for the frame time. A slot without
// frames, or a frame index that no int can hold (an enormous frame time or
// a tiny time per frame), only binds what it has.
void SEfTexSlot::mfAdvanceFrame(float time)
{
  if (!(mfFrameTime != 0) || !mpFirstFrame || mnFrames <= 0)
    return;
  const double steps = std::trunc((double)time / (double)mfFrameTime);
  if (!std::isfinite(steps) || std::fabs(steps) >= 2147483647.0)
    return;
  int n = (int)std::fmod(steps, (double)mnFrames);
  if (n < 0)
    n += mnFrames;
  if (STexture* frame = mfFrameAt(n))
    mpTexture = frame;
}

void CEffector::mfAdvanceFrames(float time)
{
  for (int i = 0; i < mLayers.Num(); i++)
    for (SEfTexSlot& slot : mLayers[i].mSlots)
    {
      if (!slot.mpTexture && !slot.mpFirstFrame)
        break;
      slot.mfAdvanceFrame(time);
    }
}

int CRender3D::mfSetTexSequence(SEfTexSlot* slot, int notRead, int unit)
{
  if (!slot)
    return 0;
  slot->mfAdvanceFrame(mfFrameTime);
  return slot->mfSet(unit);
}
