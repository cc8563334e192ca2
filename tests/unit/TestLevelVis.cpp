// Visibility of a loaded level: the leaf of a point, the cluster rows and
// the marking of what a view sees.
#include <cstring>

#include "LevelTest.h"

namespace
{
class CLevelVis : public CLevelTest
{
protected:
  // The fixture level with `vis` as its visibility member.
  CModelBsp* LoadVis(std::vector<uint8_t> vis)
  {
    CLevelFixture level = LevelTwoRooms();
    if (vis.empty())
      level.mfRemove("SVisibility");
    else
      level["SVisibility"] = std::move(vis);
    return Load(level);
  }

  // Visibility of `clusters` clusters whose rows are all `row`.
  static std::vector<uint8_t> VisMember(int clusters, std::initializer_list<uint8_t> row)
  {
    CLevelRecord vis;
    vis.mfInt(clusters);
    for (int i = 0; i < 2 * clusters; i++)
      vis.mfInt(4 + 8 * clusters);
    return vis.mfBytes(row).mBytes;
  }
  static constexpr int kRow24 = 4 + 8 * 24;

  static std::vector<int> Row(const uint8_t* row, int bytes) { return std::vector<int>(row, row + bytes); }
};

TEST_F(CLevelVis, PointsFindTheirLeafAndThePlaneGoesBack)
{
  CModelBsp* level = Load(LevelTwoRooms());
  ASSERT_NE(level, nullptr);
  const float front[3] = {10, 0, 0}, back[3] = {-10, 5, 5}, onPlane[3] = {0, 7, 7}, justFront[3] = {1e-3f, 0, 0};
  EXPECT_EQ(level->mfPointInLeaf(front), &level->mLeaves[1]);
  EXPECT_EQ(level->mfPointInLeaf(back), &level->mLeaves[0]);
  EXPECT_EQ(level->mfPointInLeaf(onPlane), &level->mLeaves[0]) << "on the plane goes to the back child";
  EXPECT_EQ(level->mfPointInLeaf(justFront), &level->mLeaves[1]);
}

TEST_F(CLevelVis, PointInLeafOfAnotherKindIsFatal)
{
  CModel* sub = CModel::mfForName("*1", 0);
  ASSERT_NE(sub, nullptr);
  const float point[3] = {};
  EXPECT_THROW(sub->mfPointInLeaf(point), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "CModelBsp::mfPointInLeaf: bad object");
}

TEST_F(CLevelVis, RowsOfBothSetsThroughTheVirtualSlots)
{
  CModel* level = Load(LevelTwoRooms());
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Row(level->mfClusterPVS(0), 1), std::vector<int>{0x01});
  EXPECT_EQ(Row(level->mfClusterPVS(1), 1), std::vector<int>{0x03});
  EXPECT_EQ(Row(level->mfClusterPHS(0), 1), std::vector<int>{0x03});
  EXPECT_NE(level->mfClusterPVS(0), level->mfClusterPHS(0)) << "one buffer per set";
}

// C = 24: 0x00 0x02 0x05 codes the row 0x00 0x00 0x05.
TEST_F(CLevelVis, RunLengthRowsExpand)
{
  CModelBsp* level = LoadVis(VisMember(24, {0x00, 0x02, 0x05}));
  ASSERT_NE(level, nullptr);
  uint8_t out[kVisRowBytes + kVisRowSpare];
  memset(out, 0xEE, sizeof out);
  EXPECT_EQ(level->mfDecompressVis(level->mpVisData + kRow24, out), 3);
  EXPECT_EQ(Row(out, 4), (std::vector<int>{0x00, 0x00, 0x05, 0xEE}));
  EXPECT_EQ(Row(level->mfClusterPVS(0), 3), (std::vector<int>{0x00, 0x00, 0x05}));
}

TEST_F(CLevelVis, ARunPastTheRowStaysInTheBuffer)
{
  // 8 clusters: a one-byte row, coded as a run of 255 zeros.
  CModelBsp* level = LoadVis(VisMember(8, {0x00, 0xFF}));
  ASSERT_NE(level, nullptr);
  const uint8_t* row = level->mfClusterPVS(0);
  EXPECT_EQ(row[0], 0);
  uint8_t out[kVisRowBytes + kVisRowSpare];
  EXPECT_EQ(level->mfDecompressVis(level->mpVisData + 4 + 8 * 8, out), 255);
}

TEST_F(CLevelVis, DecodingStopsAtTheMembersEnd)
{
  // 24 clusters, but the member ends after one coded byte: the rest is 0.
  CModelBsp* level = LoadVis(VisMember(24, {0x81}));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Row(level->mfClusterPVS(0), 3), (std::vector<int>{0x81, 0x00, 0x00}));
  CModelBsp* cut = level;
  cut->mpVisData[kRow24] = 0x00;  // a zero with its count cut off
  EXPECT_EQ(Row(cut->mfClusterPVS(0), 3), (std::vector<int>{0x00, 0x00, 0x00}));
}

TEST_F(CLevelVis, AZeroRunCountIsFatal)
{
  CModelBsp* level = LoadVis(VisMember(8, {0x00, 0x00}));
  ASSERT_NE(level, nullptr);
  EXPECT_THROW(level->mfClusterPVS(0), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "CModelBsp::mfDecompressVis: 0 repeat");
}

// Cluster -1, clusters outside the data and levels without visibility see
// every cluster the leaves name.
TEST_F(CLevelVis, AllVisibleRows)
{
  CModelBsp* level = Load(LevelTwoRooms());
  ASSERT_NE(level, nullptr);
  for (int cluster : {-1, 2, 1000000, -7})
  {
    uint8_t* row = level->mfClusterPVS(cluster);
    row[1] = 0x11;
    EXPECT_EQ(Row(level->mfClusterPVS(cluster), 2), (std::vector<int>{0xFF, 0x11})) << cluster;
    EXPECT_EQ(level->mfClusterPHS(cluster)[0], 0xFF) << cluster;
  }
  for (int i = gModels.Num() - 1; i >= mnSavedModels; i--)
    gModels[i]->mfDestroy(1);
  gModels.Remove(mnSavedModels, gModels.Num() - mnSavedModels);
  CModelBsp* blind = LoadVis({});
  ASSERT_NE(blind, nullptr);
  EXPECT_EQ(blind->mpVis, nullptr);
  EXPECT_EQ(blind->mfClusterPVS(0)[0], 0xFF);
  EXPECT_EQ(blind->mfClusterPHS(1)[0], 0xFF);
}

// Three leaves under two nodes: x < 0 is leaf 0 (cluster 0); x > 0 splits on
// y into leaf 1 (cluster 1, y > 0) and leaf 2 (cluster 2).
CLevelFixture ThreeLeaves()
{
  CLevelFixture level = LevelTwoRooms();
  level.mfAdd("SPlanes", CLevelRecord().mfFloats({0, 1, 0, 0}).mfInt(1));  // plane 7: y = 0
  level["SNodes"] = CLevelRecord()
                        .mfInts({0, 1, -1, -128, -128, -64, 128, 128, 128})
                        .mfInts({7, -2, -3, 0, -128, -64, 128, 128, 128})
                        .mBytes;
  level.mfAdd("SLeafs", CLevelRecord().mfInts({2, 0, 0, -128, -64, 128, 0, 128, 1, 1}).mfShort(0).mfShort(0).mfInt(1));
  // Cluster 0 sees 0 and 2, cluster 1 sees 1, cluster 2 sees all.
  level["SVisibility"] = CLevelRecord().mfInts({3, 28, 31, 29, 31, 30, 31}).mfBytes({0x05, 0x02, 0x07, 0x07}).mBytes;
  return level;
}

TEST_F(CLevelVis, MarkingClimbsToTheFirstMarkedParent)
{
  CModelBsp* level = Load(ThreeLeaves());
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->mNodes.Num(), 2);
  EXPECT_EQ(level->mNodes[1].mpParent, &level->mNodes[0]);
  EXPECT_EQ(level->mLeaves[2].mpParent, &level->mNodes[1]);

  level->mfMarkLeaves(level->mfClusterPVS(1), nullptr, 5);
  EXPECT_EQ(level->mLeaves[1].mnVisFrame, 5);
  EXPECT_EQ(level->mNodes[1].mnVisFrame, 5);
  EXPECT_EQ(level->mNodes[0].mnVisFrame, 5);
  EXPECT_NE(level->mLeaves[0].mnVisFrame, 5);
  EXPECT_NE(level->mLeaves[2].mnVisFrame, 5);

  // A parent already marked stops the climb: the root keeps its own mark.
  level->mNodes[1].mnVisFrame = 6;
  level->mNodes[0].mnVisFrame = 1;
  level->mfMarkLeaves(level->mfClusterPVS(1), nullptr, 6);
  EXPECT_EQ(level->mLeaves[1].mnVisFrame, 6);
  EXPECT_EQ(level->mNodes[0].mnVisFrame, 1);

  level->mfMarkLeaves(level->mfClusterPVS(0), nullptr, 7);
  EXPECT_EQ(level->mLeaves[0].mnVisFrame, 7);
  EXPECT_EQ(level->mLeaves[2].mnVisFrame, 7);
  EXPECT_NE(level->mLeaves[1].mnVisFrame, 7);
  EXPECT_EQ(level->mNodes[1].mnVisFrame, 7);

  const uint8_t noArea[1] = {0};
  level->mfMarkLeaves(level->mfClusterPVS(2), noArea, 8);
  for (int i = 0; i < 3; i++)
    EXPECT_NE(level->mLeaves[i].mnVisFrame, 8) << "the view's area mask leaves out area 0";
}

TEST_F(CLevelVis, WithoutVisibilityTheWholeTreeIsMarked)
{
  CLevelFixture fixture = ThreeLeaves();
  fixture.mfRemove("SVisibility");
  CModelBsp* level = Load(fixture);
  ASSERT_NE(level, nullptr);
  level->mfMarkLeaves(level->mfClusterPVS(0), nullptr, 3);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(level->mLeaves[i].mnVisFrame, 3);
  for (int i = 0; i < 2; i++)
    EXPECT_EQ(level->mNodes[i].mnVisFrame, 3);
}
}  // namespace
