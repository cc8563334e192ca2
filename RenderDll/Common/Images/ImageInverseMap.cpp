// The nearest-colour map, built colour by colour with incremental distances.
// Each colour visits only the planes and rows where it could still improve a
// stored distance: the largest stored distance of a plane and of a row bound
// what a colour as far away as the plane or row can win. The cells a colour
// wins need not be connected from row to row (a colour squeezed between two
// close neighbours wins a slab thinner than a cell), so rows are never left
// out because a neighbouring row gained nothing. A colour takes a cell only
// on a strictly smaller distance, so ties stay with the lower index.
#include <algorithm>
#include <climits>

#include "RenderDll/Common/Images/ImageProcess.h"
#include "RenderDll/Common/Package/HostServices.h"

namespace
{
constexpr const char* kTag = "txInverseColorMap";
constexpr int kMaxAxisCells = 256;

// One axis of the grid: 2^bits cells over the byte range.
struct SAxis
{
  int mnCells;
  int mnShift;  // 8 - bits
  int mfCentre(int a) const { return a << mnShift | ((1 << mnShift) >> 1); }
};

int Square(int v)
{
  return v * v;
}

template <class T>
T* MapAlloc(size_t count)
{
  T* block = (T*)HostAlloc(count * sizeof(T), kTag);
  TASSERT(block);
  std::fill_n(block, count, INT_MAX);
  return block;
}

class CInverseMap
{
public:
  CInverseMap(int bits0, int bits1, int bits2, uint8_t* map)
      : mAxis{{1 << bits0, 8 - bits0}, {1 << bits1, 8 - bits1}, {1 << bits2, 8 - bits2}}, mpMap(map)
  {
    const int rows = mAxis[1].mnCells * mAxis[2].mnCells;
    mpDist = MapAlloc<int>((size_t)rows * mAxis[0].mnCells);
    mpRowMax = MapAlloc<int>(rows);
    mpPlaneMax = MapAlloc<int>(mAxis[2].mnCells);
  }
  ~CInverseMap()
  {
    HostFree(mpDist);
    HostFree(mpRowMax);
    HostFree(mpPlaneMax);
  }

  void mfAddColour(const uint8_t* colour, uint8_t index)
  {
    for (int k = 0; k < 3; k++)
      for (int a = 0; a < mAxis[k].mnCells; a++)
        mDelta[k][a] = Square(mAxis[k].mfCentre(a) - colour[k]);
    const int rowsPerPlane = mAxis[1].mnCells;
    for (int a2 = 0; a2 < mAxis[2].mnCells; a2++)
    {
      if (mDelta[2][a2] >= mpPlaneMax[a2])
        continue;
      bool changed = false;
      for (int a1 = 0; a1 < rowsPerPlane; a1++)
        changed |= mfRow(a2 * rowsPerPlane + a1, mDelta[2][a2] + mDelta[1][a1], index);
      if (changed)
      {
        const int* rows = mpRowMax + a2 * rowsPerPlane;
        mpPlaneMax[a2] = *std::max_element(rows, rows + rowsPerPlane);
      }
    }
  }

private:
  // True when the colour took a cell of the row.
  bool mfRow(int row, int dyz, uint8_t index)
  {
    if (dyz >= mpRowMax[row])
      return false;
    const int cells = mAxis[0].mnCells;
    int* dist = mpDist + (size_t)row * cells;
    uint8_t* map = mpMap + (size_t)row * cells;
    const int* dx = mDelta[0];
    int improved = 0;
    // Branch-free, so the compiler can run it several cells at a time.
    for (int a0 = 0; a0 < cells; a0++)
    {
      const int d = dyz + dx[a0];
      const int better = d < dist[a0];
      dist[a0] = better ? d : dist[a0];
      map[a0] = better ? index : map[a0];
      improved |= better;
    }
    if (improved)
      mpRowMax[row] = *std::max_element(dist, dist + cells);
    return improved;
  }

  SAxis mAxis[3];
  uint8_t* mpMap;
  int* mpDist;
  int* mpRowMax;
  int* mpPlaneMax;
  int mDelta[3][kMaxAxisCells];  // squared distance of each cell centre to the colour, per axis
};
}  // namespace

void txInverseColorMap(const uint8_t* palette, int count, int bits0, int bits1, int bits2, uint8_t* map)
{
  TASSERT(bits0>=1 && bits0<=8 && bits1>=1 && bits1<=8 && bits2>=1 && bits2<=8);
  if (count <= 0)
  {
    std::fill_n(map, (size_t)1 << (bits0 + bits1 + bits2), 0);
    return;
  }
  CInverseMap builder(bits0, bits1, bits2, map);
  for (int i = 0; i < std::min(count, 256); i++)
    builder.mfAddColour(palette + i * 4, (uint8_t)i);
}
