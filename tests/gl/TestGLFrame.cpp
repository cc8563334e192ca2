// A frame's begin and end on the GL side: draw buffers, overdraw, the order of
// the variable reactions, the error check and the swap.
#include <algorithm>

#include "GLRendererTest.h"
#include "RenderDll/Common/Textures/Texture.h"

namespace
{
using TLines = std::vector<std::string>;

// The calls of the 2D set-up when the cached state word and culling already match, so the blend,
// depth mask and cull calls that Set2DCallsInOrder expects are absent here. The projection puts 0
// at the top and 480 at the bottom, so y grows downwards in pixels.
const TLines k2DLines = {"glViewport (0, 0, 640, 480)",
                         "glScissor (0, 0, 640, 480)",
                         "glMatrixMode (0x1701)",
                         "glLoadIdentity ()",
                         "glOrtho (0, 640, 480, 0, -99999, 99999)",
                         "glMatrixMode (0x1700)",
                         "glLoadIdentity ()",
                         "glDisable (0x3000)",
                         "glDepthRange (0, 1)",
                         "glColor4f (1, 1, 1, 1)"};

// Keeps the parts in the order given, because the tests compare the order of the calls as well as
// their content.
TLines Concat(std::initializer_list<TLines> parts)
{
  TLines all;
  for (const TLines& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Returns the whole log from its start on each call, not just what was added since the last one.
// The file must be open for reading and writing, and the flush comes first so that buffered text
// is in the file before it is read.
std::string ReadAll(FILE* file)
{
  fflush(file);
  rewind(file);
  std::string text;
  char buffer[256];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;)
    text.append(buffer, n);
  fseek(file, 0, SEEK_END);  // writing may follow
  return text;
}

// Starts from a renderer whose cached state already suits 2D drawing, so an expected list holds
// only what the tested call adds. Tests that need another start overwrite the cached values
// themselves.
class CGLFrameTest : public CGLRendererTest
{
protected:
  void SetUp() override
  {
    CGLRendererTest::SetUp();
    // The 2D state word is in force and culling is off, as after the first
    // frame; only the set-up's own calls remain.
    mpGL->mnCurState = kState2D;
    mpGL->mnCurCull = kCullNone;
    // Enough bits for the overdraw counter; the test of refused measurements lowers the number.
    mpGL->mnStencilBits = 8;
    // Only a mark to recognise: the swap tests look for it as 0xdc in the logged swap calls.
    mpGL->mGLC.mhDC = reinterpret_cast<void*>(uintptr_t(0xdc));
  }

  // Runs one frame begin and returns its calls alone, since calls logged earlier are dropped
  // first. Variables must be set before it, because their reactions run inside the begin.
  TLines mfBegin(float eye = 0)
  {
    mpGL->mfEye = eye;
    mFake.mfClearCalls();
    mpGL->mfBeginFrame();
    return mfTakeCalls();
  }
};

TEST_F(CGLFrameTest, Set2DCallsInOrder)
{
  // Both cached values are moved away from what 2D needs, which forces the blend, depth mask and
  // cull calls that the other tests do not see.
  mpGL->mnCurState = kStateInitial;
  mpGL->mnCurCull = kCullFront;
  mpGL->mfSet2D();
  EXPECT_EQ(mfTakeCalls(), Concat({{"glViewport (0, 0, 640, 480)", "glScissor (0, 0, 640, 480)",
                                    "glMatrixMode (0x1701)", "glLoadIdentity ()",
                                    "glOrtho (0, 640, 480, 0, -99999, 99999)", "glMatrixMode (0x1700)",
                                    "glLoadIdentity ()", "glEnable (0xbe2)", "glBlendFunc (0x302, 0x303)",
                                    "glDepthMask (0)", "glDisable (0xb44)", "glDisable (0x3000)",
                                    "glDepthRange (0, 1)", "glColor4f (1, 1, 1, 1)"}}));
  EXPECT_EQ(mpGL->mnCurState, kState2D);
}

// A left eye (-1) selects the back left buffer even without stereo, while a right eye (1) needs
// stereo for the back right one and otherwise falls to the plain back buffer. The variable counts
// only for eye 0 in these cases: GL_FRONT in either letter case gives the front buffer, and a
// different name such as GL_LEFT gives the back one.
TEST_F(CGLFrameTest, DrawBufferFromTheEye)
{
  const struct
  {
    float mfEye;
    const char* mszDrawBuffer;
    int mbStereo;
    const char* mszCall;
  } kCases[] = {
      {-1, "GL_BACK", 0, "glDrawBuffer (0x402)"},  {-1, "GL_BACK", 1, "glDrawBuffer (0x402)"},
      {1, "GL_BACK", 1, "glDrawBuffer (0x403)"},   {1, "GL_BACK", 0, "glDrawBuffer (0x405)"},
      {1, "GL_FRONT", 0, "glDrawBuffer (0x405)"},  {0, "GL_FRONT", 0, "glDrawBuffer (0x404)"},
      {0, "gl_front", 0, "glDrawBuffer (0x404)"},  {0, "GL_BACK", 1, "glDrawBuffer (0x405)"},
      {0, "GL_LEFT", 0, "glDrawBuffer (0x405)"},
  };
  for (const auto& c : kCases)
  {
    HostVarSet("gl_DrawBuffer", c.mszDrawBuffer);
    mpGL->mGLC.mbStereo = c.mbStereo;
    mpGL->mfEye = c.mfEye;
    mpGL->mfSelectDrawBuffer();
    EXPECT_EQ(mfTakeCalls(), TLines{c.mszCall}) << c.mfEye << " " << c.mszDrawBuffer << " " << c.mbStereo;
  }
}

TEST_F(CGLFrameTest, BeginFrameWithoutChanges)
{
  EXPECT_EQ(mfBegin(), Concat({{"glDrawBuffer (0x405)"}, k2DLines}));
  // The clear follows the 2D set-up and covers colour only: 0x4000 is the colour buffer bit.
  HostVarSet("gl_Clear", "1");
  EXPECT_EQ(mfBegin(), Concat({{"glDrawBuffer (0x405)"}, k2DLines, {"glClear (0x4000)"}}));
}

TEST_F(CGLFrameTest, BeginFrameBannerGoesToTheCallLog)
{
  // The log file is put in place by hand, so it is already open when the begin starts and receives
  // the banner.
  mpGL->mpLogFile = tmpfile();
  ASSERT_NE(mpGL->mpLogFile, nullptr);
  mfBegin();
  EXPECT_EQ(ReadAll(mpGL->mpLogFile), "***********************************\n"
                                      "*********** BeginFrame ************\n"
                                      "***********************************\n");
  fclose(mpGL->mpLogFile);
  // The test closed the file itself, so the renderer must not keep the stale pointer.
  mpGL->mpLogFile = nullptr;
}

// The stencil function is GL_ALWAYS, so the first operation, keep, does not come into play. The
// other two increment, which counts a fragment whether it passes the depth test or fails it.
const TLines kCountFragments = {"glEnable (0xb90)", "glStencilMask (0xffffffff)", "glClearStencil (0)",
                                "glStencilFunc (0x207, 0, 0xffffffff)", "glStencilOp (0x1e00, 0x1e02, 0x1e02)"};

// The stencil set-up is repeated each frame while the variable is on and comes before the draw
// buffer is chosen. Switching it off costs one glDisable, in the frame that sees the change, and
// the frame after that makes no stencil call.
TEST_F(CGLFrameTest, OverdrawCountsEveryFrameUntilSwitchedOff)
{
  HostVarSet("r_MeasureOverdraw", "1");
  for (int frame = 0; frame < 2; frame++)
    EXPECT_EQ(mfBegin(), Concat({kCountFragments, {"glDrawBuffer (0x405)"}, k2DLines})) << frame;
  HostVarSet("r_MeasureOverdraw", "0");
  EXPECT_EQ(mfBegin(), Concat({{"glDisable (0xb90)", "glDrawBuffer (0x405)"}, k2DLines}));
  EXPECT_EQ(mfBegin(), Concat({{"glDrawBuffer (0x405)"}, k2DLines}));
}

// A refused request sets the variable back to 0 and logs the reason. With 0 bits and shadows on
// both reasons could apply, and the message about the bits is the one expected.
TEST_F(CGLFrameTest, OverdrawTheDisplayCannotMeasureIsSwitchedOff)
{
  const struct
  {
    int mnStencilBits;
    const char* mszShadows;
    const char* mszMessage;
  } kCases[] = {
      {3, "0", "not enough stencil bits to measure overdraw: 3\n"},
      {0, "1", "not enough stencil bits to measure overdraw: 0\n"},
      {8, "1", "Stencil shadows and overdraw measurement are mutually exclusive\n"},
  };
  for (const auto& c : kCases)
  {
    mHost.mLog.mfClear();
    mpGL->mnStencilBits = c.mnStencilBits;
    HostVarSet("r_Shadows", c.mszShadows);
    HostVarSet("r_MeasureOverdraw", "1");
    const TLines calls = mfBegin();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "glEnable (0xb90)"), 0) << c.mszMessage;
    EXPECT_TRUE(mHost.mLog.mfContains(c.mszMessage, 3)) << c.mszMessage;
    // Writing 0 back is itself a change of the variable. If its mark stayed, the next begin would
    // take it for a switch-off and disable a stencil test that was not enabled.
    EXPECT_EQ(CV_r_MeasureOverdraw.mnValue, 0);
    EXPECT_EQ(CV_r_MeasureOverdraw.mnFlags & kVarModified, 0) << "the write-back's mark is taken";
    // With its mark gone the next frame leaves the stencil test alone.
    const TLines next = mfBegin();
    EXPECT_EQ(std::count(next.begin(), next.end(), "glDisable (0xb90)"), 0) << c.mszMessage;
  }
}

// Offers the swap control extension, so that a changed gl_SwapInterval can reach
// wglSwapIntervalEXT.
class CGLFrameSwapControlTest : public CGLFrameTest
{
protected:
  const char* mfExtensions() const override { return "WGL_EXT_swap_control"; }
};

// Changed variables react between the draw buffer and the 2D set-up; the sky
// colour, the swap interval and the gamma curve all follow their variables.
TEST_F(CGLFrameSwapControlTest, ReactionsRunBetweenDrawBufferAnd2D)
{
  // The colour in force before any begin has run.
  const float kDefaultSky[4] = {0.8f, 0.7f, 0.4f, 1.0f};
  for (int i = 0; i < 4; i++)
    EXPECT_FLOAT_EQ(mpGL->mSkyColor[i], kDefaultSky[i]);

  HostVarSet("r_SkyColor", "Red");
  HostVarSet("gl_SwapInterval", "1");
  HostVarSet("vid_gamma", "2");
  // Three variables changed but only the interval shows up as a call: the sky colour and the gamma
  // curve are checked through the renderer's own fields.
  EXPECT_EQ(mfBegin(), Concat({{"glDrawBuffer (0x405)", "wglSwapIntervalEXT (1)"}, k2DLines}));
  const float kRed[4] = {1, 0, 0, 1};
  for (int i = 0; i < 4; i++)
    EXPECT_FLOAT_EQ(mpGL->mSkyColor[i], kRed[i]);
  // An unchanged curve would map 128 to itself, so a greater value shows that the table was
  // rebuilt.
  EXPECT_GT(mpGL->mGammaTable[128], 128) << "vid_gamma 2 brightens the middle";

  // A stereo display keeps the driver's interval.
  mpGL->mGLC.mbStereo = 1;
  // The value differs from the 1 set before, so the absent call comes from the stereo flag and not
  // from an unchanged variable.
  HostVarSet("gl_SwapInterval", "2");
  EXPECT_EQ(mfBegin(), Concat({{"glDrawBuffer (0x405)"}, k2DLines}));
}

// The sky colour is read as scripts read colours: every name of the colour
// table (not only the plain ones), a scale after a name, and numbers held
// to 0-1.
TEST_F(CGLFrameTest, SkyColourNamesAndNumbers)
{
  // Components left out become 1, so "0.5 0.25" gives 0.5, 0.25, 1, 1. An unknown name gives full
  // white, which differs from the table's own White at 0.988235. A scale leaves alpha alone:
  // "Red*0.5" ends with alpha 1. Out-of-range numbers are clamped, so 2 becomes 1 and -1 becomes
  // 0.
  const struct
  {
    const char* mszText;
    float mColor[4];
  } kCases[] = {
      {"black", {0, 0, 0, 1}},           {"White", {0.988235f, 0.988235f, 0.988235f, 1}},
      {"0.5 0.25", {0.5f, 0.25f, 1, 1}}, {"0.1 0.2 0.3 0.4", {0.1f, 0.2f, 0.3f, 0.4f}},
      {"NoSuchColour", {1, 1, 1, 1}},    {"SkyBlue", {0.196078f, 0.6f, 0.8f, 1}},
      {"darkwood", {0.05f, 0.01f, 0.005f, 1}}, {"YellowGreen", {0.6f, 0.8f, 0.196078f, 1}},
      {"Red*0.5", {0.5f, 0, 0, 1}},      {"2 -1 0.5", {1, 0, 0.5f, 1}},
  };
  for (const auto& c : kCases)
  {
    HostVarSet("r_SkyColor", c.mszText);
    mfBegin();
    for (int i = 0; i < 4; i++)
      EXPECT_FLOAT_EQ(mpGL->mSkyColor[i], c.mColor[i]) << c.mszText << " " << i;
  }
}

// The call log opens after the 2D set-up, so the frame that switches it on
// logs from its end banner on.
TEST_F(CGLFrameTest, CallLogFollowsGlLogAtTheEndOfTheFrameBegin)
{
  // Declared before logging starts, so it outlives the log file, which the begin at the end of the
  // test lets go of.
  CTempCurrentDir dir("tavro_frame_log");
  HostVarSet("gl_Log", "1");
  mfBegin();
  ASSERT_NE(mpGL->mpLogFile, nullptr);
  EXPECT_EQ(ReadAll(mpGL->mpLogFile).find("BeginFrame"), std::string::npos);
  mpGL->mfEndFrame();
  EXPECT_NE(ReadAll(mpGL->mpLogFile).find("************ EndFrame *************\n"
                                          "***********************************\n\n\n"),
            std::string::npos);
  HostVarSet("gl_Log", "0");
  mfBegin();
  EXPECT_EQ(mpGL->mpLogFile, nullptr);
}

// Codes without a name give an empty string, not null, so the result can go straight into a
// message.
TEST_F(CGLFrameTest, ErrorNames)
{
  const struct
  {
    unsigned mnCode;
    const char* mszName;
  } kNames[] = {{0, "no error"},          {0x500, "invalid enum"},    {0x501, "invalid value"},
                {0x502, "invalid operation"}, {0x503, "stack overflow"}, {0x504, "stack underflow"},
                {0x505, "out of memory"},     {0x506, ""},               {0xFFFF, ""}};
  for (const auto& n : kNames)
    EXPECT_STREQ(CRender3DOpenGL::mfGetGLErrorName(n.mnCode), n.mszName) << n.mnCode;
}

// The error check comes before the swap, and gl_Finish governs only the wait. The driver pixel
// format flag chooses between wglSwapBuffers and the system's SwapBuffers.
TEST_F(CGLFrameTest, EndFrameWaitsChecksAndSwaps)
{
  mpGL->mfEndFrame();
  EXPECT_EQ(mfTakeCalls(), (TLines{"glFinish ()", "glGetError ()", "SwapBuffers (0xdc)"}));

  HostVarSet("gl_Finish", "0");
  mpGL->mGLC.mbDriverPixelFormat = 1;
  mpGL->mfEndFrame();
  EXPECT_EQ(mfTakeCalls(), (TLines{"glGetError ()", "wglSwapBuffers (0xdc)"}));

  // Drawing into the front buffer shows the frame without a swap.
  HostVarSet("gl_DrawBuffer", "GL_FRONT");
  mpGL->mfEndFrame();
  EXPECT_EQ(mfTakeCalls(), (TLines{"glGetError ()"}));
}

// The flag replaces the glFinish of the frame end. The next begin clears it, so a later frame
// without a view waits again.
TEST_F(CGLFrameTest, AFrameWithAViewHasWaitedAlready)
{
  mpGL->mbViewSetThisFrame = 1;
  mpGL->mfEndFrame();
  EXPECT_EQ(mfTakeCalls(), (TLines{"glGetError ()", "SwapBuffers (0xdc)"}));
  mfBegin();
  EXPECT_EQ(mpGL->mbViewSetThisFrame, 0);
}

// The fatal error leaves mfEndFrame by an exception, which is why the calls stop at glGetError.
TEST_F(CGLFrameTest, PendingErrorIsFatalUnlessIgnored)
{
  mFake.mfConfigure("error", "0x502");
  EXPECT_THROW(mpGL->mfEndFrame(), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "Tavro OpenGL Error: invalid operation\n");
  EXPECT_EQ(mfTakeCalls(), (TLines{"glFinish ()", "glGetError ()"})) << "no swap after the error";

  HostVarSet("gl_Ignore_Errors", "1");
  mFake.mfConfigure("error", "0x505");
  mpGL->mfEndFrame();
  EXPECT_EQ(mfTakeCalls(), (TLines{"glFinish ()", "SwapBuffers (0xdc)"})) << "the error is not even asked for";
}

// Both swaps are made to fail. The first frame end must return normally, as the result of the
// system swap is ignored; with the driver pixel format the same failure is fatal.
TEST_F(CGLFrameTest, FailedDriverSwapIsFatalAndSystemSwapIsNotChecked)
{
  mFake.mfConfigure("fail", "SwapBuffers");
  mFake.mfConfigure("fail", "wglSwapBuffers");
  mpGL->mfEndFrame();
  mpGL->mGLC.mbDriverPixelFormat = 1;
  EXPECT_THROW(mpGL->mfEndFrame(), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "CRender3DOpenGL::mfSwapBuffers - SwapBuffers failed");
}

// A renderer opened without a display has no driver: frames still begin and
// end (variables react) and the direct drawing draws nothing.
TEST_F(CGLFrameTest, WithoutADriverFramesRunAndNothingIsDrawn)
{
  // The driver goes away only after the set-up, so each call below meets a renderer without GL
  // functions.
  GLUnbindAll();
  HostVarSet("r_SkyColor", "Blue");
  mpGL->mfBeginFrame();
  EXPECT_FLOAT_EQ(mpGL->mSkyColor[2], 1.0f);
  EXPECT_FLOAT_EQ(mpGL->mSkyColor[0], 0.0f);
  mpGL->mfSetupView(1);
  mpGL->mfClearScreen(0, 0, 0, 0, 3);
  const float points[3] = {};
  mpGL->mfDrawPoints(points, 1, nullptr, 1);
  mpGL->mfDrawLineStrip(points, 1, nullptr, 1);
  STexture tex{};
  tex.mnWidth = tex.mnHeight = 8;
  // The picture functions report 0 here, where a drawn picture gives 1.
  EXPECT_EQ(mpGL->mfDrawPicForTex(&tex, 0, 0, 8, 8, 1), 0);
  EXPECT_EQ(mpGL->mfDrawPicForTex(0, 0, 8, 8, 1), 0);
  const int rect[4] = {0, 0, 8, 8};
  EXPECT_EQ(mpGL->mfDrawPartialPicForTex(&tex, rect, rect, nullptr, 1), 0);
  uint8_t pixel[4] = {1, 2, 3, 4};
  // A frame of one pixel fits the four-byte buffer, and the unchanged first byte shows that
  // nothing was read into it.
  mpGL->mnWidth = mpGL->mnHeight = 1;
  mpGL->mfReadPixels(pixel);
  EXPECT_EQ(pixel[0], 1);
  mpGL->mfEndFrame();
  EXPECT_EQ(mfTakeCalls(), TLines{});
}
}  // namespace
