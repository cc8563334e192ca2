// The element of a mesh model: the unique (position, texture coordinate)
// pairs of its triangles, found once at load, so that a fill is a straight
// copy of frame 0 into the render buffer.
#pragma once

#include <cstdint>

#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "Shared/TArray.h"

class CRModelMesh;
struct SMTransVert;

struct SMeshRenderVert
{
  int16_t mnVert;
  int16_t mnSt;
};

// Copies model render vertices into the render buffer (each a position with
// its edge mark and normal from `positions`, and an st pair from `st`; a
// negative st number gives 0 0) with their triangles, advances animated slots
// on a batch's first fill, and counts them for the status report.
void FillModelVerts(const TArray<SMeshRenderVert>& verts, const TArray<uint32_t>& indices, const SMTransVert* positions,
                    const float* st);

class CREMeshModel final : public CREBase
{
public:
  explicit CREMeshModel(CRModelMesh* model) : CREBase(eREType_MeshModel), mpModel(model) {}
  static void* operator new(size_t size) { return REClientAlloc(size, "new CREMeshModel"); }
  static void operator delete(void* block) { REClientFree(block); }

  void mfFillRB() override;

  CRModelMesh* mpModel;
  TArray<uint32_t> mIndices;  // three render vertices per triangle
  TArray<SMeshRenderVert> mVerts;
};

// Vertices and indices mesh fills have added, for the status report.
struct SMeshStats
{
  int mnVerts;
  int mnIndices;
};
extern SMeshStats gMeshStats;
