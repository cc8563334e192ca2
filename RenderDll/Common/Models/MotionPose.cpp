// Posing a skeleton from its rest and animated values, and deforming the
// vertices of a jointed bone under one pose.
#include "RenderDll/Common/Models/ModelMotion.h"

namespace
{
void PoseBone(CRModelMotion& model, int index, const SMatrix44& parent, const SMatrix44& object)
{
  SMBone& bone = *model.mBones[index];
  SMatrix44 local = MotionRotation(bone.mnRotCode, bone.mRestAngles + bone.mAnimAngles);
  if (bone.mnRotCode & kBoneTranslate)
    local = MotionMul(local, MotionTranslation(bone.mRestTrans + bone.mAnimTrans));
  bone.mBoneToModel = MotionMul(local, parent);
  bone.mBoneToWorld = MotionMul(bone.mBoneToModel, object);
  // The loader refused cycles, so every bone is posed once.
  for (int i = 0; i < bone.mChilds.Num(); i++)
    PoseBone(model, bone.mChilds[i], bone.mBoneToModel, object);
}

SVec3 Lerp(const SVec3& a, const SVec3& b, float w)
{
  return a + (b - a) * w;
}
}  // namespace

void CRModelMotion::mfPose(const SMatrix44& object)
{
  if (!mBones.Num())
    return;
  PoseBone(*this, mnRoot, SMatrix44::mfIdentity(), object);
  if (mbNoJoints)
    return;
  for (int i = 0; i < mBones.Num(); i++)
    if (!(mBones[i]->mnFlags & kBoneRigid))
      mBones[i]->mModelToBone = MotionRigidInverse(mBones[i]->mBoneToModel);
}

// A jointed vertex moves from where this bone puts it toward where the other
// bone would: its rest place carried by the other bone's motion since rest.
// Brought back through this bone, p + (q - p) w is v + (v R - v) w with
// R = (this rest) (other's inverse rest) (other's pose) (this bone's inverse),
// one matrix per joint, so each vertex costs one product.
void MotionDeformBone(const CRModelMotion& model, int index, const SMotionPose& pose, SMVertex* out)
{
  const SMBone& bone = *model.mBones[index];
  const SMVertex* verts = &model.mVerts[bone.mnFirstVert];
  for (int i = 0; i < bone.mnVerts; i++)
    out[i] = verts[i];
  const SMatrix44 back = MotionRigidInverse(pose.mBoneToModel[index]);
  for (int j = 0; j < bone.mJoints.Num(); j++)
  {
    const SMJointEntry& joint = bone.mJoints[j];
    const SMatrix44 moved =
        MotionMul(MotionMul(MotionMul(bone.mRestToModel, model.mBones[joint.mnOther]->mModelToRest),
                            pose.mBoneToModel[joint.mnOther]),
                  back);
    for (int k = 0; k < joint.mWeights.Num(); k++)
    {
      const SMWeight& weight = joint.mWeights[k];
      SMVertex& v = out[weight.mnVert];
      v.mPos = Lerp(v.mPos, MotionPoint(moved, v.mPos), weight.mfWeight);
      SVec3 n = Lerp(v.mNormal, MotionDir(moved, v.mNormal), weight.mfWeight);
      if (MathNormalize(n))
        v.mNormal = n;
    }
  }
  for (int d = 0; d < bone.mDepends.Num(); d++)
  {
    const SMDependEntry& depend = bone.mDepends[d];
    SVec3 sum = {0, 0, 0};
    for (int i = 0; i < depend.mnCount; i++)
    {
      const SMBone& holder = *model.mBones[depend.mnBones[i]];
      sum += MotionPoint(pose.mBoneToModel[depend.mnBones[i]], model.mVerts[holder.mnFirstVert + depend.mnVerts[i]].mPos);
    }
    if (depend.mnCount)
      out[depend.mnVert].mPos = MotionPoint(back, sum / float(depend.mnCount));
  }
}
