// Poly blends through the frame pipeline into the system's OpenGL (llvmpipe
// on Linux): objects whose effectors carry a blend become quads of the
// colours their palette entries and sequence frames give.
#include "GLImageTest.h"
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
constexpr int kSlot = 1501;

class CGLPolyBlendSystem : public CGLImageTest
{
protected:
  CTestEffector mEf;
  SRenderView mView{};
  SRenderObject mA{}, mB{};
  std::vector<SRenderObject*> mObjects{&mA, &mB};

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfOpenFrame();
    memset(gOrients, 0, sizeof(gOrients));
    mfRegister(mEf, kSlot, eS_Banner);
    mView = mfWorldlessView();
    mView.mnObjects = 2;
    mView.mpObjects = mObjects.data();
    mfPlace(mA, 0);
    mfPlace(mB, -60);
  }

  void TearDown() override
  {
    EfFreeClientEffect(&mEf.mEf);
    CGLImageTest::TearDown();
  }

  // 100 units ahead, `up` units above the view's centre, with the world's axes.
  void mfPlace(SRenderObject& object, float up)
  {
    object.mOrigin[0] = 100;
    object.mOrigin[2] = up;
    for (int a = 0; a < 3; a++)
      object.mAxes[a][a] = 1.0f;
    object.mpEffector = &mEf.mEf;
    memset(object.mColor, 255, 4);
  }

  CREPolyBlend* mfBlend(CREPolyBlend* blend, float size)
  {
    blend->mfScaleX = blend->mfScaleY = size;
    blend->mnOrients = 1;
    blend->mpOrients[0] = &gOrients[0];
    mEf.mEf.mpClientEffect = blend;
    return blend;
  }

  // The view over a blue screen, read back.
  void mfRenderAndRead(float time)
  {
    mpGL->mfFrameTime = time;
    mfClear(kImgBlue);
    mpGL->mfRenderFrame(&mView);
    mfRead();
  }
};

// Two objects share one blend of two camera-facing orients, the second
// offset 60 units to the left; each object's palette entry colours its
// quads through the layer's client colours. Half-size 20 at 100 units is
// 64 pixels.
TEST_F(CGLPolyBlendSystem, BlendsTakeTheirObjectsPlacesAndPaletteColours)
{
  mEf.mfMake(1, mfWhite(), kStateDepthWrite, mpGL->mfGetDrawFunc(0));
  mEf[0].meRgbGen = eRGB_FromClient;
  gOrients[1].mOrigin[1] = 60;
  CREPolyBlend* blend = mfBlend(new CREPolyBlend, 20);
  blend->mnOrients = 2;
  blend->mpOrients[1] = &gOrients[1];
  mA.mnPalette = 2;  // green
  mB.mnPalette = 1;  // red
  mfRenderAndRead(0);
  mfExpectProbes({{320, 240, kImgGreen, "the first object's quad"},
                  {320 + 50, 240 - 50, kImgGreen, "inside the centre quad"},
                  {320 - 192, 240, kImgGreen, "the offset orient, on the left"},
                  {320, 240 + 192, kImgRed, "the second object, below"},
                  {320 - 192, 240 + 192, kImgRed, "its offset quad"},
                  {320 + 192, 240, kImgBlue, "nothing on the right"},
                  {320, 240 - 120, kImgBlue, "nothing above"}});
}

// An animated blend: each object's quad is drawn with the frame its start
// time has reached, through the sequence routine's runs.
TEST_F(CGLPolyBlendSystem, AnimatedBlendsShowEachObjectsFrame)
{
  mfWriteImage("frame_red", 8, 8, std::vector<uint32_t>(64, ImgArgb(kImgRed)));
  mfWriteImage("frame_green", 8, 8, std::vector<uint32_t>(64, ImgArgb(kImgGreen)));
  STexture* red = mpGL->mfLoadTexture("frame_red", 0, 0);
  STexture* green = mpGL->mfLoadTexture("frame_green", 0, 0);
  red->mpNextFrame = green;
  mEf.mfMake(1, red, kStateDepthWrite | eES_ClientSequence, mpGL->mfGetDrawFunc(5));
  SEfTexSlot& slot = mEf[0].mSlots[0];
  slot.mpFirstFrame = red;
  slot.mnFrames = 2;
  slot.mfFrameTime = 1.0f;
  mfBlend(new CREAnimPolyBlend, 20);
  mA.mfStartTime = 0;
  mB.mfStartTime = -1;
  mfRenderAndRead(0.5f);
  mfExpectProbes({{320, 240, kImgRed, "frame 0"}, {320, 240 + 192, kImgGreen, "frame 1"},
                  {320 + 192, 240, kImgBlue, "nothing on the right"}});
  red->mpNextFrame = nullptr;
}
}  // namespace
