// The curve tessellator: a level's control grid of quadratic pieces becomes
// the finest render mesh of a curved patch, with the error each of its rows
// and columns would cause if it were left out, so a frame picks its level
// of detail by comparisons alone.
#pragma once

class CRECurve;

// One vertex of a curve grid. A midpoint averages every field, the normal
// included, without renormalising it.
struct SCurveVert
{
  float mPos[3];
  float mST[2];
  float mLM[2];
  float mNormal[3];
};
static_assert(sizeof(SCurveVert) == 40);

// The widest control grid the work grid takes (the level loader refuses
// wider ones), and the widest render mesh subdivision grows.
inline constexpr int kTessMaxSide = 129;
inline constexpr int kTessMaxDetail = 65;
// Error of a row or column that lies flat; such lines are dropped.
inline constexpr float kTessFlat = 999.0f;
// Control positions must lie inside the box the element's bounds start
// from; anything beyond (or not finite) is refused.
inline constexpr float kTessMaxCoord = 99999.0f;

class CTess
{
public:
  // The render element of a width x height grid given row by row (column c
  // of row r at r * width + c); null, with a message, for a grid it refuses.
  // The caller owns the element.
  static CRECurve* mfTessCurve(int width, int height, const SCurveVert* points);
};
