// Motion packs of any content, member by member: the input is a list of
// members (a name chosen from the motion pack's, a length, the bytes) laid
// over a jointed fixture figure; the pack is loaded through the registry and
// the model, when it loads, is posed, every bone deformed and its element
// read through as a fill would. A crash, a hang, an overread or a block left
// behind is a finding.
//
// Seeds are the fixture figure's members, and the members of any motion pack
// named by TAVRO_SEED_TMD (the tool's own output):
//   tavrokit motion shape figure f.gltf && tavrokit motion import f.gltf f.tmd
//   TAVRO_SEED_TMD=f.tmd TAVRO_WRITE_SEEDS=build/fuzz/corpus/fuzz_motion build/fuzz/bin/fuzz_motion
// writes them and exits.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/rendelements/CREMotionBone.h"
#include "fuzz/FuzzModel.h"
#include "host/Host.h"
#include "tests/support/Files.h"
#include "tests/support/MotionFixtures.h"
#include "tools/common/PackMembers.h"

namespace
{
const char* const kMembers[] = {"MModelInfo", "MVertexes", "MTexCoords", "MBones",   "MBoneEffectors",
                                "MNameEffectors", "MFaces", "MChilds",   "MParents", "MWeights",
                                "MJoints",    "MRendCmds", "MDepends"};
constexpr int kMemberNames = int(sizeof kMembers / sizeof kMembers[0]);

// Two squares with a joint, a shared vertex and an effector per bone.
SMotionFixture Figure()
{
  SMotionFixture m = MotionTwoSquares(10, 30, "skins/figure");
  m.mJoints = {{0, 1, 0, 1, {{0, 1.0f}, {1, 0.5f}}, {{2, 0.25f}}}};
  m.mDepends = {{2, {3, 3}, {0, 1}}};
  m.mEffectorNames = {"skins/a", "skins/b"};
  m.mBones[0].mEffectors = {0};
  m.mBones[1].mEffectors = {1, 0};
  return m;
}

void WriteSeedsIfAsked()
{
  const char* dir = getenv("TAVRO_WRITE_SEEDS");
  if (!dir)
    return;
  const SMotionFixture variants[] = {Figure(), [] {
                                       SMotionFixture m = Figure();
                                       m.mbLongHeader = false;
                                       m.mnBoneSize = 284;
                                       return m;
                                     }()};
  for (int v = 0; v < 2; v++)
  {
    const CLevelFixture pack = variants[v].mfPack();
    std::vector<uint8_t> all;
    for (int m = 0; m < kMemberNames; m++)
    {
      auto found = pack.mMembers.find(kMembers[m]);
      if (found == pack.mMembers.end())
        continue;
      const std::vector<uint8_t> chunk = FuzzChunk(m, found->second);
      all.insert(all.end(), chunk.begin(), chunk.end());
      if (v == 0)
        WriteBytesFile(std::string(dir) + "/" + kMembers[m] + ".bin", chunk);
    }
    WriteBytesFile(std::string(dir) + (v ? "/figure_short.bin" : "/figure.bin"), all);
  }
  SPackMembers tool;
  std::string error;
  const char* packPath = getenv("TAVRO_SEED_TMD");
  if (packPath && ReadPackMembers(packPath, tool, error))
    // Members longer than a chunk holds stay the fixture's.
    WriteBytesFile(std::string(dir) + "/imported.bin", FuzzChunks(tool, kMembers, kMemberNames));
  _exit(0);
}

CLevelFixture PackFromInput(const uint8_t* data, size_t size)
{
  return FuzzLayChunks(Figure().mfPack(), kMembers, kMemberNames, data, size);
}

// Poses, deforms every bone and reads each element as its fill would.
void PoseAndRead(CRModelMotion& model)
{
  static SMVertex out[kMotionMaxBoneVerts];
  volatile float sum = 0.0f;
  for (const float turn : {0.0f, 170.0f, -95.0f})
  {
    for (int i = 0; i < model.mBones.Num(); i++)
      model.mBones[i]->mAnimAngles = {turn, turn * 0.5f, -turn};
    model.mfPose(SMatrix44::mfIdentity());
    SMotionPose pose{&model, {}};
    for (int i = 0; i < model.mBones.Num(); i++)
      pose.mBoneToModel[i] = model.mBones[i]->mBoneToModel;
    for (int b = 0; b < model.mBones.Num(); b++)
    {
      const SMBone& bone = *model.mBones[b];
      MotionDeformBone(model, b, pose, out);
      if (!bone.mpElement)
        continue;
      const CREMotionBoneTris& element = *bone.mpElement;
      for (int i = 0; i < element.mIndices.Num(); i++)
      {
        const SMeshRenderVert& v = element.mVerts[int(element.mIndices[i])];
        sum = sum + out[v.mnVert].mPos.x + (v.mnSt >= 0 ? model.mSt[2 * v.mnSt] : 0.0f);
      }
    }
  }
  for (float distance : {0.0f, 300.0f, 1e30f})
    model.mfLodFor(distance);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool seeded = (WriteSeedsIfAsked(), true);
  (void)seeded;
  if (size > (1u << 20))
    return 0;
  FuzzLoadModel(PackFromInput(data, size), "fuzz_motion", ".tmd", gHost.mszModelsPath,
                [](CModel& model) { PoseAndRead(static_cast<CRModelMotion&>(model)); });
  return 0;
}
