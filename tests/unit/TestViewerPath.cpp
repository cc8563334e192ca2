// The viewer's camera path: the level's entity text read as the host reads
// it, and where the camera is and looks along the path.
#include <gtest/gtest.h>

#include <cmath>

#include "host/viewer/ViewerEntities.h"
#include "host/viewer/ViewerPath.h"

namespace
{
const char* const kRoomsText =
    "{ \"classname\" \"worldspawn\" \"message\" \"two rooms\" }\n"
    "{ \"classname\" \"info_player_start\" \"origin\" \"0 0 48\" \"angles\" \"0 90 0\" }\n"
    "{ \"classname\" \"path_point\" \"origin\" \"0 0 48\" }\n"
    "{ \"classname\" \"path_point\" \"origin\" \"256 0 48\" }\n"
    "{ \"classname\" \"path_point\" \"origin\" \"256 256 48\" }\n";
}  // namespace

TEST(CViewerEntities, ReadsBlocksAndKeepsWhatCameBeforeDamage)
{
  const std::vector<SViewerEntity> all = ViewerParseEntities(kRoomsText);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0].mfValue("message"), "two rooms");
  EXPECT_EQ(all[0].mfValue("origin"), "");
  float origin[3];
  ASSERT_TRUE(all[3].mfVector("origin", origin));
  EXPECT_EQ(origin[0], 256.0f);
  EXPECT_FALSE(all[0].mfVector("message", origin));

  const struct
  {
    const char* mszText;
    size_t mnEntities;
  } cases[] = {
      {"", 0},
      {nullptr, 0},
      {"{ \"a\" \"1\" } { \"b\" \"2\"", 1},      // the second block never closes
      {"{ \"a\" \"1\" } { \"b\" }", 1},          // a key without a value
      {"{ \"a\" \"1\" } junk { \"b\" \"2\" }", 1},  // a token outside quotes
      {"{ \"a\" \"1\" }{}{ \"b\" \"2\" }", 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ViewerParseEntities(c.mszText).size(), c.mnEntities) << (c.mszText ? c.mszText : "(null)");
}

TEST(CViewerPath, FliesThereAndBackLookingAlongTheWay)
{
  CViewerPath path;
  ASSERT_TRUE(path.mfBuild(ViewerParseEntities(kRoomsText)));
  ASSERT_EQ(path.mfPoints(), 3);
  // 512 units of path at 128 a second: at the far end after 4 s, home after 8 s.
  const struct
  {
    float mfTime;
    float mEye[3];
    float mfYaw;
  } cases[] = {
      {0.0f, {0, 0, 48}, 0.0f},       // towards the second point (+x)
      {1.0f, {128, 0, 48}, 0.0f},
      {3.0f, {256, 128, 48}, 90.0f},  // second leg, +y
      {5.0f, {256, 128, 48}, -90.0f}, // on the way back, -y
      {8.0f, {0, 0, 48}, 0.0f},
  };
  for (const auto& c : cases)
  {
    const SViewerPose pose = path.mfPose(c.mfTime);
    for (int a = 0; a < 3; a++)
      EXPECT_NEAR(pose.mEye[a], c.mEye[a], 0.01f) << "t=" << c.mfTime << " axis " << a;
    EXPECT_NEAR(pose.mAngles[1], c.mfYaw, 0.01f) << "t=" << c.mfTime;
    EXPECT_NEAR(pose.mAngles[0], 0.0f, 0.01f) << "t=" << c.mfTime;
  }
}

TEST(CViewerPath, LooksDownAsPositivePitchAndTurnsAtTheStartWithoutPoints)
{
  CViewerPath down;
  ASSERT_TRUE(down.mfBuild(ViewerParseEntities("{ \"classname\" \"path_point\" \"origin\" \"0 0 200\" }"
                                               "{ \"classname\" \"path_point\" \"origin\" \"200 0 0\" }")));
  EXPECT_NEAR(down.mfPose(0).mAngles[0], 45.0f, 0.01f);

  CViewerPath start;
  ASSERT_TRUE(start.mfBuild(ViewerParseEntities(
      "{ \"classname\" \"info_player_start\" \"origin\" \"8 16 24\" \"angles\" \"0 90 0\" }")));
  const SViewerPose later = start.mfPose(2.0f);
  EXPECT_EQ(later.mEye[1], 16.0f);
  EXPECT_NEAR(later.mAngles[1], 150.0f, 0.01f);  // 90 and 30 degrees a second

  CViewerPath none;
  EXPECT_FALSE(none.mfBuild(ViewerParseEntities("{ \"classname\" \"worldspawn\" }")));
  EXPECT_EQ(none.mfPose(1.0f).mEye[0], 0.0f);
}
