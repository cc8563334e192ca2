// Sun flares: the frame traces from the eye to the sun point and, when the
// sun shows well inside the view, places the current group's flares on the
// line from the centre of a plane 5 units ahead to the sun's mark on it.
#include <cstring>

#include "PipelineTest.h"
#include "RenderDll/Common/Effectors/EfDeclare.h"

namespace
{
struct STraceAnswer
{
  float mfFraction = 1.0f;
  bool mbSky = false;
  int mnCalls = 0;
  float mStart[3]{}, mEnd[3]{};
  void* mpIgnore = nullptr;
  int mnMask = 0;
};
STraceAnswer gAnswer;
// A surface record whose flags word says sky.
uint8_t gSkySurface[64];

STraceResult* AnswerTrace(STraceResult* result, const float* start, const float*, const float*, const float* end,
                          void* ignore, int mask)
{
  gAnswer.mnCalls++;
  memcpy(gAnswer.mStart, start, sizeof gAnswer.mStart);
  memcpy(gAnswer.mEnd, end, sizeof gAnswer.mEnd);
  gAnswer.mpIgnore = ignore;
  gAnswer.mnMask = mask;
  memset(result, 0, sizeof *result);
  result->mfFraction = gAnswer.mfFraction;
  result->mpSurface = gAnswer.mbSky ? gSkySurface : nullptr;
  return result;
}

class CSunFlares : public CPipelineTest
{
protected:
  SFlare mFlares[3]{};
  SFlareGroup mGroup{};
  SRenderObject mSun{}, mViewer{};
  SFlareGroup* mpSavedGroup = nullptr;
  TfnTrace mfnSavedTrace = nullptr;

  void SetUp() override
  {
    CPipelineTest::SetUp();
    mVars.emplace_back(CV_r_SunFlares, 1.0f);
    strcpy(mGroup.mName, "sun");
    mGroup.mnFlares = 3;
    mGroup.mpFlares = mFlares;
    const float places[3][2] = {{0.0f, 1.0f}, {0.5f, 2.0f}, {1.0f, 0.5f}};  // location, scale
    for (int i = 0; i < 3; i++)
      mFlares[i].mfLocation = places[i][0], mFlares[i].mfScale = places[i][1];
    mpSavedGroup = gpCurFlare;
    gpCurFlare = &mGroup;
    mfnSavedTrace = gHost.mfnTrace;
    gHost.mfnTrace = AnswerTrace;
    gAnswer = {};
    int32_t sky = kSurfaceFlagSky;
    memcpy(gSkySurface + kSurfaceFlagsOffset, &sky, sizeof sky);
    // Looking down +x from the origin; the sun object puts the sun point
    // 2000 units up and mSun.mOrigin[0] ahead.
    mSun.mnFlags = kObjSunLit;
    mSun.mOrigin[0] = 2000.0f;
    mViewer.mnFlags = kObjViewer;
    mObjects = {&mViewer, &mSun};
    mfLinkView();
  }
  void TearDown() override
  {
    gpCurFlare = mpSavedGroup;
    gHost.mfnTrace = mfnSavedTrace;
    CPipelineTest::TearDown();
  }
  size_t mfDraws() const { return mpRender->mfCallsOf("mfDrawSunFlares").size(); }
};

TEST_F(CSunFlares, FlaresLieOnTheLineFromTheCentreToTheSun)
{
  mpRender->mfRenderFrame(&mView);
  ASSERT_EQ(mfDraws(), 1u);
  EXPECT_EQ(mpRender->mfCallsOf("mfDrawSunFlares")[0].mName, "sun");
  // D = (1, 0, 1) / sqrt 2, c = 1 / sqrt 2: the sun's mark is (5, 0, 5).
  const float expected[3][4] = {{5, 0, 0, 5}, {5, 0, 2.5f, 10}, {5, 0, 5, 2.5f}};
  for (int i = 0; i < 3; i++)
  {
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(mFlares[i].mScreen[k], expected[i][k], 1e-4f) << i << " " << k;
    EXPECT_FLOAT_EQ(mFlares[i].mfHalfSize, expected[i][3]) << i;
  }
  EXPECT_EQ(gAnswer.mnCalls, 1);
  EXPECT_EQ(gAnswer.mpIgnore, &mViewer);
  EXPECT_EQ(gAnswer.mnMask, 0x119);
  EXPECT_FLOAT_EQ(gAnswer.mEnd[0], 2000.0f);
  EXPECT_FLOAT_EQ(gAnswer.mEnd[2], 2000.0f);
}

TEST_F(CSunFlares, HiddenBehindTheWorldOrTheViewsEdgeDrawNothing)
{
  struct SCase
  {
    const char* mszWhat;
    float mfAhead;      // the sun object's x
    float mfFraction;   // what the trace reaches
    bool mbSky;
    bool mbDrawn;
  };
  const SCase cases[] = {
      {"clear", 2000, 1.0f, false, true},
      {"almost clear", 2000, 0.99f, false, true},
      {"blocked", 2000, 0.5f, false, false},
      {"blocked by sky", 2000, 0.5f, true, true},
      {"behind the eye", -2000, 1.0f, false, false},
      {"at the view's edge", 400, 1.0f, false, false},  // c = 0.196
      {"inside the edge", 420, 1.0f, false, true},      // c = 0.206
  };
  for (const SCase& c : cases)
  {
    mpRender->mCalls.clear();
    mSun.mOrigin[0] = c.mfAhead;
    gAnswer = {};
    gAnswer.mfFraction = c.mfFraction;
    gAnswer.mbSky = c.mbSky;
    mpRender->mfRenderFrame(&mView);
    EXPECT_EQ(mfDraws(), c.mbDrawn ? 1u : 0u) << c.mszWhat;
  }
}

TEST_F(CSunFlares, SwitchedOffOrWithoutAGroupNothingIsTraced)
{
  {
    CVarScope off(CV_r_SunFlares, 0);
    mpRender->mfRenderFrame(&mView);
  }
  gpCurFlare = nullptr;
  mpRender->mfRenderFrame(&mView);
  EXPECT_EQ(mfDraws(), 0u);
  EXPECT_EQ(gAnswer.mnCalls, 0);
}
}  // namespace

// The viewer a trace ignores is this frame's: a view without one ignores
// nothing, rather than a host object of an earlier frame.
TEST_F(CSunFlares, AFrameWithoutAViewerIgnoresNoObject)
{
  mpRender->mfRenderFrame(&mView);
  EXPECT_EQ(gAnswer.mpIgnore, &mViewer);
  mObjects = {&mSun};
  mfLinkView();
  gAnswer = {};
  gAnswer.mpIgnore = &gAnswer;
  mpRender->mfRenderFrame(&mView);
  ASSERT_EQ(gAnswer.mnCalls, 1);
  EXPECT_EQ(gAnswer.mpIgnore, nullptr);
}
