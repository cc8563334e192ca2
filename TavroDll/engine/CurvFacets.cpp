// Facets of the collision grid: the two triangle planes of every square,
// borders shared with the neighbouring squares or made along the edges,
// which side of each border is inside, and the bevels that keep a box from
// slipping past a facet's edges.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "RenderDll/Common/Package/HostServices.h"
#include "TavroDll/engine/CurvWorld.h"

namespace
{
// Distances within which a point lies on a plane.
constexpr float kPlaneEpsilon = 0.1f;
// Allowed difference for each component when two unit normals are compared, and for an edge
// direction that counts as axial.
constexpr float kNormalEpsilon = 0.0001f;
// Tighter than kPlaneEpsilon because it compares the distances of two planes, not a point with a
// plane.
constexpr float kDistEpsilon = 0.02f;
// A facet larger than this on any axis is not a sound facet.
constexpr float kMaxFacetExtent = 4096.0f;
// Serves two tests: the shortest edge that gets bevels, and the smallest sine between an edge and
// an axis (0.5, so 30 degrees).
constexpr float kMinBevelEdge = 0.5f;
// How far above an edge the third point of its border plane lies.
constexpr float kEdgeUp = 4.0f;

// The values index kRules, the borders and noAdjust arrays and the first four rows of kEdges, so
// their order must match those tables.
enum EBorder
{
  eB_Top = 0,
  eB_Right = 1,
  eB_Bottom = 2,
  eB_Left = 3,
};

// Bit k is set when component k is negative; (-0.6, 0, 0.8) gives 1. A zero component sets no bit.
int SignBits(const SVec3& normal)
{
  int bits = 0;
  for (int k = 0; k < 3; k++)
    if (normal[k] < 0)
      bits |= 1 << k;
  return bits;
}

// Appends without a range check: the square's own three or four borders come first, and bevels
// must pass CheckBevelRoom. The plane may be -1, which mfValidateFacet later rejects.
void AddBorder(SPatchFacet& facet, int plane, int noAdjust, int inward)
{
  facet.mBorderPlanes[facet.mnBorders] = plane;
  facet.mBorderNoAdjust[facet.mnBorders] = noAdjust;
  facet.mBorderInward[facet.mnBorders] = inward;
  facet.mnBorders++;
}

// A bevel may take a slot only while one stays free for the closing border.
void CheckBevelRoom(const SPatchFacet& facet)
{
  if (facet.mnBorders >= kMaxFacetBorders - 1)
    HostFatal("CCurvWorld::mfAddFacetBevels: too many bevels\n");
}
}  // namespace

// The index must be a real plane; callers rule out -1 beforehand.
SVec3 CCurvWorld::mfNormal(int plane) const
{
  const SPatchPlane& p = mfWork().mPlanes[plane];
  return {p.mNormal[0], p.mNormal[1], p.mNormal[2]};
}

// Returns the index of a plane through three points, reusing a listed one where possible, or -1
// when the points span no area. Point order sets the facing: (0,0,0), (1,0,0), (1,1,0) gives the
// normal (0,0,-1), and swapping the last two turns it round.
int CCurvWorld::mfFindPlane(const SVec3& p1, const SVec3& p2, const SVec3& p3)
{
  SVec3 normal = Cross(p3 - p1, p2 - p1);
  if (!MathNormalize(normal))
    return -1;
  SCurvWork& work = mfWork();
  for (int i = 0; i < work.mnPlanes; i++)
  {
    const SPatchPlane& p = work.mPlanes[i];
    const SVec3 n = mfNormal(i);
    // A plane facing the other way is not reused, since the caller relies on the facing given by
    // its point order.
    if (Dot(n, normal) < 0)
      continue;
    // The match is made on the three points, not on the normals, and the first fitting plane wins,
    // so the result depends on the order in which planes were added.
    if (std::fabs(Dot(p1, n) - p.mfDist) > kPlaneEpsilon || std::fabs(Dot(p2, n) - p.mfDist) > kPlaneEpsilon ||
        std::fabs(Dot(p3, n) - p.mfDist) > kPlaneEpsilon)
      continue;
    return i;
  }
  if (work.mnPlanes == MAX_PATCH_PLANES)
    HostFatal("MAX_PATCH_PLANES");
  SPatchPlane& p = work.mPlanes[work.mnPlanes];
  p.mNormal[0] = normal.x, p.mNormal[1] = normal.y, p.mNormal[2] = normal.z;
  p.mfDist = Dot(p1, normal);
  p.mnSignBits = SignBits(normal);
  p.mnDir = MathDirToByte(normal);
  return work.mnPlanes++;
}

// Tries the plane as given, then with normal and distance both negated, which is the same plane
// seen from behind. Stored (0,0,1) at 5 equals (0,0,-1) at -5 with flipped set. On a mismatch
// flipped is left as it was.
bool CCurvWorld::mfPlanesEqual(const SPatchPlane& plane, const SVec3& normal, float dist, bool* flipped)
{
  for (int sign = 1; sign >= -1; sign -= 2)
  {
    bool same = std::fabs(plane.mfDist - sign * dist) < kDistEpsilon;
    for (int k = 0; k < 3 && same; k++)
      same = std::fabs(plane.mNormal[k] - sign * normal[k]) < kNormalEpsilon;
    if (same)
    {
      if (flipped)
        *flipped = sign < 0;
      return true;
    }
  }
  return false;
}

// Falls back to the square's other triangle when the wanted one is degenerate. At least one must
// have a plane; mfFacetsFromGrid skips squares with neither before asking for edges.
int CCurvWorld::mfGridPlane(int i, int j, int first)
{
  const int* planes = mfWork().mGridPlanes[i][j];
  if (planes[first] != -1)
    return planes[first];
  if (planes[!first] != -1)
    return planes[!first];
  HostFatal("CCurvWorld::mfGridPlane unresolvable");
}

// Makes a plane that stands upright on one edge of the square: two points are the edge's ends, the
// third is lifted off the surface along the triangle's normal. Types 0 to 3 are the EBorder edges,
// 4 and 5 the diagonal in either direction. A zero-length edge gives -1.
int CCurvWorld::mfEdgePlaneNum(const SPatchGrid& grid, int i, int j, int type)
{
  struct SEdge
  {
    int mFirst[2], mSecond[2], mBase[2];  // column and row offsets from (i, j)
  };
  static constexpr SEdge kEdges[6] = {
      {{0, 0}, {1, 0}, {0, 0}}, {{1, 0}, {1, 1}, {1, 0}}, {{0, 1}, {1, 1}, {0, 1}},
      {{0, 1}, {0, 0}, {0, 0}}, {{1, 1}, {0, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 0}}};
  if (type < 0 || type > 5)
    HostFatal("CCurvWorld::mfEdgePlaneNum: bad type");
  const int plane = mfGridPlane(i, j, type == eB_Bottom || type == eB_Left ? 1 : 0);
  const SEdge& e = kEdges[type];
  const SVec3& first = grid.mPoints[i + e.mFirst[0]][j + e.mFirst[1]];
  const SVec3& second = grid.mPoints[i + e.mSecond[0]][j + e.mSecond[1]];
  const SVec3 up = grid.mPoints[i + e.mBase[0]][j + e.mBase[1]] + mfNormal(plane) * kEdgeUp;
  return mfFindPlane(first, second, up);
}

// Decides for each border on which side the facet lies by testing the facet's own corners: 1 in
// front, 0 behind, -1 when all corners are on the plane or the plane is missing. `which` selects
// the corners: -1 the whole square, 0 or 1 one triangle.
void CCurvWorld::mfSetBorderInward(SPatchFacet& facet, const SPatchGrid& grid, int i, int j, int which)
{
  SVec3 points[4];
  int count = 0;
  switch (which)
  {
    case -1:
      points[count++] = grid.mPoints[i][j];
      points[count++] = grid.mPoints[i + 1][j];
      points[count++] = grid.mPoints[i + 1][j + 1];
      points[count++] = grid.mPoints[i][j + 1];
      break;
    case 0:
      points[count++] = grid.mPoints[i][j];
      points[count++] = grid.mPoints[i + 1][j];
      points[count++] = grid.mPoints[i + 1][j + 1];
      break;
    case 1:
      points[count++] = grid.mPoints[i + 1][j + 1];
      points[count++] = grid.mPoints[i][j + 1];
      points[count++] = grid.mPoints[i][j];
      break;
    default: HostFatal("CCurvWorld::mfSetBorderInward: bad parameter %d", which);
  }
  for (int k = 0; k < facet.mnBorders; k++)
  {
    int front = 0, back = 0;
    const int plane = facet.mBorderPlanes[k];
    for (int p = 0; p < count && plane != -1; p++)
    {
      const float d = Dot(points[p], mfNormal(plane)) - mfWork().mPlanes[plane].mfDist;
      // Corners within the tolerance count for neither side, so the two corners on the border's
      // own edge don't disturb the vote of the others.
      front += d > kPlaneEpsilon;
      back += d < -kPlaneEpsilon;
    }
    if (front && !back)
      facet.mBorderInward[k] = 1;
    else if (back && !front)
      facet.mBorderInward[k] = 0;
    else if (!front && !back)
      facet.mBorderInward[k] = -1;
    else
    {
      facet.mBorderInward[k] = 0;
      HostLog(eLogWarning, "CCurvWorld::mfSetBorderInward: mixed plane sides");
    }
  }
}

// Every early way out frees the winding.
bool CCurvWorld::mfValidateFacet(const SPatchFacet& facet)
{
  // A degenerate triangle has no surface plane. The caller still builds its facet and relies on
  // this test to drop it.
  if (facet.mnSurfacePlane == -1)
    return false;
  const SPatchPlane& surface = mfWork().mPlanes[facet.mnSurfacePlane];
  // Starts from a huge square on the surface plane and cuts it by each border; what is left is the
  // facet's real outline.
  SWindingHold w(mfBaseWindingForPlane(mfNormal(facet.mnSurfacePlane), surface.mfDist));
  for (int k = 0; k < facet.mnBorders; k++)
  {
    const int plane = facet.mBorderPlanes[k];
    if (!w.mp || plane == -1)
      return false;
    // Clipping keeps the front side, so a border with the facet behind it is negated first. Both 1
    // and -1 leave the plane as stored.
    const float sign = facet.mBorderInward[k] == 0 ? -1.0f : 1.0f;
    // The clip consumes the winding it is given, so the result, null included, must replace the
    // held pointer at once.
    w.mp = mfClipWinding(w.mp, mfNormal(plane) * sign, mfWork().mPlanes[plane].mfDist * sign, kPlaneEpsilon);
  }
  if (!w.mp)
    return false;
  SVec3 mins, maxs;
  mfWindingBounds(*w.mp, mins, maxs);
  // Borders that fail to close the outline leave part of the huge starting square, which shows up
  // here as an oversized box.
  for (int k = 0; k < 3; k++)
    if (maxs[k] - mins[k] > kMaxFacetExtent)
      return false;
  return true;
}

// The plane of a bevel: an equal one of the list (maybe facing the other
// way), or a new one.
int CCurvWorld::mfBevelPlane(const SVec3& normal, float dist, bool* flipped)
{
  // Compares normal and distance, not points as mfFindPlane does, and accepts either facing.
  // `flipped` must not be null: it tells the caller that the stored plane faces against the
  // requested normal.
  SCurvWork& work = mfWork();
  for (int i = 0; i < work.mnPlanes; i++)
    if (mfPlanesEqual(work.mPlanes[i], normal, dist, flipped))
      return i;
  if (work.mnPlanes == MAX_PATCH_PLANES)
    HostFatal("MAX_PATCH_PLANES");
  SPatchPlane& p = work.mPlanes[work.mnPlanes];
  // Fields not set below, such as mnDir, stay zero for bevel planes.
  memset(&p, 0, sizeof p);
  p.mNormal[0] = normal.x, p.mNormal[1] = normal.y, p.mNormal[2] = normal.z;
  p.mfDist = dist;
  p.mnSignBits = SignBits(normal);
  *flipped = false;
  return work.mnPlanes++;
}

namespace
{
// Whether a candidate plane is already the facet's surface or a border.
bool KnownPlane(const SCurvWork& work, const SPatchFacet& facet, const SVec3& normal, float dist)
{
  // Facing is ignored here, as a second copy of the same plane would add nothing. The surface
  // plane must not be -1.
  if (CCurvWorld::mfPlanesEqual(work.mPlanes[facet.mnSurfacePlane], normal, dist, nullptr))
    return true;
  for (int k = 0; k < facet.mnBorders; k++)
    if (facet.mBorderPlanes[k] != -1 &&
        CCurvWorld::mfPlanesEqual(work.mPlanes[facet.mBorderPlanes[k]], normal, dist, nullptr))
      return true;
  return false;
}

// An edge direction within a hair of an axis becomes that axis.
void SnapToAxis(SVec3& v)
{
  // The result is exactly 1 or -1 on that axis, which the exact comparisons in mfAddFacetBevels
  // need. With a unit vector only one component can qualify, so the first hit ends the loop.
  for (int k = 0; k < 3; k++)
    if (std::fabs(v[k] - 1) < kNormalEpsilon || std::fabs(v[k] + 1) < kNormalEpsilon)
    {
      const float axis = v[k] > 0 ? 1.0f : -1.0f;
      v = {0, 0, 0};
      v[k] = axis;
      return;
    }
}
}  // namespace

// Expects a facet that passed mfValidateFacet, with its border sides already set. It rebuilds the
// outline, then appends axial bevels, edge bevels and the closing border, in that order.
void CCurvWorld::mfAddFacetBevels(SPatchFacet& facet)
{
  SCurvWork& work = mfWork();
  const SPatchPlane& surface = work.mPlanes[facet.mnSurfacePlane];
  SWindingHold w(mfBaseWindingForPlane(mfNormal(facet.mnSurfacePlane), surface.mfDist));
  for (int k = 0; k < facet.mnBorders && w.mp; k++)
  {
    const int plane = facet.mBorderPlanes[k];
    // The surface plane cannot cut a winding that lies in it; clipping would find no point in
    // front and drop everything.
    if (plane == facet.mnSurfacePlane || plane == -1)
      continue;
    const float sign = facet.mBorderInward[k] == 0 ? -1.0f : 1.0f;
    w.mp = mfClipWinding(w.mp, mfNormal(plane) * sign, work.mPlanes[plane].mfDist * sign, kPlaneEpsilon);
  }
  if (!w.mp)
    return;
  SVec3 mins, maxs;
  mfWindingBounds(*w.mp, mins, maxs);
  // Axial bevels: the winding's box.
  for (int axis = 0; axis < 3; axis++)
    for (int dir = -1; dir <= 1; dir += 2)
    {
      SVec3 normal{0, 0, 0};
      normal[axis] = float(dir);
      // Normals point out of the box. For z from 2 to 8, the upper plane is (0,0,1) at 8 and the
      // lower one (0,0,-1) at -2.
      const float dist = dir == 1 ? maxs[axis] : -mins[axis];
      if (KnownPlane(work, facet, normal, dist))
        continue;
      CheckBevelRoom(facet);
      bool flipped = false;
      const int plane = mfBevelPlane(normal, dist, &flipped);
      // The bevel normal points outwards, so the facet is behind it (0) unless the stored plane is
      // reversed (1).
      AddBorder(facet, plane, 0, flipped);
    }
  // Edge bevels: planes through each slanted edge that the winding lies
  // behind.
  const SWinding& poly = *w.mp;
  for (int e = 0; e < poly.mnPoints; e++)
  {
    const SVec3& p0 = poly.mPoints[e];
    SVec3 vec = p0 - poly.mPoints[(e + 1) % poly.mnPoints];
    if (Length(vec) < kMinBevelEdge)
      continue;
    MathNormalize(vec);
    SnapToAxis(vec);
    // Bevels on axis-parallel edges are left to the box planes above.
    if (vec.x == 1 || vec.x == -1 || vec.y == 1 || vec.y == -1 || vec.z == 1 || vec.z == -1)
      continue;
    for (int axis = 0; axis < 3; axis++)
      for (int dir = -1; dir <= 1; dir += 2)
      {
        SVec3 along{0, 0, 0};
        along[axis] = float(dir);
        SVec3 normal = Cross(vec, along);
        // Both vectors have unit length, so this length is the sine of their angle. An edge (0.8,
        // 0.6, 0) gives 0.6 against x and is used; below 0.5 the axis is too close to the edge.
        if (Length(normal) < kMinBevelEdge)
          continue;
        MathNormalize(normal);
        const float dist = Dot(p0, normal);
        // Both directions of an axis give opposite normals; the one with any outline point in
        // front of it is rejected.
        bool ahead = false;
        for (int p = 0; p < poly.mnPoints && !ahead; p++)
          ahead = Dot(poly.mPoints[p], normal) - dist > kPlaneEpsilon;
        if (ahead || KnownPlane(work, facet, normal, dist))
          continue;
        CheckBevelRoom(facet);
        bool flipped = false;
        const int plane = mfBevelPlane(normal, dist, &flipped);
        for (int k = 0; k < facet.mnBorders; k++)
          if (facet.mBorderPlanes[k] == plane)
            HostLog(eLogWarning, "bevel plane already used\n");
        const float sign = flipped ? 1.0f : -1.0f;
        // The trial cut runs on a copy because clipping frees its input, while the outline is
        // still needed for the remaining edges.
        SWindingHold cut(mfCopyWinding(poly));
        cut.mp = mfClipWinding(cut.mp, mfNormal(plane) * sign, work.mPlanes[plane].mfDist * sign, kPlaneEpsilon);
        if (!cut.mp)
        {
          HostLog(eLogCurve, "CCurvWorld::mfAddFacetBevels: invalid bevel\n");
          continue;
        }
        AddBorder(facet, plane, 0, flipped);
      }
  }
  // Takes the slot that CheckBevelRoom kept free.
  AddBorder(facet, facet.mnSurfacePlane, 0, 1);
}

namespace
{
// A square's border: the neighbour's plane when it has one that differs
// from the square's own, else a plane standing on the edge.
struct SBorderRule
{
  int mnDi, mnDj;     // the neighbouring square
  int mnTheirs;       // its triangle that meets this edge
  int mnOurs;         // this square's triangle along the edge
};
// Indexed by EBorder. Triangle 0 touches the top and right edges, triangle 1 the bottom and left,
// so the neighbour across an edge always meets it with its opposite triangle.
constexpr SBorderRule kRules[4] = {
    {0, -1, 1, 0},  // top
    {1, 0, 1, 0},   // right
    {0, 1, 0, 1},   // bottom
    {-1, 0, 0, 1},  // left
};
}  // namespace

// Works in two passes, because a square's borders read the planes of neighbours on all four sides,
// including ones that come later in the grid. Planes and facets of an earlier call are discarded.
void CCurvWorld::mfFacetsFromGrid(const SPatchGrid& grid)
{
  SCurvWork& work = mfWork();
  work.mnPlanes = 0;
  work.mnFacets = 0;
  const int w = grid.mnWidth, h = grid.mnHeight;
  for (int i = 0; i < w - 1; i++)
    for (int j = 0; j < h - 1; j++)
    {
      // The diagonal from (i, j) to (i+1, j+1) splits the square; both triangles run round it in
      // the same sense, so a flat square yields one shared plane.
      work.mGridPlanes[i][j][0] = mfFindPlane(grid.mPoints[i][j], grid.mPoints[i + 1][j], grid.mPoints[i + 1][j + 1]);
      work.mGridPlanes[i][j][1] = mfFindPlane(grid.mPoints[i + 1][j + 1], grid.mPoints[i][j + 1], grid.mPoints[i][j]);
    }
  for (int i = 0; i < w - 1; i++)
    for (int j = 0; j < h - 1; j++)
    {
      // A square with no plane at all gets no facet, and its edges no
      // border planes (they would have no plane to stand on).
      const int t0 = work.mGridPlanes[i][j][0], t1 = work.mGridPlanes[i][j][1];
      if (t0 == -1 && t1 == -1)
        continue;
      int borders[4], noAdjust[4];
      for (int b = 0; b < 4; b++)
      {
        const SBorderRule& rule = kRules[b];
        int ni = i + rule.mnDi, nj = j + rule.mnDj;
        // A grid of w columns has squares 0 to w - 2. With w = 5 and wrapping, the left neighbour
        // of square 0 is square 3.
        if (ni < 0 && grid.mbWrapWidth)
          ni = w - 2;
        else if (ni > w - 2 && grid.mbWrapWidth)
          ni = 0;
        if (nj < 0 && grid.mbWrapHeight)
          nj = h - 2;
        else if (nj > h - 2 && grid.mbWrapHeight)
          nj = 0;
        const bool inside = ni >= 0 && ni <= w - 2 && nj >= 0 && nj <= h - 2;
        const int candidate = inside ? work.mGridPlanes[ni][nj][rule.mnTheirs] : -1;
        // A neighbour in the same plane cannot bound this square, so the border is marked and an
        // upright edge plane takes its place.
        noAdjust[b] = candidate != -1 && candidate == work.mGridPlanes[i][j][rule.mnOurs];
        borders[b] = candidate == -1 || noAdjust[b] ? mfEdgePlaneNum(grid, i, j, b) : candidate;
      }
      if (work.mnFacets == MAX_PATCH_FACETS)
        HostFatal("MAX_PATCH_FACETS");
      SPatchFacet* facet = &work.mFacets[work.mnFacets];
      // The slot may still hold a rejected facet, since mnFacets advances only on success;
      // AddBorder needs the border count to start at zero.
      memset(facet, 0, sizeof *facet);
      // Both triangles lie in one plane, so a single four-sided facet covers the square.
      if (t0 == t1)
      {
        facet->mnSurfacePlane = t0;
        for (int b : {eB_Top, eB_Right, eB_Bottom, eB_Left})
          AddBorder(*facet, borders[b], noAdjust[b], 0);
        mfSetBorderInward(*facet, grid, i, j, -1);
        if (mfValidateFacet(*facet))
        {
          mfAddFacetBevels(*facet);
          work.mnFacets++;
        }
        continue;
      }
      facet->mnSurfacePlane = t0;
      AddBorder(*facet, borders[eB_Top], noAdjust[eB_Top], 0);
      AddBorder(*facet, borders[eB_Right], noAdjust[eB_Right], 0);
      // The third side is the diagonal, bounded by the other triangle's plane. If that triangle is
      // degenerate, the bottom border stands in, and failing that an upright plane on the
      // diagonal.
      AddBorder(*facet, t1 != -1 ? t1 : borders[eB_Bottom] != -1 ? borders[eB_Bottom] : mfEdgePlaneNum(grid, i, j, 4),
                0, 0);
      mfSetBorderInward(*facet, grid, i, j, 0);
      if (mfValidateFacet(*facet))
      {
        mfAddFacetBevels(*facet);
        work.mnFacets++;
      }
      // The first triangle may just have taken the last slot, so the limit is tested again.
      if (work.mnFacets == MAX_PATCH_FACETS)
        HostFatal("MAX_PATCH_FACETS");
      facet = &work.mFacets[work.mnFacets];
      memset(facet, 0, sizeof *facet);
      facet->mnSurfacePlane = t1;
      AddBorder(*facet, borders[eB_Bottom], noAdjust[eB_Bottom], 0);
      AddBorder(*facet, borders[eB_Left], noAdjust[eB_Left], 0);
      AddBorder(*facet, t0 != -1 ? t0 : borders[eB_Top] != -1 ? borders[eB_Top] : mfEdgePlaneNum(grid, i, j, 5), 0, 0);
      mfSetBorderInward(*facet, grid, i, j, 1);
      if (mfValidateFacet(*facet))
      {
        mfAddFacetBevels(*facet);
        work.mnFacets++;
      }
    }
}
