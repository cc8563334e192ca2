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
}  // namespace
