// An animation set written in both of its forms: the text script and the
// compiled pack. Numbers are written so that both forms read back to the
// same floats, so a model poses alike whichever form it finds.
#include <cmath>
#include <fstream>
#include <map>

#include "RenderDll/Common/Resources/ResFile.h"
#include "tools/motion/AnimTool.h"
#include "tools/motion/PackRecord.h"

namespace motiontool
{
namespace
{
// Record sizes in bytes. Field offsets below must stay inside them: a parameter's text starts at
// 40 and has 32 bytes, which ends at 72. kNameSize is also the stride that turns the length of the
// names table into an index.
constexpr int kHeaderSize = 20, kActionSize = 40, kBoneSize = 6, kKeySize = 32, kNameSize = 32, kParamSize = 72,
              kAliasSize = 34, kGroupSize = 196;
// An alias lists its bones as shorts from byte 64 and ends the list with -1. 31 bones and the end
// mark take 64 bytes, so the list stops right at byte 128, where the damage float begins.
constexpr int kMaxAliasBones = 31;
// Indices and counts go into the records as signed shorts, so this is the largest one that fits.
constexpr int kMaxIndex = 32767;
constexpr uint32_t kKeyTransGiven = 0x1000;

// The float the compiled form stores, written so the text reads back to it.
std::string Number(double v)
{
  // Nine significant digits are enough to bring any float back exactly. The value is narrowed to
  // float before printing, so 0.1 gives 0.100000001, the number the pack holds, and not the
  // double's own digits.
  char text[32];
  // Adding 0 turns -0 into 0.
  snprintf(text, sizeof text, "%.9g", double(float(v)) + 0.0);
  return text;
}

// A parameter's text with a point, so the script types it as a float.
std::string FloatText(double v)
{
  std::string text = Number(v);
  // A whole number prints without a point: 30 becomes "30" and then "30.0". Text with an exponent,
  // such as 1e+10, is left as it is.
  if (text.find_first_of(".e") == std::string::npos)
    text += ".0";
  return text;
}

void ScriptAliases(const SAnimSet& set, std::string& out)
{
  // A set without aliases and groups gets no block at all, not an empty one.
  if (set.mAliases.empty() && set.mGroups.empty())
    return;
  out += "Aliases {\n";
  for (const SAnimAlias& alias : set.mAliases)
  {
    out += "  Alias '" + alias.mName + "' {\n";
    for (const std::string& bone : alias.mBones)
      out += "    Bone '" + bone + "'\n";
    out += "    TakeDamage = " + Number(alias.mfDamage) + "\n    Type = " + alias.mType + "\n  }\n";
  }
  for (const SAnimGroup& group : set.mGroups)
  {
    out += "  Group '" + group.mName + "' {\n";
    for (const std::string& bone : group.mBones)
      out += "    Alias '" + bone + "'\n";
    out += "  }\n";
  }
  out += "}\n";
}

// The names table: every action and bone name once.
class CNames
{
public:
  int mfOf(const std::string& name)
  {
    // The index is worked out before the record is added, so a new name gets the number of names
    // so far. For a name already present emplace changes nothing and the old index comes back,
    // which lets actions, bones and aliases share one entry.
    const auto [found, added] = mIndex.emplace(name, int(mRecords.size() / kNameSize));
    if (added)
    {
      CRecord r(kNameSize);
      r.mfName(0, name);
      r.mfAppendTo(mRecords);
    }
    return found->second;
  }
  std::vector<uint8_t> mRecords;

private:
  std::map<std::string, int> mIndex;
};

// Returns the first problem as text, or an empty string when the set fits the compiled form.
// BuildAnimMembers calls it before it touches its output.
std::string CheckSet(const SAnimSet& set)
{
  size_t keys = 0, tracks = 0;
  for (const SAnimClip& clip : set.mClips)
  {
    // A name field has 32 bytes, so 31 characters is the longest name that leaves room for a
    // closing zero.
    if (clip.mName.empty() || clip.mName.size() >= size_t(kNameSize))
      return "action name '" + clip.mName + "' is empty or has 32 characters or more";
    tracks += clip.mTracks.size();
    for (const SAnimTrack& track : clip.mTracks)
    {
      if (track.mBone.size() >= size_t(kNameSize))
        return "bone name '" + track.mBone + "' has 32 characters or more";
      keys += track.mKeys.size();
      for (const SAnimKey& key : track.mKeys)
        if (key.mnFrame < 0 || key.mnFrame > kAnimMaxFrames)
          return "bone '" + track.mBone + "' has key frame " + std::to_string(key.mnFrame);
    }
  }
  // The type sits at byte 132 of a 196-byte record, which leaves it 64 bytes, as many as the name
  // at the start has.
  for (const SAnimAlias& alias : set.mAliases)
    if (alias.mName.size() >= 64 || alias.mType.size() >= size_t(kGroupSize - 132) ||
        alias.mBones.size() > size_t(kMaxAliasBones))
      return "alias '" + alias.mName + "' has a name of 64 characters or more, or more than 31 bones";
  for (const SAnimGroup& group : set.mGroups)
    if (group.mName.size() >= size_t(kAliasSize - 2))
      return "group name '" + group.mName + "' has 32 characters or more";
  // Keys and tracks are counted over the whole set, not per action, because the records hold
  // running indices into tables that all actions share.
  if (keys > size_t(kMaxIndex) || tracks > size_t(kMaxIndex) || set.mClips.size() > size_t(kMaxIndex))
    return "the set has more than 32767 key frames, tracks or actions";
  return "";
}
}  // namespace

// Does no checking of its own; ImportAnimFile calls it only after BuildAnimMembers has accepted
// the same set.
std::string AnimScriptText(const SAnimSet& set)
{
  std::string out = "// written by tavrokit anim\n.StartScript\nVersion = 1.0\n";
  ScriptAliases(set, out);
  for (const SAnimClip& clip : set.mClips)
  {
    out += ".Action '" + clip.mName + "' {\n  Input (\n    FrameTime " + FloatText(clip.mfFrameTime) + "\n  )\n";
    for (const SAnimTrack& track : clip.mTracks)
    {
      out += "  Bone '" + track.mBone + "' {\n";
      for (const SAnimKey& key : track.mKeys)
      {
        out += "    KeyFrame '" + std::to_string(key.mnFrame) + "' ( RotX = " + Number(key.mRot[0]) +
               " RotY = " + Number(key.mRot[1]) + " RotZ = " + Number(key.mRot[2]);
        // Translation is left out for tracks without it, matching the flag that the compiled keys
        // carry.
        if (track.mbTrans)
          out += " TransX = " + Number(key.mTrans[0]) + " TransY = " + Number(key.mTrans[1]) +
                 " TransZ = " + Number(key.mTrans[2]);
        out += " )\n";
      }
      out += "  }\n";
    }
    out += "}\n";
  }
  return out + ".EndScript\n";
}

const std::vector<const char*>& AnimMemberOrder()
{
  static const std::vector<const char*> kOrder = {"MAHeader",    "MAActions", "MABones",     "MAKeyFrames",
                                                  "MABoneNames", "MAParams",  "MAParamData", "MAAliases",
                                                  "MAAliasGroups"};
  return kOrder;
}

bool BuildAnimMembers(const SAnimSet& set, SPackMembers& members, std::string& error)
{
  error = CheckSet(set);
  if (!error.empty())
    return false;
  // Cleared only after the check, so a set refused there leaves the caller's members as they were.
  members.clear();
  CNames names;
  CRecord header(kHeaderSize);
  header.mfFloat(16, 1.0);
  header.mfAppendTo(members["MAHeader"]);
  // Running totals over all actions. Each record stores the total before its own entries are
  // added: if the first action has two tracks, the second action's first bone is 2.
  int bones = 0, keys = 0, params = 0;
  for (const SAnimClip& clip : set.mClips)
  {
    CRecord action(kActionSize);
    action.mfShort(0, names.mfOf(clip.mName));
    // Must come before the track loop below, which moves the bone total on.
    action.mfShort(2, bones), action.mfShort(4, int(clip.mTracks.size()));
    action.mfShort(6, params), action.mfShort(8, 1);
    action.mfAppendTo(members["MAActions"]);
    CRecord param(kParamSize);
    param.mfName(0, "FrameTime");
    // The value is stored twice, as text here and as a raw float in MAParamData, both from the
    // same field.
    param.mfName(40, FloatText(clip.mfFrameTime));
    param.mfByte(32, 0);
    // The offset is the data's size before this action's four bytes go in, so the third action
    // gets 8. Appending the value first would point every parameter one float too far.
    param.mfInt(36, int32_t(members["MAParamData"].size()));
    param.mfAppendTo(members["MAParams"]);
    CRecord value(4);
    value.mfFloat(0, clip.mfFrameTime);
    value.mfAppendTo(members["MAParamData"]);
    params++;
    for (const SAnimTrack& track : clip.mTracks)
    {
      CRecord bone(kBoneSize);
      bone.mfShort(0, names.mfOf(track.mBone));
      // The first key's index is taken before the key loop advances it.
      bone.mfShort(2, int(track.mKeys.size())), bone.mfShort(4, keys);
      bone.mfAppendTo(members["MABones"]);
      bones++;
      for (const SAnimKey& key : track.mKeys)
      {
        CRecord k(kKeySize);
        k.mfShort(0, key.mnFrame);
        // The flag tells a track without translation from one whose translation is really zero,
        // since both store zeros at byte 20.
        k.mfInt(4, int32_t(track.mbTrans ? kKeyTransGiven : 0));
        for (size_t a = 0; a < 3; a++)
        {
          k.mfFloat(8 + 4 * a, key.mRot[a]);
          k.mfFloat(20 + 4 * a, track.mbTrans ? key.mTrans[a] : 0.0);
        }
        k.mfAppendTo(members["MAKeyFrames"]);
        keys++;
      }
    }
  }
  for (const SAnimAlias& alias : set.mAliases)
  {
    CRecord group(kGroupSize);
    group.mfName(0, alias.mName);
    // The loop runs one step past the last bone to write the -1 that ends the list; an alias
    // without bones holds just that mark.
    for (size_t i = 0; i <= alias.mBones.size(); i++)
      group.mfShort(64 + 2 * i, i < alias.mBones.size() ? names.mfOf(alias.mBones[i]) : -1);
    group.mfFloat(128, alias.mfDamage);
    group.mfName(132, alias.mType);
    group.mfAppendTo(members["MAAliasGroups"]);
  }
  // Groups are flattened: each member becomes its own record that repeats the group's name.
  for (const SAnimGroup& group : set.mGroups)
    for (const std::string& bone : group.mBones)
    {
      CRecord alias(kAliasSize);
      alias.mfShort(0, names.mfOf(bone));
      alias.mfName(2, group.mName);
      alias.mfAppendTo(members["MAAliases"]);
    }
  // The number of distinct names is known only after aliases and groups have added theirs. Members
  // are already filled by now, so a caller must not use them after a false return.
  if (names.mRecords.size() / kNameSize > size_t(kMaxIndex))
  {
    error = "the set has more than 32767 names";
    return false;
  }
  // Stored last, because every loop above may still add names.
  members["MABoneNames"] = names.mRecords;
  return true;
}

bool ImportAnimFile(const std::string& in, const std::string& stem, double fps, std::string& report,
                    std::string& error)
{
  SAnimSet set;
  SPackMembers members;
  // Both steps must succeed before any file is opened, so a bad import or an oversized set leaves
  // existing files alone.
  if (!ImportAnimations(in, fps, set, error) || !BuildAnimMembers(set, members, error))
    return false;
  // The part after the last slash of either kind: "models/orc" gives "orc", and a stem without a
  // slash is kept whole.
  const std::string leaf = stem.substr(stem.find_last_of("/\\") == std::string::npos ? 0 : stem.find_last_of("/\\") + 1);
  for (const auto& [extension, text] : {std::pair<const char*, std::string>{".tms", AnimScriptText(set)},
                                        {".txt", "FileAnim '" + leaf + "'\n"}})
  {
    std::ofstream file(stem + extension, std::ios::binary);
    file << text;
    if (!file)
    {
      error = "can't write '" + stem + extension + "'";
      return false;
    }
  }
  if (!WritePackMembers(stem + ".tma", members, AnimMemberOrder(), error))
    return false;
  report = std::to_string(set.mClips.size()) + " actions:";
  // The frame count is that of the action's first track, or 0 when it has no tracks.
  for (const SAnimClip& clip : set.mClips)
    report += " " + clip.mName + " (" + std::to_string(clip.mTracks.size()) + " bones, " +
              std::to_string(clip.mTracks.empty() ? 0 : clip.mTracks[0].mKeys.size()) + " frames)";
  report += "\n";
  return true;
}
}  // namespace motiontool
