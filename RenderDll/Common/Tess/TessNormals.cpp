// Normals of the tessellated grid: from each vertex towards its nearest
// distinct neighbour in eight directions, the normalised cross products of
// neighbouring directions summed. A patch whose ends meet takes its
// neighbours across the seam.
#include "RenderDll/Common/Tess/TessGrid.h"
#include "TavroDll/Geometry/MathLib.h"

namespace
{
// Ends closer than this make the patch wrap.
constexpr float kWrapDistance = 1.0f;
constexpr int kDirections = 8;
constexpr int kReach = 3;
// (column step, row step), turning around the vertex.
constexpr int kSteps[kDirections][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

SVec3 Pos(const SCurveVert& v)
{
  return {v.mPos[0], v.mPos[1], v.mPos[2]};
}

bool WrapsWidth(const STessGrid& g)
{
  for (int r = 0; r < g.mnHeight; r++)
    if (!(Length(Pos(g.mVerts[r][0]) - Pos(g.mVerts[r][g.mnWidth - 1])) <= kWrapDistance))
      return false;
  return true;
}

bool WrapsHeight(const STessGrid& g)
{
  for (int c = 0; c < g.mnWidth; c++)
    if (!(Length(Pos(g.mVerts[0][c]) - Pos(g.mVerts[g.mnHeight - 1][c])) <= kWrapDistance))
      return false;
  return true;
}

// The first and last lines of a wrapping side are the same line, so a step
// past one end lands one short of the other.
int Wrap(int i, int count, bool wraps)
{
  if (!wraps)
    return i;
  if (i < 0)
    return i + count - 1;
  if (i >= count)
    return i + 1 - count;
  return i;
}
}  // namespace

void TessNormals(STessGrid& g)
{
  const bool wrapWidth = WrapsWidth(g), wrapHeight = WrapsHeight(g);
  for (int y = 0; y < g.mnHeight; y++)
    for (int x = 0; x < g.mnWidth; x++)
    {
      const SVec3 base = Pos(g.mVerts[y][x]);
      SVec3 around[kDirections];
      bool have[kDirections] = {};
      for (int k = 0; k < kDirections; k++)
        for (int dist = 1; dist <= kReach && !have[k]; dist++)
        {
          const int c = Wrap(x + kSteps[k][0] * dist, g.mnWidth, wrapWidth);
          const int r = Wrap(y + kSteps[k][1] * dist, g.mnHeight, wrapHeight);
          if (c < 0 || c >= g.mnWidth || r < 0 || r >= g.mnHeight)
            continue;
          SVec3 d = Pos(g.mVerts[r][c]) - base;
          if (!MathNormalize(d))
            continue;
          around[k] = d;
          have[k] = true;
        }
      SVec3 sum{0, 0, 0};
      for (int k = 0; k < kDirections; k++)
      {
        const int next = (k + 1) % kDirections;
        if (!have[k] || !have[next])
          continue;
        SVec3 n = Cross(around[next], around[k]);
        if (MathNormalize(n))
          sum += n;
      }
      if (!MathNormalize(sum))
        sum = {0, 0, 0};
      float* out = g.mVerts[y][x].mNormal;
      out[0] = sum.x, out[1] = sum.y, out[2] = sum.z;
    }
}
