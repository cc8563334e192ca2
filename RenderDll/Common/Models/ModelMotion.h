// The motion model: a skeleton read from a ".tmd" pack. Every bone owns a
// range of vertices and its own faces; joints blend vertices between two
// bones and shared-vertex records average a vertex several bones hold. Each
// bone is drawn as a render object of its own whose axes are the bone's
// matrix, so a rigid part costs one matrix and no vertex work.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Models/ModelKinds.h"
#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Renderer/RenderStatus.h"
#include "Shared/TArray.h"
#include "TavroDll/Geometry/MathLib.h"

class CEffector;
class CMAnimation;
class CREMotionBoneTris;
struct SRenderObject;

inline constexpr int kMotionVersion = 1;
inline constexpr int kMotionInfoShort = 164;
inline constexpr int kMotionInfoLong = 168;
inline constexpr int kMotionBoneShort = 284;
inline constexpr int kMotionBoneMid = 292;
inline constexpr int kMotionBoneLong = 324;
inline constexpr int kMotionVertexSize = 40;
inline constexpr int kMotionTexCoordSize = 8;
inline constexpr int kMotionFaceSize = 16;
inline constexpr int kMotionBoneRefSize = 2;
inline constexpr int kMotionWeightSize = 8;
inline constexpr int kMotionJointSize = 32;
inline constexpr int kMotionRendCmdSize = 2;
inline constexpr int kMotionDependSize = 14;
inline constexpr int kMotionNameSize = 64;
inline constexpr int kMotionMaxBones = 64;
inline constexpr int kMotionMaxDependBones = 4;
// A bone's vertices pass through the shared 1024-entry scratch.
inline constexpr int kMotionMaxBoneVerts = 1024;
inline constexpr int kMotionMaxLods = 15;
// Render objects the bones of one frame may take.
inline constexpr int kMotionBoneObjects = 512;

// Bone flags.
inline constexpr int kBoneHidden = 0x10;
inline constexpr int kBoneRigid = 0x20;
// Rotation code: the order in bits 0-2, translation present in bit 3.
inline constexpr int kBoneRotOrderMask = 7;
inline constexpr int kBoneTranslate = 8;

// A vertex as the model keeps it: position, normal and the edge mark in
// the extra word (1 on an edge vertex), the layout of the shared scratch.
using SMVertex = SMTransVert;

// Vertex numbers are the bone's own (0 = its first vertex); texture
// coordinate numbers index the model's list.
struct SMFace
{
  int16_t mnVert[3];
  int16_t mnSt[3];
};

struct SMWeight
{
  int32_t mnVert;  // within the bone
  float mfWeight;
};

// One side of a joint, kept by the bone on that side.
struct SMJointEntry
{
  int mbChild;
  int mnOther;
  TArray<SMWeight> mWeights;
};

// A vertex of this bone set to the mean of its copies in other bones.
struct SMDependEntry
{
  int mnVert;  // within this bone
  int mnCount;
  uint8_t mnBones[kMotionMaxDependBones];
  int16_t mnVerts[kMotionMaxDependBones];
};

struct SMBone
{
  char mszName[kMotionNameSize];
  SVec3 mMins, mMaxs, mCentre;
  float mfRadius;
  SVec3 mRestTrans, mRestAngles;  // angles in degrees
  SVec3 mAnimTrans, mAnimAngles;  // written by animation and bone controllers
  int mnRotCode;
  int mnFlags;
  int mnFirstVert, mnVerts;
  TArray<SMFace> mFaces;
  TArray<int> mParents, mChilds;
  TArray<int16_t> mRendCmds;
  TArray<CEffector*> mEffectors;
  int mnSkin;
  CEffector* mpCurEffector;
  TArray<SMJointEntry> mJoints;
  TArray<SMDependEntry> mDepends;
  // Row-vector matrices: a point is p * M, translation in elements 12-14.
  SMatrix44 mBoneToModel, mModelToBone;
  SMatrix44 mRestToModel, mModelToRest;  // the rest pose, for joints
  SMatrix44 mBoneToWorld;
  CREMotionBoneTris* mpElement;
  int mnVisible;  // EBoneVisible, per frame
};

enum EBoneVisible
{
  eBV_Off = 0,
  eBV_Geometry = 1,
};

class CRModelMotion final : public TModelAlloc<CRModelMotion>
{
public:
  static constexpr const char* kAllocTag = "new CRModelMotion";
  ~CRModelMotion();

  void mfLoadModel() override;
  void mfOcclude() override;

  // The steps after the members are read; false leaves the model unloaded.
  bool mfPostLoad();
  // The level drawn at `distance`: one step down the chain per
  // r_MotModelLodBias units.
  CRModelMotion* mfLodFor(float distance);
  // Poses `level`'s skeleton with this model's animated values for the
  // current object and queues its bones.
  void mfOccludeLod(CRModelMotion* level, SRenderObject& object);
  // Bone-to-model of every bone from the rest and animated values, and
  // bone-to-world through `object` (row-vector, translation in row 3).
  void mfPose(const SMatrix44& object);
  // Each bone's current effector from its skin index (all zero: no object
  // state reaches the model yet).
  void mfApplySkins();

  TArray<SMVertex> mVerts;
  TArray<float> mSt;  // s, t pairs
  TArray<SMBone*> mBones;
  int mnRoot;
  float mfScale;
  char mszDefaultEffector[kMotionNameSize];
  CEffector* mpDefaultEffector;
  CEffector* mpCurDefaultEffector;
  CRModelMotion* mpNextLod;
  CMAnimation* mpAnim;  // owned; none without animation files
  int mbNoJoints;     // neither joints nor shared vertices: every bone rigid
  int mbNoGeometry;   // no bone has vertices
  SVec3 mMins, mMaxs;
};

// The rotation of one bone: the non-zero angles (degrees; angle 0 about Y,
// 1 about Z, 2 about X) multiplied in the order the code names.
SMatrix44 MotionRotation(int code, const SVec3& angles);
// The angles that MotionRotation of `code` turns into `rotation`'s 3 x 3 part.
SVec3 MotionAnglesOf(int code, const SMatrix44& rotation);
// Row-vector helpers: a * b (a first), a point through m, a rigid inverse.
SMatrix44 MotionMul(const SMatrix44& a, const SMatrix44& b);
SVec3 MotionPoint(const SMatrix44& m, const SVec3& p);
SVec3 MotionDir(const SMatrix44& m, const SVec3& d);
SMatrix44 MotionRigidInverse(const SMatrix44& m);
SMatrix44 MotionTranslation(const SVec3& t);

// The bone-to-model matrices of one posed skeleton, kept for the frame so
// that the fill of a jointed bone sees the pose of its own object.
struct SMotionPose
{
  const CRModelMotion* mpModel;
  SMatrix44 mBoneToModel[kMotionMaxBones];
};
// Bone `index`'s vertices, deformed by its joints and shared vertices under
// `pose`, in the bone's own space, into `out` (one per vertex of the bone).
void MotionDeformBone(const CRModelMotion& model, int index, const SMotionPose& pose, SMVertex* out);

// Builds the chain of levels "<name>_<n>.tmd" behind a base that has just
// loaded from `path`.
void MotionLoadLods(CRModelMotion& base, const char* path);

// What motion fills and queues have counted this frame (the status report).
struct SMotionStats
{
  int mnRendBones;
  int mnRendModels;
  int mnOccludedModels;
};
extern SMotionStats gMotionStats;

// The models page of the status report, mesh fills' vertices and indices
// included; the heading comes last.
void ModelStatusLines(TfnStatusLine print, void* context);
