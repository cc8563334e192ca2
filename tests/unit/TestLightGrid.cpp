// Objects lit from the level's light grid: the eight points around the
// origin blended by nearness, black points left out, the grid's edges
// clamped without blending across them.
#include "LevelTest.h"
#include "PipelineTest.h"
#include "RenderDll/Common/Effectors/EfEval.h"

namespace
{
// LevelTwoRooms' grid: origin (-128, -128, 0), 5 x 5 x 2 points 64 x 64 x 128 apart.
constexpr float kOrigin[3] = {-128, -128, 0};

struct SGridSample
{
  int mnX, mnY, mnZ;
  uint8_t mAmbientRed, mDirectedGreen;
  uint8_t mAround, mFromUp;  // 0, 64: +x; 64, 64: +y
};

struct SGridCase
{
  const char* mszWhat;
  float mAt[3];  // from the grid's origin
  std::vector<SGridSample> mSamples;
  float mfAmbientRed, mfDirectedGreen;  // before the ambient floor of 32
  SVec3 mDir;
};

class CLightGrid : public CLevelTest, public testing::WithParamInterface<SGridCase>
{
};

TEST_P(CLightGrid, BlendsTheSamplesAroundTheObject)
{
  const SGridCase& c = GetParam();
  CVarScope overbright(CV_r_MapOverbrightBits, 0);  // the file's bytes as they are
  CVarScope ambient(CV_r_AmbientLightScale, 1);
  CVarScope direct(CV_r_DirectLightScale, 2);
  const float savedScale = gEval.mfLightScale;
  gEval.mfLightScale = 1;
  CLevelFixture fixture = LevelTwoRooms();
  std::vector<uint8_t>& grid = fixture["SGridPoints"];
  std::fill(grid.begin(), grid.end(), 0);
  for (const SGridSample& s : c.mSamples)
  {
    uint8_t* p = &grid[size_t(s.mnX + 5 * s.mnY + 25 * s.mnZ) * 8];
    p[0] = s.mAmbientRed;
    p[4] = s.mDirectedGreen;
    p[6] = s.mFromUp;
    p[7] = s.mAround;
  }
  ASSERT_NE(Load(fixture), nullptr) << mHost.mLog.mfLastFatal();
  SRenderObject object{};
  for (int a = 0; a < 3; a++)
    object.mOrigin[a] = kOrigin[a] + c.mAt[a];
  mpRender->mfLightObject(&object);
  gEval.mfLightScale = savedScale;
  const SObjectLight& light = mpRender->mPipe.mObjLight;
  EXPECT_NEAR(light.mAmbient.x, c.mfAmbientRed + 32, 1e-3);
  EXPECT_NEAR(light.mAmbient.y, 32, 1e-3);
  EXPECT_NEAR(light.mDirected.y, c.mfDirectedGreen, 1e-3);
  EXPECT_NEAR(light.mDirected.x, 0, 1e-3);
  for (int a = 0; a < 3; a++)
    EXPECT_NEAR(object.mLightDir[a], c.mDir[a], 1e-3) << a;
}

const SGridSample kA = {0, 0, 0, 100, 200, 0, 64};   // +x
const SGridSample kB = {1, 0, 0, 20, 40, 64, 64};    // +y
const SGridSample kBlackB = {1, 0, 0, 0, 255, 64, 64};

INSTANTIATE_TEST_SUITE_P(
    Cases, CLightGrid,
    testing::Values(
        SGridCase{"a quarter of the way from A to B", {16, 0, 0}, {kA, kB}, 80, 320, {0.948683f, 0.316228f, 0}},
        SGridCase{"B is black: A alone, divided by its weight", {32, 0, 0}, {kA, kBlackB}, 100, 400, {1, 0, 0}},
        SGridCase{"past the far x edge and below z: only y blends",
                  {64 * 9, 32, -500},
                  {{4, 0, 0, 50, 10, 0, 64}, {4, 1, 0, 150, 30, 0, 64}, {3, 0, 0, 255, 255, 64, 64}},
                  100,
                  40,
                  {1, 0, 0}},
        SGridCase{"before the near x edge", {-300, 0, 0}, {kA, kB}, 100, 400, {1, 0, 0}},
        SGridCase{"every point black: no light but the floor", {16, 16, 16}, {}, 0, 0, {0, 0, 0}}),
    [](const testing::TestParamInfo<SGridCase>& info) { return "Case" + std::to_string(info.index); });
}  // namespace
