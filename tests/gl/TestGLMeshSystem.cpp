// A mesh model loaded through the renderer and drawn by the frame pipeline
// into the system's OpenGL: its skin's picture lands where its texture
// coordinates put it, and a farther object draws its coarser level.
#include <cmath>

#include "GLImageTest.h"
#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "tests/support/MeshFixtures.h"

namespace
{
// Four blocks: red top left, green top right, blue bottom left, white
// bottom right.
std::vector<uint32_t> Quadrants()
{
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      pixels.push_back(ImgArgb(y < 4 ? (x < 4 ? kImgRed : kImgGreen) : (x < 4 ? kImgBlue : kImgWhite)));
  return pixels;
}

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

class CGLMeshSystem : public CGLImageTest
{
protected:
  SRenderObject mObject{};
  SRenderObject* mpObjects[1] = {&mObject};

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfWriteImage("meshskin", 8, 8, Quadrants());
    mfWriteImage("meshfar", 8, 8, std::vector<uint32_t>(64, ImgArgb(kImgGreen)));
    gHost.mszModelsPath = mTexDir.c_str();
    for (int a = 0; a < 3; a++)
      mObject.mAxes[a][a] = 1.0f;
    mfOpenFrame();
  }

  void TearDown() override
  {
    for (int i = gModels.Num() - 1; i >= 0; i--)
      if (gModels[i])
        gModels[i]->mfDestroy(1);
    gModels.Free();
    CGLImageTest::TearDown();
  }

  std::vector<SDynLight> mLights;

  void Render(float x)
  {
    SRenderView view = mfWorldlessView();
    mObject.mOrigin[0] = x;
    view.mnObjects = 1;
    view.mpObjects = mpObjects;
    view.mnLights = int(mLights.size());
    view.mpLights = mLights.data();
    mfClear(kImgBlack);
    mpGL->mfRenderFrame(&view);
    mfRead();
  }
};

// Without a level an object takes the fixed ambient light (150 plus the
// floor of 32); a skin made from its picture alone is lit by the object's
// light.
constexpr int kAmbient = 182;

TRGB Lit(const TRGB& c, int light)
{
  return {c[0] * light / 255, c[1] * light / 255, c[2] * light / 255};
}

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
