// The dynamic-light pass against fakegl: which triangles a light's square
// keeps, what it draws them with, and the lights it leaves out.
#include "GLRBTest.h"
#include "RenderDll/Common/Renderer/RenderVars.h"

namespace
{
using TLines = std::vector<std::string>;

class CGLDynLightTest : public CGLRBTest
{
protected:
  // A light of the view (object space = world space for the world).
  void mfSetLight(int index, float x, float y, float z, float radius)
  {
    SDynLight& light = mpGL->mPipe.mLights[index];
    light = {};
    const float origin[3] = {x, y, z};
    for (int a = 0; a < 3; a++)
      light.mOrigin[a] = light.mObjOrigin[a] = origin[a];
    light.mColor[0] = 1.0f;
    light.mColor[1] = 0.5f;
    light.mfRadius = radius;
    if (mpGL->mPipe.mnLights <= index)
      mpGL->mPipe.mnLights = index + 1;
  }

  // Two unit quads, at x = 0 and x = 100, lit by light 0; the draw calls.
  TLines mfDrawLitQuads()
  {
    mpGL->mfRB_Start(&mEffector.mEf, nullptr);
    mfAddQuad(0, 0, 1);
    mfAddQuad(100, 0, 1);
    mfRB().mnLightMask = 1;
    mfTakeCalls();
    mpGL->mfRB_End();
    return mfCallsNamed({"glDrawElements", "glBlendFunc", "glDepthFunc"});
  }
};

TEST_F(CGLDynLightTest, TrianglesOutsideTheSquareAreDroppedAndTheRestAdded)
{
  struct SCase
  {
    const char* mszWhat;
    float mPos[3];
    float mfRadius;
    int mnIndices;      // drawn by the light, 0 for no draw
    uint8_t mnRed;      // the first vertex's colour
  };
  const SCase kCases[] = {
      {"over the first quad", {0.5f, 0.5f, 1.0f}, 4.0f, 6, 255},
      {"over both", {50.0f, 0.5f, 0.0f}, 400.0f, 12, 255},
      {"between them, reaching neither", {50.0f, 0.5f, 0.0f}, 4.0f, 0, 0},
      {"three units above, radius 4: half the light", {0.5f, 0.5f, 3.0f}, 4.0f, 6, 127},
      {"radius 0", {0.5f, 0.5f, 0.0f}, 0.0f, 0, 0},
      {"negative radius", {0.5f, 0.5f, 0.0f}, -4.0f, 0, 0},
  };
  for (const SCase& c : kCases)
  {
    mpGL->mPipe.mnLights = 0;
    mfSetLight(0, c.mPos[0], c.mPos[1], c.mPos[2], c.mfRadius);
    const TLines calls = mfDrawLitQuads();
    TLines draws;
    for (const std::string& call : calls)
      if (call.rfind("glDrawElements", 0) == 0)
        draws.push_back(call);
    TLines expected = {"glDrawElements (0x4, 12, 0x1405, MEM)"};
    if (c.mnIndices)
    {
      expected.push_back("glDrawElements (0x4, " + std::to_string(c.mnIndices) + ", 0x1405, MEM)");
      // Added over the layer where its depth is equal.
      const TLines state(calls.end() - 3, calls.end() - 1);
      EXPECT_EQ(state, (TLines{"glDepthFunc (0x202)", "glBlendFunc (0x306, 0x1)"})) << c.mszWhat;
      EXPECT_EQ(mfRB().mpOutColors[0][0], c.mnRed) << c.mszWhat;
      EXPECT_EQ(mfRB().mpOutColors[0][1], c.mnRed / 2) << c.mszWhat;
      EXPECT_EQ(mfRB().mpOutColors[0][2], 0) << c.mszWhat;
    }
    EXPECT_EQ(draws, expected) << c.mszWhat;
  }
}

TEST_F(CGLDynLightTest, OnlyTheLightsOfTheBatchMaskAreDrawn)
{
  mfSetLight(0, 0.5f, 0.5f, 0.0f, 4.0f);
  mfSetLight(1, 100.5f, 0.5f, 0.0f, 4.0f);
  mpGL->mPipe.mnDetailLight = -1;
  mpGL->mfRB_Start(&mEffector.mEf, nullptr);
  mfAddQuad(0, 0, 1);
  mfAddQuad(100, 0, 1);
  mfRB().mnLightMask = 2;
  mfTakeCalls();
  mpGL->mfRB_End();
  const TLines draws = mfCallsNamed({"glDrawElements"});
  ASSERT_EQ(draws.size(), 2u);
  // Light 1's square holds the second quad: its vertices 4-7.
  EXPECT_EQ(draws[1], "glDrawElements (0x4, 6, 0x1405, MEM)");
  EXPECT_EQ(mpGL->mpGLRB->mpLightIndices[0], 4u);
  // The pass binds the fall-off texture, a default of the texture table.
  ASSERT_NE(mpGL->mpGLRB->mpDynLightTex, nullptr);
  EXPECT_STREQ(mpGL->mpGLRB->mpDynLightTex->mName, "T00/dynlight");
}

// The detail pseudo-light at the eye: r_DetailNums layers, each with a
// quarter of the last one's reach and four times its scale.
TEST_F(CGLDynLightTest, DetailLayersFadeAtTheirDistancesWithTheirScales)
{
  STexture detail = mTexture;
  detail.mnGLId = 9;
  mEffector.mEf.mpDetail = &detail;
  mpGL->mGLC.mgl_Combine4 = 1;
  const SConsoleVar savedNums = CV_r_DetailNums, savedScale = CV_r_DetailScale;
  CV_r_DetailNums.mnValue = 2, CV_r_DetailNums.mfValue = 2;
  CV_r_DetailScale.mnValue = 8, CV_r_DetailScale.mfValue = 8;
  struct SCase
  {
    const char* mszWhat;
    float mfQuadX;  // of a quad 10 units across, the eye at the origin
    int mnLayers;
  };
  // With r_DetailDistance 256 the squares reach 128 and 32 units each way.
  const SCase kCases[] = {{"under the eye", -5, 2}, {"100 units away", 95, 1}, {"200 units away", 195, 0}};
  for (const SCase& c : kCases)
  {
    mpGL->mPipe.mnLights = 0;
    mfSetLight(0, 0, 5, 0, 256.0f);
    mpGL->mPipe.mnDetailLight = 0;
    mpGL->mfRB_Start(&mEffector.mEf, nullptr);
    mfAddQuad(c.mfQuadX, 0, 10);
    mfRB().mnLightMask = 1;
    mfTakeCalls();
    mpGL->mfRB_End();
    const TLines calls = mfCallsNamed({"glDrawElements", "glBlendFunc"});
    TLines expected = {"glDrawElements (0x4, 6, 0x1405, MEM)"};
    for (int k = 0; k < c.mnLayers; k++)
    {
      if (k == 0)
        expected.push_back("glBlendFunc (0x306, 0x300)");
      expected.push_back("glDrawElements (0x4, 6, 0x1405, MEM)");
    }
    EXPECT_EQ(calls, expected) << c.mszWhat;
    if (c.mnLayers)
    {
      // The last layer drawn: detail coordinates at its scale, grey with
      // no alpha.
      const float scale = c.mnLayers == 2 ? 32.0f : 8.0f;
      EXPECT_FLOAT_EQ(mfRB().mpOutTexCoords[1][2][0], scale) << c.mszWhat;
      EXPECT_EQ(mfRB().mpOutColors[0][0], 127);
      EXPECT_EQ(mfRB().mpOutColors[0][3], 0);
    }
  }
  // The two units are left as they were: unit 1 off and modulating.
  EXPECT_EQ(mpGL->mTexEnvModes[1], kTexEnvModulate);
  CV_r_DetailNums = savedNums;
  CV_r_DetailScale = savedScale;
  mEffector.mEf.mpDetail = nullptr;
}
}  // namespace
