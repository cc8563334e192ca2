// A layer's texture slot as far as animated textures need it: the current
// texture, the first frame of its sequence, the frame count and the time
// per frame. The effector compiler fills it.
#pragma once

struct STexture;

struct SEfTexSlot
{
  STexture* mpTexture;
  STexture* mpFirstFrame;
  int mnFrames;
  float mfFrameTime;

  // Makes the slot's texture current on a texture unit (-1: the current
  // unit); 0 when the slot has no texture.
  int mfSet(int unit);
};
