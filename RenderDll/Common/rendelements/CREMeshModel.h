// The element of a mesh model: the unique (position, texture coordinate)
// pairs of its triangles, found once at load, so that a fill is a straight
// copy of frame 0 into the render buffer.
#pragma once

#include <cstdint>

#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "Shared/TArray.h"

class CRModelMesh;

struct SMeshRenderVert
{
  int16_t mnVert;
  int16_t mnSt;
};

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
