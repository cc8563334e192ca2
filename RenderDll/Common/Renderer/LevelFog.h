// A fog volume of the level: the box of its brush, the effector that names
// it, its colour and density, and the plane fog thickens from. Batches inside
// it are drawn with fog layers added to their effector's layers.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Effectors/EfWave.h"

class CEffector;

struct SLevelFog
{
  CEffector* mpEffector;  // the fog effector, or null (no fog layers then)
  int mnIndex;            // index in the level's fog list (0 is unused)
  float mMins[3];
  float mMaxs[3];
  uint8_t mColor[4];      // r, g, b, 255
  float mfColor[4];
  int mnAxis;             // the effector's fog type: 0 none, >0 top plane, <0 bottom plane
  float mfDistFactor;     // 1 / depth, or 2 / depth^2 with an axis
  SEfWave mFogGen;
  float mPlaneNormal[3];
  float mfPlaneDist;
};
