// The element of one bone of a motion model: the unique (vertex, texture
// coordinate) pairs of the bone's faces, found once at load. A fill copies
// the bone's vertices, or their deformed copies when the bone takes part in
// a joint or a shared vertex, in the bone's own space: the render object the
// bone is queued with carries the bone's matrix.
#pragma once

#include <cstdint>

#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "RenderDll/Common/rendelements/CREMeshModel.h"
#include "Shared/TArray.h"

class CRModelMotion;
struct SRenderObject;

class CREMotionBoneTris final : public CREBase
{
public:
  CREMotionBoneTris(CRModelMotion* model, int bone) : CREBase(eREType_MotionBone), mpModel(model), mnBone(bone) {}
  static void* operator new(size_t size) { return REClientAlloc(size, "new CREMotionBoneTris"); }
  static void operator delete(void* block) { REClientFree(block); }

  void mfFillRB() override;

  CRModelMotion* mpModel;
  int mnBone;
  TArray<uint32_t> mIndices;       // three render vertices per face
  TArray<SMeshRenderVert> mVerts;  // bone vertex, st pair
};

// The bone pose a queued bone object was posed with: the bone-to-model
// matrix of every bone of its skeleton, for the deformation of jointed bones.
struct SMotionPose;
// The pose of a bone render object of this frame, or null for any other
// object.
const SMotionPose* MotionPoseOf(const SRenderObject* object);
