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

#include "RenderDll/Common/Effectors/EfTexSlot.h"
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

// One chunk: member index, length (2 bytes, little-endian), bytes.
std::vector<uint8_t> Chunk(int member, const std::vector<uint8_t>& bytes)
{
  std::vector<uint8_t> chunk = {uint8_t(member), uint8_t(bytes.size()), uint8_t(bytes.size() >> 8)};
  chunk.insert(chunk.end(), bytes.begin(), bytes.end());
  return chunk;
}

void WriteSeedsIfAsked()
{
  const char* dir = getenv("TAVRO_WRITE_SEEDS");
  if (!dir)
    return;
  const CLevelFixture level = LevelTwoRooms();
  std::vector<uint8_t> all, small;
  for (int m = 0; m < kMemberNames; m++)
  {
    auto found = level.mMembers.find(kMembers[m]);
    if (found == level.mMembers.end() || found->second.size() > 0xFFFF)
      continue;
    const std::vector<uint8_t> chunk = Chunk(m, found->second);
    all.insert(all.end(), chunk.begin(), chunk.end());
    if (std::string(kMembers[m]) != "SLighting")
      small.insert(small.end(), chunk.begin(), chunk.end());
  }
  WriteBytesFile(std::string(dir) + "/two_rooms.bin", all);
  // The level tool's demo level, every member that fits a chunk.
  std::vector<uint8_t> demo;
  for (const auto& [name, bytes] : FuzzDemoLevelMembers())
    for (int m = 0; m < kMemberNames; m++)
      if (name == kMembers[m] && bytes.size() <= 0xFFFF)
      {
        const std::vector<uint8_t> chunk = Chunk(m, bytes);
        demo.insert(demo.end(), chunk.begin(), chunk.end());
      }
  if (!demo.empty())
    WriteBytesFile(std::string(dir) + "/demo_level.bin", demo);
  WriteBytesFile(std::string(dir) + "/unlit.bin", small);
  CLevelRecord vis;  // 24 clusters sharing the row 0x00 0x02 0x05
  vis.mfInt(24);
  for (int i = 0; i < 48; i++)
    vis.mfInt(4 + 8 * 24);
  WriteBytesFile(std::string(dir) + "/vis24.bin", Chunk(17, vis.mfBytes({0x00, 0x02, 0x05}).mBytes));
  _exit(0);
}

// The fixture level with the input's members laid over it.
CLevelFixture LevelFromInput(const uint8_t* data, size_t size)
{
  CLevelFixture level = LevelTwoRooms();
  size_t at = 0;
  while (at + 3 <= size)
  {
    const int member = data[at] % kMemberNames;
    const size_t length = std::min<size_t>(size_t(data[at + 1]) | size_t(data[at + 2]) << 8, size - at - 3);
    level[kMembers[member]].assign(data + at + 3, data + at + 3 + length);
    at += 3 + length;
  }
  return level;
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

// The core's renderer reaches texture binding; a level load binds nothing.
int SEfTexSlot::mfSet(int)
{
  return 0;
}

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
