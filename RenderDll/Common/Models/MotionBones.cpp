// The vertices, texture coordinates and bones of a motion pack. Every range
// and number a bone record gives is checked against the member it indexes
// before anything is copied; bones past 64 are cut as they are read, so no
// later step can reach one.
#include <cmath>
#include <new>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/MotionFile.h"
#include "RenderDll/Common/Renderer/Render3D.h"

namespace
{
// The sum is taken in 64 bits, so two large 32-bit values cannot wrap to a small one. With a total
// of 15, first 10 and count 5 pass and count 6 fails; an empty range may start at the total
// itself.
bool InRange(int64_t first, int64_t count, int64_t total)
{
  return first >= 0 && count >= 0 && first + count <= total;
}

// Gives null when there is no renderer, so callers must be ready to store or replace a null
// effector.
CEffector* ForName(const char* name, int efClass)
{
  return gRenderer ? gRenderer->mfForName(name, -1, efClass, 0) : nullptr;
}

void ReadVerts(CRModelMotion& model, const SMotionFile& file)
{
  model.mVerts.Add(file.mnVerts);
  for (int i = 0; i < file.mnVerts; i++)
  {
    const uint8_t* r = file.mVerts.mfRecord(i, kMotionVertexSize);
    SMVertex& v = model.mVerts[i];
    BspFloats(r, &v.mPos.x, 3);
    BspFloats(r + 12, &v.mNormal.x, 3);
    v.mfPad = 0.0f;
    // Bit 5 of the long at 36 is kept as 0 or 1: 0x20 gives 1, 0x1F gives 0.
    v.mnExtra = (BspLong(r + 36) >> 5) & 1;
  }
  // mnSt counts pairs, so the array holds twice as many floats; pair n sits at 2n and 2n + 1.
  model.mSt.Add(file.mnSt * 2);
  for (int i = 0; i < file.mnSt * 2; i++)
    model.mSt[i] = BspFloat(file.mSt.mpData + 4 * i);
}

// Bone numbers of "MChilds" or "MParents" entries first..first+count-1;
// a number past the file's bones is damage, one past the kept bones is a
// bone that was cut and is left out.
bool ReadBoneRefs(const SMotionFile& file, const SBspMember& member, int total, int first, int count,
                  TArray<int>& out, const char* what)
{
  if (!InRange(first, count, total))
    return MotionBad(file.mpModel, "bone has a bad %s range (%d, %d)", what, first, count);
  for (int i = first; i < first + count; i++)
  {
    const int bone = BspShort(member.mfRecord(i, kMotionBoneRefSize));
    if (bone < 0 || bone >= file.mnBones)
      return MotionBad(file.mpModel, "bad bone number %d in %s", bone, what);
    // Tested against the limit and not against model.mBones, which is still being filled: a child
    // may have a higher number than the bone that names it. Bones are kept in file order, so the
    // numbers below the limit are exactly those that stay.
    if (bone < kMotionMaxBones)
      out.AddElem(bone);
  }
  return true;
}

// Vertex numbers in a face count from the bone's own first vertex, while st numbers count over the
// whole pack. bone.mnVerts must therefore be set before this runs.
bool ReadFaces(SMBone& bone, const SMotionFile& file, int first, int count)
{
  if (!InRange(first, count, file.mnFaces))
    return MotionBad(file.mpModel, "bone '%s' has a bad face range (%d, %d)", bone.mszName, first, count);
  bone.mFaces.Add(count);
  for (int f = 0; f < count; f++)
  {
    const uint8_t* r = file.mFaces.mfRecord(first + f, kMotionFaceSize);
    SMFace& face = bone.mFaces[f];
    for (int k = 0; k < 3; k++)
    {
      // A face is six shorts: vertices at bytes 0, 2 and 4, their st numbers at 6, 8 and 10.
      face.mnVert[k] = BspShort(r + 2 * k);
      face.mnSt[k] = BspShort(r + 6 + 2 * k);
      if (face.mnVert[k] < 0 || face.mnVert[k] >= bone.mnVerts || face.mnSt[k] < 0 || face.mnSt[k] >= file.mnSt)
        return MotionBad(file.mpModel, "bone '%s' has a bad face %d", bone.mszName, first + f);
    }
  }
  return true;
}

// Goes through two tables: the bone's range picks bytes from the effector list, and each byte is
// the number of a name that is then looked up.
bool ReadEffectors(SMBone& bone, const SMotionFile& file, const uint8_t* r)
{
  const SMotionBoneLayout& l = *file.mpLayout;
  // A negative offset marks a record without effector fields. The bone's list stays empty and
  // mfApplySkins gives it the model's default.
  if (l.mnEfCount < 0)
    return true;
  const int count = BspLong(r + l.mnEfCount), first = BspLong(r + l.mnEfFirst);
  if (!InRange(first, count, file.mnBoneEfBytes))
    return MotionBad(file.mpModel, "bone '%s' has a bad effector range (%d, %d)", bone.mszName, first, count);
  for (int i = first; i < first + count; i++)
  {
    const int number = file.mBoneEfs.mpData[i];
    if (number >= file.mnEfNames)
      return MotionBad(file.mpModel, "bone '%s' names effector %d of %d", bone.mszName, number, file.mnEfNames);
    char name[kMotionNameSize];
    memcpy(name, file.mEfNames.mfRecord(number, kMotionNameSize), kMotionNameSize);
    // The name is ended in a local copy, because one that fills its field has no closing zero in
    // the pack.
    name[kMotionNameSize - 1] = 0;
    // A bone without vertices asks for the skin class instead of the motion class, so mnVerts must
    // already be read. A null result is added too, which keeps later effectors at their places.
    bone.mEffectors.AddElem(ForName(name, bone.mnVerts ? eEfMotion : eEfSkin));
  }
  return true;
}

// The radius is measured from the bone's origin, not from the box's centre, by taking the larger
// distance on each axis. Mins (-3, -1, 0) and maxs (2, 4, 0) give a reach of (3, 4, 0) and a
// radius of 5.
void ReadBox(SMBone& bone, const uint8_t* r)
{
  BspFloats(r + 112, &bone.mMins.x, 3);
  BspFloats(r + 124, &bone.mMaxs.x, 3);
  bone.mCentre = (bone.mMins + bone.mMaxs) * 0.5f;
  SVec3 reach;
  for (int k = 0; k < 3; k++)
    reach[k] = std::fabs(bone.mMins[k]) > std::fabs(bone.mMaxs[k]) ? std::fabs(bone.mMins[k]) : std::fabs(bone.mMaxs[k]);
  bone.mfRadius = Length(reach);
  // Written as a negated "less than" so that a NaN radius also lands here. The box then shrinks to
  // a point at the bone's origin.
  if (!(bone.mfRadius < 8192.0f))
    bone.mMins = bone.mMaxs = bone.mCentre = {0, 0, 0}, bone.mfRadius = 0.0f;
}

// The order matters: the name comes first because the messages print it, and the vertex range
// comes before the faces and effectors, which both depend on mnVerts.
bool ReadBone(SMBone& bone, const SMotionFile& file, int index)
{
  const uint8_t* r = file.mBones.mfRecord(index, file.mnBoneSize);
  const SMotionBoneLayout& l = *file.mpLayout;
  memcpy(bone.mszName, r, kMotionNameSize);
  bone.mszName[kMotionNameSize - 1] = 0;
  ReadBox(bone, r);
  // Rigid is worked out from the joints, never taken from the file.
  bone.mnFlags = BspLong(r + 188) & ~(2 | kBoneRigid);
  bone.mnFirstVert = BspShort(r + l.mnFirstVert);
  bone.mnVerts = BspShort(r + l.mnVertCount);
  // ComputeBounds later indexes the model's vertices with this range and makes no test of its own.
  if (!InRange(bone.mnFirstVert, bone.mnVerts, file.mnVerts))
    return MotionBad(file.mpModel, "bone '%s' has a bad vertex range (%d, %d)", bone.mszName, bone.mnFirstVert, bone.mnVerts);
  if (bone.mnVerts > kMotionMaxBoneVerts)
    return MotionBad(file.mpModel, "bone '%s' has %d vertices (at most %d)", bone.mszName, bone.mnVerts, kMotionMaxBoneVerts);
  if (!ReadFaces(bone, file, BspShort(r + l.mnFirstFace), BspShort(r + l.mnFaceCount)) ||
      !ReadBoneRefs(file, file.mParents, file.mnParents, BspShort(r + l.mnFirstParent), BspShort(r + l.mnParentCount),
                    bone.mParents, "parents") ||
      !ReadBoneRefs(file, file.mChilds, file.mnChilds, BspShort(r + l.mnFirstChild), BspShort(r + l.mnChildCount),
                    bone.mChilds, "children"))
    return false;
  // The count is a short but the first command is a full long, so the 64-bit sum in InRange
  // matters here.
  const int rendCount = BspShort(r + l.mnRendCount), rendFirst = BspLong(r + l.mnFirstRend);
  if (!InRange(rendFirst, rendCount, file.mnRendCmds))
    return MotionBad(file.mpModel, "bone '%s' has a bad render command range (%d, %d)", bone.mszName, rendFirst, rendCount);
  bone.mRendCmds.Add(rendCount);
  for (int i = 0; i < rendCount; i++)
    bone.mRendCmds[i] = BspShort(file.mRendCmds.mfRecord(rendFirst + i, kMotionRendCmdSize));
  bone.mnRotCode = BspLong(r + l.mnRotCode);
  SMatrix44 rest;
  BspFloats(r + l.mnMatrix, rest.mElem, 16);
  SVec3 offset;
  BspFloats(r + 64, &offset.x, 3);
  // Elements 12 to 14 are the matrix's translation row. The record's separate offset is added to
  // it, and the rotation part is turned into angles on the next line.
  bone.mRestTrans = SVec3{rest.mElem[12], rest.mElem[13], rest.mElem[14]} + offset;
  bone.mRestAngles = MotionAnglesOf(bone.mnRotCode, rest);
  // Placeholders until mfPostLoad poses the skeleton and stores the rest matrices.
  bone.mBoneToModel = bone.mBoneToWorld = bone.mRestToModel = bone.mModelToRest = SMatrix44::mfIdentity();
  return ReadEffectors(bone, file, r);
}

// Every bone is reached from the root once: a cycle, or a bone two parents
// claim, would pose without end or twice.
bool CheckTree(const CRModelMotion& model, const SMotionFile& file)
{
  // A bone is marked when it is pushed, not when it is popped, so none can be pushed twice and the
  // stack never needs more than kMotionMaxBones places. Child numbers can index both arrays
  // because ReadBoneRefs left out the cut ones.
  bool seen[kMotionMaxBones] = {};
  int stack[kMotionMaxBones], depth = 0;
  stack[depth++] = model.mnRoot;
  seen[model.mnRoot] = true;
  while (depth)
  {
    const SMBone& bone = *model.mBones[stack[--depth]];
    for (int i = 0; i < bone.mChilds.Num(); i++)
    {
      const int child = bone.mChilds[i];
      if (seen[child])
        return MotionBad(file.mpModel, "bone '%s' is reached twice in the hierarchy", model.mBones[child]->mszName);
      seen[child] = true;
      stack[depth++] = child;
    }
  }
  return true;
}
}  // namespace

// Needs mszDefaultEffector already copied into the model. On failure the bones read so far stay in
// the model, and its destructor frees them.
bool MotionReadBones(CRModelMotion& model, const SMotionFile& file)
{
  const char* name = model.mszDefaultEffector;
  model.mpDefaultEffector = name[0] ? ForName(name, eEfMotion) : nullptr;
  if (!model.mpDefaultEffector)
    model.mpDefaultEffector = gpDefaultEffector;
  model.mpCurDefaultEffector = model.mpDefaultEffector;
  ReadVerts(model, file);
  int count = file.mnBones;
  // With 70 bones in the pack and a limit of 64, bones 0 to 63 are read and the load goes on after
  // the warning.
  if (count > kMotionMaxBones)
  {
    HostLog(eLogWarning, "Model '%s' has to many bones\n", model.mszName);
    count = kMotionMaxBones;
  }
  for (int i = 0; i < count; i++)
  {
    SMBone* bone = static_cast<SMBone*>(TModelAlloc<CRModelMotion>::ModelAllocBlock(sizeof(SMBone), "SMBone"));
    new (bone) SMBone();
    // Added before it is read, so that a bone whose record is bad still belongs to the model and
    // is freed with it.
    model.mBones.AddElem(bone);
    if (!ReadBone(*bone, file, i))
      return false;
  }
  // The header gives a place in the children list, not a bone number: place 5 holding the value 0
  // makes bone 0 the root.
  if (file.mnRootPos < 0 || file.mnRootPos >= file.mnChilds)
    return MotionBad(file.mpModel, "the root's place %d is not in the %d children", file.mnRootPos, file.mnChilds);
  model.mnRoot = BspShort(file.mChilds.mfRecord(file.mnRootPos, kMotionBoneRefSize));
  // Compared with the kept count, so a root that was cut fails the load. A pack with no bones
  // fails here too, as no number is below 0.
  if (model.mnRoot < 0 || model.mnRoot >= count)
    return MotionBad(file.mpModel, "bad root bone %d", model.mnRoot);
  return CheckTree(model, file);
}
