// Procedural trees on the null back-end: the shape grown from a block's
// numbers, the counts of segments and leaves, the vertex budget, the mended
// parameter faults, and the two elements an object queues.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "PipelineTest.h"
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/ProcTree/ProcTree.h"

void EfCompileDeclaration(CEffector* ef, int keyword, char* name, char* data);

namespace
{
constexpr int kRing = kTreeSides + 1;
constexpr int kSegmentVerts = 2 * kRing;
constexpr int kStrip = 2 * kTreeSides + 2;

class CProcTreeTest : public CPipelineTest
{
protected:
  CEffector mTreeEf{};
  SRenderObject mObject{};

  void SetUp() override
  {
    CPipelineTest::SetUp();
    mfEffector(mTreeEf, "tree", 20, eS_Opaque);
    mVars.emplace_back(CV_r_Trees, 1.0f);
    TreeRandomSeed(1.0);
  }

  void TearDown() override
  {
    EfFreeClientEffect(&mTreeEf);
    CPipelineTest::TearDown();
  }

  CProcTree* mfCompile(const std::string& block)
  {
    std::string kind = "Tree", text = block;
    EfCompileDeclaration(&mTreeEf, eBK_ClientEffect, kind.data(), text.data());
    return dynamic_cast<CProcTree*>(mTreeEf.mpClientEffect);
  }

  static int Segments(const CProcTree& tree) { return (tree.mpBranches->mfVertCount() - kRing) / kSegmentVerts; }

  static void ExpectNear(const SVec3& got, const SVec3& want, const char* what)
  {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
  }

  static SVec3 RingCentre(const CREBranches& bark, int first)
  {
    SVec3 sum{};
    for (int i = 0; i < kTreeSides; i++)
      sum += bark.mPositions[first + i];
    return sum / float(kTreeSides);
  }

  // Every bark and leaf position, in order.
  static std::vector<float> Shape(const CProcTree& tree)
  {
    std::vector<float> out;
    for (const TArray<SVec3>* points : {&tree.mpBranches->mPositions, &tree.mpLeaves->mPositions})
      for (int i = 0; i < points->Num(); i++)
        out.insert(out.end(), {(*points)[i].x, (*points)[i].y, (*points)[i].z});
    return out;
  }

  static bool AllFinite(const CProcTree& tree)
  {
    for (const TArray<SVec3>* points : {&tree.mpBranches->mPositions, &tree.mpLeaves->mPositions})
      for (int i = 0; i < points->Num(); i++)
        if (!std::isfinite((*points)[i].x) || !std::isfinite((*points)[i].y) || !std::isfinite((*points)[i].z))
          return false;
    return true;
  }
};

// The table's sine and cosine follow the library's for any angle, negative
// and many turns included.
TEST_F(CProcTreeTest, TableSinesHoldInEveryQuadrantAndTurn)
{
  for (double d : {0.0, 12.34, 89.95, 90.0, 135.0, 200.5, 271.0, 359.99, -30.0, -725.0, 3630.0, 1e7})
  {
    const double r = d * std::numbers::pi / 180.0;
    EXPECT_NEAR(TreeSin(d), std::sin(r), 2e-6) << d;
    EXPECT_NEAR(TreeCos(d), std::cos(r), 2e-6) << d;
  }
  EXPECT_EQ(TreeSin(INFINITY), 0.0);
  EXPECT_EQ(TreeCos(NAN), 1.0);
}

// Skipping the generator ahead lands where as many draws would.
TEST_F(CProcTreeTest, GeneratorSkipsLikeSingleDraws)
{
  for (int i = 0; i < 1000; i++)
    TreeRandom();
  const double drawn = TreeRandom();
  TreeRandomSeed(1.0);
  TreeRandomSkip(1000);
  EXPECT_EQ(TreeRandom(), drawn);
  TreeRandomSeed(1.0);
  EXPECT_NEAR(TreeRandom(), 16807.0 / 2147483647.0, 1e-15);
}

// Radius 0.12, even balance, no fullness, spread 1, twist 30: the trunk's
// rings at z 0.12 (radius 0.12) and 0.88 (radius 0.12 x 0.7071, v 0.76);
// the first child stands on z 1, turned by 45 degrees about
// (sin 30, cos 30, 0), its base ring 0.12 up its own scaled z.
TEST_F(CProcTreeTest, TrunkAndFirstChildStandWhereTheParametersPutThem)
{
  const CProcTree* tree = mfCompile("Balance=0.5 Fullness=0 Spread=1 Twist=30 BranchSize=0.12 Scale=1");
  ASSERT_NE(tree, nullptr);
  const CREBranches& bark = *tree->mpBranches;
  ExpectNear(bark.mPositions[0], {0.12f, 0.0f, 0.12f}, "trunk base, side 0");
  ExpectNear(bark.mPositions[kRing], {0.12f * 0.70710678f, 0.0f, 0.88f}, "trunk top, side 0");
  EXPECT_NEAR(bark.mTexCoords[kRing].v, 0.76f, 1e-6f);
  EXPECT_NEAR(bark.mTexCoords[kRing + 3].u, 0.5f, 1e-6f);
  ExpectNear(bark.mPositions[kTreeSides], bark.mPositions[0], "the seam repeats side 0");
  // z turned by 45 degrees about k = (0.5, 0.866, 0): z cos + (k x z) sin.
  const float s = 0.70710678f, k = 0.12f * s;
  const SVec3 turnedZ = {0.8660254f * s, -0.5f * s, s};
  ExpectNear(RingCentre(bark, 2 * kRing), SVec3{0.0f, 0.0f, 1.0f} + turnedZ * k, "first child's base ring");
  EXPECT_NEAR(Length(bark.mPositions[2 * kRing] - RingCentre(bark, 2 * kRing)), 0.12f * s, 1e-5f);
  EXPECT_NEAR(bark.mTexCoords[2 * kRing].v, 1.0f, 1e-6f);
}

struct SCountCase
{
  const char* mszBlock;
  int mnSegments;
  int mnLeaves;
};

// Even balance halves nothing but shrinks by 0.7071 a level: depths 0-7
// pass the threshold 0.07, so 255 segments carry 256 leaves. Balance 0
// grows one straight stem to the depth limit with a leaf of no size beside
// every segment and one on top.
TEST_F(CProcTreeTest, SegmentAndLeafCountsFollowTheParameters)
{
  const SCountCase cases[] = {{"Balance=0.5 Fullness=0", 255, 256},
                              {"Balance=0 Fullness=0 TreeDepth=10", 10, 11},
                              {"Balance=1 Fullness=0 TreeDepth=12", 12, 13},
                              {"Balance=0.5 Fullness=0 Depth=1 TreeDepth=10", 1023, 1024}};
  for (const SCountCase& c : cases)
  {
    const CProcTree* tree = mfCompile(c.mszBlock);
    ASSERT_NE(tree, nullptr) << c.mszBlock;
    const CREBranches& bark = *tree->mpBranches;
    EXPECT_EQ(Segments(*tree), c.mnSegments) << c.mszBlock;
    EXPECT_EQ(tree->mpLeaves->mnLeaves, c.mnLeaves) << c.mszBlock;
    EXPECT_EQ(tree->mpLeaves->mfVertCount(), 4 * c.mnLeaves) << c.mszBlock;
    // Each segment's tube, a joint to every segment but the trunk, the flare.
    EXPECT_EQ(bark.mfIndexCount(), (2 * c.mnSegments) * kStrip) << c.mszBlock;
    EXPECT_FALSE(tree->mbOverBudget) << c.mszBlock;
    for (int i = 0; i < bark.mfIndexCount(); i++)
      ASSERT_LT(bark.mIndices[i], uint32_t(bark.mfVertCount())) << c.mszBlock;
  }
  EXPECT_EQ(mfCount("vertex budget"), 0);
}

// Without fullness the random numbers change nothing; with it they do.
TEST_F(CProcTreeTest, OnlyFullnessLetsChanceShapeTheTree)
{
  const std::vector<float> plain = Shape(*mfCompile("Fullness=0 Character=1"));
  EXPECT_EQ(Shape(*mfCompile("Fullness=0 Character=7")), plain);
  const std::vector<float> full = Shape(*mfCompile("Fullness=0.5 Character=1"));
  EXPECT_NE(Shape(*mfCompile("Fullness=0.5 Character=7")), full);
  EXPECT_NE(full, plain);
}

// Fullness 3 would grow millions of segments: the tree stops at the
// budget, says so once, and its strips still index only its vertices.
TEST_F(CProcTreeTest, FullnessStopsAtTheVertexBudget)
{
  const CProcTree* tree = mfCompile("Balance=0.5 Fullness=3 Depth=1 TreeDepth=64 Character=3");
  ASSERT_NE(tree, nullptr);
  const CREBranches& bark = *tree->mpBranches;
  const int used = bark.mfVertCount() + tree->mpLeaves->mfVertCount();
  EXPECT_LE(used, kTreeMaxVerts);
  EXPECT_GT(used, kTreeMaxVerts - kSegmentVerts - kRing - 4);
  EXPECT_TRUE(tree->mbOverBudget);
  EXPECT_EQ(mfCount("reached the vertex budget of 65536 (leaves beyond it dropped)"), 1);
  EXPECT_EQ(bark.mfIndexCount() % kStrip, 0);
  for (int i = 0; i < bark.mfIndexCount(); i++)
    ASSERT_LT(bark.mIndices[i], uint32_t(bark.mfVertCount()));
}

// A block that names nothing still grows a tree: even balance, scale 1,
// the default effector for bark and leaves; the depth is kept in 10-64.
TEST_F(CProcTreeTest, OmittedParametersTakeTheirDefaults)
{
  const CProcTree* tree = mfCompile("");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->mfBalance, 0.5f);
  EXPECT_EQ(tree->mfScale, 1.0f);
  EXPECT_EQ(tree->mpBarkEf, gpDefaultEffector);
  EXPECT_EQ(tree->mpLeavesEf, gpDefaultEffector);
  EXPECT_EQ(tree->mpBranches->mpEffector, gpDefaultEffector);
  EXPECT_GE(tree->mnCharacter, 0);
  EXPECT_LE(tree->mnCharacter, 9);
  EXPECT_EQ(Segments(*tree), 255);
  EXPECT_EQ(mfCompile("TreeDepth=3")->mnTreeDepth, kTreeDepthMin);
  EXPECT_EQ(mfCompile("TreeDepth=1000")->mnTreeDepth, kTreeDepthMax);
  mfCompile("Scale");
  EXPECT_TRUE(mfLogged("missing Scale argument for Tree in Effector 'tree'\n"));
}

// Balance outside 0..1 takes the nearest end (with a message) instead of
// the root of a negative number; a twist of any size is taken modulo 360.
TEST_F(CProcTreeTest, BalanceAndTwistOutOfRangeGrowSoundTrees)
{
  CProcTree* low = mfCompile("Balance=-0.5 Fullness=0 TreeDepth=10");
  EXPECT_EQ(low->mfBalance, 0.0f);
  EXPECT_TRUE(AllFinite(*low));
  EXPECT_EQ(Segments(*low), 10);
  EXPECT_TRUE(mfLogged("Balance -0.5 outside 0..1 in Tree of Effector 'tree' (use 0)\n"));
  CProcTree* high = mfCompile("Balance=2 Fullness=0 TreeDepth=12");
  EXPECT_EQ(high->mfBalance, 1.0f);
  EXPECT_TRUE(AllFinite(*high));
  EXPECT_TRUE(mfLogged("Balance 2 outside 0..1 in Tree of Effector 'tree' (use 1)\n"));

  const std::vector<float> turn = Shape(*mfCompile("Fullness=0 Twist=30"));
  EXPECT_EQ(Shape(*mfCompile("Fullness=0 Twist=390")), turn);
  EXPECT_EQ(Shape(*mfCompile("Fullness=0 Twist=-330")), turn);
  EXPECT_TRUE(AllFinite(*mfCompile("Fullness=0 Twist=1e30")));
}

// A straight stem (balance 0) ends in a leaf whose frame is the identity
// 10 units up: corners at -+L on y, 2L up z, all times the scale.
TEST_F(CProcTreeTest, LeavesAreQuadsOfTheirFrameTimesTheScale)
{
  const CProcTree* tree = mfCompile("Balance=0 Fullness=0 TreeDepth=10 LeafSize=1 Scale=2");
  const CRELeaves& leaves = *tree->mpLeaves;
  ExpectNear(leaves.mPositions[0], {0, -2, 20}, "corner 0");
  ExpectNear(leaves.mPositions[1], {0, 2, 20}, "corner 1");
  ExpectNear(leaves.mPositions[2], {0, 2, 24}, "corner 2");
  ExpectNear(leaves.mPositions[3], {0, -2, 24}, "corner 3");
  ExpectNear(leaves.mNormals[0], {1, 0, 0}, "normal");
  EXPECT_EQ(leaves.mTexCoords[0].u, 1.0f);
  EXPECT_EQ(leaves.mTexCoords[2].v, 0.0f);
  EXPECT_EQ(leaves.mColors[3], 0xFFFFFFFFu);
  // The bounds hold every vertex; the sphere reaches the box's corner.
  EXPECT_NEAR(tree->mMaxs.z, 24.0f, 1e-4f);
  EXPECT_NEAR(tree->mMins.z, -1.0f, 1e-4f);  // the flare, half a unit down, scaled
  EXPECT_NEAR(tree->mfRadius, Length(tree->mMaxs - tree->mCentre), 1e-4f);
}

// An object in front queues the leaves and the bark, each drawn by its
// element with its own effector; behind the eye, or with r_Trees 0,
// nothing is queued.
TEST_F(CProcTreeTest, ObjectsQueueBothElementsWhenTheTreeIsSeen)
{
  CProcTree* tree = mfCompile("Fullness=0 Scale=10");
  tree->mpBarkEf = tree->mpBranches->mpEffector = &mOpaque;
  tree->mpLeavesEf = tree->mpLeaves->mpEffector = &mBlend;
  mObject.mOrigin[0] = 100.0f;
  for (int a = 0; a < 3; a++)
    mObject.mAxes[a][a] = 1.0f;
  mObject.mpEffector = &mTreeEf;
  mObjects = {&mObject};
  mfLinkView();
  const STreeStats before = gTreeStats;
  mpRender->mfRenderFrame(&mView);
  ASSERT_EQ(mpRender->mBatches.size(), 2u);
  bool bark = false, leaves = false;
  for (const SNullBatch& batch : mpRender->mBatches)
  {
    bark |= batch.mpDirect == tree->mpBranches && batch.mpEffector == &mOpaque;
    leaves |= batch.mpDirect == tree->mpLeaves && batch.mpEffector == &mBlend;
    EXPECT_EQ(batch.mpObject, &mObject);
  }
  EXPECT_TRUE(bark && leaves);
  EXPECT_EQ(gTreeStats.mnRenderTrees - before.mnRenderTrees, 1);
  EXPECT_EQ(gTreeStats.mnVerts - before.mnVerts, tree->mpBranches->mfVertCount() + tree->mpLeaves->mfVertCount());

  mpRender->mBatches.clear();
  mObject.mOrigin[0] = -200.0f;
  mpRender->mfRenderFrame(&mView);
  EXPECT_TRUE(mpRender->mBatches.empty());
  EXPECT_EQ(gTreeStats.mnSphereOut - before.mnSphereOut, 1);

  mObject.mOrigin[0] = 100.0f;
  const CVarScope off(CV_r_Trees, 0.0f);
  mpRender->mfRenderFrame(&mView);
  EXPECT_TRUE(mpRender->mBatches.empty());
}

// Bark and leaves of one effector fall into one batch: each element still
// draws, the second in a batch of its own.
TEST_F(CProcTreeTest, OneEffectorForBarkAndLeavesDrawsBoth)
{
  CProcTree* tree = mfCompile("Fullness=0 Scale=10");
  tree->mpBranches->mpEffector = tree->mpLeaves->mpEffector = &mOpaque;
  mObject.mOrigin[0] = 100.0f;
  mObject.mpEffector = &mTreeEf;
  mObjects = {&mObject};
  mfLinkView();
  mpRender->mfRenderFrame(&mView);
  ASSERT_EQ(mpRender->mBatches.size(), 2u);
  EXPECT_NE(mpRender->mBatches[0].mpDirect, mpRender->mBatches[1].mpDirect);
  for (const SNullBatch& batch : mpRender->mBatches)
    EXPECT_TRUE(batch.mpDirect == tree->mpBranches || batch.mpDirect == tree->mpLeaves);
}
}  // namespace
