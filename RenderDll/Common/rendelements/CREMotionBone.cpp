// Filling one bone: its vertices as they are (a rigid bone, or with
// r_MotModelNoDeform), else deformed under the pose of the object the bone
// was queued for, copied with the texture coordinates of each render vertex.
#include "RenderDll/Common/rendelements/CREMotionBone.h"

#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/rendelements/CREMeshModel.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "RenderDll/Common/Renderer/RenderVars.h"

namespace
{
// The bone's vertices in its own space for this fill.
const SMVertex* BoneVertices(const CRModelMotion& model, int index)
{
  const SMBone& bone = *model.mBones[index];
  const SMVertex* rest = &model.mVerts[bone.mnFirstVert];
  if ((bone.mnFlags & kBoneRigid) || CV_r_MotModelNoDeform.mnValue)
    return rest;
  const SMotionPose* pose = MotionPoseOf(gRenderer->mpCurObject);
  if (!pose || pose->mpModel != &model)
    return rest;
  MotionDeformBone(model, index, *pose, gMeshTransVerts);
  return gMeshTransVerts;
}
}  // namespace

void CREMotionBoneTris::mfFillRB()
{
  if (!gRenderer || !gRenderer->mpRB || !mpModel || !mIndices.Num())
    return;
  FillModelVerts(mVerts, mIndices, BoneVertices(*mpModel, mnBone), mpModel->mSt.mpData);
  gMotionStats.mnRendBones++;
}

void ModelStatusLines(TfnStatusLine print, void* context)
{
  const SStatusLine lines[] = {{"Num Indices: %i\n", gMeshStats.mnIndices},
                               {"Num Verts: %i\n", gMeshStats.mnVerts},
                               {"Num Rend. Bones: %i\n", gMotionStats.mnRendBones},
                               {"Num Rend. Models: %i\n", gMotionStats.mnRendModels},
                               {"Num BSP Occluded Models: %i\n", gMotionStats.mnOccludedModels}};
  PrintStatusLines(lines, "\nModel status info:\n", print, context);
}
