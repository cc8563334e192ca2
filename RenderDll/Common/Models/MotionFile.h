// The members of a ".tmd" pack as the loader found them, their sizes already
// matched against the header's counts. Only the loader's two halves see it.
#pragma once

#include "RenderDll/Common/Models/BspReader.h"
#include "RenderDll/Common/Models/ModelMotion.h"

// Offsets of a bone record's fields; the three record sizes differ only here.
struct SMotionBoneLayout
{
  int mnFirstFace, mnFaceCount, mnFirstParent, mnParentCount, mnFirstChild, mnChildCount;
  int mnFirstVert, mnVertCount, mnRendCount, mnFirstRend, mnRotCode, mnMatrix;
  int mnEfCount, mnEfFirst;  // -1 in the shortest record
};

struct SMotionFile
{
  const char* mpModel;  // the model's name, for messages
  int mnBoneSize;
  const SMotionBoneLayout* mpLayout;
  int mnVerts, mnSt, mnBones, mnFaces, mnChilds, mnParents, mnWeights, mnJoints, mnDepends;
  int mnRendCmds, mnBoneEfBytes, mnEfNames;
  int mnRootPos;
  float mfScale;
  char mszDefaultEffector[kMotionNameSize];
  SBspMember mVerts, mSt, mBones, mBoneEfs, mEfNames, mFaces, mChilds, mParents, mWeights, mJoints, mRendCmds,
      mDepends;
};

// Reads the header and every member; false (with the member's message
// logged) when any size does not match.
bool MotionReadFile(CBspReader& reader, const char* model, SMotionFile& file);
// Logs a damaged cross-reference at level 3; always false.
bool MotionBad(const char* model, const char* format, ...);
// The bones, with every range and number checked; bones past 64 are cut here
// and references to them dropped.
bool MotionReadBones(CRModelMotion& model, const SMotionFile& file);
// Joints, shared vertices, render data, scale and the rest pose.
bool MotionReadJoints(CRModelMotion& model, const SMotionFile& file);
bool MotionFinish(CRModelMotion& model);
