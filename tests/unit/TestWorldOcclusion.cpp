// World occlusion on fixture levels with the null back-end: which leaves'
// faces a view queues (visible sets, r_NoVis, r_LockPVS, the frustum), the
// visible-set number, and the lights the tree walk hands to each face.
#include <set>

#include "LevelTest.h"
#include "PipelineTest.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"

namespace
{
constexpr float kWidth = 256;

class CWorldOcclusion : public CLevelTest
{
protected:
  SRenderView mView{};
  CModelBsp* mpLevel = nullptr;
  std::vector<SDynLight> mLights;

  void SetUp() override
  {
    CLevelTest::SetUp();
    mpWall->mnSort = eS_Opaque;
    mTable[size_t(mpWall->mnSlot)] = mpWall;
    mView.mnWidth = kScreenWidth;
    mView.mnHeight = kScreenHeight;
    mView.mfFovX = 90.0f;
    mView.mfFovY = 73.74f;
  }

  // Three rooms along x; room 0 sees itself and room 1, room 1 all, room 2
  // itself and room 1.
  void mfLoadRow(std::vector<uint8_t> vis = {0x3, 0x7, 0x6})
  {
    SLevelRoomRow row;
    row.mfHalfY = 64;  // narrow enough for the frustum to drop a room 128 units behind the eye
    row.mVisRows = vis;
    mpLevel = Load(LevelRoomRow(row));
    ASSERT_NE(mpLevel, nullptr) << mHost.mLog.mfLastFatal();
  }

  void mfEye(float x, float y, float z, float pitch, float yaw)
  {
    mView.mEye[0] = x;
    mView.mEye[1] = y;
    mView.mEye[2] = z;
    mView.mAngles[0] = pitch;
    mView.mAngles[1] = yaw;
  }

  // One view's world occlusion as mfRenderView runs it; the rooms whose
  // floors were queued.
  std::set<int> mfOcclude()
  {
    RendItemsClear();
    mView.mnLights = (int)mLights.size();
    mView.mpLights = mLights.data();
    mpRender->mPipe.mHostView = mView;
    mpRender->mfStartRenderFrame();
    mpRender->mfBuildView(mView);
    mpRender->mPipe.mnViewNum++;
    mpRender->mfTakeViewLights(mView);
    mpRender->mfOccludeBspWorld();
    std::set<int> rooms;
    for (int i = 0; i < RendItemCount(); i++)
      for (int s = 0; s < mpLevel->mSurfaces.Num(); s++)
        if (RendItems()[i].mpElement == mpLevel->mSurfaces[s].mpElement)
          rooms.insert(s);
    return rooms;
  }

  CREFlatSurf& mfFloor(int room) { return *static_cast<CREFlatSurf*>(mpLevel->mSurfaces[room].mpElement); }
};

// Looking down the row from above room 0 every floor is in the frustum, so
// only the visible set decides.
TEST_F(CWorldOcclusion, VisibleSetDecidesWhichRoomsQueue)
{
  mfLoadRow();
  mfEye(kWidth / 2, 0, 64, 0, 0);
  EXPECT_EQ(mfOcclude(), (std::set<int>{0, 1})) << "room 2 is not in room 0's set";
  mfEye(kWidth * 1.5f, 0, 64, 0, 0);
  EXPECT_EQ(mfOcclude(), (std::set<int>{1, 2}));
  mfEye(kWidth * 1.5f, 0, 64, 0, 180);
  EXPECT_EQ(mfOcclude(), (std::set<int>{0, 1}));
  {
    CVarScope noVis(CV_r_NoVis, 1);
    mfEye(kWidth / 2, 0, 64, 0, 0);
    EXPECT_EQ(mfOcclude(), (std::set<int>{0, 1, 2})) << "r_NoVis marks everything";
  }
  EXPECT_EQ(mfOcclude(), (std::set<int>{0, 1})) << "the marks are made again once r_NoVis is off";
}

// An area whose bit is clear in the view's mask hides its leaves.
TEST_F(CWorldOcclusion, AreaMaskHidesLeaves)
{
  mfLoadRow();
  mfEye(kWidth * 1.5f, 0, 64, 0, 0);
  uint8_t areas[1] = {0};
  mView.mpAreaMask = areas;
  EXPECT_TRUE(mfOcclude().empty());
  areas[0] = 1;
  EXPECT_EQ(mfOcclude(), (std::set<int>{1, 2})) << "a changed mask marks again";
}

// The number only changes when the marks are made again: a new cluster,
// view flag 0x100, r_NoVis; never under r_LockPVS.
TEST_F(CWorldOcclusion, VisibleSetNumberFollowsTheMarks)
{
  mfLoadRow();
  const int& set = mpRender->mPipe.mnVisSet;
  mfEye(kWidth / 2, 0, 64, 0, 0);
  mfOcclude();
  const int first = set;
  mfEye(kWidth / 2 + 40, 20, 70, 0, 0);
  mfOcclude();
  EXPECT_EQ(set, first) << "same cluster";
  mView.mnFlags = kViewRecomputeVis;
  mfOcclude();
  EXPECT_EQ(set, first + 1) << "asked by the view";
  mView.mnFlags = 0;
  mfEye(kWidth * 2.5f, 0, 64, 0, 180);
  mfOcclude();
  EXPECT_EQ(set, first + 2) << "new cluster";
  {
    CVarScope lock(CV_r_LockPVS, 1);
    mfEye(kWidth / 2, 0, 64, 0, 0);
    mView.mnFlags = kViewRecomputeVis;
    EXPECT_EQ(mfOcclude(), (std::set<int>{1, 2})) << "room 2's marks stay";
    EXPECT_EQ(set, first + 2);
    mView.mnFlags = 0;
  }
  EXPECT_EQ(mfOcclude(), (std::set<int>{0, 1}));
  EXPECT_EQ(set, first + 3);

  // The whole frame writes it back into the host's record.
  mView.mnVisSet = -5;
  mfEye(kWidth * 1.5f, 0, 64, 0, 0);
  mpRender->mfRenderFrame(&mView);
  EXPECT_EQ(mView.mnVisSet, first + 4);
}

// A room behind the eye is outside the frustum: its node or leaf box is
// dropped before its faces are looked at; r_NoCull keeps it.
TEST_F(CWorldOcclusion, FrustumDropsRoomsOutsideIt)
{
  mfLoadRow({0x7, 0x7, 0x7});
  mfEye(kWidth * 2.5f, 0, 64, 0, 0);
  EXPECT_EQ(mfOcclude(), (std::set<int>{2}));
  const int culls = gWorldSurfStats.mnFlatCullTests;
  EXPECT_EQ(culls, 1) << "rooms 0 and 1 were never cull-tested";
  mfEye(kWidth * 0.25f, 0, 64, 0, 180);
  EXPECT_EQ(mfOcclude(), (std::set<int>{0}));
  CVarScope noCull(CV_r_NoCull, 1);
  EXPECT_EQ(mfOcclude(), (std::set<int>{0, 1, 2}));
}

SDynLight Light(float x, float y, float z, float radius)
{
  SDynLight light{};
  light.mOrigin[0] = x;
  light.mOrigin[1] = y;
  light.mOrigin[2] = z;
  light.mfRadius = radius;
  light.mColor[0] = 1;
  return light;
}

// The walk hands a light only to the side of each node plane its sphere
// reaches; the face keeps only lights whose sphere crosses its plane.
TEST_F(CWorldOcclusion, LightsReachOnlyTheFacesTheyTouch)
{
  mfLoadRow({0x7, 0x7, 0x7});
  mLights = {Light(kWidth - 20, 0, 16, 32),   // near the first split, low over room 0
             Light(kWidth / 2, 0, 100, 32),   // room 0, high above its floor
             Light(kWidth * 2, 0, 0, 300)};   // on the second split, reaching rooms 0-2
  mfEye(kWidth * 1.5f, 0, 600, 89, 0);
  EXPECT_EQ(mfOcclude(), (std::set<int>{0, 1, 2}));
  const uint64_t walked[3] = {0x7, 0x5, 0x4};
  const uint64_t lit[3] = {0x5, 0x5, 0x4};
  for (int room = 0; room < 3; room++)
  {
    EXPECT_EQ(mfFloor(room).mnLightMask, walked[room]) << room;
    EXPECT_EQ(mfFloor(room).mnLitMask, lit[room]) << room;
  }
  // The key carries the dynamic-light flag; a face no light reaches has none.
  mLights = {Light(kWidth / 2, 0, 100, 32)};
  mfOcclude();
  for (int i = 0; i < RendItemCount(); i++)
    EXPECT_EQ(KeyDynLight(RendItems()[i].mnSortKey), 0);
}

// With 40 lights in the view only the first 32 reach the world's faces.
TEST_F(CWorldOcclusion, FortyLightsReachTheWorldAsThirtyTwo)
{
  mfLoadRow({0x7, 0x7, 0x7});
  for (int i = 0; i < 40; i++)
    mLights.push_back(Light(kWidth / 2, 0, 4, 64));
  mfEye(kWidth / 2, 0, 64, 0, 0);
  mfOcclude();
  EXPECT_EQ(mfFloor(0).mnLitMask, 0xFFFFFFFFull);
}

// A face's lights reach the batch it is drawn in, and the floors of a row
// share one batch, their indices offset by the vertices before them.
TEST_F(CWorldOcclusion, FrameFillsTheQueuedFloorsIntoOneBatch)
{
  mfLoadRow({0x7, 0x7, 0x7});
  mLights = {Light(kWidth / 2, 0, 16, 32)};
  mfEye(kWidth * 1.5f, 0, 600, 89, 0);
  mView.mnLights = 1;
  mView.mpLights = mLights.data();
  mpRender->mfRenderFrame(&mView);
  ASSERT_EQ(mpRender->mBatches.size(), 1u);
  EXPECT_EQ(mpRender->mBatches[0].mnLightMask, 1u);
  EXPECT_EQ(mpRender->mBatches[0].mnVerts, 12);
  EXPECT_EQ(mpRender->mBatches[0].mnIndices, 18);
  EXPECT_EQ(gWorldSurfStats.mnFlatVerts, 12);
  EXPECT_EQ(gWorldSurfStats.mnFlatVisible, 3);
}
}  // namespace
