// A bump-mapped wall on the system's OpenGL, which has no register
// combiners: the dot3 fallback draws the normal map's light term, so the
// wall's ridges show, and swap their lit and dark sides as the light moves.
#include "GLImageTest.h"
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Textures/Texture.h"

namespace
{
constexpr int kWallX = 192, kWallY = 112, kWallSize = 256;
// Heights rise over 16 texels and fall over the next 16, twice across the
// texture: on the screen each slope is 64 pixels wide.
constexpr int kTexels = 64;

class CGLBumpSystem : public CGLImageTest
{
protected:
  CTestEffector mWall;
  SFlareGroup mSun{};
  SFlareGroup* mpSavedFlare = nullptr;

  void SetUp() override
  {
    CGLImageTest::SetUp();
    HostVarSet("r_UseBumpmap", "1");
    mpSavedFlare = gpCurFlare;
  }

  void TearDown() override
  {
    gpCurFlare = mpSavedFlare;
    HostVarSet("r_UseBumpmap", "0");
    CGLImageTest::TearDown();
  }

  void mfMakeWall()
  {
    std::vector<uint32_t> heights(kTexels * kTexels);
    for (int y = 0; y < kTexels; y++)
      for (int x = 0; x < kTexels; x++)
      {
        const int phase = x % 32;
        const int h = phase < 16 ? phase * 16 : (31 - phase) * 16;
        heights[size_t(y) * kTexels + x] = 0xFF000000u | uint32_t(h) * 0x010101u;
      }
    mfWriteImage("bumpwall_h", kTexels, kTexels, heights);
    STexture* normals = mpGL->mfLoadTexture("bumpwall_h", 0, kTexModeBump);
    ASSERT_NE(normals, nullptr);
    mWall.mfMake(1, mfWhite(), kStateDepthWrite, mpGL->mfGetDrawFunc(0));
    mWall[0].mSlots[1].mpTexture = normals;
    mWall[0].mSlots[2].mpTexture = mfWhite();
  }

  // The wall lit by the sun at (x, wall's middle, 300) in front of it.
  void mfDrawLitFrom(float x)
  {
    gpCurFlare = &mSun;
    mpGL->mPipe.mSunPoint = {x, kWallY + kWallSize / 2.0f, 300.0f};
    mpGL->mpCurObject = nullptr;
    mfClear(kImgBlack);
    mpGL->mfSet2D();
    mfWallSquare();
    mfRead();
  }

  // The wall as one batch, its normals towards the viewer (+z in the 2D
  // projection), s along x.
  void mfWallSquare()
  {
    mpGL->mfRB_Start(&mWall.mEf, nullptr);
    SRenderBuffer& rb = *mpGL->mpRB;
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; i++)
    {
      rb.mpPositions[i][0] = kWallX + corners[i][0] * kWallSize;
      rb.mpPositions[i][1] = kWallY + corners[i][1] * kWallSize;
      rb.mpPositions[i][2] = 0.0f;
      rb.mpBaseTexCoords[i][0] = corners[i][0];
      rb.mpBaseTexCoords[i][1] = corners[i][1];
      rb.mpNormals[i][0] = rb.mpNormals[i][1] = 0.0f;
      rb.mpNormals[i][2] = 1.0f;
    }
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    memcpy(rb.mpIndices, indices, sizeof indices);
    rb.mnVerts = 4;
    rb.mnIndices = 6;
    mpGL->mfRB_End();
  }

  int mfGrey(int x) const { return mfAt(x, kWallY + kWallSize / 2)[1]; }
};

TEST_F(CGLBumpSystem, TheWallsRidgesFollowTheLight)
{
  mfOpenFrame();
  ASSERT_EQ(mpGL->mGLC.mgl_RegCombiners, 0);
  ASSERT_EQ(mpGL->mGLC.mgl_Bump, 1) << "the dot3 fallback is in use";
  EXPECT_TRUE(mHost.mLog.mfContains("Bump mapping: enabled (DOT3, texture environments)\n"));
  mfMakeWall();
  // The middles of the first rising and the first falling slope.
  const int rising = kWallX + 32, falling = kWallX + 96;
  mfDrawLitFrom(kWallX - 400.0f);
  const int leftRising = mfGrey(rising), leftFalling = mfGrey(falling);
  EXPECT_EQ(mfAt(kWallX - 20, kWallY + 20), kImgBlack) << "nothing drawn beside the wall";
  mfDrawLitFrom(kWallX + kWallSize + 400.0f);
  const int rightRising = mfGrey(rising), rightFalling = mfGrey(falling);
  // Each slope turns towards one side: lit from there, darker from the
  // other; the two slopes change places.
  EXPECT_GT(std::abs(leftRising - leftFalling), 20) << leftRising << " " << leftFalling;
  EXPECT_GT(std::abs(rightRising - rightFalling), 20) << rightRising << " " << rightFalling;
  EXPECT_NE(leftRising > leftFalling, rightRising > rightFalling)
      << leftRising << " " << leftFalling << " / " << rightRising << " " << rightFalling;
}
}  // namespace
