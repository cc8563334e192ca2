// Sun flares through the frame into the system's OpenGL (llvmpipe on Linux):
// squares added over the view, one at the screen's centre and one over the
// sun, each the size its scale gives at 5 units from the eye.
#include "GLImageTest.h"
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
class CGLSunFlaresSystem : public CGLImageTest
{
protected:
  SFlare mFlares[2]{};
  SFlareGroup mGroup{};
  SRenderObject mSun{};
  std::vector<SRenderObject*> mObjects{&mSun};
  SFlareGroup* mpSaved = nullptr;

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfOpenFrame();
    mpSaved = gpCurFlare;
    mGroup.mnFlares = 2;
    mGroup.mpFlares = mFlares;
    gpCurFlare = &mGroup;
  }
  void TearDown() override
  {
    gpCurFlare = mpSaved;
    CGLImageTest::TearDown();
  }
  void mfFlare(SFlare& flare, float location, float scale, float r, float g, float b)
  {
    flare.mfLocation = location;
    flare.mfScale = scale;
    flare.mColor[0] = r, flare.mColor[1] = g, flare.mColor[2] = b, flare.mColor[3] = 0.0f;
    flare.mpTexture = mfWhite();
  }
  // The sun object puts the sun point at (4000, 0, 2000); the worldless view
  // over `background` is rendered and read back.
  void mfRenderOver(const TRGB& background)
  {
    mSun.mnFlags = kObjSunLit;
    mSun.mOrigin[0] = 4000.0f;
    SRenderView view = mfWorldlessView();
    view.mnObjects = 1;
    view.mpObjects = mObjects.data();
    mfClear(background);
    mpGL->mfRenderFrame(&view);
    mfRead();
  }
};

// The eye looks down +x; the sun point marks the plane 5
// ahead at 2.5 up, which is 160 pixels above the centre (the view is 0.75
// high for 1 ahead). Half-sizes: 1 (64 pixels) for the centre flare, 0.5
// (32 pixels) for the sun's.
TEST_F(CGLSunFlaresSystem, SquaresAtTheCentreAndOverTheSun)
{
  mfFlare(mFlares[0], 0.0f, 0.2f, 1.0f, 0.0f, 0.0f);
  mfFlare(mFlares[1], 1.0f, 0.1f, 0.0f, 1.0f, 0.0f);
  mfRenderOver(kImgBlack);
  mfExpectProbes({{320, 240, kImgRed, "centre flare"},
                  {260, 182, kImgRed, "inside the centre flare's corner"},
                  {320, 80, kImgGreen, "the sun's flare"},
                  {320, 130, kImgBlack, "between the two"},
                  {200, 240, kImgBlack, "beside the centre flare"},
                  {355, 80, kImgBlack, "beside the sun's flare"}});
}

// Added, not painted: the flare's colour sums with what the view drew.
TEST_F(CGLSunFlaresSystem, FlaresAddToTheBackground)
{
  mGroup.mnFlares = 1;
  mfFlare(mFlares[0], 0.0f, 0.2f, 1.0f, 0.0f, 0.0f);
  mfRenderOver(kImgBlue);
  mfExpectProbes({{320, 240, {255, 0, 255}, "red over blue"}, {100, 240, kImgBlue, "blue alone"}});
}
}  // namespace
