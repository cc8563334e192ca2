// The BSP tree: axis planes at the rooms' sides split space until every
// region is inside one room (a leaf of that room's cluster) or outside all
// of them (a solid leaf, cluster -1).
#include <algorithm>
#include <cmath>

#include "tools/level/LevelCompile.h"

namespace level
{
namespace
{
// Splits the world into a tree whose leaves each lie in a single room or in solid space. BuildTree
// starts mfBuild on the grown world box with every room; mfBuild picks a room side as the plane,
// adds a node and calls itself on both halves, and mfLeaf ends a branch. The world faces, patches
// and mModelFirst must be ready beforehand, because leaves store indices into them.
bool Inside(const SBox& inner, const SBox& outer)
{
  for (int k = 0; k < 3; k++)
    if (inner.mMins[k] < outer.mMins[k] || inner.mMaxs[k] > outer.mMaxs[k])
      return false;
  return true;
}

// Closed boxes that meet, on a face at least.
bool Touch(const SBox& a, const SBox& b)
{
  for (int k = 0; k < 3; k++)
    if (a.mMins[k] > b.mMaxs[k] || b.mMins[k] > a.mMaxs[k])
      return false;
  return true;
}

class CTreeBuilder
{
public:
  explicit CTreeBuilder(SLevel& level) : mLevel(level), mScene(*level.mpScene) {}
  int mfBuild(const SBox& region, const std::vector<int>& rooms);

private:
  SLevel& mLevel;
  const SScene& mScene;
  int mfLeaf(const SBox& region, int room);
};

int CTreeBuilder::mfLeaf(const SBox& region, int room)
{
  SLeafOut leaf;
  leaf.mBox = region;
  if (room >= 0)
  {
    leaf.mnCluster = room;
    leaf.mnArea = 0;
    leaf.mnContents = 0;
    // Faces from mModelFirst[0] on belong to sub-models and stay out of the leaves. Patches are
    // numbered straight after the world faces: with 40 of those, patch 2 is face 42.
    const int worldFaces = mLevel.mModelFirst.empty() ? int(mLevel.mFaces.size()) : mLevel.mModelFirst[0];
    for (int f = 0; f < worldFaces; f++)
    {
      const SFace& face = mLevel.mFaces[size_t(f)];
      const int u = (face.mnAxis + 1) % 3, v = (face.mnAxis + 2) % 3;
      // The plane test includes the region's border, where a room's walls lie. The extent tests
      // are strict, so a face that only meets the region along an edge is left out.
      if (face.mnRoom == room && face.mfPlane >= region.mMins[face.mnAxis] &&
          face.mfPlane <= region.mMaxs[face.mnAxis] && face.mU[0] < region.mMaxs[u] &&
          face.mU[1] > region.mMins[u] && face.mV[0] < region.mMaxs[v] && face.mV[1] > region.mMins[v])
        leaf.mFaces.push_back(f);
    }
    // A flat patch lying on the floor has no thickness, so a strict overlap test would miss it.
    for (size_t p = 0; p < mLevel.mPatches.size(); p++)
      if (Touch(mLevel.mPatches[p].mBounds, region))
        leaf.mFaces.push_back(worldFaces + int(p));
    for (size_t f = 0; f < mScene.mFogs.size(); f++)
      if (BoxesOverlap(mScene.mFogs[f].mBox, region))
        leaf.mBrushes.push_back(int(f));
  }
  mLevel.mLeaves.push_back(leaf);
  // Leaves are coded as -(index + 1), so the first is -1 and can't be mistaken for node 0.
  return -int(mLevel.mLeaves.size());
}

// Prefers a plane that cuts no room, then the one nearest the middle.
int CTreeBuilder::mfBuild(const SBox& region, const std::vector<int>& rooms)
{
  std::vector<int> here;
  for (int r : rooms)
    if (BoxesOverlap(mScene.mRooms[size_t(r)].mBox, region))
      here.push_back(r);
  if (here.empty())
    return mfLeaf(region, -1);
  if (here.size() == 1 && Inside(region, mScene.mRooms[size_t(here[0])].mBox))
    return mfLeaf(region, here[0]);
  // A plane is always found, because rooms don't overlap: two rooms here have a side between them
  // strictly inside the region, and a single room that doesn't fill the region has a side inside
  // it.
  int bestAxis = -1;
  double bestAt = 0, bestScore = 1e300;
  for (int r : here)
    for (int k = 0; k < 3; k++)
      for (double at : {mScene.mRooms[size_t(r)].mBox.mMins[k], mScene.mRooms[size_t(r)].mBox.mMaxs[k]})
      {
        // A plane on the border would leave one half empty and the other unchanged, and the
        // recursion would not end.
        if (at <= region.mMins[k] || at >= region.mMaxs[k])
          continue;
        int cuts = 0;
        for (int o : here)
          cuts += at > mScene.mRooms[size_t(o)].mBox.mMins[k] && at < mScene.mRooms[size_t(o)].mBox.mMaxs[k];
        const double middle = (region.mMins[k] + region.mMaxs[k]) / 2;
        // The distance term is at most 0.5, so one cut room outweighs it. In a region from 0 to
        // 100, a side at 30 that cuts nothing scores 0.2.
        const double score = cuts * 1e9 + std::fabs(at - middle) / (region.mMaxs[k] - region.mMins[k]);
        if (score < bestScore)
        {
          bestScore = score;
          bestAxis = k;
          bestAt = at;
        }
      }
  SVec normal{0, 0, 0};
  normal[size_t(bestAxis)] = 1;
  SNodeOut node;
  node.mnPlane = mLevel.mfPlane(normal, bestAt);
  node.mBox = region;
  // The node takes its place before its children. They are filled in by index, since the recursion
  // can grow mNodes and move its storage.
  const size_t index = mLevel.mNodes.size();
  mLevel.mNodes.push_back(node);
  SBox front = region, back = region;
  front.mMins[bestAxis] = bestAt;
  back.mMaxs[bestAxis] = bestAt;
  const int frontChild = mfBuild(front, here);
  const int backChild = mfBuild(back, here);
  mLevel.mNodes[index].mnChildren[0] = frontChild;
  mLevel.mNodes[index].mnChildren[1] = backChild;
  return int(index);
}
}  // namespace

void BuildTree(SLevel& level)
{
  SBox region = level.mWorld;
  for (int k = 0; k < 3; k++)
  {
    region.mMins[k] -= kBspMargin;
    region.mMaxs[k] += kBspMargin;
  }
  std::vector<int> rooms(level.mpScene->mRooms.size());
  for (size_t r = 0; r < rooms.size(); r++)
    rooms[r] = int(r);
  CTreeBuilder(level).mfBuild(region, rooms);
}
}  // namespace level
