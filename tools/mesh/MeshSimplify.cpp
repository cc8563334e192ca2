// Levels of detail by vertex clustering: the import library has no
// simplifier of its own, so positions that fall in one cell of a grid over
// frame 0's box become the cell's first position, in every frame alike, and
// triangles left with fewer than three positions go. Each level halves the
// grid of the one before.
#include <algorithm>
#include <cmath>
#include <map>

#include "tools/mesh/MeshTool.h"

namespace meshtool
{
namespace
{
constexpr int kFirstLevelCells = 16;  // cells per axis at level 1
}

SMesh SimplifyMesh(const SMesh& mesh, int level)
{
  const std::vector<SPoint>& base = mesh.mFrames[0].mPositions;
  const int cells = std::max(1, kFirstLevelCells >> std::min(level - 1, 4));
  SPoint mins = base[0], maxs = base[0];
  for (const SPoint& p : base)
    for (size_t k = 0; k < 3; k++)
    {
      mins[k] = std::min(mins[k], p[k]);
      maxs[k] = std::max(maxs[k], p[k]);
    }
  std::map<std::array<int, 3>, int> keeperOf;
  std::vector<int> keeper(base.size());
  for (size_t i = 0; i < base.size(); i++)
  {
    std::array<int, 3> cell{};
    for (size_t k = 0; k < 3; k++)
    {
      const double extent = maxs[k] - mins[k];
      cell[k] = extent > 0 ? std::min(cells - 1, int((base[i][k] - mins[k]) / extent * cells)) : 0;
    }
    keeper[i] = keeperOf.emplace(cell, int(i)).first->second;
  }
  SMesh coarse;
  coarse.mSt = mesh.mSt;
  coarse.mSkins = mesh.mSkins;
  coarse.mSkinFiles = mesh.mSkinFiles;
  coarse.mFrames.resize(mesh.mFrames.size());
  std::vector<int> renumbered(base.size(), -1);
  for (const SMeshTri& tri : mesh.mTris)
  {
    SMeshTri out = tri;
    for (int k = 0; k < 3; k++)
      out.mnPos[k] = keeper[size_t(tri.mnPos[k])];
    if (out.mnPos[0] == out.mnPos[1] || out.mnPos[1] == out.mnPos[2] || out.mnPos[0] == out.mnPos[2])
      continue;
    for (int& p : out.mnPos)
    {
      int& number = renumbered[size_t(p)];
      if (number < 0)
      {
        number = int(coarse.mFrames[0].mPositions.size());
        for (size_t f = 0; f < mesh.mFrames.size(); f++)
          coarse.mFrames[f].mPositions.push_back(mesh.mFrames[f].mPositions[size_t(p)]);
      }
      p = number;
    }
    coarse.mTris.push_back(out);
  }
  for (size_t f = 0; f < mesh.mFrames.size(); f++)
    coarse.mFrames[f].mName = mesh.mFrames[f].mName;
  return coarse;
}
}  // namespace meshtool
