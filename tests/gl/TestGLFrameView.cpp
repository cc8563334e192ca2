// Setting up a 3D view: depth slices, the first view's work, the portal clip
// plane; and hardware fog.
#include <cmath>

#include "GLRendererTest.h"
#include "RenderDll/Lumex_dll/GLFrame.h"

namespace
{
using TLines = std::vector<std::string>;

// Fixture that pins down what mfSetupView reads from the view: the scissor box, the view matrix
// and the state word. The recorded call lists then differ only by what a test changes.
class CGLViewTest : public CGLRendererTest
{
protected:
  void SetUp() override
  {
    CGLRendererTest::SetUp();
    mpGL->mnCurState = 0x100;  // the view's own word, so no state calls
    SViewState& view = mpGL->mView;
    view.mScissor[0] = 10;
    view.mScissor[1] = 20;
    view.mScissor[2] = 300;
    view.mScissor[3] = 200;
    // Every fifth element of the 16 (0, 5, 10, 15) lies on the diagonal, so this builds the
    // identity.
    for (int i = 0; i < 16; i++)
      view.mViewMatrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
  }

  // Relies on the call order of mfSetupView: glScissor is recorded first and glDepthRange second,
  // hence calls[1]. With fewer than two calls it returns a marker string, so the comparison fails
  // readably instead of indexing past the end.
  std::string mfDepthRangeOf(int clip)
  {
    // Marks the first view as done, which keeps the waiting, fog and clear calls out of the
    // recording.
    mpGL->mbViewSetThisFrame = 1;
    mFake.mfClearCalls();
    mpGL->mfSetupView(clip);
    const TLines calls = mfTakeCalls();
    return calls.size() > 1 ? calls[1] : "<no call>";
  }
};

TEST_F(CGLViewTest, DepthSlices)
{
  const struct
  {
    int mnClip;
    int mnPortalViews;
    int mbPortal;
    int mnIndex;
    const char* mszRange;
  } kCases[] = {
      {0, 0, 0, 0, "glDepthRange (0, 0.5)"},   {0, 2, 1, 1, "glDepthRange (0, 0.5)"},
      {1, 0, 0, 0, "glDepthRange (0, 1)"},     {1, 3, 0, 0, "glDepthRange (0, 0.5)"},
      {1, 1, 1, 1, "glDepthRange (0.5, 1)"},   {1, 2, 1, 1, "glDepthRange (0.5, 0.75)"},
      {1, 2, 1, 2, "glDepthRange (0.75, 1)"},  {1, 4, 1, 3, "glDepthRange (0.75, 0.875)"},
  };
  for (const auto& c : kCases)
  {
    mpGL->mView.mnPortalViews = c.mnPortalViews;
    mpGL->mView.mbPortal = c.mbPortal;
    mpGL->mView.mnPortalIndex = c.mnIndex;
    EXPECT_EQ(mfDepthRangeOf(c.mnClip), c.mszRange)
        << c.mnClip << " " << c.mnPortalViews << " " << c.mbPortal << " " << c.mnIndex;
  }
}

// Waiting, fog and clearing happen for the first view of a frame only.
TEST_F(CGLViewTest, FirstViewWaitsFogsAndClears)
{
  // The clear mask is a sum of bits: depth 0x100 and, from these two variables, colour 0x4000 and
  // stencil 0x400, together 0x4500.
  HostVarSet("r_SkyFlat", "1");
  HostVarSet("r_Shadows", "1");
  // Starting from the 2D word forces a real transition. Depth writes must be back on before
  // glClear, because OpenGL leaves the depth buffer alone while the depth mask is off.
  mpGL->mnCurState = kState2D;
  mpGL->mfSetupView(1);
  EXPECT_EQ(mfTakeCalls(), (TLines{"glScissor (10, 20, 300, 200)", "glDepthRange (0, 1)", "glDisable (0xbe2)",
                                   "glDepthMask (1)", "glEnable (0xb71)", "glFinish ()", "glDisable (0xb60)",
                                   "glClearColor (0.8, 0.7, 0.4, 1)", "glClear (0x4500)", "glColor4f (1, 1, 1, 1)",
                                   "glDisable (0x3000)", "glLoadMatrixf (MEM)"}));
  // The flag is not touched here: the first call has set it and left the view's state word in
  // force, so only the per-view calls remain.
  mpGL->mfSetupView(1);
  EXPECT_EQ(mfTakeCalls(), (TLines{"glScissor (10, 20, 300, 200)", "glDepthRange (0, 1)", "glDisable (0x3000)",
                                   "glLoadMatrixf (MEM)"}));
}

TEST_F(CGLViewTest, FirstViewClearsWhatTheVariablesAsk)
{
  // mFirst holds just the calls that vary. Depth (0x100) is cleared in each case; overdraw
  // measuring adds stencil (0x400) and a flat sky adds colour (0x4000) with its clear colour.
  const struct
  {
    const char* mszFinish;
    const char* mszOverdraw;
    const char* mszSkyFlat;
    TLines mFirst;
  } kCases[] = {
      {"0", "0", "0", {"glDisable (0xb60)", "glClear (0x100)"}},
      {"1", "1", "0", {"glFinish ()", "glDisable (0xb60)", "glClear (0x500)"}},
      {"0", "0", "1", {"glDisable (0xb60)", "glClearColor (0.8, 0.7, 0.4, 1)", "glClear (0x4100)"}},
  };
  for (const auto& c : kCases)
  {
    HostVarSet("gl_Finish", c.mszFinish);
    HostVarSet("r_MeasureOverdraw", c.mszOverdraw);
    HostVarSet("r_SkyFlat", c.mszSkyFlat);
    // Makes the next view the first of a frame again; otherwise the second and third cases would
    // record no clear.
    mpGL->mbViewSetThisFrame = 0;
    mpGL->mfSetupView(1);
    TLines expected = {"glScissor (10, 20, 300, 200)", "glDepthRange (0, 1)"};
    expected.insert(expected.end(), c.mFirst.begin(), c.mFirst.end());
    expected.insert(expected.end(), {"glColor4f (1, 1, 1, 1)", "glDisable (0x3000)", "glLoadMatrixf (MEM)"});
    EXPECT_EQ(mfTakeCalls(), expected) << c.mszFinish << c.mszOverdraw << c.mszSkyFlat;
  }
}

// glClipPlane transforms its equation by the modelview matrix current at the call. The equation is
// already in eye space, so the identity has to be loaded first and the view matrix only
// afterwards.
TEST_F(CGLViewTest, PortalViewSetsClipPlaneInEyeSpace)
{
  mpGL->mbViewSetThisFrame = 1;
  mpGL->mView.mbPortal = 1;
  mpGL->mView.mnPortalViews = 1;
  mpGL->mView.mnPortalIndex = 1;
  mpGL->mfSetupView(1);
  EXPECT_EQ(mfTakeCalls(), (TLines{"glScissor (10, 20, 300, 200)", "glDepthRange (0.5, 1)", "glLoadIdentity ()",
                                   "glClipPlane (0x3000, MEM)", "glEnable (0x3000)", "glLoadMatrixf (MEM)"}));
}

// Worked by hand: the equation must vanish on eye-space points of the plane
// and be positive on the kept side.
TEST(GLPlaneToEye, TranslatedAndRotatedViews)
{
  // The input plane is a normal and a distance (n.x = d), the result an equation (n.x + d = 0), so
  // the sign of the last term flips even for the identity. Matrices are column by column, with the
  // translation in elements 12 to 14. In the first case z_e = -8 gives z_e + 8 = 0, which is +8 at
  // the eye, on the kept side.
  const struct
  {
    const char* mszWhat;
    float mView[16];
    float mPlane[4];
    double mEye[4];
  } kCases[] = {
      // Eye at z = 10 looking down -z: x_e = x_w - (0, 0, 10). The plane z = 2
      // becomes z_e = -8.
      {"translation",
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1},
       {0, 0, 1, 2},
       {0, 0, 1, 8}},
      // A quarter turn about z: x_e = -y_w, y_e = x_w (columns (0,1,0), (-1,0,0)).
      // The plane x = 3 becomes y_e = 3.
      {"rotation", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 3}, {0, 1, 0, -3}},
      {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, -1, 0, 5}, {0, -1, 0, -5}},
  };
  for (const auto& c : kCases)
  {
    double eye[4];
    GLPlaneToEye(c.mPlane, c.mView, eye);
    for (int i = 0; i < 4; i++)
      EXPECT_NEAR(eye[i], c.mEye[i], 1e-6) << c.mszWhat << " " << i;
  }
}

TEST_F(CGLViewTest, FogModes)
{
  // The exponential modes send the density divided by 10000, so 2.0 arrives as 0.0002. A null
  // name, an unknown name, "None" and gl_NoHWfog all end in the same single disable.
  const struct
  {
    const char* mszMode;
    float mfDensity;
    const char* mszNoHWfog;
    TLines mCalls;
  } kCases[] = {
      {"Linear",
       0.5f,
       "0",
       {"glFogi (0xb65, 9729)", "glFogf (0xb63, 1)", "glFogf (0xb64, 5000)", "glEnable (0xb60)",
        "glHint (0xc54, 0x1102)", "glFogfv (0xb66, MEM)"}},
      {"Exp", 2.0f, "0",
       {"glFogi (0xb65, 2048)", "glFogf (0xb62, 0.0002)", "glEnable (0xb60)", "glHint (0xc54, 0x1102)",
        "glFogfv (0xb66, MEM)"}},
      {"exp2", 3.0f, "0",
       {"glFogi (0xb65, 2049)", "glFogf (0xb62, 0.0003)", "glEnable (0xb60)", "glHint (0xc54, 0x1102)",
        "glFogfv (0xb66, MEM)"}},
      {"Linear", 0.5f, "1", {"glDisable (0xb60)"}},
      {"None", 0.5f, "0", {"glDisable (0xb60)"}},
      {"Thick", 0.5f, "0", {"glDisable (0xb60)"}},
      {nullptr, 0.5f, "0", {"glDisable (0xb60)"}},
  };
  for (const auto& c : kCases)
  {
    HostVarSet("gl_NoHWfog", c.mszNoHWfog);
    const SFogParams fog = {c.mszMode, {0.25f, 0.5f, 0.75f}, c.mfDensity};
    // Any value but -1 will do; it shows that mfSetFog itself resets the key.
    mpGL->mnFogKey = 7;
    mpGL->mfSetFog(&fog);
    EXPECT_EQ(mpGL->mnFogKey, -1);
    EXPECT_EQ(mfTakeCalls(), TLines{}) << "kept for the next first view";
    mpGL->mfSetupFog();
    EXPECT_EQ(mfTakeCalls(), c.mCalls) << (c.mszMode ? c.mszMode : "null");
  }
  mpGL->mfSetFog(nullptr);
  EXPECT_EQ(mpGL->meFogMode, eFogNone);
}
}  // namespace
