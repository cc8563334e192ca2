// Joints and shared vertices of a motion pack, then what the model builds
// from its bones: the joint entries, rigid flags, render elements, the scale
// and the rest pose with the model's bounds.
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/MotionFile.h"
#include "RenderDll/Common/Models/RenderVertTable.h"
#include "RenderDll/Common/rendelements/CREMotionBone.h"

namespace
{
// The lower bounds start high and the upper ones low, so the first vertex inside this range
// replaces both.
constexpr float kBoundsStart = 99999.0f;
constexpr int kMaxRenderVerts = 65536;

// One end of a joint: its bone, its range in the pack's weight list, and whether that bone is the
// child.
struct SJointSide
{
  int mnBone, mnFirst, mnCount, mbChild;
};

// Weight records name vertices by their number within the bone, so they are compared with that
// bone's count. The side's bone must be a kept one, which ReadJoint makes sure of first.
bool CheckWeights(const CRModelMotion& model, const SMotionFile& file, const SJointSide& side, int joint)
{
  if (side.mnFirst < 0 || side.mnCount < 0 || side.mnFirst + side.mnCount > file.mnWeights)
    return MotionBad(file.mpModel, "joint %d has a bad weight range (%d, %d)", joint, side.mnFirst, side.mnCount);
  const int verts = model.mBones[side.mnBone]->mnVerts;
  for (int i = side.mnFirst; i < side.mnFirst + side.mnCount; i++)
  {
    const int vert = BspLong(file.mWeights.mfRecord(i, kMotionWeightSize));
    if (vert < 0 || vert >= verts)
      return MotionBad(file.mpModel, "joint %d weights vertex %d of a bone of %d", joint, vert, verts);
  }
  return true;
}

// Stores the joint on one side's bone, naming the other. ReadJoint calls it twice with the sides
// swapped, so both bones know of the joint.
void AddJointEntry(CRModelMotion& model, const SMotionFile& file, const SJointSide& side, const SJointSide& other,
                   int joint)
{
  SMBone& bone = *model.mBones[side.mnBone];
  const char* otherName = model.mBones[other.mnBone]->mszName;
  // A side without weights gets no entry. If it has no other joint or shared vertex, mfPostLoad
  // will mark its bone rigid.
  if (!side.mnCount)
  {
    HostLog(eLogSkeleton,
            side.mbChild ? "Child '%s' hasn't weighted vertexes with parent '%s' (model: %s)\n"
                         : "Parent '%s' hasn't weighted vertexes with child '%s' (model: %s)\n",
            bone.mszName, otherName, model.mszName);
    return;
  }
  (void)joint;
  SMJointEntry* entry = bone.mJoints.AddElem(SMJointEntry{});
  entry->mbChild = side.mbChild;
  entry->mnOther = other.mnBone;
  entry->mWeights.Add(side.mnCount);
  for (int i = 0; i < side.mnCount; i++)
  {
    const uint8_t* r = file.mWeights.mfRecord(side.mnFirst + i, kMotionWeightSize);
    // A weight record is a vertex number followed by a float four bytes on.
    entry->mWeights[i] = {BspLong(r), BspFloat(r + 4)};
  }
}

bool ReadJoint(CRModelMotion& model, const SMotionFile& file, int j)
{
  const uint8_t* r = file.mJoints.mfRecord(j, kMotionJointSize);
  // The two sides are interleaved: bones are the bytes at 12 and 13, first weights the shorts at
  // 14 and 16, counts at 18 and 20. The low bit of the longs at 24 and 28 tells the child.
  const SJointSide a = {r[12], BspShort(r + 14), BspShort(r + 18), BspLong(r + 24) & 1};
  const SJointSide b = {r[13], BspShort(r + 16), BspShort(r + 20), BspLong(r + 28) & 1};
  if (a.mnBone >= file.mnBones || b.mnBone >= file.mnBones)
    return MotionBad(file.mpModel, "joint %d names bones %d and %d of %d", j, a.mnBone, b.mnBone, file.mnBones);
  // A joint with a bone that was cut goes with it.
  if (a.mnBone >= model.mBones.Num() || b.mnBone >= model.mBones.Num())
    return true;
  // Both sides are checked before either gets an entry, so a bad joint is never stored by half.
  if (!CheckWeights(model, file, a, j) || !CheckWeights(model, file, b, j))
    return false;
  const char* nameA = model.mBones[a.mnBone]->mszName;
  const char* nameB = model.mBones[b.mnBone]->mszName;
  // A usable joint links two different bones, exactly one of them the child. The other kinds are
  // logged and passed over without failing the load.
  if (a.mbChild && b.mbChild)
    HostLog(eLogSkeleton, "Joint %d ('%s'<->'%s') has two childs (model: %s)\n", j, nameA, nameB, model.mszName);
  else if (!a.mbChild && !b.mbChild)
    HostLog(eLogSkeleton, "Joint %d ('%s'<->'%s') is empty (model: %s)\n", j, nameA, nameB, model.mszName);
  else if (a.mnBone == b.mnBone)
    HostLog(eLogSkeleton, "Joint %d has two the same bones '%s' (model: %s)\n", j, nameA, model.mszName);
  else
  {
    AddJointEntry(model, file, a, b, j);
    AddJointEntry(model, file, b, a, j);
  }
  return true;
}

// Vertex numbers are shorts from byte 2 and bone numbers are bytes from 10. The count is checked
// first because it bounds the writes into the entry's arrays.
bool ReadDepend(CRModelMotion& model, const SMotionFile& file, int d)
{
  const uint8_t* r = file.mDepends.mfRecord(d, kMotionDependSize);
  SMDependEntry entry = {};
  entry.mnCount = BspShort(r);
  if (entry.mnCount < 0 || entry.mnCount > kMotionMaxDependBones)
    return MotionBad(file.mpModel, "shared vertex %d lists %d bones (at most %d)", d, entry.mnCount, kMotionMaxDependBones);
  bool cut = false;
  for (int i = 0; i < entry.mnCount; i++)
  {
    entry.mnVerts[i] = BspShort(r + 2 + 2 * i);
    entry.mnBones[i] = r[10 + i];
    if (entry.mnBones[i] >= file.mnBones)
      return MotionBad(file.mpModel, "shared vertex %d names bone %d of %d", d, entry.mnBones[i], file.mnBones);
    if (entry.mnBones[i] >= model.mBones.Num())
    {
      cut = true;
      // The loop goes on after a cut bone so that damage in the rest of the record is still found.
      continue;
    }
    const SMBone& bone = *model.mBones[entry.mnBones[i]];
    if (entry.mnVerts[i] < 0 || entry.mnVerts[i] >= bone.mnVerts)
      return MotionBad(file.mpModel, "shared vertex %d names vertex %d of bone '%s'", d, entry.mnVerts[i], bone.mszName);
  }
  // One cut bone drops the vertex for all the bones that share it.
  if (cut)
    return true;
  // Each listed bone receives the whole list, with mnVert set to its own vertex. For vertices 7
  // and 12 of bones 2 and 5, bone 2 gets mnVert 7 and bone 5 gets 12.
  for (int i = 0; i < entry.mnCount; i++)
  {
    entry.mnVert = entry.mnVerts[i];
    model.mBones[entry.mnBones[i]]->mDepends.AddElem(entry);
  }
  return true;
}

// Turns the faces' vertex and st pairs into one index per corner. A bone with neither vertices nor
// effectors gets no element, and mfOccludeLod passes over it.
bool BuildElement(CRModelMotion& model, int index)
{
  SMBone& bone = *model.mBones[index];
  if (!bone.mnVerts && !bone.mEffectors.Num())
    return true;
  // The most that could be needed: the bone's vertices plus a new pair at every face corner. 100
  // vertices and 150 faces give 550. The sum is made in 64 bits before it is capped.
  const int64_t wanted = int64_t(bone.mnVerts) + 3 * int64_t(bone.mFaces.Num());
  CPairTable table(bone.mnVerts, int(wanted < kMaxRenderVerts ? wanted : kMaxRenderVerts));
  CREMotionBoneTris* element = new CREMotionBoneTris(&model, index);
  // Handed to the bone at once, so the model's destructor frees it if a later corner fails.
  bone.mpElement = element;
  element->mIndices.Add(bone.mFaces.Num() * 3);
  for (int f = 0; f < bone.mFaces.Num(); f++)
    for (int k = 0; k < 3; k++)
    {
      const int vert = table.mfFind(bone.mFaces[f].mnVert[k], bone.mFaces[f].mnSt[k]);
      if (vert < 0)
        return MotionBad(model.mszName, "bone '%s' has too many render vertices", bone.mszName);
      element->mIndices[f * 3 + k] = uint32_t(vert);
    }
  // The number of render vertices is known only after all corners have gone through the table.
  element->mVerts.Add(table.mfCount());
  for (int j = 0; j < table.mfCount(); j++)
  {
    // A vertex no face uses takes st pair 0 (or none when there are none).
    const SPairEntry& e = table[j];
    element->mVerts[j] = e.mbUsed ? SMeshRenderVert{e.mnVert, e.mnSt} : SMeshRenderVert{int16_t(j), -1};
  }
  return true;
}

void Optimize(CRModelMotion& model)
{
  model.mVerts.Shrink();
  model.mSt.Shrink();
  for (int i = 0; i < model.mBones.Num(); i++)
  {
    SMBone& bone = *model.mBones[i];
    bone.mParents.Shrink();
    bone.mChilds.Shrink();
    bone.mJoints.Shrink();
    bone.mDepends.Shrink();
    bone.mEffectors.Shrink();
  }
}

// Normals and rest angles do not depend on size and are left alone. This must run before the rest
// pose is worked out, so that bone matrices and bounds come out at the final size.
void Scale(CRModelMotion& model)
{
  const float s = model.mfScale;
  if (s == 1.0f)
    return;
  for (int i = 0; i < model.mVerts.Num(); i++)
    model.mVerts[i].mPos *= s;
  for (int i = 0; i < model.mBones.Num(); i++)
  {
    SMBone& bone = *model.mBones[i];
    bone.mRestTrans *= s;
    bone.mMins *= s, bone.mMaxs *= s, bone.mCentre *= s;
    // A negative scale must not give a negative radius: -2 multiplies it by 2.
    bone.mfRadius *= s > 0.0f ? s : -s;
  }
}

// Vertices are stored relative to their bone, so each is moved by mBoneToModel first; the skeleton
// must be posed by then. Hidden bones do not widen the box.
void ComputeBounds(CRModelMotion& model)
{
  model.mMins = {kBoundsStart, kBoundsStart, kBoundsStart};
  model.mMaxs = -model.mMins;
  for (int b = 0; b < model.mBones.Num(); b++)
  {
    const SMBone& bone = *model.mBones[b];
    if (bone.mnFlags & kBoneHidden)
      continue;
    for (int i = 0; i < bone.mnVerts; i++)
    {
      const SVec3 p = MotionPoint(bone.mBoneToModel, model.mVerts[bone.mnFirstVert + i].mPos);
      for (int k = 0; k < 3; k++)
      {
        if (p[k] < model.mMins[k])
          model.mMins[k] = p[k];
        if (p[k] > model.mMaxs[k])
          model.mMaxs[k] = p[k];
      }
    }
  }
}
}  // namespace

// Needs the bones already read, since both kinds of record are checked against the kept bones and
// their vertex counts.
bool MotionReadJoints(CRModelMotion& model, const SMotionFile& file)
{
  for (int j = 0; j < file.mnJoints; j++)
    if (!ReadJoint(model, file, j))
      return false;
  for (int d = 0; d < file.mnDepends; d++)
    if (!ReadDepend(model, file, d))
      return false;
  return true;
}

void CRModelMotion::mfApplySkins()
{
  // Without object state every bone shows its first skin.
  for (int i = 0; i < mBones.Num(); i++)
  {
    SMBone& bone = *mBones[i];
    bone.mnSkin = 0;
    // An empty list and a null first effector both fall back to the current default.
    bone.mpCurEffector = bone.mEffectors.Num() && bone.mEffectors[0] ? bone.mEffectors[0] : mpCurDefaultEffector;
  }
}

bool CRModelMotion::mfPostLoad()
{
  TGUARD("CRModelMotion::mfPostLoad")
  mbNoJoints = 1;
  // Both flags start set and are cleared by the first bone that disproves them. TakePose uses
  // mbNoJoints to skip storing a pose.
  mbNoGeometry = 1;
  for (int i = 0; i < mBones.Num(); i++)
  {
    SMBone& bone = *mBones[i];
    // ReadBone cleared this flag, so it rests on the joints and shared vertices alone. QueueBone
    // gives a rigid bone no pose.
    if (!bone.mJoints.Num() && !bone.mDepends.Num())
      bone.mnFlags |= kBoneRigid;
    else
      mbNoJoints = 0;
    if (bone.mnVerts)
      mbNoGeometry = 0;
    if (!BuildElement(*this, i))
      return false;
  }
  Optimize(*this);
  mfApplySkins();
  Scale(*this);
  // Posed with an identity placement, the skeleton leaves its rest pose in mBoneToModel, which the
  // loop below saves before any animation can change it.
  mfPose(SMatrix44::mfIdentity());
  for (int i = 0; i < mBones.Num(); i++)
  {
    SMBone& bone = *mBones[i];
    bone.mRestToModel = bone.mBoneToModel;
    // The inverse transposes the rotation, which is right only without scaling in the matrix.
    // Scale keeps to that by changing translations and points, never rotations.
    bone.mModelToRest = MotionRigidInverse(bone.mBoneToModel);
  }
  ComputeBounds(*this);
  return true;
  TUNGUARD
}
