// Growing a tree: every segment is a tube ending in two children, each
// turned away by its share of the spread, shrunk by the balance and a
// little chance and twisted about the trunk, until the segments are too
// small or too deep; leaves grow there. Frames are row-vector matrices:
// rows 0-2 are the images of the x, y and z axes, row 3 the origin.
#include <cmath>
#include <numbers>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/rendelements/ProcTree/ProcTree.h"

namespace
{
struct STreeFrame
{
  float m[4][4];
};

STreeFrame Multiply(const STreeFrame& a, const STreeFrame& b)
{
  STreeFrame out;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return out;
}

STreeFrame Identity()
{
  return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

SVec3 Row(const STreeFrame& f, int r)
{
  return {f.m[r][0], f.m[r][1], f.m[r][2]};
}

SVec3 Transform(const SVec3& p, const STreeFrame& f)
{
  return p.x * Row(f, 0) + p.y * Row(f, 1) + p.z * Row(f, 2) + Row(f, 3);
}

// The right-handed turn by `degrees` about a unit axis, moved one unit up
// its own z: a positive turn about y takes z toward +x.
STreeFrame TurnAndLift(const SVec3& axis, float degrees)
{
  const double half = degrees * std::numbers::pi / 360.0;
  const double s = std::sin(half);
  const double x = axis.x * s, y = axis.y * s, z = axis.z * s, w = std::cos(half);
  STreeFrame f = Identity();
  // Row i is the image of axis i: column i of the usual rotation matrix.
  f.m[0][0] = float(1 - 2 * (y * y + z * z));
  f.m[0][1] = float(2 * (x * y + z * w));
  f.m[0][2] = float(2 * (x * z - y * w));
  f.m[1][0] = float(2 * (x * y - z * w));
  f.m[1][1] = float(1 - 2 * (x * x + z * z));
  f.m[1][2] = float(2 * (y * z + x * w));
  f.m[2][0] = float(2 * (x * z + y * w));
  f.m[2][1] = float(2 * (y * z - x * w));
  f.m[2][2] = float(1 - 2 * (x * x + y * y));
  f.m[3][2] = 1.0f;
  return f;
}

float Clamp01(float v)
{
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

class CTreeGrower
{
public:
  explicit CTreeGrower(CProcTree& tree) : mTree(tree), mBark(*tree.mpBranches), mLeaves(*tree.mpLeaves) {}

  // The trunk and everything above it, then the flare at its foot.
  void mfGrowAll()
  {
    const int base = mfGrow(mTree.mpRandom, Identity(), 0.0f, 0.0f, 1.0f, 0);
    const float r = mTree.mfBranchSize;
    const int n = mBark.mnSides;
    for (int i = 0; i <= n; i++)
    {
      const float c = mBark.mSinCos[i][0], s = mBark.mSinCos[i][1];
      const int flare = mfAddVert({1.5f * r * c, 1.5f * r * s, -0.5f}, {c, s, 0.5f}, float(i) / n, -r - 0.5f);
      mBark.mfAddPair(base + i, flare);
    }
  }

private:
  CProcTree& mTree;
  CREBranches& mBark;
  CRELeaves& mLeaves;

  int mfUsed() const { return mBark.mPositions.Num() + mLeaves.mPositions.Num(); }
  int mfRingVerts() const { return mBark.mnSides + 1; }

  // A segment fits while there is room for its two rings and the flare.
  bool mfSegmentFits() const { return mfUsed() + 3 * mfRingVerts() <= kTreeMaxVerts; }
  bool mfLeafFits() const { return mfUsed() + 4 + mfRingVerts() <= kTreeMaxVerts; }

  int mfAddVert(const SVec3& pos, const SVec3& normal, float u, float v)
  {
    return mBark.mfAddVert(pos * mTree.mfScale, normal, u, v);
  }

  int mfRing(const STreeFrame& f, float radius, float z, float v)
  {
    const int n = mBark.mnSides;
    int first = -1;
    for (int i = 0; i <= n; i++)
    {
      const float c = mBark.mSinCos[i][0], s = mBark.mSinCos[i][1];
      const SVec3 normal = c * Row(f, 0) + s * Row(f, 1);
      const int at = mfAddVert(Transform({c * radius, s * radius, z}, f), normal, float(i) / n, v);
      first = first < 0 ? at : first;
    }
    return first;
  }

  void mfAddLeaf(const STreeFrame& f)
  {
    if (!mfLeafFits())
    {
      mTree.mbOverBudget = 1;
      return;
    }
    const float L = mLeaves.mfLeafSize, scale = mTree.mfScale;
    const SVec3 o = Row(f, 3), e1 = Row(f, 1) * L, e2 = Row(f, 2) * (2.0f * L);
    const SVec3 corners[4] = {o - e1, o + e1, o + e1 + e2, o - e1 + e2};
    static const STreeUV kUV[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    mLeaves.mNormals.AddElem(Row(f, 0));
    for (int i = 0; i < 4; i++)
    {
      mLeaves.mPositions.AddElem(corners[i] * scale);
      mLeaves.mTexCoords.AddElem(kUV[i]);
      mLeaves.mColors.AddElem(0xFFFFFFFFu);
    }
    mLeaves.mnLeaves++;
  }

  void mfStrip(int from, int to)
  {
    for (int i = 0; i <= mBark.mnSides; i++)
      mBark.mfAddPair(from + i, to + i);
  }

  // Grows one segment and what stands on it; returns its base ring.
  int mfGrow(STreeRandom* random, const STreeFrame& f, float v, float twist, float size, int depth)
  {
    const CProcTree& t = mTree;
    STreeRandom* left = random->mfLeft();
    STreeRandom* right = random->mfRight();
    const float a = float((left->mdValue * 0.3 - 0.1) * t.mfFullness);
    const float b = float((right->mdValue * 0.3 - 0.1) * t.mfFullness);
    const float scales[2] = {Clamp01(std::sqrt(1.0f - t.mfBalance) + a), Clamp01(std::sqrt(t.mfBalance) + b)};
    const float angles[2] = {t.mfSpread * t.mfBalance * 90.0f, -t.mfSpread * (1.0f - t.mfBalance) * 90.0f};
    const float r = t.mfBranchSize;
    const float top = scales[0] > scales[1] ? scales[0] : scales[1];
    const int base = mfRing(f, r, r, v);
    const int topRing = mfRing(f, r * top, 1.0f - r, v + 1.0f - 2.0f * r);
    // Kept within a turn, so a large twist neither loses precision nor
    // leaves the sine table as the tree climbs.
    const float childTwist = float(std::fmod(double(twist) + t.mfTwist, 360.0));
    const SVec3 axis = {float(TreeSin(childTwist)), float(TreeCos(childTwist)), 0.0f};
    STreeRandom* const nodes[2] = {left, right};
    int children[2] = {-1, -1};
    for (int j = 0; j < 2; j++)
    {
      STreeFrame child = TurnAndLift(axis, angles[j]);
      for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
          child.m[row][col] *= scales[j];
      child = Multiply(child, f);
      const float childSize = scales[j] * size;
      const bool grows = depth + 1 < t.mnTreeDepth && childSize >= t.mfSizeThreshold;
      if (grows && mfSegmentFits())
        children[j] = mfGrow(nodes[j], child, v + 1.0f, childTwist, childSize, depth + 1);
      else
      {
        mTree.mbOverBudget |= grows ? 1 : 0;
        mfAddLeaf(child);
      }
    }
    mfStrip(topRing, base);
    if (children[1] >= 0)
      mfStrip(children[1], topRing);
    if (children[0] >= 0)
      mfStrip(children[0], topRing);
    return base;
  }
};

void Extend(SVec3& mins, SVec3& maxs, const TArray<SVec3>& points)
{
  for (int i = 0; i < points.Num(); i++)
    for (int a = 0; a < 3; a++)
    {
      mins[a] = points[i][a] < mins[a] ? points[i][a] : mins[a];
      maxs[a] = points[i][a] > maxs[a] ? points[i][a] : maxs[a];
    }
}
}  // namespace

float TreeSizeThreshold(float depth)
{
  const float d = 1.0f - depth;
  return d * d * d * d * 0.49f + 0.01f;
}

CREBranches::CREBranches(CEffector* ef) : CRETreePart(kREBranches, ef), mnSides(kTreeSides)
{
  for (int i = 0; i <= mnSides; i++)
  {
    const double angle = 2.0 * std::numbers::pi * (i % mnSides) / mnSides;
    mSinCos[i][0] = float(std::cos(angle));
    mSinCos[i][1] = float(std::sin(angle));
  }
}

int CREBranches::mfAddVert(const SVec3& pos, const SVec3& normal, float u, float v)
{
  const int index = mPositions.Num();
  mPositions.AddElem(pos);
  mNormals.AddElem(normal);
  mTexCoords.AddElem({u, v});
  TASSERT((mNormals.Num()==index+1)&&(mTexCoords.Num()==index+1));
  return index;
}

void CREBranches::mfAddPair(int a, int b)
{
  mIndices.AddElem(uint32_t(a));
  mIndices.AddElem(uint32_t(b));
}

void CREBranches::mfShrink()
{
  mPositions.Shrink();
  mNormals.Shrink();
  mTexCoords.Shrink();
  mIndices.Shrink();
}

void CRELeaves::mfShrink()
{
  mPositions.Shrink();
  mNormals.Shrink();
  mColors.Shrink();
  mTexCoords.Shrink();
}

// `Character` draws the random root anew that many times; only the last
// root is kept, so the generator simply moves on by the same count.
void CProcTree::mfBuildRandom()
{
  if (mnCharacter <= 0)
    return;
  STreeRandom::mfFree(mpRandom);
  TreeRandomSkip(int64_t(mnCharacter) - 1);
  mpRandom = STreeRandom::mfNew();
}

void CProcTree::mfBounds()
{
  mMins = {99999.0f, 99999.0f, 99999.0f};
  mMaxs = {-99999.0f, -99999.0f, -99999.0f};
  Extend(mMins, mMaxs, mpBranches->mPositions);
  Extend(mMins, mMaxs, mpLeaves->mPositions);
  mCentre = (mMins + mMaxs) * 0.5f;
  mfRadius = Length(mCentre - mMins);
}

void CProcTree::mfUpdate()
{
  if (!mbDirty)
    return;
  mbDirty = 0;
  delete mpLeaves;
  delete mpBranches;
  mpLeaves = new CRELeaves(mpLeavesEf, mfLeafSize);
  mpBranches = new CREBranches(mpBarkEf);
  mfBuildRandom();
  mbOverBudget = 0;
  CTreeGrower(*this).mfGrowAll();
  if (mbOverBudget)
    HostLog(eLogWarning, "Tree in Effector '%s' reached the vertex budget of %d (leaves beyond it dropped)\n",
            mszOwner, kTreeMaxVerts);
  mpLeaves->mfShrink();
  mpBranches->mfShrink();
  if (gRenderer)
  {
    gRenderer->mfBuildTreePart(mpLeaves);
    gRenderer->mfBuildTreePart(mpBranches);
  }
  mfBounds();
}
