// A procedural texture through the real plug-in on the system's OpenGL: a
// layer naming a water procedure draws the refracted picture the procedure
// made, and a later frame draws the next one.
#include <cstring>

#include "GLImageTest.h"
#include "RenderDll/Common/ProcTextures/TexProcWater.h"
#include "RenderDll/Common/Textures/TexturePack.h"
#include "tests/support/TexFixtures.h"

namespace
{
constexpr int kSide = 16;      // texels
constexpr int kScale = 9;      // screen pixels per texel: odd, so a pixel centre is a texel centre
constexpr int kAtX = 100, kAtY = 80;

class CGLProcTextureSystem : public CGLImageTest
{
protected:
  void SetUp() override
  {
    CGLImageTest::SetUp();
    // Grey palette; each texel's index grows along its row, so a sideways
    // shift shows as another grey.
    std::vector<uint8_t> data(256 * 4 + kSide * kSide);
    for (int i = 0; i < 256; i++)
    {
      const uint8_t entry[4] = {uint8_t(i), uint8_t(i), uint8_t(i), 255};
      memcpy(&data[size_t(i) * 4], entry, 4);
    }
    for (int y = 0; y < kSide; y++)
      for (int x = 0; x < kSide; x++)
        data[256 * 4 + size_t(y) * kSide + x] = uint8_t(x * 16 + 8);
    ASSERT_TRUE(WriteTtx((std::filesystem::path(mTexDir) / "Proc.ttx").string(),
                         {{"Proc/pool", TtxMember(kSide, kSide, eTexKindPaletted, data, true)}}));
    std::ofstream script(std::filesystem::path(mEffectorsDir) / "procs.tes");
    script << ".StartScript\n"
              ".Effector 'Procedures' { TexProcedure 'Water::Ripples' { USize = 16 VSize = 16 WaveAmplitude = 200\n"
              "  FrameRate = 10 Drop 'PhaseSpot' { X = 8 Y = 8 Speed = 40 } } }\n"
              ".Effector 'PoolSurface' { Layer { Map = Proc/pool Procedure = Ripples } }\n"
              ".EndScript\n";
  }

  // Draws the effector at time `time`; the probes of every texel's centre
  // against the procedure's picture through the texture's palette.
  void mfDrawAndCompare(CEffector* ef, float time, std::vector<uint8_t>& picture)
  {
    mpGL->mfFrameTime = time;
    mfClear(kImgBlue);
    const float white[4] = {1, 1, 1, 1};
    ASSERT_EQ(mpGL->mfDrawEf(ef, kAtX, kAtY, kSide * kScale, kSide * kScale, white), 1);
    mpGL->mfFlushItems(0);
    mfRead();
    const CWaterProcedure* water = static_cast<CWaterProcedure*>(ef->mLayers[0].mSlots[0].mpProcedure);
    const STexture* tex = ef->mLayers[0].mSlots[0].mpTexture;
    picture.assign(water->mpOutput, water->mpOutput + kSide * kSide);
    for (int y = 0; y < kSide; y++)
      for (int x = 0; x < kSide; x++)
      {
        const int grey = int(tex->mpPalette[picture[size_t(y) * kSide + x]] & 255);
        EXPECT_TRUE(mfNear(kAtX + x * kScale + kScale / 2, kAtY + y * kScale + kScale / 2, {grey, grey, grey}))
            << "texel " << x << ", " << y << " at time " << time;
      }
  }
};
}  // namespace

TEST_F(CGLProcTextureSystem, LayerDrawsTheRipplingWater)
{
  mfOpenFrame();
  CEffector* ef = mpGL->mfForName("PoolSurface", -1, eEfPicture, 0);
  ASSERT_NE(ef, nullptr);
  ASSERT_GT(ef->mLayers.Num(), 0);
  ASSERT_NE(ef->mLayers[0].mSlots[0].mpProcedure, nullptr);
  std::vector<uint8_t> first, second, still;
  mfDrawAndCompare(ef, 1.0f, first);
  // The source itself is the flat picture; the first step already bends it.
  const uint8_t* source = ef->mLayers[0].mSlots[0].mpTexture->Data;
  EXPECT_NE(std::memcmp(first.data(), source, first.size()), 0);
  mfDrawAndCompare(ef, 1.0f, still);
  EXPECT_EQ(still, first) << "the same time draws the same picture";
  for (float t = 1.2f; t < 2.0f; t += 0.2f)
    mfDrawAndCompare(ef, t, second);
  EXPECT_NE(second, first) << "the water moved";
}
