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
  gRenderer->mfRB_CheckOverflow(mVerts.Num(), mIndices.Num() / 3);
  SRenderBuffer& rb = *gRenderer->mpRB;
  const SMVertex* verts = BoneVertices(*mpModel, mnBone);
  const int base = rb.mnVerts;
  for (int j = 0; j < mVerts.Num(); j++)
  {
    const SMVertex& v = verts[mVerts[j].mnVert];
    float* position = rb.mpPositions[base + j];
    position[0] = v.mPos.x, position[1] = v.mPos.y, position[2] = v.mPos.z;
    // The edge mark an effector that keeps edges reads.
    position[3] = float(v.mnExtra);
    if (rb.mpNormals)
    {
      float* n = rb.mpNormals[base + j];
      n[0] = v.mNormal.x, n[1] = v.mNormal.y, n[2] = v.mNormal.z, n[3] = 0.0f;
    }
    const int st = mVerts[j].mnSt;
    rb.mpBaseTexCoords[base + j][0] = st >= 0 ? mpModel->mSt[2 * st] : 0.0f;
    rb.mpBaseTexCoords[base + j][1] = st >= 0 ? mpModel->mSt[2 * st + 1] : 0.0f;
  }
  for (int i = 0; i < mIndices.Num(); i++)
    rb.mpIndices[rb.mnIndices + i] = mIndices[i] + uint32_t(base);
  if (base == 0)
    EvalAdvanceSequences(rb.mpEffector, gRenderer->mpCurObject, gRenderer->mfFrameTime);
  rb.mnVerts += mVerts.Num();
  rb.mnIndices += mIndices.Num();
  gMotionStats.mnRendBones++;
  gMeshStats.mnVerts += mVerts.Num();
  gMeshStats.mnIndices += mIndices.Num();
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
