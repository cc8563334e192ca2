// The visibility decoder by structure: the input gives a cluster count, the
// two row offsets of every cluster (as places inside the coded rows, so most
// of them land on a row) and the coded rows; the harness writes them as the
// "SVisibility" member of the two-room fixture level, loads it through the
// registry, and expands and marks every cluster's rows. A fatal error from
// the host is a pass; a crash, a hang, an overread or a leak is a finding.
//
// Seeds: TAVRO_WRITE_SEEDS=dir build/fuzz/bin/fuzz_vis writes the fixture's
// rows, the all-zero runs of a wide level, a row that runs past its end and
// the rows of the level tool's demo level.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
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
// Input: count (2 bytes), then per cluster two 2-byte row places, then rows.
constexpr int kMaxFuzzClusters = 4096;

int Read16(const uint8_t* data, size_t size, size_t at)
{
  return at + 1 < size ? int(data[at]) | int(data[at + 1]) << 8 : 0;
}

// The member as the level file holds it, offsets from the member's start.
std::vector<uint8_t> VisMember(const uint8_t* data, size_t size)
{
  const int clusters = 2 + Read16(data, size, 0) % (kMaxFuzzClusters - 1);
  const size_t header = 2 + 4 * size_t(clusters);
  const size_t rowsAt = header < size ? header : size;
  const int rowBytes = int(size - rowsAt);
  const int rowsStart = 4 + 8 * clusters;
  CLevelRecord vis;
  vis.mfInt(clusters);
  for (int c = 0; c < 2 * clusters; c++)
    vis.mfInt(rowsStart + Read16(data, size, 2 + 2 * size_t(c)) % (rowBytes + 1));
  vis.mBytes.insert(vis.mBytes.end(), data + rowsAt, data + size);
  return vis.mBytes;
}

void WriteSeed(const std::string& dir, const char* name, int clusters, const std::vector<uint16_t>& places,
               const std::vector<uint8_t>& rows)
{
  std::vector<uint8_t> seed = {uint8_t(clusters - 2), uint8_t((clusters - 2) >> 8)};
  for (int c = 0; c < 2 * clusters; c++)
  {
    const uint16_t place = places[size_t(c) % places.size()];
    seed.push_back(uint8_t(place));
    seed.push_back(uint8_t(place >> 8));
  }
  seed.insert(seed.end(), rows.begin(), rows.end());
  WriteBytesFile(dir + "/" + name, seed);
}

// The demo level's rows, its offsets turned into places inside them.
void WriteDemoSeed(const std::string& dir)
{
  const std::vector<uint8_t> vis = FuzzDemoLevelMembers()["SVisibility"];
  if (vis.size() < 4)
    return;
  const int clusters = int(vis[0]) | int(vis[1]) << 8;
  const size_t rowsStart = 4 + 8 * size_t(clusters);
  if (clusters < 2 || clusters > kMaxFuzzClusters || vis.size() < rowsStart)
    return;
  std::vector<uint16_t> places;
  for (int c = 0; c < 2 * clusters; c++)
  {
    const uint8_t* at = &vis[4 + 4 * size_t(c)];
    places.push_back(uint16_t((size_t(at[0]) | size_t(at[1]) << 8) - rowsStart));
  }
  WriteSeed(dir, "demo_level.bin", clusters, places, std::vector<uint8_t>(vis.begin() + long(rowsStart), vis.end()));
}

void WriteSeedsIfAsked()
{
  const char* dir = getenv("TAVRO_WRITE_SEEDS");
  if (!dir)
    return;
  WriteSeed(dir, "two_rooms.bin", 2, {0, 1, 2, 2}, {0x01, 0x03, 0x03});
  WriteSeed(dir, "runs24.bin", 24, {0}, {0x00, 0x02, 0x05});
  std::vector<uint8_t> wide;
  for (int i = 0; i < 16; i++)
    wide.insert(wide.end(), {0x00, 0xFF, 0x81});
  WriteSeed(dir, "wide.bin", 3000, {0, 3, 6, 9}, wide);
  WriteSeed(dir, "past_end.bin", 9, {0}, {0x00, 0xFF, 0x00, 0xFF});
  WriteDemoSeed(dir);
  _exit(0);
}

void AskEveryCluster(CModelBsp& level)
{
  for (int c = -1; c <= level.mnClusters; c++)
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
  if (size > (1u << 16))
    return 0;
  CLevelFixture level = LevelTwoRooms();
  level["SVisibility"] = VisMember(data, size);
  FuzzLoadModel(level, "fuzz_vis", ".tlv", gHost.mszMapsPath,
                [](CModel& model) { AskEveryCluster(static_cast<CModelBsp&>(model)); });
  return 0;
}
