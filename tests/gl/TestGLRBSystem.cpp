// Batches drawn through the system's OpenGL (llvmpipe on Linux) and read
// back: a blended layer over a known background, and a stencil shadow
// volume with its darkening.
#include "GLOpenTest.h"
#include "GLRBTest.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
class CGLRBSystem : public CGLOpenTest
{
protected:
  CTestEffector mEffector;
  std::vector<uint8_t> mFrame;

  void SetUp() override
  {
    CGLOpenTest::SetUp();
    mfUseSystemLibrary();
    ASSERT_EQ(mfOpen("Lumex.opengl32"), 1) << mHost.mLog.mfLastFatal();
    mpGL->mfEye = 0;
    mpGL->mfBeginFrame();
    // Pixel coordinates with y up, so triangles keep their winding on screen.
    gGL.glMatrixMode(GL_PROJECTION);
    gGL.glLoadIdentity();
    gGL.glOrtho(0, mpGL->mnWidth, 0, mpGL->mnHeight, -99999, 99999);
    gGL.glMatrixMode(GL_MODELVIEW);
    gGL.glLoadIdentity();
    gGL.glClearStencil(0);
    gGL.glClear(GL_STENCIL_BUFFER_BIT);
  }

  // A batch of one square with corners (x, y) and (x + size, y + size) at
  // depth z, counter-clockwise seen from the viewer.
  void mfSquare(CEffector* ef, float x, float y, float size, float z)
  {
    mpGL->mfRB_Start(ef, nullptr);
    SRenderBuffer& rb = *mpGL->mpRB;
    const float corners[4][2] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    for (int i = 0; i < 4; i++)
    {
      rb.mpPositions[i][0] = corners[i][0];
      rb.mpPositions[i][1] = corners[i][1];
      rb.mpPositions[i][2] = z;
      rb.mpBaseTexCoords[i][0] = rb.mpBaseTexCoords[i][1] = 0.5f;
    }
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    memcpy(rb.mpIndices, indices, sizeof indices);
    rb.mnVerts = 4;
    rb.mnIndices = 6;
    mpGL->mfRB_End();
  }

  void mfReadBack()
  {
    mFrame.assign(size_t(mpGL->mnWidth * mpGL->mnHeight) * 4, 0);
    mpGL->mfReadPixels(mFrame.data());
  }

  // A pixel by y-up coordinates (the frame is read top row first).
  std::vector<int> mfPixel(int x, int y) const
  {
    const uint8_t* at = &mFrame[size_t((mpGL->mnHeight - 1 - y) * mpGL->mnWidth + x) * 4];
    return {at[0], at[1], at[2]};
  }

  static void mfExpectNear(const std::vector<int>& got, const std::vector<int>& want, const char* what)
  {
    for (size_t i = 0; i < want.size(); i++)
      EXPECT_NEAR(got[i], want[i], 2) << what << " channel " << i;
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
  mfReadBack();
  mfExpectNear(mfPixel(20, 20), {128, 0, 127}, "inside");
  mfExpectNear(mfPixel(5, 5), {0, 0, 255}, "outside");
  mfExpectNear(mfPixel(31, 20), {0, 0, 255}, "right of it");
  mpGL->mfEndFrame();
}

TEST_F(CGLRBSystem, ShadowVolumeDarkensWhatItCovers)
{
  if (mpGL->mnStencilBits < 4)
    GTEST_SKIP() << "the display has no stencil buffer";
  HostVarSet("r_Shadows", "1");
  CV_r_Shadows.mnFlags &= ~kVarModified;
  mpGL->mfState(0x100);  // depth writes on, or the depth buffer is not cleared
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

  mfReadBack();
  mfExpectNear(mfPixel(60, 60), {153, 153, 153}, "in the shadow");
  mfExpectNear(mfPixel(55, 80), {153, 153, 153}, "in the shadow, near its corner");
  mfExpectNear(mfPixel(20, 20), {255, 255, 255}, "beside the shadow, under the darkening quad");
  mfExpectNear(mfPixel(95, 80), {255, 255, 255}, "past the shadow's long side");
  mfExpectNear(mfPixel(170, 60), {255, 255, 255}, "under the caster itself");
  HostVarSet("r_Shadows", "0");
  CV_r_Shadows.mnFlags &= ~kVarModified;
  mpGL->mfEndFrame();
}
}  // namespace
