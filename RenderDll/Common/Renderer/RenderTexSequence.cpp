#include <cmath>

#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Textures/Texture.h"

// The frame of an animated texture for the frame time. A slot without
// frames, or a frame index that no int can hold (an enormous frame time or
// a tiny time per frame), only binds what it has.
int CRender3D::mfSetTexSequence(SEfTexSlot* slot, int notRead, int unit)
{
  if (!slot)
    return 0;
  if (slot->mfFrameTime != 0 && slot->mpFirstFrame && slot->mnFrames > 0)
  {
    double steps = std::trunc((double)mfFrameTime / (double)slot->mfFrameTime);
    if (std::isfinite(steps) && std::fabs(steps) < 2147483647.0)
    {
      int n = (int)std::fmod(steps, (double)slot->mnFrames);
      if (n < 0)
        n += slot->mnFrames;
      if (STexture* frame = slot->mfFrameAt(n))
        slot->mpTexture = frame;
    }
  }
  return slot->mfSet(unit);
}
