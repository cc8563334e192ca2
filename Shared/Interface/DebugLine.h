// A line or point list the host asks to draw for debugging (mfDrawLine):
// drawn with the first layer of its effector, optionally smoothed and sized.
#pragma once

#include <cstdint>

class CEffector;

enum EDebugLineKind
{
  eDebugPoints = 0,
  eDebugLines = 1,
};

// One segment: a line from start to end; a point list draws the ends only.
struct SDebugSegment
{
  uint8_t mStartColor[4];  // r, g, b, a
  float mStart[3];
  uint8_t mEndColor[4];
  float mEnd[3];
};

struct SDebugLine
{
  CEffector* mpEffector;
  int meKind;     // EDebugLineKind
  float mfSize;   // point size or line width; 0 keeps 1
  int mnSegments;
  SDebugSegment* mpSegments;
};

// Flag bit of mfDrawLine: smooth points or lines.
inline constexpr int kDebugLineSmooth = 1;
