// Collision facets of a curved patch: its control grid refined until it lies
// on the surface within a fixed distance, and each grid triangle (or flat
// square) made a convex facet of planes that the host's collision reads.
// The renderer runs no queries against them.
#pragma once

#include <cstdint>

#include "TavroDll/Geometry/MathLib.h"

inline constexpr int MAX_PGRID_SIZE = 129;
inline constexpr int MAX_PATCH_PLANES = 2048;
inline constexpr int MAX_PATCH_FACETS = 1024;
inline constexpr int MAX_POINTS_ON_WINDING = 64;
inline constexpr int kMaxFacetBorders = 26;

struct SPatchGrid
{
  int mnWidth, mnHeight;
  int mbWrapWidth, mbWrapHeight;
  SVec3 mPoints[MAX_PGRID_SIZE][MAX_PGRID_SIZE];  // [column][row]
};

struct SPatchPlane
{
  float mNormal[3];
  float mfDist;
  int mnSignBits;  // bit i: normal component i is negative
  int mnDir;       // MathDirToByte of the normal (planes made from three points)
};

struct SPatchFacet
{
  int mnSurfacePlane;
  int mnBorders;
  int mBorderPlanes[kMaxFacetBorders];
  int mBorderInward[kMaxFacetBorders];  // 1 inward, 0 outward, -1 flat
  int mBorderNoAdjust[kMaxFacetBorders];
};

// What a patch keeps; both arrays are host blocks ("new") owned by it.
struct SPatchCollide
{
  float mMins[3], mMaxs[3];
  int mnPlanes;
  SPatchPlane* mpPlanes;
  int mnFacets;
  SPatchFacet* mpFacets;
  int mnCheck;  // -1 once the patch is listed in a leaf
};

struct SWinding
{
  int mnPoints;
  SVec3 mPoints[1];  // mnPoints of them
};

// The working lists of one facet build, module-wide storage: one build runs
// at a time.
struct SCurvWork
{
  SPatchPlane mPlanes[MAX_PATCH_PLANES];
  int mnPlanes;
  SPatchFacet mFacets[MAX_PATCH_FACETS];
  int mnFacets;
  int mGridPlanes[MAX_PGRID_SIZE][MAX_PGRID_SIZE][2];  // per square, its two triangles
};

class CCurvWorld
{
public:
  // The facets of width x height control positions given row by row. The
  // caller owns the record (free it with PatchCollideFree). Bad sizes are
  // fatal.
  SPatchCollide* mfCreatePatchFacets(int width, int height, const SVec3* points);

  // The steps, open to tests and fuzzing.
  static void mfSetWrapWidth(SPatchGrid& grid);
  static void mfSplitColumns(SPatchGrid& grid);
  static void mfDropDuplicateColumns(SPatchGrid& grid);
  static void mfTransposeGrid(SPatchGrid& grid);
  // Index of an existing plane through the three points, or of a new one;
  // -1 when they make no plane.
  int mfFindPlane(const SVec3& p1, const SVec3& p2, const SVec3& p3);
  static bool mfPlanesEqual(const SPatchPlane& plane, const SVec3& normal, float dist, bool* flipped);
  void mfFacetsFromGrid(const SPatchGrid& grid);
  int mfEdgePlaneNum(const SPatchGrid& grid, int i, int j, int type);
  void mfSetBorderInward(SPatchFacet& facet, const SPatchGrid& grid, int i, int j, int which);
  bool mfValidateFacet(const SPatchFacet& facet);
  void mfAddFacetBevels(SPatchFacet& facet);

  static SWinding* mfAllocWinding(int points);
  static void mfFreeWinding(SWinding* w);
  static SWinding* mfBaseWindingForPlane(const SVec3& normal, float dist);
  // The part of `w` in front of the plane; `w` is freed when the result is
  // another winding or nothing.
  static SWinding* mfClipWinding(SWinding* w, const SVec3& normal, float dist, float epsilon);
  static SWinding* mfCopyWinding(const SWinding& w);
  static void mfWindingBounds(const SWinding& w, SVec3& mins, SVec3& maxs);

  static SCurvWork& mfWork();

private:
  int mfGridPlane(int i, int j, int first);
  int mfBevelPlane(const SVec3& normal, float dist, bool* flipped);
  // A plane of the list as normal and distance, negated when asked.
  SVec3 mfNormal(int plane) const;
};

// Owns a winding for the scope it lives in, so a fatal error frees it.
struct SWindingHold
{
  SWinding* mp = nullptr;
  SWindingHold() = default;
  explicit SWindingHold(SWinding* w) : mp(w) {}
  ~SWindingHold() { CCurvWorld::mfFreeWinding(mp); }
  SWindingHold(const SWindingHold&) = delete;
  SWindingHold& operator=(const SWindingHold&) = delete;
};

void PatchCollideFree(SPatchCollide* collide);
