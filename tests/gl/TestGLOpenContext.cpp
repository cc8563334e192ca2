// The pixel format and context of the window, and the display mode: which
// formats are taken, the retry without alpha, stereo, full screen falling
// back to a window and the safe 640x480 mode.
#include "GLOpenTest.h"
#include "RenderDll/Platform/PlatformWindow.h"

namespace
{
const char* const kNoAcceleration = "No hardware acceleration enabled\n";
const char* const kAssumeNoAlpha = "Assume AlphaBits = 0\n";
const char* const kChoose = "Choose 1 pixel format\n";

// The device context a recorded pixel-format call went to.
std::string DCOf(const std::string& call)
{
  const size_t open = call.find('(');
  return call.substr(open + 1, call.find(',') - open - 1);
}

class CGLOpenContext : public CGLOpenTest
{
protected:
  // Through the system's library ("opengl32"): the pixel-format functions
  // that are not the library's own.
  int mfOpenThroughSystemLibrary() { return mfOpenVia(true); }

  // fakegl as the system's library or as a driver of its own (and then the
  // fallback to the standard name fails).
  int mfOpenVia(bool systemLibrary)
  {
    GLSetSystemLibrary(systemLibrary ? mFakePath.c_str() : kNoSystemLibrary);
    return systemLibrary ? mfOpen("Lumex.opengl32") : mfOpen(mfFakeDevice());
  }

  // The messages of the first attempt at a context after the listing of the
  // device's formats (which ends in an empty line), up to `until`.
  TLines mfFirstAttempt(const std::string& until) const
  {
    const TLines lines = mfLines();
    auto listing = std::find(lines.begin(), lines.end(), "\n");
    if (listing == lines.end())
      return {};
    return mfBetween(TLines(listing + 1, lines.end()), "\n", until);
  }
};

// The software renderer of the system library is taken only from a format
// that draws through GDI or when software is allowed; a driver with its own
// pixel formats never offers it acceptably.
TEST_F(CGLOpenContext, SoftwareRendererIsTakenOnlyWhenAccepted)
{
  const struct
  {
    bool mbSystemLibrary;
    const char* mszFlags;
    const char* mszAllowSoftware;
    const char* mszRenderer;
    bool mbOpens;
  } cases[] = {
      {true, "0x25", "0", "GDI Generic", false},  {true, "0x35", "0", "GDI Generic", true},
      {true, "0x25", "1", "GDI Generic", true},   {false, "0x35", "1", "gdi generic", false},
      {false, "0x25", "0", "GDI Generic 2", true}, {true, "0x25", "0", "fakegl renderer", true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.mszRenderer) + " flags " + c.mszFlags + " allow " + c.mszAllowSoftware +
                 (c.mbSystemLibrary ? " system" : " driver"));
    mHost.mLog.mfClear();
    mfResetHostVariables();
    mFake.mfConfigure("pf.flags", c.mszFlags);
    mFake.mfConfigure("GL_RENDERER", c.mszRenderer);
    HostVarSet("gl_AllowSoftware", c.mszAllowSoftware);
    const int opened = mfOpenVia(c.mbSystemLibrary);
    EXPECT_EQ(opened, c.mbOpens ? 1 : 0);
    EXPECT_EQ(mHost.mLog.mfContains(kNoAcceleration, 4), !c.mbOpens);
    mpGL->mfClose(0);
  }
}

// Refused with alpha bits: once more without them, in a new window, since a
// window takes only one pixel format.
TEST_F(CGLOpenContext, RefusedRendererIsRetriedWithoutAlphaInANewWindow)
{
  mFake.mfConfigure("GL_RENDERER", "GDI Generic");
  EXPECT_EQ(mfOpenThroughSystemLibrary(), 0);
  EXPECT_EQ(mfFirstAttempt("InitGL failed\n"),
            (TLines{"\n", kChoose, kNoAcceleration, kAssumeNoAlpha, kChoose, kNoAcceleration, "InitGL failed\n"}));
  EXPECT_STREQ(HostVarString("vid_alphadepth"), "0");

  const TLines choose = mfCallsOf("ChoosePixelFormat");
  const TLines set = mfCallsOf("SetPixelFormat");
  ASSERT_GE(set.size(), 2u);
  ASSERT_GE(choose.size(), 2u);
  EXPECT_NE(choose[0].find("alpha=8"), std::string::npos);
  EXPECT_NE(choose[1].find("alpha=0"), std::string::npos);
  EXPECT_NE(DCOf(set[0]), DCOf(set[1])) << "the second format goes to a new window";
  EXPECT_EQ(DCOf(choose[1]), DCOf(set[1]));
  // Each refused context is deleted.
  EXPECT_EQ(mfCallsOf("wglDeleteContext").size(), mfCallsOf("wglCreateContext").size());
  // The safe mode fails the same way, and so does the open.
  EXPECT_TRUE(mHost.mLog.mfContains("CRender3DOpenGL::mfSetMode - could not revert to safe mode\n", 4));
  EXPECT_TRUE(mHost.mLog.mfContains("CRender3DOpenGL::mfOpen() - mfSetMode failed\n", 4));
  EXPECT_EQ(mpGL->mGLC.mhWnd, nullptr);
  EXPECT_EQ(mHost.mhWnd, nullptr);
}

// A choice or a setting that fails is retried without alpha in the same
// window (no format was set on it); without alpha bits the context fails.
TEST_F(CGLOpenContext, FailedChoiceIsRetriedWithoutAlpha)
{
  const struct
  {
    bool mbSystemLibrary;
    const char* mszKey;
    const char* mszValue;
    const char* mszCall;
    const char* mszMessage;
    bool mbOpens;
  } cases[] = {
      {false, "pf.refuse_alpha", "1", "wglChoosePixelFormat",
       "CRender3DOpenGL::mfInitGLContext - wglChoosePixelFormat failed\n", true},
      {true, "pf.refuse_alpha", "1", "ChoosePixelFormat",
       "CRender3DOpenGL::mfInitGLContext - ChoosePixelFormat failed\n", true},
      {false, "fail", "wglSetPixelFormat", "wglSetPixelFormat",
       "CRender3DOpenGL::mfInitGLContext - wglSetPixelFormat failed\n", false},
      {true, "fail", "SetPixelFormat", "SetPixelFormat", "CRender3DOpenGL::mfInitGLContext - SetPixelFormat failed\n",
       false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mszMessage);
    mHost.mLog.mfClear();
    mfResetHostVariables();
    mFake.mfReset();
    mFake.mfConfigure(c.mszKey, c.mszValue);
    mFake.mfConfigure("pf.alpha", "0");
    const int opened = mfOpenVia(c.mbSystemLibrary);
    EXPECT_EQ(opened, c.mbOpens ? 1 : 0);
    const TLines second =
        c.mbOpens ? TLines{kChoose, "PIXELFORMAT: Color(32 bits) Alpha(0 bits) Z(24 bits) Stencil(8 bits)\n"}
                  : TLines{c.mszMessage, "InitGL failed\n"};
    TLines expected = {"\n", c.mszMessage, kAssumeNoAlpha};
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(mfFirstAttempt(second.back()), expected);
    const TLines calls = mfCallsOf(c.mszCall);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(DCOf(calls[0]), DCOf(calls[1])) << "same window";
    mpGL->mfClose(0);
  }
}

TEST_F(CGLOpenContext, RefusedWithoutAlphaReleasesTheDeviceContextAndFails)
{
  HostVarSet("vid_alphadepth", "0");
  mFake.mfConfigure("GL_RENDERER", "gdi GENERIC");
  EXPECT_EQ(mfOpenThroughSystemLibrary(), 0);
  EXPECT_EQ(mfFirstAttempt("InitGL failed\n"), (TLines{"\n", kChoose, kNoAcceleration, "InitGL failed\n"}));
  EXPECT_FALSE(mHost.mLog.mfContains(kAssumeNoAlpha));
}

TEST_F(CGLOpenContext, ContextCreationFailuresFailTheWindow)
{
  for (const char* call : {"wglCreateContext", "wglMakeCurrent"})
  {
    SCOPED_TRACE(call);
    mHost.mLog.mfClear();
    mFake.mfReset();
    mFake.mfConfigure("fail", call);
    EXPECT_EQ(mfOpen(mfFakeDevice()), 0);
    const std::string message = std::string("CRender3DOpenGL::mfInitGLContext - ") + call + " failed\n";
    EXPECT_EQ(mfFirstAttempt("InitGL failed\n"), (TLines{"\n", kChoose, message, "InitGL failed\n"}));
    EXPECT_FALSE(mHost.mLog.mfContains(kAssumeNoAlpha)) << "no retry without alpha";
    mpGL->mfClose(0);
  }
}

TEST_F(CGLOpenContext, StereoIsRequestedAndGivenUpWhenRefused)
{
  for (bool granted : {false, true})
  {
    SCOPED_TRACE(granted ? "granted" : "refused");
    HostVarSet("gl_Stereo", "1");
    mHost.mLog.mfClear();
    mFake.mfClearCalls();
    mFake.mfConfigure("pf.flags", granted ? "0x27" : "0x25");
    ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
    TLines expected = {"\n", "...attempting to use stereo\n", kChoose};
    if (!granted)
      expected.push_back("...failed to select stereo pixel format\n");
    expected.push_back("PIXELFORMAT: Color(32 bits) Alpha(8 bits) Z(24 bits) Stencil(8 bits)\n");
    EXPECT_EQ(mfFirstAttempt(expected.back()), expected);
    EXPECT_NE(mfCallsOf("wglChoosePixelFormat")[0].find("flags=0x27"), std::string::npos);
    EXPECT_EQ(mpGL->mGLC.mbStereo, granted ? 1 : 0);
    EXPECT_STREQ(HostVarString("gl_Stereo"), granted ? "1" : "0");
    EXPECT_TRUE(mHost.mLog.mfContains(granted ? "Stereo mode: enabled\n" : "Stereo mode: disabled\n", 4));
    mpGL->mfClose(0);
  }
}

TEST_F(CGLOpenContext, EveryPixelFormatOfTheDeviceIsPrinted)
{
  mFake.mfConfigure("pf.count", "2");
  mFake.mfConfigure("pf.flags", "0x1ffd");
  mFake.mfConfigure("pf.color", "16");
  mFake.mfConfigure("pf.alpha", "0");
  ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
  TLines expected = {"\n"};
  for (int format = 1; format <= 2; format++)
  {
    const TLines one = {
        "Pixel format: " + std::to_string(format) + "...\n",
        "   Flags:  PFD_DRAW_TO_WINDOW PFD_DRAW_TO_BITMAP PFD_SUPPORT_GDI PFD_SUPPORT_OPENGL "
        "PFD_GENERIC_ACCELERATED PFD_GENERIC_FORMAT PFD_NEED_PALETTE PFD_NEED_SYSTEM_PALETTE PFD_DOUBLEBUFFER"
        "PFD_SWAP_LAYER_BUFFERS\n",
        "   Pixel Type: 0\n",
        "   Bits: Color=16 R=0 G=0 B=0 A=0\n",
        "   Bits: Accum=0 Depth=24 Stencil=8\n",
    };
    expected.insert(expected.end(), one.begin(), one.end());
  }
  expected.push_back("\n");
  const TLines lines = mfLines();
  auto first = std::find(lines.begin(), lines.end(), "Pixel format: 1...\n");
  ASSERT_NE(first, lines.end());
  EXPECT_EQ(TLines(first - 1, first - 1 + (long)expected.size()), expected);
}

// A mode the display refuses, then twice as wide, then a window.
TEST_F(CGLOpenContext, FullScreenFallsBackToDoubleWidthThenToAWindow)
{
  HostVarSet("vid_fullscreen", "1");
  HostVarSet("vid_width", "1000");
  HostVarSet("vid_height", "700");
  for (const char* depth : {"32", "0"})
  {
    SCOPED_TRACE(depth);
    mHost.mLog.mfClear();
    HostVarSet("vid_fullscreen", "1");
    HostVarSet("vid_colordepth", depth);
    ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
    const std::string depthLine = atoi(depth) ? "...attempting to use vid_colordepth: 32\n"
                                              : "...attempting to use desktop display depth of " +
                                                    std::to_string(PlatDesktopBits()) + "\n";
    const TLines expected = {"Initializing OpenGL display...\n",
                             "Setting - Width: 1000, Height: 700, (Full screen)\n",
                             "...attempting to use full screen\n",
                             depthLine,
                             "...calling CDS\n",
                             "...failed\n",
                             "...calling CDS assuming dual monitors:\n",
                             "...failed\n",
                             "...setting windowed mode\n",
                             "\n"};
    EXPECT_EQ(mfBetween(mfLines(), expected.front(), expected.back()), expected);
    EXPECT_STREQ(HostVarString("vid_fullscreen"), "0");
    EXPECT_EQ(mpGL->mGLC.mbWindowFullScreen, 0);
    EXPECT_EQ(mpGL->mGLC.mbCDSActive, 0);
    EXPECT_EQ(mpGL->mnWidth, 1000);
    EXPECT_TRUE(mHost.mLog.mfContains("Mode: 1000 x 700 Windowed\n", 4));
    mpGL->mfClose(0);
  }
}

// The context of the first window fails a given number of times.
TfnGL_wglCreateContext gfnRealCreateContext;
int gnCreateFailures;

TGLRenderContext TAVRO_GLAPI CreateContextFailingFirst(TGLDeviceContext dc)
{
  if (gnCreateFailures > 0)
  {
    gnCreateFailures--;
    return nullptr;
  }
  return gfnRealCreateContext(dc);
}

class CGLSetMode : public CGLOpenContext
{
protected:
  // The mode alone, with fakegl bound as the open binds it.
  int mfSetMode(int contextFailures)
  {
    EXPECT_EQ(mfBind(mFake, ""), 1);
    HostSetDeviceName(mfFakeDevice().c_str());
    mpGL->mGLC.mbCDSAllowed = 1;
    mpGL->mGLC.mszWindowTitle = "Tavro test";
    gfnRealCreateContext = gGL.wglCreateContext;
    gnCreateFailures = contextFailures;
    gGL.wglCreateContext = CreateContextFailingFirst;
    const int result = mpGL->mfSetMode();
    mpGL->mGLC.mszWindowTitle = nullptr;
    return result;
  }
};

TEST_F(CGLSetMode, FailedModeFallsBackToASafeWindow)
{
  HostVarSet("vid_width", "1000");
  HostVarSet("vid_height", "700");
  ASSERT_EQ(mfSetMode(1), 1);
  const TLines lines = mfLines();
  const TLines failed = {"Choose 1 pixel format\n",
                         "CRender3DOpenGL::mfInitGLContext - wglCreateContext failed\n",
                         "InitGL failed\n",
                         "CRender3DOpenGL::mfSetMode - invalid mode\n",
                         "Initializing OpenGL display...\n",
                         "Setting - Width: 640, Height: 480, (Windowed)\n",
                         "...setting windowed mode\n",
                         "\n"};
  EXPECT_EQ(mfBetween(lines, failed.front(), failed.back()), failed);
  EXPECT_EQ(lines.back(), "PIXELFORMAT: Color(32 bits) Alpha(8 bits) Z(24 bits) Stencil(8 bits)\n");
  EXPECT_STREQ(HostVarString("vid_width"), "640");
  EXPECT_STREQ(HostVarString("vid_height"), "480");
  EXPECT_EQ(mpGL->mnWidth, 640);
  EXPECT_EQ(mpGL->mnHeight, 480);
  EXPECT_NE(mpGL->mGLC.mhRC, nullptr);
}

TEST_F(CGLSetMode, SafeModeThatFailsTooFailsTheMode)
{
  HostVarSet("vid_width", "1000");
  EXPECT_EQ(mfSetMode(2), 0);
  const TLines lines = mfLines();
  EXPECT_EQ(TLines(lines.end() - 2, lines.end()),
            (TLines{"InitGL failed\n", "CRender3DOpenGL::mfSetMode - could not revert to safe mode\n"}));
  EXPECT_STREQ(HostVarString("vid_width"), "1000") << "the variables keep the failed mode";
  EXPECT_EQ(mpGL->mGLC.mhWnd, nullptr);
}

// A driver that must not change the display mode turns back a change of
// vid_fullscreen.
TEST_F(CGLSetMode, DisplayModeChangeRefusedByTheDriverFamily)
{
  EXPECT_EQ(mfBind(mFake, ""), 1);
  HostSetDeviceName(mfFakeDevice().c_str());
  HostVarSet("vid_fullscreen", "1");
  mpGL->mGLC.mbCDSAllowed = 0;
  ASSERT_EQ(mpGL->mfSetMode(), 1);
  const TLines lines = mfLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(TLines(lines.begin(), lines.begin() + 2),
            (TLines{"CRender3DOpenGL::mfSetMode - CDS not allowed with this driver\n",
                    "Initializing OpenGL display...\n"}));
  EXPECT_STREQ(HostVarString("vid_fullscreen"), "0");
  EXPECT_EQ(HostVar("vid_fullscreen")->mnFlags & kVarModified, 0);
  EXPECT_TRUE(mHost.mLog.mfContains("Setting - Width: 640, Height: 480, (Windowed)\n", 4));
}
}  // namespace
