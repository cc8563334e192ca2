// The compiled effector, as far as the renderer core needs it so far: its
// name, slot, class, whether a script body made it, and the size of its
// first layer's image. The effector compiler fills the rest.
#pragma once

inline constexpr int kEffectorNameSize = 64;

class CEffector
{
public:
  char mszName[kEffectorNameSize];
  int mnId;          // slot in the effector table
  int mnClass;
  int mbHasScript;   // compiled from a script body
  int mnImageWidth;  // first layer's image, 0 when there is no layer
  int mnImageHeight;
};

// The effector used where a slot is empty or a number out of range; null
// until the effector system has made it.
extern CEffector* gpDefaultEffector;

inline bool EffectorHasScript(const CEffector* ef) { return ef && ef->mbHasScript; }

// The first layer's image size; false when there is no layer.
inline bool EffectorImageSize(const CEffector* ef, int* width, int* height)
{
  if (!ef || ef->mnImageWidth <= 0 || ef->mnImageHeight <= 0)
    return false;
  *width = ef->mnImageWidth;
  *height = ef->mnImageHeight;
  return true;
}
