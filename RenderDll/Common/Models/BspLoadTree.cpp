// Texinfos, planes, brushes, leaf lists, sub-models, leaves and nodes.
#include <algorithm>
#include <cmath>

#include "RenderDll/Common/Models/BspLoad.h"
#include "RenderDll/Common/Models/BspReader.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/rendelements/CRECurve.h"
#include "TavroDll/engine/CurvWorld.h"

namespace
{
constexpr int kPlaneSpare = 12;
constexpr int kLeafSpare = 7;
constexpr int kNodeSpare = 6;
constexpr int kLeafBrushSpare = 1;
constexpr int kBrushSpare = 1;
constexpr int kBrushSideSpare = 6;
// The area matrix is areas x areas words; more areas than this is no level.
constexpr int kMaxAreas = 4096;

// Side textures the file leaves out.
SLevelTexInfo gClipTexInfo = {{}, nullptr, 0, const_cast<char*>("Clip")};

// A name field of the file, which need not hold a NUL, as an own string.
char* CopyName(const uint8_t* field, int size)
{
  // The search stops at the field's size. A field filled to its end has no NUL, so its whole size
  // is copied and the extra byte allocated below holds the terminator. The caller owns the result.
  const void* end = memchr(field, 0, size_t(size));
  const size_t length = end ? size_t(static_cast<const uint8_t*>(end) - field) : size_t(size);
  char* name = static_cast<char*>(HostAlloc(length + 1, "malloc"));
  memcpy(name, field, length);
  name[length] = 0;
  return name;
}

// Three int32 minimums followed by three int32 maximums, 24 bytes in all, widened to float.
void ReadBounds(const uint8_t* p, SVec3& mins, SVec3& maxs)
{
  for (int a = 0; a < 3; a++)
  {
    mins[a] = float(BspLong(p + 4 * a));
    maxs[a] = float(BspLong(p + 12 + 4 * a));
  }
}

// Parents from the root down, without recursion: a cycle or a shared child
// would reach an element twice.
void SetParents(CModelBsp& level)
{
  TArray<SLevelNode*> stack;
  // One mark for each element, nodes first and leaves after them: with 10 nodes, leaf 3 has mark
  // 13.
  TArray<uint8_t> seen;
  BspAlloc(seen, level.mNodes.Num() + level.mLeaves.Num(), 0);
  // Contents of -1 tell a node from a leaf, which decides the cast and the array the pointer is
  // measured against. This holds because BspLoadNodes writes -1 into each node and BspLoadLeaves
  // never leaves it in a leaf.
  const auto visit = [&](SLevelTreeItem* item) {
    const size_t index = item->mnContents == -1 ? size_t(static_cast<SLevelNode*>(item) - level.mNodes.mpData)
                                                : size_t(level.mNodes.Num()) +
                                                      size_t(static_cast<SLevelLeaf*>(item) - level.mLeaves.mpData);
    if (seen[(int)index])
      HostFatal("CModelBsp::mfSetParent: element reached twice in resource <%s>", level.mszName);
    seen[(int)index] = 1;
  };
  // Needs at least one node; BspLoadNodes has refused an empty list before it calls this.
  level.mNodes[0].mpParent = nullptr;
  visit(&level.mNodes[0]);
  stack.AddElem(&level.mNodes[0]);
  while (stack.Num())
  {
    SLevelNode* node = stack[stack.Num() - 1];
    stack.Remove(stack.Num() - 1, 1);
    for (SLevelTreeItem* child : node->mpChildren)
    {
      // Marked before it is linked or pushed, so no node enters the stack twice and the loop ends
      // even on a file whose children form a ring.
      visit(child);
      child->mpParent = node;
      if (child->mnContents == -1)
        stack.AddElem(static_cast<SLevelNode*>(child));
    }
  }
}
}  // namespace

void BspLoadTexInfos(CModelBsp& level, CBspReader& reader)
{
  const SBspMember m = reader.mfRecords("STexInfo", kBspTexInfoSize, "CModelBsp::mfLoadTexinfo");
  SLevelTexInfo* out = BspAlloc(level.mTexInfos, m.mnCount, 0);
  for (int i = 0; i < m.mnCount; i++)
  {
    const uint8_t* p = m.mfRecord(i, kBspTexInfoSize);
    // Eight floats fill both rows of mVecs: S axis and offset, then T axis and offset.
    BspFloats(p, &out[i].mVecs[0][0], 8);
    out[i].mnFlags = BspLong(p + 32);
    // Each texinfo owns its copy of the name, so the name does not depend on the file's data
    // staying loaded.
    out[i].mpName = CopyName(p + 40, kBspTexNameSize);
  }
}

void BspLoadPlanes(CModelBsp& level, CBspReader& reader)
{
  const SBspMember m = reader.mfRecords("SPlanes", kBspPlaneSize, "CModelBsp::mfLoadPlanes");
  SPlane* out = BspAlloc(level.mPlanes, m.mnCount, kPlaneSpare);
  for (int i = 0; i < m.mnCount; i++)
  {
    const uint8_t* p = m.mfRecord(i, kBspPlaneSize);
    BspFloats(p, &out[i].mNormal.x, 3);
    out[i].mfDist = BspFloat(p + 12);
    out[i].mnType = uint8_t(BspLong(p + 16));
    // Worked out from the normal, so the normal has to be read first; the type, in contrast, is
    // taken from the file and cut to a byte.
    MathPlaneSignBits(out[i]);
    // The first pad byte carries the normal in its one-byte direction code.
    out[i].mnPad[0] = uint8_t(MathDirToByte(out[i].mNormal));
  }
}

// Runs after the planes and texinfos, since each side is turned from numbers into pointers to
// both.
void BspLoadBrushSides(CModelBsp& level, CBspReader& reader)
{
  static constexpr const char* kFunction = "CModelBsp::mfLoadBrushSides";
  const SBspMember m = reader.mfRecords("SBrushSides", kBspBrushSideSize, kFunction);
  SLevelBrushSide* out = BspAlloc(level.mBrushSides, m.mnCount, kBrushSideSpare);
  for (int i = 0; i < m.mnCount; i++)
  {
    const uint8_t* p = m.mfRecord(i, kBspBrushSideSize);
    const int plane = BspLong(p);
    reader.mfCheckIndex(plane, level.mPlanes.Num(), kFunction, "bad plane number");
    out[i].mpPlane = &level.mPlanes[plane];
    const int texInfo = BspLong(p + 4);
    // Only the upper end is an error. A negative number means the side has no texture, and it gets
    // the shared clip texinfo, so mpTexInfo is set on each side of the file.
    if (texInfo >= level.mTexInfos.Num())
      HostFatal("CModelBsp::mfLoadBrushSides: Bad brushside texinfo");
    out[i].mpTexInfo = texInfo < 0 ? &gClipTexInfo : &level.mTexInfos[texInfo];
  }
}

void BspLoadBrushes(CModelBsp& level, CBspReader& reader)
{
  static constexpr const char* kFunction = "CModelBsp::mfLoadBrushes";
  const SBspMember m = reader.mfRecords("SBrushes", kBspBrushSize, kFunction);
  SLevelBrush* out = BspAlloc(level.mBrushes, m.mnCount, kBrushSpare);
  for (int i = 0; i < m.mnCount; i++)
  {
    const uint8_t* p = m.mfRecord(i, kBspBrushSize);
    out[i].mnFirstSide = BspLong(p);
    const int sides = BspLong(p + 4);
    reader.mfCheckRange(out[i].mnFirstSide, sides, level.mBrushSides.Num(), kFunction, "bad side range");
    // The count is stored in one byte, where 256 would turn into 0. 255 sides pass; from 256 on
    // the index check fails and reports it.
    if (sides > 255)
      reader.mfCheckIndex(sides, 256, kFunction, "too many sides");
    out[i].mnSides = uint8_t(sides);
    out[i].mnTexInfo = BspLong(p + 8);
    // A negative number is accepted as no texinfo and kept as it is; mfPrepareWorld tests for it
    // before indexing.
    if (out[i].mnTexInfo >= level.mTexInfos.Num())
      reader.mfCheckIndex(out[i].mnTexInfo, level.mTexInfos.Num(), kFunction, "bad texinfo number");
  }
}

// Turns the file's surface numbers into pointers, so the surfaces must be loaded and their array
// must stay where it is. Leaves then refer to runs of this list.
void BspLoadLeafFaces(CModelBsp& level, CBspReader& reader)
{
  static constexpr const char* kFunction = "CModelBsp::mfLoadLeafFaces";
  const SBspMember m = reader.mfRecords("SLeafFaces", kBspLeafFaceSize, kFunction);
  SLevelSurface** out = BspAlloc(level.mLeafFaces, m.mnCount, 0);
  for (int i = 0; i < m.mnCount; i++)
  {
    const int surface = BspLong(m.mfRecord(i, kBspLeafFaceSize));
    reader.mfCheckIndex(surface, level.mSurfaces.Num(), kFunction, "bad surface number");
    out[i] = &level.mSurfaces[surface];
  }
}

void BspLoadSubModels(CModelBsp& level, CBspReader& reader)
{
  static constexpr const char* kFunction = "CModelBsp::mfLoadBModels";
  const SBspMember m = reader.mfRecords("SModels", kBspModelSize, kFunction);
  SLevelModel* out = BspAlloc(level.mSubModels, m.mnCount, 0);
  for (int i = 0; i < m.mnCount; i++)
  {
    const uint8_t* p = m.mfRecord(i, kBspModelSize);
    SVec3 corner;
    for (int a = 0; a < 3; a++)
    {
      const float lo = BspFloat(p + 4 * a);
      const float hi = BspFloat(p + 12 + 4 * a);
      // The box is widened by one unit on each side; the radius below uses the file's unwidened
      // values.
      out[i].mMins[a] = lo - 1;
      out[i].mMaxs[a] = hi + 1;
      out[i].mOrigin[a] = BspFloat(p + 24 + 4 * a);
      // The larger distance from zero on this axis: a range of -10 to 4 gives 10.
      corner[a] = std::fabs(lo) > std::fabs(hi) ? std::fabs(lo) : std::fabs(hi);
    }
    // Radius of a sphere about the coordinate origin that encloses the unwidened box. A corner of
    // (10, 20, 20) gives the square root of 900, which is 30.
    out[i].mfRadius = std::sqrt(Dot(corner, corner));
    out[i].mnFirstSurface = BspLong(p + 36);
    out[i].mnSurfaces = BspLong(p + 40);
    reader.mfCheckRange(out[i].mnFirstSurface, out[i].mnSurfaces, level.mSurfaces.Num(), kFunction,
                        "bad surface range");
    out[i].mnKept = BspLong(p + 44);
  }
}

void BspLoadLeafBrushes(CModelBsp& level, CBspReader& reader)
{
  const SBspMember m = reader.mfRecords("SLeafBrushes", kBspLeafBrushSize, "CModelBsp::mfLoadLeafBrushes");
  int* out = BspAlloc(level.mLeafBrushes, m.mnCount, kLeafBrushSpare);
  for (int i = 0; i < m.mnCount; i++)
    out[i] = BspLong(m.mfRecord(i, kBspLeafBrushSize));
}

namespace
{
// Null for a surface that is no patch, for a patch the tessellator refused, and for one without a
// collision record. The type test is what makes the cast to CRECurve valid.
SPatchCollide* LeafFacePatch(const SLevelSurface* surface)
{
  if (!surface || surface->meType != eLST_Patch || !surface->mpElement)
    return nullptr;
  return static_cast<const CRECurve*>(surface->mpElement)->mpCollide;
}

// Each leaf lists the collision records of the patches among its faces, for
// the host's collision; a listed record is marked.
void ListLeafPatches(CModelBsp& level)
{
  for (int l = 0; l < level.mLeaves.Num(); l++)
  {
    SLevelLeaf& leaf = level.mLeaves[l];
    // The first pass counts so that the list can be allocated at its exact size; the second pass
    // applies the same test and so fills it exactly. Leaves without patches get no list.
    int count = 0;
    for (int i = 0; i < leaf.mnFaces; i++)
      count += LeafFacePatch(leaf.mpFirstFace[i]) != nullptr;
    if (!count)
      continue;
    leaf.mpPatchCollides = static_cast<SPatchCollide**>(HostAlloc(sizeof(SPatchCollide*) * size_t(count), "malloc"));
    for (int i = 0; i < leaf.mnFaces; i++)
      if (SPatchCollide* collide = LeafFacePatch(leaf.mpFirstFace[i]))
      {
        // A patch can lie in several leaves; it is then listed in each and simply marked again
        // with the same value.
        collide->mnCheck = -1;
        leaf.mpPatchCollides[leaf.mnPatchCollides++] = collide;
      }
  }
}
}  // namespace

// Needs the leaf faces, and through them the surfaces with their patch collision records. It must
// also run before BspLoadNodes, which links nodes to these leaves.
void BspLoadLeaves(CModelBsp& level, CBspReader& reader)
{
  static constexpr const char* kFunction = "CModelBsp::mfLoadLeafs";
  const SBspMember m = reader.mfRecords("SLeafs", kBspLeafSize, kFunction);
  if (m.mnCount < 1)
    HostFatal("CModelBsp::mfLoadLeafs: no leafs in resource <%s>", level.mszName);
  SLevelLeaf* out = BspAlloc(level.mLeaves, m.mnCount, kLeafSpare);
  int clusters = 0, areas = 0;
  for (int i = 0; i < m.mnCount; i++)
  {
    const uint8_t* p = m.mfRecord(i, kBspLeafSize);
    SLevelLeaf& leaf = out[i];
    leaf.mnCluster = BspLong(p);
    leaf.mnArea = BspLong(p + 4);
    // -1 stands for a leaf in no cluster and is let through; the area below is treated likewise.
    if (leaf.mnCluster != -1)
      reader.mfCheckIndex(leaf.mnCluster, kMaxClusters, kFunction, "bad cluster number");
    if (leaf.mnArea != -1)
      reader.mfCheckIndex(leaf.mnArea, kMaxAreas, kFunction, "bad area number");
    ReadBounds(p + 8, leaf.mMins, leaf.mMaxs);
    const int first = BspLong(p + 32);
    leaf.mnFaces = BspLong(p + 36);
    reader.mfCheckRange(first, leaf.mnFaces, level.mLeafFaces.Num(), kFunction, "bad leaf face range");
    // With an empty leaf face list there is no array to offset, so the pointer stays null.
    leaf.mpFirstFace = level.mLeafFaces.mpData ? level.mLeafFaces.mpData + first : nullptr;
    leaf.mnKept[0] = BspShort(p + 40);
    leaf.mnKept[1] = BspShort(p + 42);
    leaf.mnContents = BspLong(p + 44);
    if (leaf.mnContents == -1)
      leaf.mnContents = 0;  // -1 is the mark of a node
    // Numbers start at 0, so the count is the highest one plus one: clusters 0, 4 and -1 give 5. A
    // level where all are -1 gives 0.
    clusters = std::max(clusters, leaf.mnCluster + 1);
    areas = std::max(areas, leaf.mnArea + 1);
  }
  // Walks the face runs of the leaves, so it has to wait until the loop has filled them in.
  ListLeafPatches(level);
  level.mnClusters = clusters;
  level.mnAreas = areas;
  BspAlloc(level.mAreas, areas, 0);
  // One word for each ordered pair of areas. Area numbers are below kMaxAreas, so the product is
  // at most 4096 * 4096 = 16777216 and fits an int.
  BspAlloc(level.mAreaMatrix, int(int64_t(areas) * areas), 0);
}

void BspLoadNodes(CModelBsp& level, CBspReader& reader)
{
  static constexpr const char* kFunction = "CModelBsp::mfLoadNodes";
  const SBspMember m = reader.mfRecords("SNodes", kBspNodeSize, kFunction);
  if (m.mnCount < 1)
    HostFatal("CModelBsp::mfLoadNodes: no nodes in resource <%s>", level.mszName);
  SLevelNode* out = BspAlloc(level.mNodes, m.mnCount, kNodeSpare);
  for (int i = 0; i < m.mnCount; i++)
  {
    const uint8_t* p = m.mfRecord(i, kBspNodeSize);
    SLevelNode& node = out[i];
    // The mark that separates nodes from leaves wherever a child is held as a plain
    // SLevelTreeItem.
    node.mnContents = -1;
    const int plane = BspLong(p);
    reader.mfCheckIndex(plane, level.mPlanes.Num(), kFunction, "bad plane number");
    node.mpPlane = &level.mPlanes[plane];
    for (int c = 0; c < 2; c++)
    {
      // Zero and above is a node number; below zero is a leaf, stored as -(leaf + 1) so that leaf
      // 0 can be told from node 0. Thus -1 is leaf 0 and -5 is leaf 4.
      const int child = BspLong(p + 4 + 4 * c);
      node.mnChildren[c] = child;
      if (child >= 0)
      {
        reader.mfCheckIndex(child, m.mnCount, kFunction, "bad child node");
        // The child may be a node the loop has not read yet. Only its address is taken, and the
        // array already has its full size.
        node.mpChildren[c] = &out[child];
      }
      else
      {
        const int64_t leaf = -(int64_t(child) + 1);
        reader.mfCheckIndex(leaf, level.mLeaves.Num(), kFunction, "bad child leaf");
        node.mpChildren[c] = &level.mLeaves[int(leaf)];
      }
    }
    ReadBounds(p + 12, node.mMins, node.mMaxs);
  }
  // Follows child pointers and reads the contents marks, so each node must be complete first.
  SetParents(level);
}

void BspLoadObjects(CModelBsp& level, CBspReader& reader)
{
  const SBspMember m = reader.mfMember("SObjects");
  if (!m.mnLength)
    return;
  // One byte more than the member, for the NUL that lets the text be used as a C string; mnObjects
  // does not count it. An empty member leaves both fields untouched.
  level.mpObjects = static_cast<char*>(HostAlloc(size_t(m.mnLength) + 1, "malloc"));
  memcpy(level.mpObjects, m.mpData, size_t(m.mnLength));
  level.mpObjects[m.mnLength] = 0;
  level.mnObjects = m.mnLength;
}
