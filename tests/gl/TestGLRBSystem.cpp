// Batches drawn through the system's OpenGL (llvmpipe on Linux) and read
// back: a blended layer over a known background, and a stencil shadow
// volume with its darkening.
#include "GLImageTest.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
class CGLRBSystem : public CGLImageTest
{
protected:
  CTestEffector mEffector;

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfOpenFrame();
    // Pixel coordinates with y up, so triangles keep their winding on screen.
    gGL.glMatrixMode(GL_PROJECTION);
    gGL.glLoadIdentity();
    gGL.glOrtho(0, mpGL->mnWidth, 0, mpGL->mnHeight, -99999, 99999);
    gGL.glMatrixMode(GL_MODELVIEW);
    gGL.glLoadIdentity();
    gGL.glClearStencil(0);
    gGL.glClear(GL_STENCIL_BUFFER_BIT);
  }

  // A pixel by y-up coordinates is near `want`.
  void mfExpectNear(int x, int y, const TRGB& want, const char* what) const
  {
    EXPECT_TRUE(mfNear(x, mpGL->mnHeight - 1 - y, want)) << what;
  }
};

TEST_F(CGLRBSystem, BlendedLayerOverTheBackground)
{
  mpGL->mfClearScreen(0.0f, 0.0f, 1.0f, 1.0f, 3);
  // Fixed red at half alpha, blended by alpha, no depth test.
  mEffector.mfMake(1, mpGL->mfLoadTexture("T00/white", 0x4000, 0), 0x10065, mpGL->mfGetDrawFunc(0));
  mEffector[0].meRgbGen = eRGB_Fixed;
  const uint8_t color[4] = {255, 0, 0, 128};
  memcpy(mEffector[0].mColor, color, 4);
  mfSquare(&mEffector.mEf, 10, 10, 20, 0);
  mfRead();
  mfExpectNear(20, 20, {128, 0, 127}, "inside");
  mfExpectNear(5, 5, {0, 0, 255}, "outside");
  mfExpectNear(31, 20, {0, 0, 255}, "right of it");
}

TEST_F(CGLRBSystem, ShadowVolumeDarkensWhatItCovers)
{
  // The test display asks for 8 stencil bits, and Mesa and Wine give them.
  ASSERT_GE(mpGL->mnStencilBits, 4) << "the display has no stencil buffer";
  HostVarSet("r_Shadows", "1");
  CV_r_Shadows.mnFlags &= ~kVarModified;
  mpGL->mfClearScreen(0.0f, 0.0f, 0.0f, 1.0f, 3);
  // The floor: white, depth written, at z -100.
  STexture* white = mpGL->mfLoadTexture("T00/white", 0x4000, 0);
  mEffector.mfMake(1, white, 0x100, mpGL->mfGetDrawFunc(0));
  mfSquare(&mEffector.mEf, 0, 0, 200, -100);

  // The caster: one lit triangle at z 0, the light coming down to the
  // right, so its shadow on the floor is the triangle moved 100 to the left.
  CEffector shadowEffector{};
  CEffector* const oldShadow = gpStencilShadowEffector;
  gpStencilShadowEffector = &shadowEffector;
  SRenderObject object{};
  const float d = 1.0f / sqrtf(2.0f);
  object.mObjLightDir[0] = d;
  object.mObjLightDir[2] = d;
  mpGL->mpCurObject = &object;
  mpGL->mfRB_Start(&shadowEffector, nullptr);
  SRenderBuffer& rb = *mpGL->mpRB;
  const float caster[3][3] = {{150, 50, 0}, {190, 50, 0}, {150, 90, 0}};
  memcpy(rb.mpPositions[0], caster[0], 12);
  memcpy(rb.mpPositions[1], caster[1], 12);
  memcpy(rb.mpPositions[2], caster[2], 12);
  rb.mpIndices[0] = 0;
  rb.mpIndices[1] = 1;
  rb.mpIndices[2] = 2;
  rb.mnVerts = 3;
  rb.mnIndices = 3;
  mpGL->mfRB_End();
  mpGL->mfDarkenShadows();
  mpGL->mpCurObject = nullptr;
  gpStencilShadowEffector = oldShadow;

  mfRead();
  mfExpectNear(60, 60, {153, 153, 153}, "in the shadow");
  mfExpectNear(55, 80, {153, 153, 153}, "in the shadow, near its corner");
  mfExpectNear(20, 20, {255, 255, 255}, "beside the shadow, under the darkening quad");
  mfExpectNear(95, 80, {255, 255, 255}, "past the shadow's long side");
  mfExpectNear(170, 60, {255, 255, 255}, "under the caster itself");
  HostVarSet("r_Shadows", "0");
  CV_r_Shadows.mnFlags &= ~kVarModified;
}
}  // namespace
