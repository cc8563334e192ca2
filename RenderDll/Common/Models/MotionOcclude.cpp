// A motion object in the view: the level of detail its distance asks for,
// the skeleton posed in the object's place, and each visible bone queued as
// a render object of its own from the frame's pool.
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/ModelLod.h"
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/CREMotionBone.h"
#include "Shared/Interface/ViewRecords.h"

SMotionStats gMotionStats;

namespace
{
// Poses of objects with jointed bones the frame keeps; past them, jointed
// bones draw their rest vertices.
constexpr int kMotionPoses = 128;
constexpr int kStencilMinBits = 4;
// What a bone object must not pass on from its owner: being the viewer or
// the sun would make the pipeline take the bone for either.
constexpr int32_t kBoneObjectDropFlags = kObjViewer | kObjSunLit | kObjCamera | kObjOverEye;

struct SBoneObject
{
  SRenderObject mObject;
  int mnPose;  // -1: none
};

struct SMotionFrame
{
  int mnFrame = -1;
  int mnObjects = 0;
  int mnPoses = 0;
  SBoneObject mObjects[kMotionBoneObjects];
  SMotionPose mPoses[kMotionPoses];
};

SMotionFrame gFrame;

void NewFrameIfNeeded()
{
  const int frame = gRenderer->mPipe.mnRenderFrame;
  if (gFrame.mnFrame == frame)
    return;
  gFrame.mnFrame = frame;
  gFrame.mnObjects = 0;
  gFrame.mnPoses = 0;
  gMotionStats = {};
}

// The object's placement as a row-vector matrix: its axes are the rows.
SMatrix44 ObjectMatrix(const SRenderObject& object)
{
  SMatrix44 m = SMatrix44::mfIdentity();
  for (int a = 0; a < 3; a++)
  {
    for (int c = 0; c < 3; c++)
      m.mElem[a * 4 + c] = object.mAxes[a][c];
    m.mElem[12 + a] = object.mOrigin[a];
  }
  return m;
}

// Culled when all eight corners of the bone's box lie behind one plane.
bool BoneCulled(const SMBone& bone, const SViewState& view)
{
  int all = 0xF;
  for (int c = 0; c < 8 && all; c++)
  {
    const SVec3 local = {c & 1 ? bone.mMaxs.x : bone.mMins.x, c & 2 ? bone.mMaxs.y : bone.mMins.y,
                         c & 4 ? bone.mMaxs.z : bone.mMins.z};
    const SVec3 p = MotionPoint(bone.mBoneToWorld, local);
    int mask = 0;
    for (int i = 0; i < 4; i++)
      if (Dot(p, view.mFrustum[i].mNormal) - view.mFrustum[i].mfDist < 0.0f)
        mask |= 1 << i;
    all &= mask;
  }
  return all != 0;
}

int TakePose(const CRModelMotion& level)
{
  if (level.mbNoJoints || gFrame.mnPoses >= kMotionPoses)
    return -1;
  SMotionPose& pose = gFrame.mPoses[gFrame.mnPoses];
  pose.mpModel = &level;
  for (int i = 0; i < level.mBones.Num(); i++)
    pose.mBoneToModel[i] = level.mBones[i]->mBoneToModel;
  return gFrame.mnPoses++;
}

bool ShadowsCast(const SRenderObject& owner, const SMBone& bone)
{
  return CV_r_Shadows.mnValue && gRenderer->mnStencilBits >= kStencilMinBits && gpStencilShadowEffector &&
         bone.mpCurEffector && bone.mpCurEffector->mnSort == eS_Opaque && !(owner.mnFlags & kObjViewModel);
}

void QueueBone(const SRenderObject& owner, const SMBone& bone, int pose)
{
  if (gFrame.mnObjects >= kMotionBoneObjects)
    return;
  SBoneObject& slot = gFrame.mObjects[gFrame.mnObjects++];
  SRenderObject& object = slot.mObject;
  object = owner;
  object.mnFlags &= ~kBoneObjectDropFlags;
  object.mnModel = 0;
  object.mpEffector = nullptr;
  object.mnCorona = 0;
  for (int a = 0; a < 3; a++)
  {
    for (int c = 0; c < 3; c++)
      object.mAxes[a][c] = bone.mBoneToWorld.mElem[a * 4 + c];
    object.mOrigin[a] = bone.mBoneToWorld.mElem[12 + a];
  }
  slot.mnPose = (bone.mnFlags & kBoneRigid) ? -1 : pose;
  const SRenderView& view = gRenderer->mPipe.mHostView;
  const int number = (view.mpObjects && view.mnObjects > 0 ? view.mnObjects : 0) + gRenderer->mPipe.mFrameObjects.Num();
  gRenderer->mfAddFrameObject(&object);
  CREBase* element = bone.mpElement;
  gRenderer->mfAddItemAs(number, element, bone.mpCurEffector, 0, 0);
  if (ShadowsCast(owner, bone))
    gRenderer->mfAddItemAs(number, element, gpStencilShadowEffector, 0, 0);
}
}  // namespace

const SMotionPose* MotionPoseOf(const SRenderObject* object)
{
  const SBoneObject* first = gFrame.mObjects;
  for (int i = 0; i < gFrame.mnObjects; i++)
    if (&first[i].mObject == object)
      return first[i].mnPose >= 0 ? &gFrame.mPoses[first[i].mnPose] : nullptr;
  return nullptr;
}

CRModelMotion* CRModelMotion::mfLodFor(float distance)
{
  return ModelLodFor(this, CV_r_MotModelLodBias.mfValue, distance, kMotionMaxLods);
}

void CRModelMotion::mfOcclude()
{
  TGUARD("CRModelMotion::mfOcclude")
  if (!mbValid || CV_r_NoMotModel.mnValue || !gRenderer)
    return;
  SRenderObject* object = gRenderer->mPipe.mpCurObject;
  if (!object || ViewModelHidden(*object, gRenderer->mView))
    return;
  const float distance = Length(Vec(object->mOrigin) - gRenderer->mView.mEye);
  mfOccludeLod(mfLodFor(distance), *object);
  TUNGUARD
}

void CRModelMotion::mfOccludeLod(CRModelMotion* level, SRenderObject& object)
{
  TGUARD("CRModelMotion::mfOccludeLod")
  NewFrameIfNeeded();
  gMotionStats.mnOccludedModels++;
  if (!(object.mnFlags & kObjViewModel) && mBones.Num())
    mBones[mnRoot]->mAnimTrans.x = mBones[mnRoot]->mAnimTrans.y = 0.0f;
  // A level may have fewer bones than the base whose values pose it.
  for (int i = 0; i < level->mBones.Num() && i < mBones.Num() && level != this; i++)
  {
    level->mBones[i]->mAnimAngles = mBones[i]->mAnimAngles;
    level->mBones[i]->mAnimTrans = mBones[i]->mAnimTrans;
  }
  level->mfApplySkins();
  level->mfPose(ObjectMatrix(object));
  bool any = false;
  for (int i = 0; i < level->mBones.Num(); i++)
  {
    SMBone& bone = *level->mBones[i];
    bone.mnVisible = eBV_Off;
    if ((bone.mnFlags & kBoneHidden) || !bone.mpElement || !bone.mpElement->mIndices.Num())
      continue;
    if (BoneCulled(bone, gRenderer->mView))
      continue;
    bone.mnVisible = eBV_Geometry;
    any = true;
  }
  if (!any)
    return;
  gMotionStats.mnRendModels++;
  const int pose = TakePose(*level);
  for (int i = 0; i < level->mBones.Num(); i++)
    if (level->mBones[i]->mnVisible == eBV_Geometry)
      QueueBone(object, *level->mBones[i], pose);
  TUNGUARD
}
