// Animations of any content for a jointed fixture model, in both forms. The
// first byte picks the form: even, the rest is the text script (".tms");
// odd, the rest is a list of members (a name chosen from the compiled
// form's, a length, the bytes) laid over a sound compiled set. The model is
// loaded through the registry with its animation, every action played on
// the four channels in every blend mode, updated over time and posed. A
// crash, a hang, an overread or a block left behind is a finding.
//
//   TAVRO_WRITE_SEEDS=build/fuzz/corpus/fuzz_anim build/fuzz/bin/fuzz_anim
// writes the seeds (the sound set in both forms) and exits.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Models/MotionAnim.h"
#include "fuzz/FuzzModel.h"
#include "host/Host.h"
#include "tests/support/Files.h"
#include "tests/support/MotionFixtures.h"
#ifdef TAVRO_FUZZ_MOTIONTOOL
#include "tools/motion/AnimTool.h"
#endif

namespace
{
const char* const kMembers[] = {"MAHeader",    "MAActions", "MABones",     "MAKeyFrames",  "MABoneNames",
                                "MAParams",    "MAParamData", "MAAliases", "MAAliasGroups"};
constexpr int kMemberNames = int(sizeof kMembers / sizeof kMembers[0]);

const char* const kScript = R"(.StartScript
Version = 1.0
Aliases {
  Alias 'top' { Bone 'arm' Bone 'body' TakeDamage = 2 Type = Head }
  Group 'limbs' { Alias 'arm' }
}
.Action 'turn' {
  Input (
    FrameTime 0.1
    Speed 3
  )
  Bone 'arm' {
    KeyFrame '0' ( RotX = 10 RotY = 170 TransX = 2 )
    KeyFrame '2' ( RotY = -170 EffectorNum = 1 )
    KeyFrame '5' ( RotZ = 45 Disable )
  }
  Bone 'body' { KeyFrame '1' ( Rot (1 2 3) ) KeyFrame '3' ( Trans (4 5 6) Enable ) }
}
.Action 'spin' { Input ( FrameTime 0.05 ) Bone 'body' { KeyFrame '0' ( RotZ = 0 ) KeyFrame '4' ( RotZ = 350 ) } }
.EndScript
)";

// The sound compiled set: the script's actions as the tool writes them.
CLevelFixture SoundPack()
{
  CLevelFixture pack;
#ifdef TAVRO_FUZZ_MOTIONTOOL
  motiontool::SAnimSet set;
  motiontool::SAnimClip turn{"turn", 0.1, {{"arm", true, {}}, {"body", false, {}}}};
  for (int f = 0; f < 6; f++)
  {
    turn.mTracks[0].mKeys.push_back({f, {10.0 * f, 170.0 - 68 * f, 0}, {2, 0, -1.0 * f}});
    turn.mTracks[1].mKeys.push_back({f, {0, 0, 70.0 * f}, {0, 0, 0}});
  }
  set.mClips = {turn};
  set.mAliases = {{"top", {"arm", "body"}, 2.0, "Head"}};
  set.mGroups = {{"limbs", {"arm"}}};
  std::string error;
  SPackMembers members;
  if (motiontool::BuildAnimMembers(set, members, error))
    pack.mMembers = members;
#else
  std::vector<uint8_t> header(20, 0);
  header[18] = 0x80, header[19] = 0x3F;  // version 1.0
  pack["MAHeader"] = header;
#endif
  return pack;
}

void WriteSeedsIfAsked()
{
  const char* dir = getenv("TAVRO_WRITE_SEEDS");
  if (!dir)
    return;
  std::vector<uint8_t> text = {0};
  text.insert(text.end(), kScript, kScript + strlen(kScript));
  WriteBytesFile(std::string(dir) + "/script.bin", text);
  std::vector<uint8_t> compiled = {1};
  const std::vector<uint8_t> chunks = FuzzChunks(SoundPack().mMembers, kMembers, kMemberNames);
  compiled.insert(compiled.end(), chunks.begin(), chunks.end());
  WriteBytesFile(std::string(dir) + "/compiled.bin", compiled);
  _exit(0);
}

// Every action on every channel, in every blend mode, forward and back.
void Play(CRModelMotion& model)
{
  CMAnimation* anim = model.mpAnim;
  if (!anim)
    return;
  SMChannel channels[kAnimChannels] = {};
  static const int kModes[] = {0, 1, 5, 6, 7};
  for (int a = 1; a <= anim->mActions.Num(); a++)
    for (int m = 0; m < 5; m++)
    {
      const int last = anim->mActions[a - 1]->mnLastFrame;
      anim->mfPlay(channels, (a + m) % kAnimChannels, a, kModes[m], m & 1 ? last : 0, m & 1 ? 0 : last, 0, last,
                   float(m), nullptr, nullptr);
      for (float t : {float(m), m + 0.07f, m + 0.5f, m + 3.3f, m + 1000.0f})
      {
        anim->mfUpdate(channels, t);
        model.mfPose(SMatrix44::mfIdentity());
      }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool seeded = (WriteSeedsIfAsked(), true);
  (void)seeded;
  if (size < 1 || size > (1u << 20))
    return 0;
  const std::string model = ScratchPath("fuzz_anim", ".tmd");
  const std::string stem = model.substr(0, model.size() - 4);
  const std::string leaf = stem.substr(stem.rfind('/') + 1) + "_set";
  const std::string txt = "FileAnim '" + leaf + "'\n";
  WriteBytesFile(stem + ".txt", reinterpret_cast<const uint8_t*>(txt.data()), txt.size());
  const std::string set = stem.substr(0, stem.rfind('/') + 1) + leaf;
  remove((set + ".tma").c_str());
  if (data[0] & 1)
    FuzzLayChunks(SoundPack(), kMembers, kMemberNames, data + 1, size - 1).mfWrite(set + ".tma");
  else
    WriteBytesFile(set + ".tms", data + 1, size - 1);
  FuzzLoadModel(MotionTwoSquares(10, 30, "skins/body").mfPack(), "fuzz_anim", ".tmd", gHost.mszModelsPath,
                [](CModel& loaded) { Play(static_cast<CRModelMotion&>(loaded)); });
  return 0;
}
