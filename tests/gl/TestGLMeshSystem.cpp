// A mesh model loaded through the renderer and drawn by the frame pipeline
// into the system's OpenGL: its skin's picture lands where its texture
// coordinates put it, and a farther object draws its coarser level.
#include <cmath>

#include "GLMeshTest.h"
#include "tests/support/MeshFixtures.h"

namespace
{
// A square facing the eye, `half` units each way from its object's origin
// in y and z. Texture coordinates are the file's integers as they are:
// 0 and 1 span the skin once.
SMeshFixture Square(float half, const char* skin)
{
  SMeshFixture mesh;
  SMeshFixtureFrame frame;
  frame.mScale[0] = 0.0f;
  frame.mScale[1] = frame.mScale[2] = 2.0f * half / 255.0f;
  frame.mTranslate[1] = frame.mTranslate[2] = -half;
  // y grows to the screen's left, z up: top left, top right, bottom right,
  // bottom left as the eye sees them.
  frame.mVerts = {{0, 255, 255}, {0, 0, 255}, {0, 0, 0}, {0, 255, 0}};
  mesh.mFrames.push_back(frame);
  mesh.mSt = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mesh.mTris = {{0, 1, 2, 0, 1, 2}, {0, 2, 3, 0, 2, 3}};
  mesh.mSkins = {skin};
  return mesh;
}

class CGLMeshSystem : public CGLMeshTest
{
};

TEST_F(CGLMeshSystem, SkinMapsByTheStoredCoordinates)
{
  ASSERT_TRUE(Square(40, "meshskin").mfPack().mfWrite(mTexDir + "/square.tmm"));
  CModel* model = mpGL->mfLoadModel("square.tmm", 0);
  ASSERT_NE(model, nullptr) << mHost.mLog.mfLastFatal();
  mObject.mnModel = model->mnNumber;
  Render(100);
  // 40 units at 100 ahead is 128 pixels from the centre.
  const SImgProbe probes[] = {
      {320 - 64, 240 - 64, Lit(kImgRed, kAmbient), "top left"},
      {320 + 64, 240 - 64, Lit(kImgGreen, kAmbient), "top right"},
      {320 - 64, 240 + 64, Lit(kImgBlue, kAmbient), "bottom left"},
      {320 + 64, 240 + 64, Lit(kImgWhite, kAmbient), "bottom right"},
      {320 - 160, 240, kImgBlack, "left of it"},     {320, 240 + 160, kImgBlack, "below it"},
  };
  for (const SImgProbe& p : probes)
    EXPECT_TRUE(mfNear(p.mnX, p.mnY, p.mColor)) << p.mszWhat;
}

// The level drawn 300 units away is the first of the chain; near, the base.
TEST_F(CGLMeshSystem, FartherObjectsDrawTheirCoarserLevel)
{
  ASSERT_TRUE(Square(40, "meshskin").mfPack().mfWrite(mTexDir + "/lod.tmm"));
  ASSERT_TRUE(Square(40, "meshfar").mfPack().mfWrite(mTexDir + "/lod_1.tmm"));
  CModel* model = mpGL->mfLoadModel("lod.tmm", 0);
  ASSERT_NE(model, nullptr) << mHost.mLog.mfLastFatal();
  mObject.mnModel = model->mnNumber;
  const struct
  {
    float mfX;
    TRGB mTopLeft;
  } cases[] = {{100, kImgRed}, {300, kImgGreen}};
  for (const auto& c : cases)
  {
    Render(c.mfX);
    const int at = int(std::lround(20.0 * 320.0 / c.mfX));
    EXPECT_TRUE(mfNear(320 - at, 240 - at, Lit(c.mTopLeft, kAmbient))) << "at " << c.mfX;
    EXPECT_TRUE(mfNear(320 + at, 240 + at, Lit(c.mfX > 250 ? kImgGreen : kImgWhite, kAmbient))) << "at " << c.mfX;
  }
}

// The square's normals face the eye: a dynamic light on the eye's side adds
// its full directed light; one behind the square leaves the ambient.
TEST_F(CGLMeshSystem, DynamicLightsShadeByTheNormals)
{
  ASSERT_TRUE(Square(40, "meshskin").mfPack().mfWrite(mTexDir + "/lit.tmm"));
  CModel* model = mpGL->mfLoadModel("lit.tmm", 0);
  ASSERT_NE(model, nullptr) << mHost.mLog.mfLastFatal();
  mObject.mnModel = model->mnNumber;
  const struct
  {
    const char* mWhat;
    float mfLightX;  // none when 0
    int mnLight;
  } cases[] = {{"no light", 0, kAmbient}, {"light at the eye", 1, 255}, {"light behind", 200, kAmbient}};
  for (const auto& c : cases)
  {
    mLights.clear();
    if (c.mfLightX)
    {
      SDynLight light{};
      light.mOrigin[0] = c.mfLightX;
      light.mColor[0] = light.mColor[1] = light.mColor[2] = 1.0f;
      light.mfRadius = 100.0f;
      mLights.push_back(light);
    }
    Render(100);
    EXPECT_TRUE(mfNear(320 + 64, 240 + 64, Lit(kImgWhite, c.mnLight))) << c.mWhat;
  }
}
}  // namespace
