// The sky's cloud layers, lightning and glows against fakegl: the vertices
// and coordinates of a plain layer, the smooth zones' fans and colours, the
// box's up face giving way to clouds, a flash's schedule, bolt and thunder.
#include <cstdio>

#include "GLRBTest.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLSky.h"

extern CEffector* gpLevelSkyEffector;

namespace
{
using TLines = std::vector<std::string>;

class CGLSkyCloudTest : public CGLRBTest
{
protected:
  SEfSky mSavedSky{};
  SEfLightning mSavedLightning{};
  CTestEffector mSky, mBolt;
  STexture mBox[kEfSkySides]{};

  void SetUp() override
  {
    CGLRBTest::SetUp();
    mSavedSky = CEffector::mSky;
    mSavedLightning = CEffector::mLightning;
    SEfSky& sky = CEffector::mSky;
    sky = {};
    for (int i = 0; i < kEfSkySides; i++)
    {
      mBox[i] = mTexture;
      mBox[i].mnGLId = 20 + i;
      sky.mpBox[i] = &mBox[i];
    }
    sky.mBorderColor[0] = sky.mBorderColor[1] = sky.mBorderColor[2] = sky.mBorderColor[3] = 1.0f;
    sky.mfSmoothZone0 = 2048.0f;
    sky.mfSmoothZone1 = 16384.0f;
    sky.mnSmoothLayersMask = 0;
    mSky.mfMake(1, &mTexture, 0, mpGL->mfGetDrawFunc(0));
    mSky[0].mfCloudsDepth = 3200.0f;
    mSky[0].mfCloudsSize = 2.0f;
    mSky[0].mfCloudsSpeed = 0.5f;
    gpLevelSkyEffector = &mSky.mEf;
    CV_r_SkyAlways.mnValue = 1;
    // Looking up, so the cloud plane and the box's up face are in view.
    SRenderView view{};
    view.mnWidth = 640;
    view.mnHeight = 480;
    view.mfFovX = 90.0f;
    view.mfFovY = 73.739795f;
    view.mAngles[0] = -60.0f;
    mpGL->mfBuildView(view);
  }

  void TearDown() override
  {
    CEffector::mSky = mSavedSky;
    CEffector::mLightning = mSavedLightning;
    gpLevelSkyEffector = nullptr;
    CV_r_SkyAlways.mnValue = 0;
    CGLRBTest::TearDown();
  }

  TLines mfDrawSkyAt(float time)
  {
    mpGL->mfFrameTime = time;
    mfTakeCalls();
    mpGL->mfDrawSky();
    return mfTakeCalls();
  }

  static TLines Named(const TLines& calls, const std::vector<std::string>& names)
  {
    TLines found;
    for (const std::string& call : calls)
      for (const std::string& name : names)
        if (call.rfind(name + " (", 0) == 0)
          found.push_back(call);
    return found;
  }

  static size_t Count(const TLines& calls, const std::string& line)
  {
    size_t n = 0;
    for (const std::string& call : calls)
      n += call == line;
    return n;
  }
};

std::string Floats(const char* name, std::initializer_list<float> values)
{
  std::string out = std::string(name) + " (";
  bool first = true;
  for (float v : values)
  {
    char text[32];
    // + 0 makes a negative zero the zero the driver is sent.
    snprintf(text, sizeof text, "%s%g", first ? "" : ", ", double(v + 0.0f));
    out += text;
    first = false;
  }
  return out + ")";
}

TEST_F(CGLSkyCloudTest, APlainLayerIsOneScrollingFanOverThePlane)
{
  // Cloud time 30 x 0.05 = 1.5; scroll 0.5 x 1.5 = 0.75.
  const TLines calls = mfDrawSkyAt(30.0f);
  const TLines fan = Named(calls, {"glBegin", "glTexCoord2f", "glVertex3f", "glEnd"});
  ASSERT_GE(fan.size(), 10u);
  const float depth = 3200.0f * kSkyScale, side = 16384.0f * kSkyScale;
  const TLines expected = {"glBegin (0x6)",
                           Floats("glTexCoord2f", {0.75f, -0.75f}),
                           Floats("glVertex3f", {-side, -side, depth}),
                           Floats("glTexCoord2f", {0.75f, 3.25f}),
                           Floats("glVertex3f", {-side, side, depth}),
                           Floats("glTexCoord2f", {4.75f, 3.25f}),
                           Floats("glVertex3f", {side, side, depth}),
                           Floats("glTexCoord2f", {4.75f, -0.75f}),
                           Floats("glVertex3f", {side, -side, depth}),
                           "glEnd ()"};
  EXPECT_EQ(TLines(fan.begin(), fan.begin() + 10), expected);
  // The box's up face gives way to the clouds; the others are drawn.
  EXPECT_EQ(Count(calls, "glBindTexture (0xde1, 0x18)"), 0u) << "up face";
  EXPECT_EQ(Count(calls, "glBindTexture (0xde1, 0x14)"), 1u) << "rt face";
  // Without a cloud layer the up face is back.
  mSky[0].mfCloudsDepth = 0.0f;
  EXPECT_EQ(Count(mfDrawSkyAt(30.0f), "glBindTexture (0xde1, 0x18)"), 1u);
}

TEST_F(CGLSkyCloudTest, ASmoothLayerIsThirteenFansColouredByZone)
{
  SEfSky& sky = CEffector::mSky;
  sky.mnSmoothLayersMask = 1;
  const float point[4] = {1, 0, 0, 1}, inner[4] = {0, 1, 0, 1}, outer[4] = {0, 0, 1, 1}, corner[4] = {1, 1, 1, 0.5f};
  for (int c = 0; c < 4; c++)
  {
    sky.mPointColor[0][c] = point[c];
    sky.mSmoothCornerColor0[0][c] = inner[c];
    sky.mSmoothCornerColor1[0][c] = outer[c];
    sky.mCornerColor[0][c] = corner[c];
  }
  const TLines calls = Named(mfDrawSkyAt(0.0f), {"glBegin", "glVertex3f"});
  EXPECT_EQ(Count(calls, "glBegin (0x6)"), 13u);
  // The last fan: the point, then the inner square's corners; its first
  // vertex sits at the tessellation point (the origin here).
  size_t last = 0;
  for (size_t i = 0; i < calls.size(); i++)
    if (calls[i] == "glBegin (0x6)")
      last = i;
  const float depth = 3200.0f * kSkyScale, inner0 = 2048.0f / 32768.0f * 16384.0f * kSkyScale;
  ASSERT_LT(last + 2, calls.size());
  EXPECT_EQ(calls[last + 1], Floats("glVertex3f", {0, 0, depth}));
  EXPECT_EQ(calls[last + 2], Floats("glVertex3f", {-inner0, -inner0, depth}));
}

// Delays of 2 seconds between flashes, thunder 1 second after each: lit at
// 2, out at 2.2, thunder at 3, the next flash at 4.
TEST_F(CGLSkyCloudTest, LightningFlashesAfterItsDelaysWithItsBoltAndThunder)
{
  mSky.mEf.mFlags |= EF_LIGHTNING;
  SEfLightning& l = CEffector::mLightning;
  l = {};
  l.mfDistanceMin = l.mfDistanceMax = 8192.0f;
  l.mfDelayMin = l.mfDelayMax = 2.0f;
  l.mfSndDelayMin = l.mfSndDelayMax = 1.0f;
  mBolt.mfMake(1, &mTexture, 0, mpGL->mfGetDrawFunc(0));
  l.mpEffector = &mBolt.mEf;
  const int thunder = gHost.mfnFindSound("thunder", 0);
  ASSERT_NE(thunder, 0);
  const struct
  {
    float mfTime;
    bool mbLit;
    int mnThunder;
  } kFrames[] = {{0.0f, false, 0}, {1.9f, false, 0}, {2.0f, true, 0}, {2.1f, true, 0},
                 {2.3f, false, 0}, {3.0f, false, thunder}, {4.0f, true, thunder}};
  for (const auto& f : kFrames)
  {
    const TLines calls = mfDrawSkyAt(f.mfTime);
    EXPECT_EQ((mpGL->mLightning.mnFlags & kLightningLit) != 0, f.mbLit) << f.mfTime;
    // The bolt is the one batch a sky draws.
    EXPECT_EQ(Named(calls, {"glDrawElements"}).size(), f.mbLit ? 1u : 0u) << f.mfTime;
    EXPECT_EQ(l.mnReserved, f.mnThunder) << f.mfTime;
  }
  // The bolt stands at its distance over the horizon, pulled in.
  const SVec3 p = Vec(mfRB().mpPositions[0]);
  EXPECT_NEAR(Length(p), 8192.0f * kSkyScale, 8192.0f * kSkyScale * 0.5f);
  EXPECT_GT(mpGL->mLightning.mDir.z, 0.15f);
}

TEST_F(CGLSkyCloudTest, GlowsAreDrawnAtLightsWithoutFlags)
{
  mpGL->mPipe.mnLights = 3;
  for (int i = 0; i < 3; i++)
  {
    mpGL->mPipe.mLights[i] = {};
    mpGL->mPipe.mLights[i].mfRadius = 100.0f;
  }
  mpGL->mPipe.mLights[1].mnFlags = 1;
  mpGL->mPipe.mLights[2].mfRadius = 0.0f;
  mfTakeCalls();
  mpGL->mfDrawGlows();
  const TLines calls = mfTakeCalls();
  EXPECT_EQ(Count(calls, "glBegin (0x6)"), 1u);
  // The centre and 17 rim vertices, the centre 35 units towards the eye.
  const TLines verts = Named(calls, {"glVertex3f"});
  ASSERT_EQ(verts.size(), 18u);
  const SVec3 centre = mpGL->mView.mForward * -35.0f;
  EXPECT_EQ(verts[0], Floats("glVertex3f", {centre.x, centre.y, centre.z}));
  EXPECT_EQ(Named(calls, {"glBlendFunc"}), TLines{"glBlendFunc (0x1, 0x1)"});
}

}  // namespace
