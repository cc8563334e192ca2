// The sky box on the system's OpenGL: each face where its direction lies,
// coloured by the border colour (black turning white), and nothing with
// r_SkyFlat.
#include "GLImageTest.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/RenderVars.h"

extern CEffector* gpLevelSkyEffector;

namespace
{
constexpr TRGB kYellow = {255, 255, 0}, kCyan = {0, 255, 255}, kMagenta = {255, 0, 255};
// The box's textures in their slots: rt, bk, lf, ft, up, dn.
const TRGB kSlotColors[kEfSkySides] = {kImgRed, kImgBlue, kImgGreen, kYellow, kCyan, kMagenta};

class CGLSkySystem : public CGLImageTest
{
protected:
  SEfSky mSavedSky{};
  SConsoleVar mSavedFlat{};
  CTestEffector mSkyEffector;

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mSavedSky = CEffector::mSky;
    mSavedFlat = CV_r_SkyFlat;
  }

  void TearDown() override
  {
    CEffector::mSky = mSavedSky;
    CV_r_SkyFlat = mSavedFlat;
    gpLevelSkyEffector = nullptr;
    CGLImageTest::TearDown();
  }

  void mfMakeSky(const float border[4])
  {
    const char* kSuffixes[kEfSkySides] = {"rt", "bk", "lf", "ft", "up", "dn"};
    SEfSky& sky = CEffector::mSky;
    for (int i = 0; i < kEfSkySides; i++)
    {
      const std::string name = std::string("testsky_") + kSuffixes[i];
      mfWriteImage(name, 8, 8, std::vector<uint32_t>(64, ImgArgb(kSlotColors[i])));
      sky.mpBox[i] = mpGL->mfLoadTexture(name.c_str(), 0, 0);
    }
    for (int c = 0; c < 4; c++)
      sky.mBorderColor[c] = border[c];
    gpLevelSkyEffector = &mSkyEffector.mEf;
  }

  // The view's centre pixel looking along (pitch, yaw) from the origin.
  TRGB mfSkyAt(float pitch, float yaw)
  {
    SRenderView view = mfWorldlessView();
    view.mAngles[0] = pitch;
    view.mAngles[1] = yaw;
    mfClear(kImgBlack);
    mpGL->mfRenderFrame(&view);
    mpGL->mfSetProjection();
    mpGL->mfDrawSky();
    mfRead();
    return mfAt(mpGL->mnWidth / 2, mpGL->mnHeight / 2);
  }
};

TEST_F(CGLSkySystem, EachFaceLiesInItsDirection)
{
  mfOpenFrame();
  const float black[4] = {0, 0, 0, 0};
  mfMakeSky(black);
  const struct
  {
    const char* mszWhat;
    float mfPitch, mfYaw;
    TRGB mColor;
  } kViews[] = {
      {"east (+x): rt", 0, 0, kImgRed},   {"north (+y): bk", 0, 90, kImgBlue}, {"west: lf", 0, 180, kImgGreen},
      {"south: ft", 0, 270, kYellow},     {"up", -89, 0, kCyan},               {"down", 89, 0, kMagenta},
  };
  for (const auto& v : kViews)
  {
    const TRGB got = mfSkyAt(v.mfPitch, v.mfYaw);
    for (int c = 0; c < 3; c++)
      EXPECT_NEAR(got[c], v.mColor[c], 2) << v.mszWhat << " channel " << c;
  }
  // The black border became white, and stays so.
  for (int c = 0; c < 4; c++)
    EXPECT_EQ(CEffector::mSky.mBorderColor[c], 1.0f);
}

TEST_F(CGLSkySystem, TheBorderColourTintsTheBoxAndAFlatSkyDrawsNone)
{
  mfOpenFrame();
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  mfMakeSky(grey);
  const TRGB tinted = mfSkyAt(0, 0);
  EXPECT_NEAR(tinted[0], 128, 2);
  EXPECT_EQ(tinted[1], 0);
  CV_r_SkyFlat.mnValue = 1, CV_r_SkyFlat.mfValue = 1;
  EXPECT_EQ(mfSkyAt(0, 0), kImgBlack);
  CV_r_SkyFlat.mnValue = 0, CV_r_SkyFlat.mfValue = 0;
  // A face whose texture was not found is left out.
  CEffector::mSky.mpBox[0] = EfNotFoundTexture();
  ASSERT_NE(CEffector::mSky.mpBox[0], nullptr);
  EXPECT_EQ(mfSkyAt(0, 0), kImgBlack);
}
}  // namespace

// A smooth cloud layer seen straight up from under its tessellation point
// shows the point's colour there, the inner square's colour towards its
// edge, and in a lightning flash the point colour brightened by half.
TEST_F(CGLSkySystem, SmoothCloudsTakeTheirZoneColoursAndBrightenInAFlash)
{
  mfOpenFrame();
  const float white[4] = {1, 1, 1, 1};
  mfMakeSky(white);
  SEfSky& sky = CEffector::mSky;
  sky.mnSmoothLayersMask = 1;
  sky.mfSmoothZone0 = 2048.0f;
  sky.mfSmoothZone1 = 16384.0f;
  sky.mTessPoint[0] = sky.mTessPoint[1] = 0.0f;
  const float colors[4][4] = {{0.4f, 0, 0, 1}, {0, 0.4f, 0, 1}, {0, 0, 0.4f, 1}, {0.4f, 0.4f, 0.4f, 1}};
  for (int c = 0; c < 4; c++)
  {
    sky.mPointColor[0][c] = colors[0][c];
    sky.mSmoothCornerColor0[0][c] = colors[1][c];
    sky.mSmoothCornerColor1[0][c] = colors[2][c];
    sky.mCornerColor[0][c] = colors[3][c];
  }
  mSkyEffector.mfMake(1, mfWhite(), 0, mpGL->mfGetDrawFunc(0));
  mSkyEffector[0].mfCloudsDepth = 3200.0f;
  mSkyEffector[0].mfCloudsSize = 1.0f;
  const TRGB up = mfSkyAt(-90, 0);
  EXPECT_NEAR(up[0], 102, 6);
  EXPECT_LE(up[1], 10);
  EXPECT_EQ(up[2], 0);
  mpGL->mLightning.mnFlags = kLightningLit;
  mpGL->mLightning.mfFlashEnd = 1.0e9f;
  const TRGB flash = mfSkyAt(-90, 0);
  EXPECT_NEAR(flash[0], 153, 6);
  mpGL->mLightning.mnFlags = 0;
}
