// The elements of a level's planar faces and triangle soups as the loader
// makes them: the surface's own vertices and triangles and what culling
// needs. Their cull, light and fill operations come with world drawing.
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
};

class CREFlatSurf final : public CRELevelSurf
{
public:
  CREFlatSurf() : CRELevelSurf(eREType_FlatSurf) {}
  static void* operator new(size_t size) { return REClientAlloc(size, "new CREFlatSurf"); }
  static void operator delete(void* block) { REClientFree(block); }

  SPlane mPlane;
  SVec3 mLMOrigin;
  SVec3 mLMVecs[2];
  int mnLMX, mnLMY, mnLMWidth, mnLMHeight;
  float mTexMins[2];  // floor(min / 16) x 16 of the texture s, t
  float mTexMaxs[2];
  uint8_t* mpTexels;  // the face's corner in the lightmap block, or null
};

class CRETriSurf final : public CRELevelSurf
{
public:
  CRETriSurf() : CRELevelSurf(eREType_ClientEffect) {}
  static void* operator new(size_t size) { return REClientAlloc(size, "new CRETriSurf"); }
  static void operator delete(void* block) { REClientFree(block); }

  SVec3 mCentre;
  float mfRadius;
  SVec3 mMins, mMaxs;
};
