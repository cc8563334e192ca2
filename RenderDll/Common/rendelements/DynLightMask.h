// The dynamic lights that reach a world element, kept per frame: a light
// that reached it already this frame (through another view) is not tested
// again.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Renderer/Render3D.h"

// The lights of `mask` that `reaches` accepts, added to those that reached
// the element this frame (`lit`, kept for frame `litFrame`); returns them all.
template <typename FReaches>
uint64_t DynLightsReaching(uint64_t mask, uint64_t& lit, int& litFrame, FReaches reaches)
{
  const SPipeState& pipe = gRenderer->mPipe;
  if (litFrame != pipe.mnRenderFrame)
  {
    litFrame = pipe.mnRenderFrame;
    lit = 0;
  }
  uint64_t test = mask & ~lit;
  for (int i = 0; test && i < pipe.mnLights; i++)
  {
    const uint64_t bit = 1ull << i;
    if (!(test & bit))
      continue;
    test &= ~bit;
    if (!reaches(pipe.mLights[i]))
      mask &= ~bit;
  }
  lit |= mask;
  return lit;
}
