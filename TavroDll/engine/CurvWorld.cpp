// The collision grid of a patch: its control points refined until they lie
// on the surface within a fixed distance, duplicate lines dropped, then the
// facets of its squares handed out in a record of their own.
#include <cmath>
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "TavroDll/engine/CurvWorld.h"

namespace
{
// Points closer than this on every axis are one point.
constexpr float kSamePoint = 0.1f;
// A piece whose curve point lies this far from its chord is split.
constexpr float kSubdivideDistance = 16.0f;
constexpr float kBoundsStart = 99999.0f;
// Control positions the facet builder takes, as the tessellator.
constexpr float kMaxCoord = 99999.0f;

SCurvWork gWork;
SPatchGrid gGrid;

bool SamePoint(const SVec3& a, const SVec3& b)
{
  for (int k = 0; k < 3; k++)
    if (!(std::fabs(a[k] - b[k]) <= kSamePoint))
      return false;
  return true;
}

void DropColumn(SPatchGrid& grid, int column)
{
  for (int c = column; c < grid.mnWidth - 1; c++)
    memcpy(grid.mPoints[c], grid.mPoints[c + 1], sizeof(SVec3) * size_t(grid.mnHeight));
  grid.mnWidth--;
}

bool NeedsSplit(const SPatchGrid& grid, int j)
{
  for (int r = 0; r < grid.mnHeight; r++)
  {
    const SVec3 &a = grid.mPoints[j][r], &b = grid.mPoints[j + 1][r], &c = grid.mPoints[j + 2][r];
    const SVec3 curve = (a + 2.0f * b + c) * 0.25f, chord = (a + c) * 0.5f;
    if (Length(curve - chord) >= kSubdivideDistance)
      return true;
  }
  return false;
}

void CheckParameters(int width, int height, const SVec3* points)
{
  if (width < 3 || height < 3 || !points)
    HostFatal("CCurvWorld::mfCreatePatchFacets: bad parameters (%i %i)\n", width, height);
  if (!(width & 1) || !(height & 1))
    HostFatal("CCurvWorld::mfCreatePatchFacets: even sizes are invalid for beziers meshes (%i %i)\n", width, height);
  if (width > MAX_PGRID_SIZE || height > MAX_PGRID_SIZE)
    HostFatal("CCurvWorld::mfCreatePatchFacets: source is > MAX_PGRID_SIZE\n");
  for (int i = 0; i < width * height; i++)
    for (int k = 0; k < 3; k++)
      if (!(std::fabs(points[i][k]) <= kMaxCoord))
        HostFatal("CCurvWorld::mfCreatePatchFacets: control point out of bounds (%i %i)\n", width, height);
}

void WrapSplitDrop(SPatchGrid& grid)
{
  CCurvWorld::mfSetWrapWidth(grid);
  CCurvWorld::mfSplitColumns(grid);
  CCurvWorld::mfDropDuplicateColumns(grid);
}
}  // namespace

SCurvWork& CCurvWorld::mfWork()
{
  return gWork;
}

void CCurvWorld::mfSetWrapWidth(SPatchGrid& grid)
{
  grid.mbWrapWidth = 0;
  for (int r = 0; r < grid.mnHeight; r++)
    if (!SamePoint(grid.mPoints[0][r], grid.mPoints[grid.mnWidth - 1][r]))
      return;
  grid.mbWrapWidth = 1;
}

// A piece still too curved that the grid has no room to split is kept as it
// is: neither split nor dropped.
void CCurvWorld::mfSplitColumns(SPatchGrid& grid)
{
  int j = 0;
  while (j < grid.mnWidth - 2)
  {
    if (!NeedsSplit(grid, j))
    {
      DropColumn(grid, j + 1);
      j++;
      continue;
    }
    if (grid.mnWidth + 2 > MAX_PGRID_SIZE)
    {
      j += 2;
      continue;
    }
    for (int c = grid.mnWidth - 1; c >= j + 2; c--)
      memcpy(grid.mPoints[c + 2], grid.mPoints[c], sizeof(SVec3) * size_t(grid.mnHeight));
    for (int r = 0; r < grid.mnHeight; r++)
    {
      const SVec3 a = grid.mPoints[j][r], b = grid.mPoints[j + 1][r], c = grid.mPoints[j + 4][r];
      const SVec3 p1 = (a + b) * 0.5f, p3 = (b + c) * 0.5f;
      grid.mPoints[j + 1][r] = p1;
      grid.mPoints[j + 2][r] = (p1 + p3) * 0.5f;
      grid.mPoints[j + 3][r] = p3;
    }
    grid.mnWidth += 2;
  }
}

void CCurvWorld::mfDropDuplicateColumns(SPatchGrid& grid)
{
  int i = 0;
  while (i < grid.mnWidth - 1)
  {
    bool same = true;
    for (int r = 0; r < grid.mnHeight && same; r++)
      same = SamePoint(grid.mPoints[i][r], grid.mPoints[i + 1][r]);
    if (same)
      DropColumn(grid, i + 1);
    else
      i++;
  }
}

void CCurvWorld::mfTransposeGrid(SPatchGrid& grid)
{
  const int side = grid.mnWidth > grid.mnHeight ? grid.mnWidth : grid.mnHeight;
  for (int i = 0; i < side; i++)
    for (int j = i + 1; j < side; j++)
    {
      const SVec3 t = grid.mPoints[i][j];
      grid.mPoints[i][j] = grid.mPoints[j][i];
      grid.mPoints[j][i] = t;
    }
  const int w = grid.mnWidth, wrap = grid.mbWrapWidth;
  grid.mnWidth = grid.mnHeight;
  grid.mnHeight = w;
  grid.mbWrapWidth = grid.mbWrapHeight;
  grid.mbWrapHeight = wrap;
}

// The facets are made in the working lists before the record is allocated,
// so a fatal error on the way leaves nothing behind.
SPatchCollide* CCurvWorld::mfCreatePatchFacets(int width, int height, const SVec3* points)
{
  SPatchCollide* collide = nullptr;
  TGUARD("CCurvWorld::mfCreatePatchFacets")
  CheckParameters(width, height, points);
  SPatchGrid& grid = gGrid;
  grid.mnWidth = width;
  grid.mnHeight = height;
  grid.mbWrapWidth = grid.mbWrapHeight = 0;
  for (int r = 0; r < height; r++)
    for (int c = 0; c < width; c++)
      grid.mPoints[c][r] = points[r * width + c];
  WrapSplitDrop(grid);
  mfTransposeGrid(grid);
  WrapSplitDrop(grid);
  mfFacetsFromGrid(grid);
  collide = static_cast<SPatchCollide*>(HostAlloc(sizeof(SPatchCollide), "new"));
  memset(collide, 0, sizeof *collide);
  for (int k = 0; k < 3; k++)
  {
    collide->mMins[k] = kBoundsStart;
    collide->mMaxs[k] = -kBoundsStart;
  }
  for (int c = 0; c < grid.mnWidth; c++)
    for (int r = 0; r < grid.mnHeight; r++)
      for (int k = 0; k < 3; k++)
      {
        const float v = grid.mPoints[c][r][k];
        collide->mMins[k] = v < collide->mMins[k] ? v : collide->mMins[k];
        collide->mMaxs[k] = v > collide->mMaxs[k] ? v : collide->mMaxs[k];
      }
  for (int k = 0; k < 3; k++)
  {
    collide->mMins[k] -= 1;
    collide->mMaxs[k] += 1;
  }
  const SCurvWork& work = gWork;
  collide->mnPlanes = work.mnPlanes;
  collide->mnFacets = work.mnFacets;
  if (work.mnPlanes)
  {
    collide->mpPlanes = static_cast<SPatchPlane*>(HostAlloc(sizeof(SPatchPlane) * size_t(work.mnPlanes), "new"));
    memcpy(collide->mpPlanes, work.mPlanes, sizeof(SPatchPlane) * size_t(work.mnPlanes));
  }
  if (work.mnFacets)
  {
    collide->mpFacets = static_cast<SPatchFacet*>(HostAlloc(sizeof(SPatchFacet) * size_t(work.mnFacets), "new"));
    memcpy(collide->mpFacets, work.mFacets, sizeof(SPatchFacet) * size_t(work.mnFacets));
  }
  TUNGUARD
  return collide;
}

void PatchCollideFree(SPatchCollide* collide)
{
  if (!collide)
    return;
  HostFree(collide->mpPlanes);
  HostFree(collide->mpFacets);
  HostFree(collide);
}
