// A particle spray drawn through the frame pipeline into the system's
// OpenGL (llvmpipe on Linux): camera-facing quads in the particles' own
// colours, where the spray's object and emission point put them.
#include "GLImageTest.h"
#include "RenderDll/Common/Renderer/RenderRandom.h"
#include "RenderDll/Common/rendelements/CREParticleSpray.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
constexpr int kSlot = 1501;

class CGLParticlesSystem : public CGLImageTest
{
protected:
  CTestEffector mSpray;
  SRenderObject mObject{};
  SRenderObject* mpObjects[1] = {&mObject};
  SRenderView mView{};

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfOpenFrame();
    ASSERT_NE(gpEffectors, nullptr);
    RenderSeedRandom(5);
    // White texture in the particles' colours, drawn without culling.
    mSpray.mfMake(1, mfWhite(), kStateDepthWrite, mpGL->mfGetDrawFunc(0));
    mSpray[0].meRgbGen = eRGB_FromClient;
    mfRegister(mSpray, kSlot, eS_Banner);
    // The object 100 units ahead of an eye at the origin looking down +x.
    mObject.mOrigin[0] = 100.0f;
    for (int a = 0; a < 3; a++)
      mObject.mAxes[a][a] = 1.0f;
    mObject.mpEffector = &mSpray.mEf;
    mView.mnWidth = mpGL->mnWidth;
    mView.mnHeight = mpGL->mnHeight;
    mView.mfFovX = 90.0f;
    mView.mfFovY = 73.739795f;
    mView.mnFlags = kViewNoWorld;
    mView.mnObjects = 1;
    mView.mpObjects = mpObjects;
  }

  void TearDown() override
  {
    delete mSpray.mEf.mpClientEffect;
    mSpray.mEf.mpClientEffect = nullptr;
    CGLImageTest::TearDown();
  }

  // A spray the renderer makes, of one particle standing still in one
  // colour.
  CREParticleSpray* mfMakeSpray(int primitive, float size, const SVec3& at)
  {
    auto* spray = static_cast<CREParticleSpray*>(mpGL->mfCreateClientEffect(kREParticleSpray));
    SParticleSprayParams& p = spray->mParams;
    p.mnTotalParticles = 1;
    p.mnEmits = 1;
    p.mnVarEmits = 0;
    p.mStartPos = at;
    SParticleInfo& info = p.mParticle;
    info.mePrimitive = primitive;
    info.mfStartSize = info.mfEndSize = size;
    info.mfSpeed = info.mfVarSpeed = 0.0f;
    info.mForce = {};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int c = 0; c < 4; c++)
    {
      info.mStartColor[c] = info.mEndColor[c] = green[c];
      info.mVarStartColor[c] = info.mVarEndColor[c] = 0.0f;
    }
    spray->mfAllocPools();
    mSpray.mEf.mpClientEffect = spray;
    return spray;
  }

  void mfRenderAndRead()
  {
    mfClear(kImgBlue);
    mpGL->mfRenderFrame(&mView);
    mfRead();
  }
};

// At 100 units a quad of size 40 spans 20 units each way, 64 pixels on a
// 640-wide screen with a 90-degree field of view; a particle 30 units to
// the left (+y) lands 96 pixels left of the centre.
TEST_F(CGLParticlesSystem, PolygonParticlesArePixelsInTheirColour)
{
  mfMakeSpray(ePP_Polygons, 40.0f, {0.0f, 30.0f, 0.0f});
  mfRenderAndRead();
  mfExpectProbes({{320 - 96, 240, kImgGreen, "the particle's centre"},
                  {320 - 96 + 50, 240 - 50, kImgGreen, "inside its quad"},
                  {320 - 96 + 80, 240, kImgBlue, "right of the quad"},
                  {320 + 96, 240, kImgBlue, "nothing mirrored on the right"},
                  {320 - 96, 240 - 80, kImgBlue, "above the quad"}});
}

// The spray follows its object: moved 40 units to the right (-y) between
// frames, the particle born at the object is drawn there.
TEST_F(CGLParticlesSystem, RelativeSpraysFollowTheirObject)
{
  mfMakeSpray(ePP_Polygons, 20.0f, {0.0f, 0.0f, 0.0f});
  mfRenderAndRead();
  EXPECT_TRUE(mfNear(320, 240, kImgGreen));
  mObject.mOrigin[1] = -40.0f;
  mfRenderAndRead();
  mfExpectProbes({{320, 240, kImgBlue, "gone from the centre"}, {320 + 128, 240, kImgGreen, "moved with the object"}});
}

// Points go to the back-end's line drawing, in the particle's colour, with
// the start size as the point size in pixels.
TEST_F(CGLParticlesSystem, PointParticlesAreDrawnByTheBackEnd)
{
  mfMakeSpray(ePP_Points, 12.0f, {0.0f, 0.0f, 0.0f});
  mfRenderAndRead();
  mfExpectProbes({{320, 240, kImgGreen, "the point's centre"},
                  {320 + 3, 240 + 3, kImgGreen, "inside the point"},
                  {320 + 12, 240, kImgBlue, "beside the point"}});
}
// A spray that scatters its particles at random: the host's seed (slot 91)
// gives the same picture again, another seed another one.
TEST_F(CGLParticlesSystem, TheHostsSeedRepeatsTheSameScatter)
{
  const auto picture = [this](uint32_t seed) {
    mpGL->mfSetRandomSeed(seed);
    delete mSpray.mEf.mpClientEffect;
    CREParticleSpray* spray = mfMakeSpray(ePP_Polygons, 4.0f, {0.0f, 0.0f, 0.0f});
    spray->mParams.mnTotalParticles = 200;
    spray->mParams.mnEmits = 20;
    spray->mParams.mVarStartPos = {0.0f, 40.0f, 30.0f};
    spray->mfAllocPools();
    for (int frame = 0; frame < 5; frame++)
      mfRenderAndRead();
    return mFrame;
  };
  const std::vector<uint8_t> first = picture(7);
  int green = 0;
  for (size_t i = 0; i + 3 < first.size(); i += 4)
    green += first[i + 1] > 200 && first[i + 2] < 50;
  EXPECT_GT(green, 100) << "the scattered particles are drawn";
  EXPECT_EQ(picture(7), first);
  EXPECT_NE(picture(8), first);
}
}  // namespace
