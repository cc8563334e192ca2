// Collision facets of curved patches: the fatal refusals, a flat patch's
// single facet, squares of one and of two planes, the grid held at its
// size limit, the bevel limit, windings freed on every way out, and every
// grid point inside some facet over random grids.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "CoreTest.h"
#include "TavroDll/engine/CurvWorld.h"

namespace
{
// A control grid 32 units apart on x and y, lifted by `lift(c, r)`.
template <typename F>
std::vector<SVec3> Grid(int width, int height, F lift)
{
  std::vector<SVec3> points;
  for (int r = 0; r < height; r++)
    for (int c = 0; c < width; c++)
      points.push_back({32.0f * float(c), 32.0f * float(r), lift(c, r)});
  return points;
}

struct SCollideDeleter
{
  void operator()(SPatchCollide* c) const { PatchCollideFree(c); }
};
using TCollide = std::unique_ptr<SPatchCollide, SCollideDeleter>;

class CCurvFacets : public CCoreTest
{
protected:
  CCurvWorld mWorld;

  TCollide mfBuild(int width, int height, const std::vector<SVec3>& points)
  {
    return TCollide(mWorld.mfCreatePatchFacets(width, height, points.data()));
  }

  // Inside a facet: on its surface plane and on the inner side of every
  // border, each within `tolerance`.
  static bool Inside(const SPatchCollide& c, const SPatchFacet& f, const SVec3& p, float tolerance)
  {
    const SPatchPlane& surface = c.mpPlanes[f.mnSurfacePlane];
    const SVec3 n{surface.mNormal[0], surface.mNormal[1], surface.mNormal[2]};
    if (std::fabs(Dot(p, n) - surface.mfDist) > tolerance)
      return false;
    for (int k = 0; k < f.mnBorders; k++)
    {
      if (f.mBorderPlanes[k] == f.mnSurfacePlane || f.mBorderInward[k] == -1)
        continue;
      const SPatchPlane& b = c.mpPlanes[f.mBorderPlanes[k]];
      const float sign = f.mBorderInward[k] == 0 ? -1.0f : 1.0f;
      const float d = sign * (p.x * b.mNormal[0] + p.y * b.mNormal[1] + p.z * b.mNormal[2] - b.mfDist);
      if (d < -tolerance)
        return false;
    }
    return true;
  }

  static float Nearest(const SPatchCollide& c, const SVec3& p)
  {
    for (float tolerance : {0.2f, 1.0f, 4.0f, 8.0f, 16.0f, 32.0f})
      for (int i = 0; i < c.mnFacets; i++)
        if (Inside(c, c.mpFacets[i], p, tolerance))
          return tolerance;
    return 1e9f;
  }
};

// Bad sizes and points are fatal, each with its own message.
TEST_F(CCurvFacets, RefusalsAreFatal)
{
  const struct
  {
    int mnWidth, mnHeight;
    float mfBad;
    const char* mszMessage;
  } cases[] = {
      {1, 3, 0, "CCurvWorld::mfCreatePatchFacets: bad parameters (1 3)\n"},
      {4, 3, 0, "CCurvWorld::mfCreatePatchFacets: even sizes are invalid for beziers meshes (4 3)\n"},
      {131, 3, 0, "CCurvWorld::mfCreatePatchFacets: source is > MAX_PGRID_SIZE\n"},
      {3, 131, 0, "CCurvWorld::mfCreatePatchFacets: source is > MAX_PGRID_SIZE\n"},
      {3, 3, std::nanf(""), "CCurvWorld::mfCreatePatchFacets: control point out of bounds (3 3)\n"},
      {3, 3, 1e30f, "CCurvWorld::mfCreatePatchFacets: control point out of bounds (3 3)\n"},
  };
  for (const auto& c : cases)
  {
    std::vector<SVec3> points = Grid(c.mnWidth, c.mnHeight, [](int, int) { return 0.0f; });
    if (c.mfBad != 0)
      points[4].y = c.mfBad;
    EXPECT_THROW(mfBuild(c.mnWidth, c.mnHeight, points), CHostError) << c.mszMessage;
    EXPECT_EQ(mHost.mLog.mfLastFatal(), c.mszMessage);
  }
}

// A flat, axis-aligned patch of 64-unit sides: a 2 x 2 collision grid, one
// facet of four edge borders and the closing surface border, no bevels.
TEST_F(CCurvFacets, FlatPatchIsOneFacet)
{
  TCollide c = mfBuild(3, 3, Grid(3, 3, [](int, int) { return 0.0f; }));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->mnFacets, 1);
  const SPatchFacet& f = c->mpFacets[0];
  ASSERT_EQ(f.mnBorders, 5);
  EXPECT_EQ(f.mBorderPlanes[4], f.mnSurfacePlane);
  EXPECT_EQ(f.mBorderInward[4], 1);
  const SPatchPlane& surface = c->mpPlanes[f.mnSurfacePlane];
  EXPECT_NEAR(std::fabs(surface.mNormal[2]), 1.0f, 1e-6f);
  for (int k = 0; k < 4; k++)
  {
    const SPatchPlane& b = c->mpPlanes[f.mBorderPlanes[k]];
    EXPECT_NEAR(std::fabs(b.mNormal[0]) + std::fabs(b.mNormal[1]), 1.0f, 1e-6f) << "an edge plane, border " << k;
    EXPECT_NE(f.mBorderInward[k], -1) << k;
  }
  EXPECT_EQ(c->mnPlanes, 5);
  const float mins[3] = {-1, -1, -1}, maxs[3] = {65, 65, 1};
  for (int k = 0; k < 3; k++)
  {
    EXPECT_EQ(c->mMins[k], mins[k]);
    EXPECT_EQ(c->mMaxs[k], maxs[k]);
  }
}

// A square whose two triangles share a plane gives one four-border facet; a
// square with a raised corner two facets of three borders each before their
// bevels.
TEST_F(CCurvFacets, SquaresOfOneOrTwoPlanes)
{
  // The middle control points lie halfway, so the grid stays 2 x 2.
  const auto corner = [](int c, int r) { return 4.0f * float(c * r); };
  TCollide c = mfBuild(3, 3, Grid(3, 3, corner));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->mnFacets, 2);
  for (int i = 0; i < 2; i++)
  {
    const SPatchFacet& f = c->mpFacets[i];
    EXPECT_GE(f.mnBorders, 4);
    EXPECT_EQ(f.mBorderPlanes[f.mnBorders - 1], f.mnSurfacePlane) << "closed by its surface";
    EXPECT_NE(f.mBorderPlanes[2], f.mnSurfacePlane);
  }
  EXPECT_EQ(c->mpFacets[0].mBorderPlanes[2], c->mpFacets[1].mnSurfacePlane) << "each bounded by the other";
  EXPECT_EQ(c->mpFacets[1].mBorderPlanes[2], c->mpFacets[0].mnSurfacePlane);
}

// Splitting stops at the grid's size limit: a wide, strongly curved patch
// stays within 129 columns (neither split nor dropped there).
TEST_F(CCurvFacets, SplittingStaysWithinTheGrid)
{
  SPatchGrid& grid = *new SPatchGrid{};
  grid.mnWidth = 127;
  grid.mnHeight = 3;
  for (int c = 0; c < grid.mnWidth; c++)
    for (int r = 0; r < grid.mnHeight; r++)
      grid.mPoints[c][r] = {8.0f * float(c), 8.0f * float(r), c % 2 ? 500.0f : 0.0f};
  CCurvWorld::mfSplitColumns(grid);
  EXPECT_LE(grid.mnWidth, MAX_PGRID_SIZE);
  EXPECT_GE(grid.mnWidth, 127);
  delete &grid;
  // The same through the whole build.
  const std::vector<SVec3> points = Grid(65, 3, [](int c, int) { return c % 2 ? 300.0f : 0.0f; });
  TCollide c = mfBuild(65, 3, points);
  ASSERT_NE(c, nullptr);
  EXPECT_GT(c->mnFacets, 0);
}

// Bevels leave the last slot to the closing border: a facet with room for
// every bevel it needs is closed in its last slot; one with a border more is
// refused before anything is written past it.
TEST_F(CCurvFacets, BevelsLeaveRoomForTheClosingBorder)
{
  SCurvWork& work = CCurvWorld::mfWork();
  for (int extra : {0, 1})
  {
    work.mnPlanes = 0;
    // Surface z = 0; every border the plane x = -10 facing +x.
    const int surface = mWorld.mfFindPlane({0, 0, 0}, {0, 64, 0}, {64, 0, 0});
    const int side = mWorld.mfFindPlane({-10, 0, 0}, {-10, 0, 64}, {-10, 64, 0});
    ASSERT_EQ(work.mPlanes[surface].mNormal[2], 1.0f);
    ASSERT_EQ(work.mPlanes[side].mNormal[0], 1.0f);
    SPatchFacet facet{};
    facet.mnSurfacePlane = surface;
    // Three axial bevels (+x, -y, +y) are needed; -x is the border itself.
    const int borders = kMaxFacetBorders - 4 + extra;
    for (int k = 0; k < borders; k++)
    {
      facet.mBorderPlanes[k] = side;
      facet.mBorderInward[k] = 1;
    }
    facet.mnBorders = borders;
    if (extra)
    {
      EXPECT_THROW(mWorld.mfAddFacetBevels(facet), CHostError);
      EXPECT_EQ(mHost.mLog.mfLastFatal(), "CCurvWorld::mfAddFacetBevels: too many bevels\n");
      EXPECT_LE(facet.mnBorders, kMaxFacetBorders - 1);
    }
    else
    {
      mWorld.mfAddFacetBevels(facet);
      ASSERT_EQ(facet.mnBorders, kMaxFacetBorders);
      EXPECT_EQ(facet.mBorderPlanes[kMaxFacetBorders - 1], surface);
    }
  }
}

// Validation accepts a small closed facet and frees its winding whichever
// way it ends.
TEST_F(CCurvFacets, ValidationFreesItsWinding)
{
  SCurvWork& work = CCurvWorld::mfWork();
  work.mnPlanes = 0;
  const int surface = mWorld.mfFindPlane({0, 0, 0}, {0, 64, 0}, {64, 0, 0});
  // Planes facing +x at x = -10 and 10, facing +y at y = -10 and 10.
  const int xLow = mWorld.mfFindPlane({-10, 0, 0}, {-10, 0, 64}, {-10, 64, 0});
  const int xHigh = mWorld.mfFindPlane({10, 0, 0}, {10, 0, 64}, {10, 64, 0});
  const int yLow = mWorld.mfFindPlane({0, -10, 0}, {64, -10, 0}, {0, -10, 64});
  const int yHigh = mWorld.mfFindPlane({0, 10, 0}, {64, 10, 0}, {0, 10, 64});
  ASSERT_EQ(work.mnPlanes, 5);
  const int live = mHost.mMemory.mfLiveWithTag("malloc");
  const struct
  {
    int mBorders[4][2];  // plane, inward
    int mnBorders;
    bool mbValid;
    const char* mszWhat;
  } cases[] = {
      {{{xLow, 1}, {xHigh, 0}, {yLow, 1}, {yHigh, 0}}, 4, true, "a square of 20"},
      {{{xLow, 1}, {xHigh, 0}, {-1, 1}, {yHigh, 0}}, 4, false, "a border without a plane"},
      {{{xHigh, 1}, {xLow, 0}, {yLow, 1}, {yHigh, 0}}, 4, false, "nothing left"},
      {{{xLow, 1}, {xHigh, 0}}, 2, false, "too long"},
  };
  for (const auto& c : cases)
  {
    SPatchFacet facet{};
    facet.mnSurfacePlane = surface;
    facet.mnBorders = c.mnBorders;
    for (int k = 0; k < c.mnBorders; k++)
    {
      facet.mBorderPlanes[k] = c.mBorders[k][0];
      facet.mBorderInward[k] = c.mBorders[k][1];
    }
    EXPECT_EQ(mWorld.mfValidateFacet(facet), c.mbValid) << c.mszWhat;
    EXPECT_EQ(mHost.mMemory.mfLiveWithTag("malloc"), live) << c.mszWhat;
  }
}

// Over random grids every collision grid point lies in some facet, and every
// curve point near one: within the distance the grid is split at, once for
// each of its two directions.
TEST_F(CCurvFacets, GridPointsLieOnTheirFacets)
{
  std::mt19937 random(17);
  std::uniform_real_distribution<float> height(-40, 40);
  for (int round = 0; round < 20; round++)
  {
    const int width = 3 + 2 * int(random() % 3), depth = 3 + 2 * int(random() % 3);
    std::vector<SVec3> points = Grid(width, depth, [&](int, int) { return height(random); });
    TCollide c = mfBuild(width, depth, points);
    ASSERT_NE(c, nullptr);
    ASSERT_GT(c->mnFacets, 0);
    for (int i = 0; i < c->mnFacets; i++)
      ASSERT_LE(c->mpFacets[i].mnBorders, kMaxFacetBorders);
    SPatchGrid& grid = *new SPatchGrid{};
    grid.mnWidth = width;
    grid.mnHeight = depth;
    for (int r = 0; r < depth; r++)
      for (int col = 0; col < width; col++)
        grid.mPoints[col][r] = points[size_t(r * width + col)];
    for (int pass = 0; pass < 2; pass++)
    {
      CCurvWorld::mfSetWrapWidth(grid);
      CCurvWorld::mfSplitColumns(grid);
      CCurvWorld::mfDropDuplicateColumns(grid);
      CCurvWorld::mfTransposeGrid(grid);
    }
    for (int col = 0; col < grid.mnWidth; col++)
      for (int r = 0; r < grid.mnHeight; r++)
        EXPECT_LE(Nearest(*c, grid.mPoints[col][r]), 0.2f) << "round " << round << " at " << col << ", " << r;
    delete &grid;
    // Curve points of each piece at quarters of its parameters.
    for (int pr = 0; pr + 2 < depth; pr += 2)
      for (int pc = 0; pc + 2 < width; pc += 2)
        for (float u : {0.25f, 0.5f, 0.75f})
          for (float v : {0.25f, 0.5f, 0.75f})
          {
            const float bu[3] = {(1 - u) * (1 - u), 2 * u * (1 - u), u * u};
            const float bv[3] = {(1 - v) * (1 - v), 2 * v * (1 - v), v * v};
            SVec3 p{0, 0, 0};
            for (int j = 0; j < 3; j++)
              for (int i = 0; i < 3; i++)
                p += points[size_t((pr + j) * width + pc + i)] * (bu[i] * bv[j]);
            EXPECT_LE(Nearest(*c, p), 32.0f) << "round " << round;
          }
  }
}
}  // namespace
