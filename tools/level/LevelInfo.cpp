// Reading a level pack back, and the listing of "level info".
#include <algorithm>
#include <iterator>

#include "tools/common/PackMembers.h"
#include "tools/level/LevelRecordView.h"

namespace level
{
namespace
{
// Prints what a level pack holds and whether it passes the checks. Report is the common path of
// both commands: it reads the members, prints the listing if asked, then runs CheckLevel and turns
// the result into the exit code. The listing comes before the checks, so its helpers work on
// members nobody has vetted yet and apply limits of their own. Each helper views a member as
// records of fixed size and picks fields by byte offset.
void Member(FILE* out, const SMembers& members, const char* name, int size, const char* what)
{
  const SView view = View(members, name, size);
  // Null bytes stand for a member the pack lacks; an empty one still gets its line, with a count
  // of 0.
  if (!view.mpBytes)
    fprintf(out, "%-13s absent\n", name);
  else
    fprintf(out, "%-13s %8zu bytes  %6lld %s\n", name, view.mfLength(), (long long)view.mfCount(), what);
}

void TexInfos(FILE* out, const SMembers& members)
{
  const SView tex = View(members, "STexInfo", kTexInfoBytes);
  // A record starts with the four s and four t numbers, followed by the flags at 32 and the name
  // at 40.
  for (int64_t i = 0; i < tex.mfCount(); i++)
    fprintf(out, "  texinfo %lld: %s flags 0x%x s (%g %g %g %g) t (%g %g %g %g)\n", (long long)i,
            tex.mfName(i, 40, 36).c_str(), unsigned(tex.mfInt(i, 32)), tex.mfFloat(i, 0), tex.mfFloat(i, 4),
            tex.mfFloat(i, 8), tex.mfFloat(i, 12), tex.mfFloat(i, 16), tex.mfFloat(i, 20), tex.mfFloat(i, 24),
            tex.mfFloat(i, 28));
}

void Surfaces(FILE* out, const SMembers& members)
{
  const SView s = View(members, "SSurfaces", kSurfaceBytes);
  int64_t types[5] = {}, lit = 0, fogged = 0;
  int64_t area[64] = {};
  for (int64_t i = 0; i < s.mfCount(); i++)
  {
    const int type = s.mfInt(i, 8);
    // Slot 0 gathers each type outside 1..4, so a bad value cannot index past the array.
    types[type >= 1 && type <= 4 ? type : 0]++;
    const int page = s.mfInt(i, 44);
    // A negative page means the surface has no lightmap.
    if (page >= 0)
    {
      lit++;
      // Pages beyond 63 are added to the last slot to stay inside the array. The cast comes before
      // the product so that large sizes are multiplied in 64 bits.
      area[std::min(page, 63)] += int64_t(s.mfInt(i, 56)) * s.mfInt(i, 60);
    }
    fogged += s.mfInt(i, 4) >= 0;
  }
  fprintf(out, "  %lld planar, %lld patches, %lld triangle soups, %lld world effects, %lld of another type\n",
          (long long)types[1], (long long)types[2], (long long)types[3], (long long)types[4], (long long)types[0]);
  fprintf(out, "  %lld with a lightmap, %lld in fog\n", (long long)lit, (long long)fogged);
  // The page count comes from the lighting member, not from the surfaces, so a page that only a
  // surface names gets no line.
  const int64_t pages = View(members, "SLighting", kLightingBytes).mfCount();
  // The percentage is rounded down and sums the surfaces' rectangles, so texels shared by two
  // surfaces count twice.
  for (int64_t p = 0; p < std::min<int64_t>(pages, 64); p++)
    fprintf(out, "  lightmap page %lld: %lld%% used\n", (long long)p,
            (long long)(area[p] * 100 / (kLightmapSide * kLightmapSide)));
}

void Tree(FILE* out, const SMembers& members)
{
  const SView leaves = View(members, "SLeafs", kLeafBytes);
  int64_t solid = 0, clusters = 0;
  for (int64_t i = 0; i < leaves.mfCount(); i++)
  {
    solid += leaves.mfInt(i, 0) == -1;
    // Cluster numbers start at 0, so the count is the highest plus one: leaves in clusters -1, 0,
    // 1, 1 give one solid leaf and two clusters.
    clusters = std::max<int64_t>(clusters, leaves.mfInt(i, 0) + 1);
  }
  fprintf(out, "  %lld leaves outside the world (cluster -1), %lld clusters\n", (long long)solid, (long long)clusters);
  const SView models = View(members, "SModels", kModelBytes);
  for (int64_t i = 0; i < models.mfCount(); i++)
    fprintf(out, "  model %lld: (%g %g %g) - (%g %g %g), surfaces %d + %d\n", (long long)i, models.mfFloat(i, 0),
            models.mfFloat(i, 4), models.mfFloat(i, 8), models.mfFloat(i, 12), models.mfFloat(i, 16),
            models.mfFloat(i, 20), models.mfInt(i, 36), models.mfInt(i, 40));
  const SView fogs = View(members, "SFog", kFogBytes);
  for (int64_t i = 0; i < fogs.mfCount(); i++)
    fprintf(out, "  fog %lld: %s, brush %d\n", (long long)i, fogs.mfName(i, 0, 64).c_str(), fogs.mfInt(i, 64));
}

// The clusters each cluster sees, from the coded rows.
void Visibility(FILE* out, const SMembers& members)
{
  const SView vis = View(members, "SVisibility", 1);
  // Too short even for the cluster count at the start.
  if (vis.mfLength() < 4)
    return;
  const int64_t clusters = vis.mfInt(0, 0);
  // After the count come 8 bytes per cluster, the first four being the row's offset from the start
  // of the member. Two clusters thus need 20 bytes, with offsets at 4 and 12. Beyond 64 clusters
  // the rows are not listed.
  if (clusters < 0 || 4 + 8 * clusters > int64_t(vis.mfLength()) || clusters > 64)
    return;
  const std::vector<uint8_t>& bytes = *vis.mpBytes;
  for (int64_t c = 0; c < clusters; c++)
  {
    std::vector<uint8_t> row;
    // A row is complete once it has a bit per cluster, so 10 clusters take two bytes. A negative
    // offset becomes a huge one and leaves the row empty.
    for (size_t at = size_t(vis.mfInt(0, 4 + 8 * int(c))); at < bytes.size() && int64_t(row.size()) * 8 < clusters;)
    {
      // A non-zero byte stands for itself, while a zero is followed by the length of a run of
      // zeros: 05 00 02 decodes to 05 00 00, which means clusters 0 and 2 are seen.
      if (bytes[at])
        row.push_back(bytes[at++]);
      else if (at + 1 < bytes.size() && bytes[at + 1])
      {
        // A zero that ends the data or has a zero length after it stops the row instead; what was
        // decoded so far is still printed.
        row.resize(row.size() + bytes[at + 1], 0);
        at += 2;
      }
      else
        break;
    }
    fprintf(out, "  cluster %lld sees:", (long long)c);
    // Both limits are needed, as a run may overshoot the last cluster and a broken row may end
    // early. Cluster 10 is bit 2 of byte 1.
    for (int64_t k = 0; k < clusters && size_t(k >> 3) < row.size(); k++)
      if (row[size_t(k >> 3)] & (1 << (k & 7)))
        fprintf(out, " %lld", (long long)k);
    fprintf(out, "\n");
  }
}

void Objects(FILE* out, const SMembers& members)
{
  // An absent member gives no lines here; its absence was already printed by Member.
  const auto found = members.find("SObjects");
  if (found == members.end())
    return;
  const std::string text(found->second.begin(), found->second.end());
  std::map<std::string, int> classes;
  for (size_t at = text.find("\"classname\""); at != std::string::npos; at = text.find("\"classname\"", at + 1))
  {
    // The quoted key is 11 characters long, so the search for the value's opening quote starts
    // just behind it. A value without a closing quote is not counted.
    const size_t open = text.find('"', at + 11), close = open == std::string::npos ? open : text.find('"', open + 1);
    if (close != std::string::npos)
      classes[text.substr(open + 1, close - open - 1)]++;
  }
  // The map is ordered by key, so classes come out sorted by name.
  for (const auto& [name, count] : classes)
    fprintf(out, "  %d x %s\n", count, name.c_str());
}
}  // namespace

bool ReadLevelPack(const std::string& path, SMembers& members, std::string& error)
{
  return ReadPackMembers(path, members, error);
}

void PrintLevelInfo(const SMembers& members, FILE* out)
{
  const SView header = View(members, "SHeader", 8);
  // A header of any other length gets no line here.
  if (header.mfLength() == 8)
    fprintf(out, "SHeader       id 0x%08x, version %d\n", unsigned(header.mfInt(0, 0)), header.mfInt(0, 4));
  Member(out, members, "STexInfo", kTexInfoBytes, "texinfos");
  TexInfos(out, members);
  Member(out, members, "SLighting", kLightingBytes, "lightmap pages");
  Member(out, members, "SLStyles", kStyleBytes, "light styles");
  Member(out, members, "SLStyleData", 1, "bytes of style data");
  Member(out, members, "SPlanes", kPlaneBytes, "planes");
  Member(out, members, "SBrushSides", kBrushSideBytes, "brush sides");
  Member(out, members, "SBrushes", kBrushBytes, "brushes");
  Member(out, members, "SFog", kFogBytes, "fog volumes");
  Member(out, members, "SSurfaces", kSurfaceBytes, "surfaces");
  Surfaces(out, members);
  Member(out, members, "SIndexes", kIndexBytes, "indices");
  Member(out, members, "SVertexes", kVertexBytes, "vertices");
  Member(out, members, "SLeafFaces", kLeafFaceBytes, "leaf faces");
  Member(out, members, "SModels", kModelBytes, "models");
  Member(out, members, "SLeafBrushes", kLeafBrushBytes, "leaf brushes");
  Member(out, members, "SLeafs", kLeafBytes, "leaves");
  Member(out, members, "SNodes", kNodeBytes, "nodes");
  Tree(out, members);
  Member(out, members, "SVisibility", 1, "bytes of visibility");
  Visibility(out, members);
  Member(out, members, "SGridPoints", kGridPointBytes, "light grid points");
  Member(out, members, "SObjects", 1, "bytes of entity text");
  Objects(out, members);
  // Must name every member listed above; one added there but not here would also be reported as
  // foreign.
  static const char* const kKnown[] = {"SHeader", "STexInfo", "SLighting", "SLStyles", "SLStyleData", "SPlanes",
                                       "SBrushSides", "SBrushes", "SFog", "SSurfaces", "SIndexes", "SVertexes",
                                       "SLeafFaces", "SModels", "SLeafBrushes", "SLeafs", "SNodes", "SVisibility",
                                       "SGridPoints", "SObjects"};
  for (const auto& member : members)
  {
    const std::string& name = member.first;
    if (std::none_of(std::begin(kKnown), std::end(kKnown), [&](const char* known) { return name == known; }))
      fprintf(out, "%-13s %8zu bytes, not a level member\n", name.c_str(), member.second.size());
  }
}

namespace
{
int Report(const std::string& path, FILE* out, bool listing)
{
  SMembers members;
  std::string error;
  // An unreadable pack ends here with code 1, before any listing or check.
  if (!ReadLevelPack(path, members, error))
  {
    fprintf(out, "%s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  if (listing)
    PrintLevelInfo(members, out);
  // Runs for both commands, so "level info" also returns 1 for a damaged level, after its listing.
  const std::vector<std::string> problems = CheckLevel(members);
  for (const std::string& problem : problems)
    fprintf(out, "%s: %s\n", path.c_str(), problem.c_str());
  if (problems.empty())
    fprintf(out, "%s: sound\n", path.c_str());
  return problems.empty() ? 0 : 1;
}
}  // namespace

int LevelCheckCommand(const std::string& path, FILE* out)
{
  return Report(path, out, false);
}

int LevelInfoCommand(const std::string& path, FILE* out)
{
  return Report(path, out, true);
}
}  // namespace level
