// Every count and cross-reference a loader of the level relies on: record
// sizes, index ranges, the tree (each element reached once from the root),
// visibility rows and the light grid's size.
#include <cmath>

#include "tools/level/LevelRecordView.h"

namespace level
{
namespace
{
// Gathers problems as text instead of stopping at the first, so one run can report many. The
// checks look members up by name, read integers at byte offsets within records and report through
// mfIndex, mfRange or mfProblem. An empty list means that no check objected. It holds a reference
// to the members, which must outlive it.
class CChecker
{
public:
  explicit CChecker(const SMembers& members) : mMembers(members) {}
  std::vector<std::string> mfRun();

private:
  const SMembers& mMembers;
  std::vector<std::string> mProblems;

  void mfProblem(const std::string& text) { mProblems.push_back(text); }
  SView mfRecords(const char* name, int size);
  bool mfIndex(int64_t value, int64_t count, const std::string& what);
  bool mfRange(int64_t first, int64_t number, int64_t count, const std::string& what);
  void mfHeader();
  void mfBrushes();
  void mfFogs();
  void mfSurfaces();
  void mfSurface(const SView& s, int64_t i);
  void mfLeaves();
  void mfNodes();
  void mfVisibility();
  void mfRow(const std::vector<uint8_t>& bytes, size_t at, int64_t rowBytes, const std::string& what);
  void mfGrid();
};

// Does what View does and also reports a length that leaves part of a record over, such as 10
// bytes of 4-byte records. Methods that only need another member's count call View, so the same
// problem is not listed twice.
SView CChecker::mfRecords(const char* name, int size)
{
  const SView view = View(mMembers, name, size);
  if (view.mfLength() % size_t(size))
    mfProblem(std::string(name) + ": " + std::to_string(view.mfLength()) + " bytes, not a multiple of its " +
              std::to_string(size) + "-byte records");
  return view;
}

// Accepts 0 up to but not including `count`: with 5 records, 4 passes and 5 does not, and with
// none nothing passes. The result lets a caller skip reads that depend on the index.
bool CChecker::mfIndex(int64_t value, int64_t count, const std::string& what)
{
  if (value >= 0 && value < count)
    return true;
  mfProblem(what + " " + std::to_string(value) + " is outside 0.." + std::to_string(count - 1));
  return false;
}

// An empty range may start right at the end: of 10 records, 10 + 0 passes and 10 + 1 does not. The
// sum is taken in 64 bits, so two large 32-bit fields cannot wrap round to a small one.
bool CChecker::mfRange(int64_t first, int64_t number, int64_t count, const std::string& what)
{
  if (first >= 0 && number >= 0 && first + number <= count)
    return true;
  mfProblem(what + " " + std::to_string(first) + " + " + std::to_string(number) + " passes the " +
            std::to_string(count) + " there are");
  return false;
}

void CChecker::mfHeader()
{
  const SView h = View(mMembers, "SHeader", 8);
  // The length comes first because the two reads below need all 8 bytes.
  if (h.mfLength() != 8)
    return mfProblem("SHeader: " + std::to_string(h.mfLength()) + " bytes, 8 expected");
  if (h.mfInt(0, 0) != 0x50534254)
    mfProblem("SHeader: the id is not TBSP");
  if (h.mfInt(0, 4) != 50)
    mfProblem("SHeader: version " + std::to_string(h.mfInt(0, 4)) + ", 50 expected");
}

void CChecker::mfBrushes()
{
  const int64_t planes = mfRecords("SPlanes", kPlaneBytes).mfCount();
  const int64_t texInfos = mfRecords("STexInfo", kTexInfoBytes).mfCount();
  const SView sides = mfRecords("SBrushSides", kBrushSideBytes);
  for (int64_t i = 0; i < sides.mfCount(); i++)
  {
    const std::string at = "brush side " + std::to_string(i);
    mfIndex(sides.mfInt(i, 0), planes, at + ": plane");
    // Only the upper bound counts here, so a negative texinfo passes. Once the condition holds,
    // mfIndex is sure to fail and serves to word the message.
    if (sides.mfInt(i, 4) >= texInfos)
      mfIndex(sides.mfInt(i, 4), texInfos, at + ": texinfo");
  }
  const SView brushes = mfRecords("SBrushes", kBrushBytes);
  for (int64_t i = 0; i < brushes.mfCount(); i++)
  {
    const std::string at = "brush " + std::to_string(i);
    mfRange(brushes.mfInt(i, 0), brushes.mfInt(i, 4), sides.mfCount(), at + ": sides");
    if (brushes.mfInt(i, 4) > 255)
      mfProblem(at + ": more than 255 sides");
    if (brushes.mfInt(i, 8) >= texInfos)
      mfIndex(brushes.mfInt(i, 8), texInfos, at + ": texinfo");
  }
  const SView leafBrushes = mfRecords("SLeafBrushes", kLeafBrushBytes);
  for (int64_t i = 0; i < leafBrushes.mfCount(); i++)
    mfIndex(leafBrushes.mfInt(i, 0), brushes.mfCount(), "leaf brush " + std::to_string(i) + ": brush");
}

// A fog's brush needs its six box sides, -x, +x, -y, +y, -z, +z.
void CChecker::mfFogs()
{
  const SView fogs = mfRecords("SFog", kFogBytes);
  const SView brushes = View(mMembers, "SBrushes", kBrushBytes), sides = View(mMembers, "SBrushSides", kBrushSideBytes);
  const int64_t planes = View(mMembers, "SPlanes", kPlaneBytes).mfCount();
  for (int64_t i = 0; i < fogs.mfCount(); i++)
  {
    const std::string at = "fog " + std::to_string(i);
    const int brush = fogs.mfInt(i, 64);
    // The brush number is used to read a record just below, so a bad one ends the work on this
    // fog.
    if (!mfIndex(brush, brushes.mfCount(), at + ": brush"))
      continue;
    const int first = brushes.mfInt(brush, 0);
    // The range is tested only when the brush has six sides or more, and the loop below relies on
    // it to read `first` to `first + 5`.
    if (brushes.mfInt(brush, 4) < 6 || !mfRange(first, 6, sides.mfCount(), at + ": box sides"))
    {
      mfProblem(at + ": its brush has no six box sides");
      continue;
    }
    for (int s = 0; s < 6; s++)
      mfIndex(sides.mfInt(first + s, 0), planes, at + ": side plane");
  }
}

// Checks one surface against the members it points into. The type decides which fields matter: 1
// and 3 use vertices and indices, 2 is a patch with vertices only, and 4 has neither checked.
void CChecker::mfSurface(const SView& s, int64_t i)
{
  const std::string at = "surface " + std::to_string(i);
  const SView verts = View(mMembers, "SVertexes", kVertexBytes), indices = View(mMembers, "SIndexes", kIndexBytes);
  const int64_t texInfos = View(mMembers, "STexInfo", kTexInfoBytes).mfCount();
  const int64_t fogs = View(mMembers, "SFog", kFogBytes).mfCount();
  const int64_t pages = View(mMembers, "SLighting", kLightingBytes).mfCount();
  const int64_t planes = View(mMembers, "SPlanes", kPlaneBytes).mfCount();
  // Unlike a brush's, a surface's texinfo may not be negative.
  mfIndex(s.mfInt(i, 0), texInfos, at + ": texinfo");
  // -1 stands for no fog and other negative values are reported, whereas any negative plane below
  // is passed over.
  if (s.mfInt(i, 4) != -1)
    mfIndex(s.mfInt(i, 4), fogs, at + ": fog");
  if (s.mfInt(i, 124) >= 0)
    mfIndex(s.mfInt(i, 124), planes, at + ": plane");
  const int type = s.mfInt(i, 8);
  if (type < 1 || type > 4)
    return mfProblem(at + ": unknown type " + std::to_string(type));
  // The record holds two sets of first vertex, vertex count, first index and index count, at bytes
  // 12 and 28. Byte 40 is 28 + 12, the second set's index count, so a type 1 surface uses that set
  // whenever it has indices.
  const bool useB = type == 1 && s.mfInt(i, 40) != 0;
  const int set = useB ? 28 : 12;
  const int firstVert = s.mfInt(i, set), nVerts = s.mfInt(i, set + 4);
  const int firstIndex = s.mfInt(i, set + 8), nIndices = s.mfInt(i, set + 12);
  if (type == 1 && nVerts <= 0)
    mfProblem(at + ": a face without vertices");
  if (type == 2)
  {
    // The sides are multiplied in 64 bits. A 3 x 5 patch with 15 vertices passes; 4 x 4 with 16
    // has the right count but fails for its even sides. With a wrong count the sides are not
    // looked at.
    const int64_t w = s.mfInt(i, 128), h = s.mfInt(i, 132);
    if (w * h != nVerts)
      mfProblem(at + ": patch of " + std::to_string(w) + " x " + std::to_string(h) + " points has " +
                std::to_string(nVerts) + " vertices");
    else if (w > kMaxPatchGrid || h > kMaxPatchGrid || w < 3 || h < 3 || w % 2 == 0 || h % 2 == 0)
      mfProblem(at + ": patch sides must be odd, 3 to 129");
  }
  if (type != 4)
    mfRange(firstVert, nVerts, verts.mfCount(), at + ": vertices");
  // Index values count from the surface's own first vertex, so they are held against nVerts and
  // not the whole vertex member. The range must pass before the loop reads anything, and the first
  // bad index ends it, to keep one broken surface from flooding the list.
  if ((type == 1 || type == 3) && mfRange(firstIndex, nIndices, indices.mfCount(), at + ": indices"))
    for (int k = 0; k < nIndices; k++)
      if (!mfIndex(indices.mfInt(firstIndex + k, 0), nVerts, at + ": index " + std::to_string(k)))
        break;
  const int lightmap = s.mfInt(i, 44);
  // A negative lightmap means none, and in a level without lightmap pages the number is not
  // checked.
  if (lightmap >= 0 && pages > 0)
    mfIndex(lightmap, pages, at + ": lightmap");
  // The rectangle's start plus its size may reach the page's side but not pass it, on each axis.
  if (lightmap >= 0 && pages > 0 && (type == 1 || type == 2))
  {
    mfRange(s.mfInt(i, 48), s.mfInt(i, 56), kLightmapSide, at + ": lightmap x");
    mfRange(s.mfInt(i, 52), s.mfInt(i, 60), kLightmapSide, at + ": lightmap y");
  }
  const SView styles = View(mMembers, "SLStyles", kStyleBytes);
  // The style record matters only if the surface asks for a style and both style members hold
  // something.
  if (s.mfInt(i, 112) > 0 && styles.mfCount() && View(mMembers, "SLStyleData", 1).mfLength())
    mfIndex(s.mfInt(i, 116), styles.mfCount(), at + ": light style record");
}

void CChecker::mfSurfaces()
{
  // These two calls are made for the size check alone; mfSurface takes the counts through View.
  mfRecords("SVertexes", kVertexBytes);
  mfRecords("SIndexes", kIndexBytes);
  const SView surfaces = mfRecords("SSurfaces", kSurfaceBytes);
  for (int64_t i = 0; i < surfaces.mfCount(); i++)
    mfSurface(surfaces, i);
  const SView leafFaces = mfRecords("SLeafFaces", kLeafFaceBytes);
  for (int64_t i = 0; i < leafFaces.mfCount(); i++)
    mfIndex(leafFaces.mfInt(i, 0), surfaces.mfCount(), "leaf face " + std::to_string(i) + ": surface");
  const SView models = mfRecords("SModels", kModelBytes);
  for (int64_t i = 0; i < models.mfCount(); i++)
    mfRange(models.mfInt(i, 36), models.mfInt(i, 40), surfaces.mfCount(), "model " + std::to_string(i) + ": surfaces");
  const SView styles = View(mMembers, "SLStyles", kStyleBytes), data = View(mMembers, "SLStyleData", 1);
  // The same condition as in mfSurface: records without data, or data without records, are left
  // alone.
  if (styles.mfLength() && data.mfLength())
  {
    mfRecords("SLStyles", kStyleBytes);
    for (int64_t i = 0; i < styles.mfCount(); i++)
      mfIndex(styles.mfInt(i, 20), int64_t(data.mfLength()), "light style " + std::to_string(i) + ": data offset");
  }
}

void CChecker::mfLeaves()
{
  const SView leaves = mfRecords("SLeafs", kLeafBytes);
  const int64_t leafFaces = View(mMembers, "SLeafFaces", kLeafFaceBytes).mfCount();
  if (leaves.mfCount() < 1)
    mfProblem("SLeafs: a level needs one leaf at least");
  for (int64_t i = 0; i < leaves.mfCount(); i++)
  {
    const std::string at = "leaf " + std::to_string(i);
    // -1 is allowed for both cluster and area. The cluster is held against the fixed limit here,
    // and against the actual number of visibility rows in mfVisibility.
    if (leaves.mfInt(i, 0) != -1)
      mfIndex(leaves.mfInt(i, 0), kMaxClusterCount, at + ": cluster");
    if (leaves.mfInt(i, 4) != -1)
      mfIndex(leaves.mfInt(i, 4), kMaxAreaCount, at + ": area");
    mfRange(leaves.mfInt(i, 32), leaves.mfInt(i, 36), leafFaces, at + ": leaf faces");
  }
}

// From node 0 without recursion; a child reached twice is a cycle or a
// shared subtree.
void CChecker::mfNodes()
{
  const SView nodes = mfRecords("SNodes", kNodeBytes);
  const int64_t leaves = View(mMembers, "SLeafs", kLeafBytes).mfCount();
  const int64_t planes = View(mMembers, "SPlanes", kPlaneBytes).mfCount();
  if (nodes.mfCount() < 1)
    return mfProblem("SNodes: a level needs one node at least");
  // Only bad children clear this. A bad plane is reported but does not prevent the walk, which
  // never reads planes.
  bool sound = true;
  for (int64_t i = 0; i < nodes.mfCount(); i++)
  {
    const std::string at = "node " + std::to_string(i);
    mfIndex(nodes.mfInt(i, 0), planes, at + ": plane");
    for (int c = 0; c < 2; c++)
    {
      const int64_t child = nodes.mfInt(i, 4 + 4 * c);
      // A child of 0 or more is a node, and a negative one is leaf -(child + 1): -1 is leaf 0 and
      // -5 is leaf 4. `&=` does not short-circuit, so every bad child gets its own message.
      sound &= child >= 0 ? mfIndex(child, nodes.mfCount(), at + ": child node")
                          : mfIndex(-(child + 1), leaves, at + ": child leaf");
    }
  }
  // The walk uses children as record numbers and as slots in `seen`, so each must be in range
  // first.
  if (!sound)
    return;
  // One flag for each node, then one for each leaf. With 10 nodes, child 3 has slot 3, child -1
  // slot 10 and child -3 slot 12.
  std::vector<uint8_t> seen(size_t(nodes.mfCount() + leaves), 0);
  std::vector<int64_t> stack = {0};
  seen[0] = 1;
  while (!stack.empty())
  {
    const int64_t node = stack.back();
    stack.pop_back();
    for (int c = 0; c < 2; c++)
    {
      const int64_t child = nodes.mfInt(node, 4 + 4 * c);
      const size_t slot = child >= 0 ? size_t(child) : size_t(nodes.mfCount() - (child + 1));
      // Stopping here also bounds the walk: a node goes on the stack only when first seen, so a
      // cycle cannot keep the loop running.
      if (seen[slot])
        return mfProblem("node " + std::to_string(node) + ": child " + std::to_string(child) +
                         " is reached twice (a cycle or a shared subtree)");
      seen[slot] = 1;
      if (child >= 0)
        stack.push_back(child);
    }
  }
}

// The member starts with a 4-byte cluster count, followed by two 4-byte row offsets for each
// cluster. An empty member is accepted as a level without visibility.
void CChecker::mfVisibility()
{
  const SView vis = View(mMembers, "SVisibility", 1);
  if (!vis.mfLength())
    return;
  if (vis.mfLength() < 4)
    return mfProblem("SVisibility: shorter than its cluster count");
  const int64_t clusters = vis.mfInt(0, 0);
  // The offsets must fit before the loop below reads them: 3 clusters need 4 + 24 = 28 bytes.
  if (clusters < 0 || clusters > kMaxClusterCount || 4 + 8 * clusters > int64_t(vis.mfLength()))
    return mfProblem("SVisibility: " + std::to_string(clusters) + " clusters do not fit the member");
  const SView leaves = View(mMembers, "SLeafs", kLeafBytes);
  for (int64_t i = 0; i < leaves.mfCount(); i++)
    if (leaves.mfInt(i, 0) >= clusters)
      mfProblem("leaf " + std::to_string(i) + ": cluster " + std::to_string(leaves.mfInt(i, 0)) +
                " has no visibility row");
  // One bit for each cluster, rounded up to whole bytes: 9 clusters take 2.
  const int64_t rowBytes = (clusters + 7) / 8;
  for (int64_t c = 0; c < 2 * clusters; c++)
  {
    // Even `c` is a cluster's first row and odd its second: c = 5 is the second row of cluster 2,
    // with its offset at byte 24. Offsets count from the start of the member.
    const int64_t offset = vis.mfInt(0, 4 + 4 * int(c));
    const std::string at = "SVisibility: cluster " + std::to_string(c / 2) + (c % 2 ? " second row" : " row");
    if (mfIndex(offset, int64_t(vis.mfLength()), at + " offset"))
      mfRow(*vis.mpBytes, size_t(offset), rowBytes, at);
  }
}

// A row expands to its bytes before the member ends, with no run of zero.
void CChecker::mfRow(const std::vector<uint8_t>& bytes, size_t at, int64_t rowBytes, const std::string& what)
{
  int64_t written = 0;
  while (written < rowBytes && at < bytes.size())
  {
    // A non-zero byte stands for itself, and a zero is followed by the number of zero bytes it
    // expands to: 5, 0, 3 gives the four bytes 5, 0, 0, 0.
    if (bytes[at])
    {
      written++;
      at++;
      continue;
    }
    if (at + 1 >= bytes.size() || bytes[at + 1] == 0)
      return mfProblem(what + ": a run of zero length or cut off");
    written += bytes[at + 1];
    at += 2;
  }
  if (written < rowBytes)
    mfProblem(what + ": ends before its " + std::to_string(rowBytes) + " bytes");
}

// The grid spans model 0's box on 64 x 64 x 128.
void CChecker::mfGrid()
{
  const SView grid = View(mMembers, "SGridPoints", kGridPointBytes);
  if (!grid.mfLength())
    return;
  const SView models = View(mMembers, "SModels", kModelBytes);
  const double size[3] = {64, 64, 128};
  // Without a model there is no world box, and the total stays 0.
  int64_t total = models.mfCount() ? 1 : 0;
  for (int a = 0; a < 3 && total; a++)
  {
    // The lowest grid point is the box's minimum rounded up to the step and the highest its
    // maximum rounded down. From -100 to 200 in steps of 64 they are -64 and 192, which makes 256
    // / 64 + 1 = 5 points.
    const double origin = size[a] * std::ceil(double(models.mfFloat(0, 4 * a)) / size[a]);
    const double far = size[a] * std::floor(double(models.mfFloat(0, 12 + 4 * a)) / size[a]);
    const double bounds = (far - origin) / size[a] + 1;
    // The limits are tested on the double before the cast. An axis without a point, or a NaN, sets
    // the total to 0 and ends the loop.
    total = bounds >= 1 && bounds < 1e9 ? total * int64_t(bounds) : 0;
  }
  // A total of 0 is a mismatch in itself, since the grid is known to have bytes by now.
  if (!total || total * kGridPointBytes != int64_t(grid.mfLength()))
    mfProblem("SGridPoints: " + std::to_string(grid.mfLength()) + " bytes, the world box needs " +
              std::to_string(total * kGridPointBytes) + " (Light grid mismatch)");
}

// The checks share only mProblems and guard their own reads, so their order decides nothing but
// the order of the messages.
std::vector<std::string> CChecker::mfRun()
{
  mfHeader();
  mfBrushes();
  mfFogs();
  mfSurfaces();
  mfLeaves();
  mfNodes();
  mfVisibility();
  mfGrid();
  return mProblems;
}
}  // namespace

std::vector<std::string> CheckLevel(const SMembers& members)
{
  return CChecker(members).mfRun();
}
}  // namespace level
