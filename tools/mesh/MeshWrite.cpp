// A mesh quantized into the pack's records: per frame a scale and translate
// that spread the frame's box over the 256 steps of a byte on each axis,
// st scaled to whole numbers, skins by name. What the format cannot hold is
// refused with the reason, so no broken file is ever written.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "tools/mesh/MeshTool.h"

namespace meshtool
{
namespace
{
// Slots in the header as it is written: 17 ints of four bytes, so TMMHeader is 68 bytes long.
constexpr int kVersion = 8;
constexpr int kHeaderInts = 17;
// Bytes of a frame before its positions: three floats of scale (12), three of translate (12) and
// the 16-byte name. It has to change together with what WriteFrame puts out, because the stride in
// the header is derived from it.
constexpr int kFrameHead = 40;
constexpr size_t kNameSize = 64, kFrameNameSize = 16;

class CBytes
{
public:
  explicit CBytes(std::vector<uint8_t>& out) : mOut(out) {}
  // Low byte first, whatever machine runs the tool. The shift is done on an unsigned value so that
  // negative numbers keep their bit pattern.
  CBytes& mfInt(int64_t v)
  {
    for (int i = 0; i < 4; i++)
      mOut.push_back(uint8_t(uint32_t(int32_t(v)) >> (8 * i)));
    return *this;
  }
  // Keeps the low 16 bits, low byte first, so it serves signed st and unsigned indices alike: -256
  // becomes 00 FF. The caller must have checked the range, since higher bits are dropped silently.
  CBytes& mfShort(long v)
  {
    mOut.push_back(uint8_t(v));
    mOut.push_back(uint8_t(v >> 8));
    return *this;
  }
  // The value is narrowed to a float and its bits are copied as they are, so they go out in
  // mfInt's byte order.
  CBytes& mfFloat(double v)
  {
    const float f = float(v);
    uint32_t bits;
    memcpy(&bits, &f, 4);
    return mfInt(int32_t(bits));
  }
  // Fills exactly `size` bytes. At most size - 1 come from the name, so at least one zero ends it.
  // Check measures skin names only; a frame name over 15 characters is cut here.
  CBytes& mfName(const std::string& name, size_t size)  // names were checked to fit
  {
    const size_t length = std::min(name.size(), size - 1);
    mOut.insert(mOut.end(), name.begin(), name.begin() + long(length));
    mOut.resize(mOut.size() + size - length, 0);
    return *this;
  }

private:
  std::vector<uint8_t>& mOut;
};

// Returns the reason for a refusal, or an empty string when the mesh fits. BuildMeshMembers relies
// on it having run first: the narrowing casts and the access to frame 0 there are not guarded
// again.
std::string Check(const SMesh& mesh)
{
  const size_t positions = mesh.mFrames.empty() ? 0 : mesh.mFrames[0].mPositions.size();
  if (positions == 0 || mesh.mTris.empty() || mesh.mSt.empty())
    return "the mesh has no triangles";
  if (positions > size_t(kMaxPositions))
    return std::to_string(positions) + " positions in a frame (the format holds at most " +
           std::to_string(kMaxPositions) + ")";
  if (mesh.mTris.size() > size_t(kMaxTriangles))
    return std::to_string(mesh.mTris.size()) + " triangles (the format holds at most " +
           std::to_string(kMaxTriangles) + ")";
  if (mesh.mSt.size() > size_t(kMaxSt))
    return std::to_string(mesh.mSt.size()) + " texture coordinates (the format holds at most " +
           std::to_string(kMaxSt) + ")";
  if (mesh.mSkins.size() > size_t(kMaxSkins))
    return std::to_string(mesh.mSkins.size()) + " skins (the format holds at most " + std::to_string(kMaxSkins) +
           ")";
  for (const std::string& skin : mesh.mSkins)
    if (skin.size() >= kNameSize)
      return "skin name '" + skin + "' is longer than " + std::to_string(kNameSize - 1) + " characters";
  // Computed in 64 bits so that the product can't overflow before it is compared. With 1024
  // positions a frame takes 40 + 4096 = 4136 bytes, which leaves room for 519217 frames.
  const int64_t stride = kFrameHead + 4 * int64_t(positions);
  if (int64_t(mesh.mFrames.size()) * stride > INT_MAX)
    return std::to_string(mesh.mFrames.size()) + " frames do not fit in one member";
  // The comparison is negated so that NaN is refused too. The limit is 32767 / 256, a little under
  // 128: a coordinate of 128 would scale to 32768, which no longer fits a signed short.
  for (const std::array<double, 2>& st : mesh.mSt)
    for (double v : st)
      if (!(std::fabs(v * kStScale) <= 32767))
        return "a texture coordinate of " + std::to_string(v) + " is outside the stored range (" +
               std::to_string(-32767.0 / kStScale) + " to " + std::to_string(32767.0 / kStScale) + ")";
  // The header holds one position count and one stride for the whole pack, so a frame of another
  // length would shift every frame after it. This also ensures that WriteFrame finds a first
  // position in each frame.
  for (const SMeshFrame& frame : mesh.mFrames)
    if (frame.mPositions.size() != positions)
      return "frame '" + frame.mName + "' has a different number of positions";
  return "";
}

// Appends one frame. A coordinate is read back as byte * scale + translate: on an axis from -10 to
// 41 the scale is 51 / 255 = 0.2, so 0 is stored as byte 50 and comes back as -10 + 50 * 0.2 = 0.
void WriteFrame(const SMeshFrame& frame, std::vector<uint8_t>& out)
{
  SPoint mins = frame.mPositions[0], maxs = mins, scale{};
  for (const SPoint& p : frame.mPositions)
    for (size_t k = 0; k < 3; k++)
    {
      mins[k] = std::min(mins[k], p[k]);
      maxs[k] = std::max(maxs[k], p[k]);
    }
  CBytes bytes(out);
  for (size_t k = 0; k < 3; k++)
  {
    scale[k] = (maxs[k] - mins[k]) / 255;
    bytes.mfFloat(scale[k]);
  }
  for (size_t k = 0; k < 3; k++)
    bytes.mfFloat(mins[k]);
  bytes.mfName(frame.mName, kFrameNameSize);
  for (const SPoint& p : frame.mPositions)
  {
    // A flat axis has scale 0 and would divide by zero; byte 0 gives its single value back through
    // the translate alone. The clamp keeps rounding from leaving the range of a byte.
    for (size_t k = 0; k < 3; k++)
      out.push_back(scale[k] > 0 ? uint8_t(std::clamp(std::lround((p[k] - mins[k]) / scale[k]), 0L, 255L)) : 0);
    // The fourth byte of a position carries nothing here, but the stride counts four bytes for
    // each position.
    out.push_back(0);
  }
}
}  // namespace

// `members` is emptied only after the check has passed, so a refused mesh leaves the caller's
// members as they were.
bool BuildMeshMembers(const SMesh& mesh, SPackMembers& members, std::string& error)
{
  error = Check(mesh);
  if (!error.empty())
    return false;
  members.clear();
  const int positions = int(mesh.mFrames[0].mPositions.size());
  // Slots that are not assigned below are written as zero.
  int32_t header[kHeaderInts] = {};
  header[1] = kVersion;
  // The distance in bytes from one frame to the next: 100 positions give 40 + 400 = 440.
  header[4] = kFrameHead + 4 * positions;
  header[6] = positions;
  header[7] = int32_t(mesh.mSt.size());
  header[8] = int32_t(mesh.mTris.size());
  header[10] = int32_t(mesh.mFrames.size());
  // Each writer keeps a reference to its member's bytes, and is done with it before the next
  // member is looked up.
  CBytes head(members["TMMHeader"]);
  for (int32_t v : header)
    head.mfInt(v);
  CBytes st(members["TMMSt"]);
  for (const std::array<double, 2>& pair : mesh.mSt)
    st.mfShort(std::lround(pair[0] * kStScale)).mfShort(std::lround(pair[1] * kStScale));
  CBytes tris(members["TMMTris"]);
  for (const SMeshTri& tri : mesh.mTris)
  {
    for (int k = 0; k < 3; k++)
      tris.mfShort(tri.mnPos[k]);
    for (int k = 0; k < 3; k++)
      tris.mfShort(tri.mnSt[k]);
  }
  for (const SMeshFrame& frame : mesh.mFrames)
    WriteFrame(frame, members["TMMFrames"]);
  CBytes skins(members["TMMSkins"]);
  for (const std::string& skin : mesh.mSkins)
    skins.mfName(skin, kNameSize);
  return true;
}

bool WriteMeshPack(const std::string& path, const SPackMembers& members, std::string& error)
{
  return WritePackMembers(path, members, {"TMMHeader", "TMMSt", "TMMTris", "TMMFrames", "TMMSkins"}, error);
}

bool ImportMeshFile(const std::string& in, const std::string& out, int lods, std::string& report,
                    std::string& error, const std::string& skinsDir)
{
  report.clear();
  if (lods < 0 || lods > kMaxLods)
  {
    error = "--lod takes 0 to " + std::to_string(kMaxLods) + " levels";
    return false;
  }
  // The levels' file names and the skin script's name grow from the stem: "urn.tmm" gives
  // "urn_1.tmm" for level 1. A name without the ending is its own stem, and level 0 goes to `out`
  // exactly as given.
  const std::string stem = out.size() > 4 && out.compare(out.size() - 4, 4, ".tmm") == 0
                               ? out.substr(0, out.size() - 4) : out;
  SMesh mesh;
  if (!ImportMesh(in, mesh, error))
    return false;
  // Every level is built before any is written.
  std::vector<std::pair<std::string, SPackMembers>> files;
  for (int level = 0; level <= lods; level++)
  {
    // Each level is simplified from the full mesh and not from the level before, so merging errors
    // don't add up.
    const SMesh coarse = level ? SimplifyMesh(mesh, level) : mesh;
    const std::string path = level ? stem + "_" + std::to_string(level) + ".tmm" : out;
    SPackMembers members;
    if (!BuildMeshMembers(coarse, members, error))
    {
      error = in + (level ? ", level " + std::to_string(level) : std::string()) + ": " + error;
      return false;
    }
    files.emplace_back(path, std::move(members));
    // Frame 0 exists here because BuildMeshMembers accepted the mesh. The line is added before the
    // file is written, so the report holds only if the function returns true.
    report += path + ": " + std::to_string(coarse.mFrames[0].mPositions.size()) + " positions, " +
              std::to_string(coarse.mTris.size()) + " triangles, " + std::to_string(coarse.mFrames.size()) +
              " frames, " + std::to_string(coarse.mSkins.size()) + " skins\n";
  }
  // Skins come before the mesh packs: if a picture can't be used, no mesh file has been touched
  // yet.
  if (!skinsDir.empty())
  {
    const std::string script = std::filesystem::path(stem).filename().string() + "_skins.tes";
    if (!WriteMeshSkins(mesh, in, skinsDir, (std::filesystem::path(skinsDir) / script).string(), report, error))
      return false;
  }
  for (const auto& [path, members] : files)
    if (!WriteMeshPack(path, members, error))
      return false;
  return true;
}
}  // namespace meshtool
