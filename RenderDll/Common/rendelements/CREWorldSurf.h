// The elements of a level's planar faces and triangle soups: the surface's
// own vertices and triangles as the loader makes them, what culling needs,
// and the operations the world walk and the batch walk call.
#pragma once

#include "RenderDll/Common/Models/LevelRecords.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "Shared/TArray.h"

class CRELevelSurf : public CREBase
{
public:
  explicit CRELevelSurf(int kind) : CREBase(kind) {}

  TArray<SLevelVertex> mVerts;
  TArray<int> mIndices;  // into mVerts, three per triangle

protected:
  // Appends the vertices and triangles to the running batch in the layout
  // its effector asks for (room already made); the vertices written.
  int mfCopyToBuffer();
  // Triangles the overflow check must make room for: the vertex count
  // would allow n - 2, but every index is appended.
  int mfTrisNeeded() const;
};

class CREFlatSurf final : public CRELevelSurf
{
public:
  CREFlatSurf() : CRELevelSurf(eREType_FlatSurf) {}
  static void* operator new(size_t size) { return REClientAlloc(size, "new CREFlatSurf"); }
  static void operator delete(void* block) { REClientFree(block); }

  void mfFillRB() override;
  // Culled by the face's own effector's cull mode.
  int mfCullTest(SRenderObject*) override;
  // 1 when the eye is more than 8 units on the culled side of the plane.
  int mfCullMode(int mode);
  uint64_t mfApplyDynLights(uint64_t mask) override;

  SPlane mPlane;
  SVec3 mLMOrigin;
  SVec3 mLMVecs[2];
  int mnLMX, mnLMY, mnLMWidth, mnLMHeight;
  float mTexMins[2];  // floor(min / 16) x 16 of the texture s, t
  float mTexMaxs[2];
  uint8_t* mpTexels;  // the face's corner in the lightmap block, or null
  // The view's lights that reach the face's plane this frame; the fill
  // hands them to the batch.
  uint64_t mnLitMask = 0;
  int mnLitFrame = 0;
};

class CRETriSurf final : public CRELevelSurf
{
public:
  CRETriSurf() : CRELevelSurf(eREType_ClientEffect) {}
  static void* operator new(size_t size) { return REClientAlloc(size, "new CRETriSurf"); }
  static void operator delete(void* block) { REClientFree(block); }

  void mfFillRB() override;
  int mfCullTest(SRenderObject*) override;

  SVec3 mCentre;
  float mfRadius;
  SVec3 mMins, mMaxs;
};

// The vertex layout (0-7) a world element fills for the running effector:
// its pass flags, raised to a layout with normals while r_ShowNormals is set.
int RBVertexLayout(const CEffector& ef);

// Counters of the status report, cleared at every frame's start.
struct SWorldSurfStats
{
  int mnFlatCullTests;
  int mnFlatVisible;
  int mnFlatVerts;
  int mnFlatIndices;
  int mnFlatRendDetails;  // no detail meshes are drawn: the page prints 0
  int mnFlatCalcDetails;
  int mnSoupFills;
  int mnSoupCullTests;
  int mnSoupVerts;
  int mnSoupIndices;
};

extern SWorldSurfStats gWorldSurfStats;

void WorldSurfStatsClear();
// The report's lines of each kind in the order they are printed (the
// heading comes last).
void FlatSurfStatusLines(TfnStatusLine print, void* context);
void TriSurfStatusLines(TfnStatusLine print, void* context);
