// The animation half of the motion tool: the actions of a skinned model
// sampled into key frames, written as the text script and as the compiled
// pack, and compiled packs read back on their own terms.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/PackMembers.h"

namespace motiontool
{
// Values as the script gives them: RotX/RotY/RotZ in degrees and
// TransX/TransY/TransZ in model units, before the loader's axis remapping.
struct SAnimKey
{
  int mnFrame = 0;
  std::array<double, 3> mRot = {0, 0, 0};
  std::array<double, 3> mTrans = {0, 0, 0};
};

struct SAnimTrack
{
  std::string mBone;
  bool mbTrans = false;
  std::vector<SAnimKey> mKeys;
};

struct SAnimClip
{
  std::string mName;
  double mfFrameTime = 0.1;
  std::vector<SAnimTrack> mTracks;
};

// A named set of bones with its damage factor and body-part word.
struct SAnimAlias
{
  std::string mName;
  std::vector<std::string> mBones;
  double mfDamage = 1.0;
  std::string mType = "Body";
};

// Bones given one more name.
struct SAnimGroup
{
  std::string mName;
  std::vector<std::string> mBones;
};

struct SAnimSet
{
  std::vector<SAnimClip> mClips;
  std::vector<SAnimAlias> mAliases;
  std::vector<SAnimGroup> mGroups;
};

inline constexpr int kAnimMaxFrames = 32767;

// Samples every animation of a skinned model at `fps` frames a second into
// the bones the motion import makes of it (frames parallel to the model at
// rest, rotation order code 1).
bool ImportAnimations(const std::string& path, double fps, SAnimSet& set, std::string& error);
// The text script (".tms"); values round-trip exactly.
std::string AnimScriptText(const SAnimSet& set);
// The compiled pack's members (".tma"), or false with what the format
// cannot hold.
bool BuildAnimMembers(const SAnimSet& set, SPackMembers& members, std::string& error);
// The members in the order they are written.
const std::vector<const char*>& AnimMemberOrder();
// "anim import IN STEM": STEM.tms, STEM.tma and STEM.txt, the model script
// that names them (beside STEM.tmd it gives that model the animation).
bool ImportAnimFile(const std::string& in, const std::string& stem, double fps, std::string& report,
                    std::string& error);

// What is wrong with a compiled pack: one line per problem, none when the
// loader takes it.
std::vector<std::string> CheckAnim(const SPackMembers& members);
void PrintAnimInfo(const SPackMembers& members, FILE* out);
// "anim info FILE": the listing, then the problems; 0 sound, 1 damaged.
int AnimInfoCommand(const std::string& path, FILE* out);
}  // namespace motiontool
