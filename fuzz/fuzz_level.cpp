// Levels of any content, member by member: the input is a list of members
// (a name chosen from the level's, a length, the bytes) laid over the
// two-room fixture level; the pack is loaded through the registry and the
// level, when it loads, is asked for leaves, rows and marks. A fatal error
// from the host is a pass; a crash, a hang, an overread or a block left
// behind is a finding.
//
// Seeds are the fixture level's members and the level tool's demo level:
//   TAVRO_WRITE_SEEDS=build/fuzz/corpus/fuzz_level build/fuzz/bin/fuzz_level
// writes them and exits.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "fuzz/FuzzDemoLevel.h"
#include "fuzz/FuzzModel.h"
#include "host/Host.h"
#include "tests/support/Files.h"
#include "tests/support/LevelFixtures.h"

namespace
{
const char* const kMembers[] = {"SHeader",   "STexInfo",   "SLighting",    "SLStyles",     "SLStyleData",
                                "SPlanes",   "SBrushSides", "SBrushes",    "SFog",         "SSurfaces",
                                "SIndexes",  "SVertexes",  "SLeafFaces",   "SModels",      "SLeafBrushes",
                                "SLeafs",    "SNodes",     "SVisibility",  "SGridPoints",  "SObjects"};
constexpr int kMemberNames = int(sizeof kMembers / sizeof kMembers[0]);

void WriteSeedsIfAsked()
{
  const char* dir = getenv("TAVRO_WRITE_SEEDS");
  if (!dir)
    return;
  const CLevelFixture level = LevelTwoRooms();
  const std::vector<uint8_t> all = FuzzChunks(level.mMembers, kMembers, kMemberNames);
  const std::vector<uint8_t> small = FuzzChunks(level.mMembers, kMembers, kMemberNames, "SLighting");
  WriteBytesFile(std::string(dir) + "/two_rooms.bin", all);
  // The level tool's demo level, every member that fits a chunk.
  const std::vector<uint8_t> demo = FuzzChunks(FuzzDemoLevelMembers(), kMembers, kMemberNames);
  if (!demo.empty())
    WriteBytesFile(std::string(dir) + "/demo_level.bin", demo);
  WriteBytesFile(std::string(dir) + "/unlit.bin", small);
  CLevelRecord vis;  // 24 clusters sharing the row 0x00 0x02 0x05
  vis.mfInt(24);
  for (int i = 0; i < 48; i++)
    vis.mfInt(4 + 8 * 24);
  WriteBytesFile(std::string(dir) + "/vis24.bin", FuzzChunk(17, vis.mfBytes({0x00, 0x02, 0x05}).mBytes));
  _exit(0);
}

// The fixture level with the input's members laid over it.
CLevelFixture LevelFromInput(const uint8_t* data, size_t size)
{
  return FuzzLayChunks(LevelTwoRooms(), kMembers, kMemberNames, data, size);
}

void AskTheLevel(CModelBsp& level)
{
  const float points[][3] = {{0, 0, 0}, {10, 0, 0}, {-10, 5, 5}, {1e30f, -1e30f, 0}};
  for (const auto& p : points)
    level.mfPointInLeaf(p);
  // The first clusters and the last: a row per query is up to 32000 bytes.
  const int last = level.mnClusters + 1;
  for (int c = -2; c <= last; c = c == 16 && last > 20 ? last - 2 : c + 1)
  {
    level.mfMarkLeaves(level.mfClusterPVS(c), nullptr, c + 10);
    level.mfClusterPHS(c);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool seeded = (WriteSeedsIfAsked(), true);
  (void)seeded;
  if (size > (1u << 20))
    return 0;
  FuzzLoadModel(LevelFromInput(data, size), "fuzz_level", ".tlv", gHost.mszMapsPath,
                [](CModel& model) { AskTheLevel(static_cast<CModelBsp&>(model)); });
  return 0;
}
