// Reading a motion pack: the header in either of its two sizes, then every
// member whose length must be exactly the header's count of records. A
// member that does not match stops the load with its message; the model then
// stays unloaded and is never drawn.
#include <cstdarg>
#include <cstdio>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Models/MotionAnim.h"
#include "RenderDll/Common/Models/MotionFile.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/rendelements/CREMotionBone.h"

namespace
{
// The three tables list offsets in the order of SMotionBoneLayout's fields. The short and middle
// records agree up to the matrix at 220; its 16 floats end at 284, where the middle one adds two
// effector longs and so ends at 292.
constexpr SMotionBoneLayout kLayoutShort = {192, 194, 196, 198, 200, 202, 204, 206, 208, 212, 216, 220, -1, -1};
constexpr SMotionBoneLayout kLayoutMid = {192, 194, 196, 198, 200, 202, 204, 206, 208, 212, 216, 220, 284, 288};
// Fields from the first face on are moved here. The matrix at 252 ends at 316, and the effector
// longs bring the record to 324 bytes.
constexpr SMotionBoneLayout kLayoutLong = {196, 204, 212, 214, 216, 218, 220, 222, 224, 232, 248, 252, 316, 320};

// Ties a member's name to the fields of SMotionFile that receive it and hold its count. A null
// mpCount leaves the check to PickBoneSize.
struct SMemberRule
{
  const char* mszName;
  SBspMember SMotionFile::*mpMember;
  int SMotionFile::*mpCount;
  int mnSize;
  const char* mszMessage;
};

// An exact match is what lets later code use the header's counts as limits for records. Negative
// counts are refused here, and the 64-bit product cannot wrap. Three bones of 292 bytes need
// exactly 876.
bool Matches(const SBspMember& member, int64_t count, int size)
{
  return count >= 0 && int64_t(member.mnLength) == count * size;
}

// With the long header, 292-byte bones when the length is exactly that many
// of them, else 324-byte bones under the same rule.
bool PickBoneSize(SMotionFile& file, bool longHeader)
{
  if (!longHeader)
  {
    file.mnBoneSize = kMotionBoneShort, file.mpLayout = &kLayoutShort;
    return Matches(file.mBones, file.mnBones, kMotionBoneShort);
  }
  // No length above zero fits both sizes for the same count: two bones take 584 or 648 bytes. With
  // no bones both fit, and the middle layout is taken.
  if (Matches(file.mBones, file.mnBones, kMotionBoneMid))
  {
    file.mnBoneSize = kMotionBoneMid, file.mpLayout = &kLayoutMid;
    return true;
  }
  file.mnBoneSize = kMotionBoneLong, file.mpLayout = &kLayoutLong;
  return Matches(file.mBones, file.mnBones, kMotionBoneLong);
}

// Counts are copied as they stand, even negative ones; Matches turns those away when the members
// are read.
bool ReadInfo(CBspReader& reader, SMotionFile& file, bool& longHeader)
{
  const SBspMember info = reader.mfMember("MModelInfo");
  longHeader = info.mnLength == kMotionInfoLong;
  // The length is tested first, so the version at byte 64 is read only from a header of a known
  // size.
  if ((info.mnLength != kMotionInfoShort && !longHeader) || BspLong(info.mpData + 64) != kMotionVersion)
  {
    HostLog(eLogWarning, "Incorrect TMD file <%s>", file.mpModel);
    return false;
  }
  const uint8_t* p = info.mpData;
  file.mnVerts = BspShort(p + 68), file.mnSt = BspShort(p + 70), file.mnBones = BspShort(p + 72);
  file.mnFaces = BspShort(p + 74), file.mnChilds = BspShort(p + 76), file.mnParents = BspShort(p + 78);
  file.mnWeights = BspShort(p + 80), file.mnJoints = BspShort(p + 84), file.mnDepends = BspShort(p + 86);
  file.mnRendCmds = BspLong(p + 88);
  // The name may fill its field: it is cut, never read past.
  memcpy(file.mszDefaultEffector, p + 92, kMotionNameSize);
  file.mszDefaultEffector[kMotionNameSize - 1] = 0;
  file.mnRootPos = BspShort(p + 156);
  file.mfScale = BspFloat(p + 160);
  // The short header ends before these fields, so both counts are 0.
  file.mnBoneEfBytes = longHeader ? BspShort(p + 164) : 0;
  file.mnEfNames = longHeader ? BspShort(p + 166) : 0;
  return true;
}
}  // namespace

// Always returns false, so a reader can log and fail in one return statement. Text longer than 255
// characters is cut.
bool MotionBad(const char* model, const char* format, ...)
{
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  HostLog(eLogWarning, "Motion model '%s': %s\n", model, text);
  return false;
}

// Clears the whole record first, so members that are skipped stay empty. The model name is kept as
// a pointer and must outlive the file record.
bool MotionReadFile(CBspReader& reader, const char* model, SMotionFile& file)
{
  file = {};
  file.mpModel = model;
  bool longHeader = false;
  if (!ReadInfo(reader, file, longHeader))
    return false;
  static const SMemberRule kMembers[] = {
      {"MVertexes", &SMotionFile::mVerts, &SMotionFile::mnVerts, kMotionVertexSize,
       "Incorrect size of Vertexes in file <%s>\n"},
      {"MTexCoords", &SMotionFile::mSt, &SMotionFile::mnSt, kMotionTexCoordSize,
       "Incorrect size of TexCoords in file <%s>\n"},
      {"MBones", &SMotionFile::mBones, nullptr, 0, "Incorrect size of Bones in file <%s>\n"},
      {"MBoneEffectors", &SMotionFile::mBoneEfs, &SMotionFile::mnBoneEfBytes, 1,
       "Incorrect size of Bone Effectors in file <%s>\n"},
      {"MNameEffectors", &SMotionFile::mEfNames, &SMotionFile::mnEfNames, kMotionNameSize,
       "Incorrect size of Bone Effector Names in file <%s>\n"},
      {"MFaces", &SMotionFile::mFaces, &SMotionFile::mnFaces, kMotionFaceSize,
       "Incorrect size of Faces in file <%s>\n"},
      {"MChilds", &SMotionFile::mChilds, &SMotionFile::mnChilds, kMotionBoneRefSize,
       "Incorrect size of Childs in file <%s>\n"},
      {"MParents", &SMotionFile::mParents, &SMotionFile::mnParents, kMotionBoneRefSize,
       "Incorrect size of Parents in file <%s>\n"},
      {"MWeights", &SMotionFile::mWeights, &SMotionFile::mnWeights, kMotionWeightSize,
       "Incorrect size of Weights in file <%s>\n"},
      {"MJoints", &SMotionFile::mJoints, &SMotionFile::mnJoints, kMotionJointSize,
       "Incorrect size of Joints in file <%s>\n"},
      {"MRendCmds", &SMotionFile::mRendCmds, &SMotionFile::mnRendCmds, kMotionRendCmdSize,
       "Incorrect size of RendCmds in file <%s>\n"},
      {"MDepends", &SMotionFile::mDepends, &SMotionFile::mnDepends, kMotionDependSize,
       "Incorrect size of Depends in file <%s>\n"},
  };
  for (const SMemberRule& rule : kMembers)
  {
    // The short header has no effector members: they are not read.
    if (!longHeader && (rule.mpMember == &SMotionFile::mBoneEfs || rule.mpMember == &SMotionFile::mEfNames))
      continue;
    SBspMember& member = file.*rule.mpMember;
    member = reader.mfMember(rule.mszName);
    // For bones this also picks the record size and layout that ReadBone will use.
    const bool ok = rule.mpCount ? Matches(member, file.*rule.mpCount, rule.mnSize) : PickBoneSize(file, longHeader);
    if (!ok)
    {
      // The rule's message is itself the format, so a new one must hold exactly one %s.
      HostLog(eLogWarning, rule.mszMessage, model);
      return false;
    }
  }
  return true;
}

// Every early return leaves mbValid unset, and mfOcclude draws nothing for such a model. What was
// already read stays until the destructor.
void CRModelMotion::mfLoadModel()
{
  TGUARD("CRModelMotion::mfLoadModel")
  if (!gpCurResFile)
    return;
  CBspReader reader(*gpCurResFile, gResCache[gpCurResFile->mfGetSlot()].mszPath);
  SMotionFile file;
  if (!MotionReadFile(reader, mszName, file))
    return;
  // A scale of 0 would shrink the model to a point, so it is taken as 1.
  mfScale = file.mfScale == 0.0f ? 1.0f : file.mfScale;
  // Must come before MotionReadBones, which looks the default effector up from the model's copy.
  memcpy(mszDefaultEffector, file.mszDefaultEffector, kMotionNameSize);
  // Bones go first: the joints are checked against them, and a failure there skips the joints.
  if (!MotionReadBones(*this, file) || !MotionReadJoints(*this, file))
    return;
  MotionLoadAnimations(*this, gResCache[gpCurResFile->mfGetSlot()].mszPath);
  if (!mfPostLoad())
    return;
  // Set last, when the elements, rest pose and bounds are all in place.
  mbValid = 1;
  TUNGUARD
}

// Also serves a model whose load stopped halfway, as bones and elements are attached as soon as
// they are made. Effectors are not freed here.
CRModelMotion::~CRModelMotion()
{
  delete mpAnim;
  for (int i = 0; i < mBones.Num(); i++)
  {
    SMBone* bone = mBones[i];
    delete bone->mpElement;
    // The bones were built by placement new in raw blocks, so the destructor is called by hand
    // before the block is given back. The element goes first, while the bone that points to it
    // still exists.
    bone->~SMBone();
    HostFree(bone);
  }
}
