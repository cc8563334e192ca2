// Reading a compiled animation: a pack of fixed-size records. Every index,
// count, offset and string in it is checked before it is used; a member that
// fails stops the read with that member's message and nothing of the file is
// kept. Key frames go through the same track building as the text script,
// so both forms of one animation pose alike.
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Models/BspReader.h"
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Models/MotionAnim.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "Shared/Util/Text.h"

namespace
{
// Record sizes in bytes. They must match the offsets read below: a bone record is three 16-bit
// numbers, and a group is 64 bytes of name, 64 of list, 4 of damage and 64 of body-part word.
constexpr int kHeaderSize = 20;
constexpr int kActionSize = 40;
constexpr int kBoneSize = 6;
constexpr int kKeySize = 32;
constexpr int kNameSize = 32;
constexpr int kParamSize = 72;
constexpr int kAliasSize = 34;
constexpr int kGroupSize = 196;
// The list's 64 bytes hold 32 words of two bytes, one of which must be the negative end mark.
constexpr int kGroupListWords = 32;

struct STmaFile
{
  const char* mpPath;
  SBspMember mHeader, mActions, mBones, mKeys, mNames, mParams, mParamData, mAliases, mGroups;
};

// Ties a pack member's name to its field in STmaFile, its record size and its message, so that
// loading and Reject work from one table.
struct SRule
{
  const char* mszName;
  SBspMember STmaFile::*mpMember;
  int mnSize;
  const char* mszMessage;
};

// MAParamData is plain bytes: a record size of 1 divides every length, and faults in its contents
// are reported against MAParams, so its null message is not used.
const SRule kRules[] = {
    {"MAHeader", &STmaFile::mHeader, kHeaderSize, "Incorrect TMA file <%s>"},
    {"MAActions", &STmaFile::mActions, kActionSize, "Incorrect size of Actions in file <%s>\n"},
    {"MABones", &STmaFile::mBones, kBoneSize, "Incorrect size of Bones in file <%s>\n"},
    {"MAKeyFrames", &STmaFile::mKeys, kKeySize, "Incorrect size of Key Frames in file <%s>\n"},
    {"MABoneNames", &STmaFile::mNames, kNameSize, "Incorrect size of Bone Names in file <%s>\n"},
    {"MAParams", &STmaFile::mParams, kParamSize, "Incorrect size of Params in file <%s>\n"},
    {"MAParamData", &STmaFile::mParamData, 1, nullptr},
    {"MAAliases", &STmaFile::mAliases, kAliasSize, "Incorrect size of Aliases in file <%s>\n"},
    {"MAAliasGroups", &STmaFile::mGroups, kGroupSize, "Incorrect size of AliasGroups in file <%s>\n"},
};

const SRule& RuleOf(SBspMember STmaFile::*member)
{
  for (const SRule& rule : kRules)
    if (rule.mpMember == member)
      return rule;
  return kRules[0];
}

// Returns false so that a check can log and fail in one statement.
bool Reject(const STmaFile& file, SBspMember STmaFile::*member)
{
  HostLog(eLogWarning, RuleOf(member).mszMessage, file.mpPath);
  return false;
}

// A string of at most `size` bytes that must end inside them.
const char* Str(const uint8_t* p, int size)
{
  // With a size of 0 nothing is found and the result is null, which rejects a string offset at the
  // very end of the data.
  return memchr(p, 0, size_t(size)) ? reinterpret_cast<const char*>(p) : nullptr;
}

bool InRange(int first, int count, int total)
{
  // Both numbers come from 16-bit fields, so the sum cannot overflow an int. Records 10 to 14 of
  // 15 pass, and so does an empty run starting at 15.
  return first >= 0 && count >= 0 && first + count <= total;
}

// Turns the checked members into actions, groups and aliases of mAnim. It may fail with part of
// them already added, so the caller gives it a temporary animation.
class CTmaReader
{
public:
  CTmaReader(CMAnimation& anim, const STmaFile& file) : mAnim(anim), mFile(file) {}

  bool mfRead()
  {
    const uint8_t* h = mFile.mHeader.mpData;
    // The exact length is tested first because an empty header passes the size rule (0 is a
    // multiple of 20) and has no version to read at +16.
    if (mFile.mHeader.mnLength != kHeaderSize || BspFloat(h + 16) != 1.0f)
      return Reject(mFile, &STmaFile::mHeader);
    // Names are checked before anything else: other records refer to them by number, and mfName
    // hands them out without looking for the terminator.
    for (int i = 0; i < mFile.mNames.mnLength / kNameSize; i++)
      if (!Str(mFile.mNames.mfRecord(i, kNameSize), kNameSize))
        return Reject(mFile, &STmaFile::mNames);
    for (int i = 0; i < mFile.mActions.mnLength / kActionSize; i++)
      if (!mfAction(mFile.mActions.mfRecord(i, kActionSize)))
        return false;
    for (int i = 0; i < mFile.mGroups.mnLength / kGroupSize; i++)
      if (!mfGroup(mFile.mGroups.mfRecord(i, kGroupSize)))
        return false;
    for (int i = 0; i < mFile.mAliases.mnLength / kAliasSize; i++)
      if (!mfAlias(mFile.mAliases.mfRecord(i, kAliasSize)))
        return false;
    return true;
  }

private:
  CMAnimation& mAnim;
  const STmaFile& mFile;

  int mfNames() const { return mFile.mNames.mnLength / kNameSize; }
  const char* mfName(int i) const { return reinterpret_cast<const char*>(mFile.mNames.mfRecord(i, kNameSize)); }

  // +0 name, +2 first bone record, +4 bone records, +6 first parameter,
  // +8 parameters; the rest is zero.
  bool mfAction(const uint8_t* p)
  {
    const int name = BspShort(p), firstBone = BspShort(p + 2), bones = BspShort(p + 4);
    const int firstParam = BspShort(p + 6), params = BspShort(p + 8);
    if (name < 0 || name >= mfNames() || !InRange(firstBone, bones, mFile.mBones.mnLength / kBoneSize) ||
        !InRange(firstParam, params, mFile.mParams.mnLength / kParamSize))
      return Reject(mFile, &STmaFile::mActions);
    SAnimAction* action = new SAnimAction();
    // Added before its parameters and bones are read, so a rejection halfway leaves the action to
    // mAnim's destructor.
    mAnim.mActions.AddElem(action);
    TextCopy(action->mszName, mfName(name));
    action->mTracks.Add(mAnim.mpModel->mBones.Num());
    // Null marks a bone without a track, here as in the text form; mfBone also uses it to spot a
    // second record for one bone.
    for (int i = 0; i < action->mTracks.Num(); i++)
      action->mTracks[i] = nullptr;
    for (int i = 0; i < params; i++)
      if (!mfParam(*action, mFile.mParams.mfRecord(firstParam + i, kParamSize)))
        return false;
    for (int i = 0; i < bones; i++)
      if (!mfBone(*action, mFile.mBones.mfRecord(firstBone + i, kBoneSize)))
        return false;
    return true;
  }

  bool mfParam(SAnimAction& action, const uint8_t* p)
  {
    // The record holds the name at +0, the type byte at +32, an offset into MAParamData at +36 and
    // the value as text at +40.
    const char* name = Str(p, 32);
    const char* value = Str(p + 40, 32);
    const int type = p[32];
    const int offset = BspLong(p + 36);
    const SBspMember& data = mFile.mParamData;
    // Bytes left from the offset to the end of the data, or -1 when the offset lies outside.
    // Offset 10 in 12 bytes leaves 2: enough for a one-letter string with its end, too few for a
    // number, which takes 4.
    const int room = offset >= 0 && offset <= data.mnLength ? data.mnLength - offset : -1;
    const bool ok = name && value && room >= 0 &&
                    (type == eAP_String ? Str(data.mpData + offset, room) != nullptr
                                        : (type == eAP_Float || type == eAP_Int) && room >= 4);
    if (!ok)
      return Reject(mFile, &STmaFile::mParams);
    SAnimParam param = {};
    TextCopy(param.mszName, name);
    param.meType = type;
    // A string's text comes from MAParamData; for numbers the text in the record is kept beside
    // the binary value.
    if (type == eAP_String)
      TextCopy(param.mszValue, reinterpret_cast<const char*>(data.mpData + offset));
    else
      TextCopy(param.mszValue, value);
    param.mfValue = type == eAP_Float ? BspFloat(data.mpData + offset) : 0.0f;
    // A float also gets a truncated integer form, 2.5 giving 2, and an integer gets its float form
    // below. A string leaves both at 0.
    param.mnValue = type == eAP_Int ? BspLong(data.mpData + offset) : int(param.mfValue);
    if (type == eAP_Int)
      param.mfValue = float(param.mnValue);
    action.mParams.AddElem(param);
    if (TextEqualNoCase(param.mszName, "FrameTime"))
      action.mfFrameTime = param.mfValue;
    return true;
  }

  bool mfBone(SAnimAction& action, const uint8_t* p)
  {
    // The record holds the bone's name number, its key count and its first key record.
    const int name = BspShort(p), keys = BspShort(p + 2), first = BspShort(p + 4);
    if (name < 0 || name >= mfNames() || !InRange(first, keys, mFile.mKeys.mnLength / kKeySize))
      return Reject(mFile, &STmaFile::mBones);
    const int bone = AnimFindBone(*mAnim.mpModel, mfName(name));
    if (bone < 0)
    {
      HostLog(eLogLoading, "Bone <%s> not found (Model: %s, Action: %s)\n", mfName(name), mAnim.mpModel->mszName,
              action.mszName);
      // A bone the model lacks is skipped without failing the file, so one animation can serve
      // models with fewer bones.
      return true;
    }
    // The first record for a bone wins, as in the text script.
    if (action.mTracks[bone])
      return true;
    SMTrack* track = new SMTrack();
    track->mnBone = bone;
    // Stored before the keys are read, so the action frees the track if a key is rejected.
    action.mTracks[bone] = track;
    for (int i = 0; i < keys; i++)
    {
      const uint8_t* k = mFile.mKeys.mfRecord(first + i, kKeySize);
      const int frame = BspShort(k);
      // AnimTrackAdd uses the frame as an index into the track, so a negative one must not reach
      // it.
      if (frame < 0)
        return Reject(mFile, &STmaFile::mKeys);
      // Each key starts from zero, unlike in the text script: the record carries all six values
      // and the flags, and nothing is inherited from the key before.
      SMKeyFrame key = {};
      key.mnFrame = frame;
      key.mnFlags = uint32_t(BspLong(k + 4));
      for (int a = 0; a < 3; a++)
      {
        AnimKeyRot(key, a, BspFloat(k + 8 + 4 * a));
        AnimKeyTrans(key, a, BspFloat(k + 20 + 4 * a), mAnim.mfScale);
      }
      // The translation is always stored, but Blend applies it only if some key of the track has
      // this flag.
      if (key.mnFlags & kKeyTransGiven)
        track->mbTrans = 1;
      // A duplicate frame ends this bone's keys; the ones before it stay and the file is still
      // accepted.
      if (!AnimTrackAdd(*track, key, mAnim.mpModel->mBones[bone]->mszName))
        break;
    }
    AnimTrackClose(action, *track);
    return true;
  }

  // +0 name, +64 bone-name numbers ended by a negative one, +128 damage,
  // +132 the body-part word.
  bool mfGroup(const uint8_t* p)
  {
    const char* name = Str(p, 64);
    const char* type = Str(p + 132, kGroupSize - 132);
    int words = 0;
    // The count is tested before the read, so a list without an end mark stops at 32 words and is
    // rejected below. A valid list therefore names at most 31 bones.
    while (words < kGroupListWords && BspShort(p + 64 + 2 * words) >= 0)
      words++;
    if (!name || !type || words == kGroupListWords)
      return Reject(mFile, &STmaFile::mGroups);
    SMAliasGroup group = {};
    TextCopy(group.mszName, name);
    group.mfDamage = BspFloat(p + 128);
    // Leg, Hand and Head match as prefixes, so LegLeft counts as a leg; Body must match whole.
    group.meType = AnimAliasType(type);
    for (int i = 0; i < words; i++)
    {
      const int n = BspShort(p + 64 + 2 * i);
      if (n >= mfNames())
        return Reject(mFile, &STmaFile::mGroups);
      const int bone = AnimFindBone(*mAnim.mpModel, mfName(n));
      if (bone < 0)
        HostLog(eLogWarning, "Can't find bone '%s'(Model: '%s')\n", mfName(n), mAnim.mpModel->mszName);
      else
        group.mnBone[group.mnBones++] = int16_t(bone);
    }
    mAnim.mAliasGroups.AddElem(group);
    return true;
  }

  bool mfAlias(const uint8_t* p)
  {
    const int n = BspShort(p);
    const char* name = Str(p + 2, kAliasSize - 2);
    if (n < 0 || n >= mfNames() || !name)
      return Reject(mFile, &STmaFile::mAliases);
    const int bone = AnimFindBone(*mAnim.mpModel, mfName(n));
    if (bone < 0)
    {
      HostLog(eLogWarning, "Can't find bone '%s' for alias '%s' (Model: '%s')\n", mfName(n), name,
              mAnim.mpModel->mszName);
      // An alias for a missing bone is dropped while the rest of the file is still read.
      return true;
    }
    SMBoneAlias alias = {};
    alias.mnBone = bone;
    TextCopy(alias.mszName, name);
    mAnim.mBoneAliases.AddElem(alias);
    return true;
  }
};

template <class T>
void Append(TArray<T>& to, TArray<T>& from)
{
  for (int i = 0; i < from.Num(); i++)
    to.AddElem(from[i]);
  // For actions the elements are pointers, held by both arrays until this line. Emptying the
  // source keeps its destructor from deleting what now belongs to the target.
  from.mnUse = 0;
}

// Everything is copied out, so the pack's slot is given back whatever way
// the read ends: a slot kept open would go on serving the file as it was.
struct SReleaseSlot
{
  CResFile& mPack;
  ~SReleaseSlot() { CResFile::mfReleaseSlot(mPack.mfGetSlot()); }
};
}  // namespace

bool AnimReadTma(CMAnimation& anim, const char* path)
{
  CResFile pack(path);
  // Declared after the pack, so it is destroyed first, while the pack still exists, and before
  // Open, so a failed open is covered too.
  const SReleaseSlot release{pack};
  if (!pack.Open(RA_READ))
  {
    HostLog(eLogWarning, "Can't load animation script file '%s'\n", path);
    return false;
  }
  STmaFile file;
  file.mpPath = path;
  CBspReader reader(pack, path);
  for (const SRule& rule : kRules)
  {
    file.*rule.mpMember = reader.mfMember(rule.mszName);
    // Whole records only: after this, dividing a member's length by its record size is exact. An
    // empty member passes.
    if ((file.*rule.mpMember).mnLength % rule.mnSize)
      return Reject(file, rule.mpMember);
  }
  // Built apart, so a rejected file leaves nothing behind.
  CMAnimation read;
  read.mpModel = anim.mpModel;
  read.mfScale = anim.mfScale;
  if (!CTmaReader(read, file).mfRead())
    return false;
  // Reached only when the whole file was accepted. New actions go behind those of earlier files,
  // so existing action numbers stay valid and mfFindAction finds the earlier of two equal names.
  Append(anim.mActions, read.mActions);
  Append(anim.mAliasGroups, read.mAliasGroups);
  Append(anim.mBoneAliases, read.mBoneAliases);
  return true;
}
