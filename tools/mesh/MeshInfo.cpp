// Mesh packs read back on their own terms: the members, the counts the
// header gives and every index and size the loader relies on.
#include <cstring>
#include <set>

#include "tools/mesh/MeshTool.h"

namespace meshtool
{
namespace
{
// Decodes a mesh pack's little-endian members, prints what they hold and lists what breaks the
// limits. MeshInfoCommand reads the pack, prints it, then runs CheckMesh, and returns 1 if the
// read fails or a problem is found. CheckMesh works in stages, header length, then counts and
// sizes, then indices, and a stage runs only if the one before it held, because the later ones
// read bytes without testing bounds. A missing member is treated as an empty one, so it shows up
// as a size problem.
constexpr size_t kHeaderBytes = 68, kStBytes = 4, kTriBytes = 12, kFrameHead = 40, kSkinBytes = 64;
constexpr int kMaxRenderVerts = 65536;

const std::vector<uint8_t>& Member(const SPackMembers& members, const char* name)
{
  // Static, because the function returns a reference that has to stay valid after the call.
  static const std::vector<uint8_t> kNone;
  const auto found = members.find(name);
  return found == members.end() ? kNone : found->second;
}

int32_t Int(const std::vector<uint8_t>& b, size_t at)
{
  // The four bytes from at must exist; callers compare sizes first.
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}
// The value is signed, so a stored 40000 reads as -25536, which CheckIndices rejects as negative.
int Short(const std::vector<uint8_t>& b, size_t at) { return int16_t(uint16_t(b[at] | b[at + 1] << 8)); }
float Float(const std::vector<uint8_t>& b, size_t at)
{
  const int32_t bits = Int(b, at);
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

struct SCounts
{
  int mnVersion = 0, mnStride = 0, mnVerts = 0, mnSt = 0, mnTris = 0, mnFrames = 0;
  // Tells a header that was too short from one whose counts really are zero.
  bool mbRead = false;
};

SCounts Counts(const SPackMembers& members)
{
  const std::vector<uint8_t>& h = Member(members, "TMMHeader");
  SCounts c;
  if (h.size() < kHeaderBytes)
    return c;
  // The values fill SCounts in the order its fields are declared, so reordering the fields would
  // mix up the counts without an error.
  c = {Int(h, 4), Int(h, 16), Int(h, 24), Int(h, 28), Int(h, 32), Int(h, 40), true};
  return c;
}

// Problems of the counts and sizes; the indices are only looked at when
// these hold.
void CheckSizes(const SPackMembers& members, const SCounts& c, std::vector<std::string>& problems)
{
  const auto need = [&](bool ok, const std::string& what) {
    if (!ok)
      problems.push_back(what);
  };
  need(c.mnVersion == 8, "version " + std::to_string(c.mnVersion) + " (must be 8)");
  need(c.mnVerts > 0 && c.mnVerts <= kMaxPositions,
       std::to_string(c.mnVerts) + " positions per frame (1 to " + std::to_string(kMaxPositions) + ")");
  need(c.mnSt > 0, std::to_string(c.mnSt) + " st pairs (at least 1)");
  need(c.mnTris > 0 && c.mnTris <= kMaxTriangles,
       std::to_string(c.mnTris) + " triangles (1 to " + std::to_string(kMaxTriangles) + ")");
  need(c.mnFrames > 0, std::to_string(c.mnFrames) + " frames (at least 1)");
  // The sizes below are computed from these counts. A negative one cast to size_t would become
  // huge, so nothing more is checked. The caller has to pass an empty list for this test to work.
  if (!problems.empty())
    return;
  const size_t st = Member(members, "TMMSt").size(), tris = Member(members, "TMMTris").size();
  // More bytes than needed are accepted; just a shortage is a problem.
  need(st >= size_t(c.mnSt) * kStBytes, "\"TMMSt\" holds " + std::to_string(st / kStBytes) + " of " +
                                            std::to_string(c.mnSt) + " st pairs");
  need(tris >= size_t(c.mnTris) * kTriBytes, "\"TMMTris\" holds " + std::to_string(tris / kTriBytes) + " of " +
                                                 std::to_string(c.mnTris) + " triangles");
  // A frame is a 40-byte head and four bytes per position, so 100 positions need a stride of at
  // least 440.
  const int64_t least = int64_t(kFrameHead) + 4 * int64_t(c.mnVerts);
  need(c.mnStride >= least, "frame stride " + std::to_string(c.mnStride) + " (at least " + std::to_string(least) +
                                ")");
  const size_t frames = Member(members, "TMMFrames").size();
  // A stride already reported as too small isn't reported a second time here. The product is taken
  // in 64 bits so that large counts can't overflow it.
  need(c.mnStride < least || int64_t(c.mnFrames) * c.mnStride <= int64_t(frames),
       std::to_string(c.mnFrames) + " frames end past \"TMMFrames\" (" + std::to_string(frames) + " bytes)");
}

void CheckIndices(const SPackMembers& members, const SCounts& c, std::vector<std::string>& problems)
{
  const std::vector<uint8_t>& tris = Member(members, "TMMTris");
  std::set<std::pair<int, int>> pairs;
  for (int t = 0; t < c.mnTris; t++)
    for (int k = 0; k < 3; k++)
    {
      // Three position indices come first, then three st indices, two bytes each: corner 1 of
      // triangle 2 has its position at byte 26 and its st at byte 32.
      const int pos = Short(tris, size_t(t) * kTriBytes + size_t(2 * k));
      const int st = Short(tris, size_t(t) * kTriBytes + 6 + size_t(2 * k));
      if (pos < 0 || pos >= c.mnVerts || st < 0 || st >= c.mnSt)
      {
        problems.push_back("triangle " + std::to_string(t) + " corner " + std::to_string(k) + ": position " +
                           std::to_string(pos) + ", st " + std::to_string(st) + " outside their lists");
        // The first bad corner ends the check, as the vertex count below would mean nothing with
        // indices out of range.
        return;
      }
      pairs.emplace(pos, st);
    }
  // Unused positions are render vertices of their own.
  std::set<int> used;
  for (const auto& pair : pairs)
    used.insert(pair.first);
  // Each distinct pair is one render vertex, and each unused position adds one. With 100
  // positions, 90 of them used in 120 pairs, that makes 130.
  const size_t renderVerts = pairs.size() + size_t(c.mnVerts) - used.size();
  if (renderVerts > size_t(kMaxRenderVerts))
    problems.push_back(std::to_string(renderVerts) + " render vertices (at most " +
                       std::to_string(kMaxRenderVerts) + ")");
}
}  // namespace

std::vector<std::string> CheckMesh(const SPackMembers& members)
{
  std::vector<std::string> problems;
  const SCounts counts = Counts(members);
  if (!counts.mbRead)
    return {"\"TMMHeader\" is " + std::to_string(Member(members, "TMMHeader").size()) + " bytes (at least 68)"};
  CheckSizes(members, counts, problems);
  if (problems.empty())
    CheckIndices(members, counts, problems);
  return problems;
}

void PrintMeshInfo(const SPackMembers& members, FILE* out)
{
  for (const auto& [name, bytes] : members)
    fprintf(out, "%-10s %zu bytes\n", name.c_str(), bytes.size());
  const SCounts c = Counts(members);
  if (!c.mbRead)
    return;
  fprintf(out, "version %d, %d positions per frame, %d st pairs, %d triangles, %d frames of %d bytes\n", c.mnVersion,
          c.mnVerts, c.mnSt, c.mnTris, c.mnFrames, c.mnStride);
  const std::vector<uint8_t>& frames = Member(members, "TMMFrames");
  // Printing comes before CheckMesh, so the loop guards itself: it skips strides shorter than a
  // head and stops at the first frame whose head would run past the data.
  for (int f = 0; c.mnStride >= int(kFrameHead) && f < c.mnFrames; f++)
  {
    const size_t at = size_t(f) * size_t(c.mnStride);
    if (at + kFrameHead > frames.size())
      break;
    // One byte longer than the stored name, so a name that fills all 16 bytes still ends in a
    // zero.
    char name[17] = {};
    memcpy(name, &frames[at + 24], 16);
    fprintf(out, "frame %d '%s': scale %g %g %g, translate %g %g %g\n", f, name, Float(frames, at),
            Float(frames, at + 4), Float(frames, at + 8), Float(frames, at + 12), Float(frames, at + 16),
            Float(frames, at + 20));
  }
  const std::vector<uint8_t>& skins = Member(members, "TMMSkins");
  // A partial record at the end is ignored: 150 bytes print two skins.
  for (size_t s = 0; s + kSkinBytes <= skins.size(); s += kSkinBytes)
  {
    char name[kSkinBytes] = {};
    // The last byte is left at zero so that the name is terminated whatever the record holds.
    memcpy(name, &skins[s], kSkinBytes - 1);
    fprintf(out, "skin %zu '%s'%s\n", s / kSkinBytes, name, s / kSkinBytes >= size_t(kMaxSkins) ? " (not used)" : "");
  }
}

int MeshInfoCommand(const std::string& path, FILE* out)
{
  SPackMembers members;
  std::string error;
  if (!ReadPackMembers(path, members, error))
  {
    fprintf(out, "%s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  fprintf(out, "%s\n", path.c_str());
  PrintMeshInfo(members, out);
  const std::vector<std::string> problems = CheckMesh(members);
  for (const std::string& problem : problems)
    fprintf(out, "%s: %s\n", path.c_str(), problem.c_str());
  if (problems.empty())
    fprintf(out, "%s: sound\n", path.c_str());
  return problems.empty() ? 0 : 1;
}
}  // namespace meshtool
