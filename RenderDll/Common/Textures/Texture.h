// The texture record, as far as the renderer core reads it so far. The
// texture manager fills it.
#pragma once

struct STexture
{
  STexture* mpNextFrame;  // next frame of an animated sequence, or null
  int mnId;               // slot in the texture table
  int mnWidth;            // image size in texels
  int mnHeight;
  unsigned int mnGLName;  // the driver's texture name (0: none)
};
