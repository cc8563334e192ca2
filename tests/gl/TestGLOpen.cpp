// Opening and closing against fakegl: the whole sequence of messages, what
// the open leaves behind, the tear-down, the call log across a close, and
// the maximum texture size.
#include "GLOpenTest.h"

namespace
{
const std::regex kVersionLine(R"(\nTavro OpenGL driver version 2\.10 \(\w{3} [ \d]\d \d{4} <\d\d:\d\d:\d\d>\)\.\n)");

// The pixel format fakegl describes by default, as the open prints it.
const TLines kDefaultFormatLines = {
    "\n",
    "Pixel format: 1...\n",
    "   Flags:  PFD_DRAW_TO_WINDOW PFD_SUPPORT_OPENGL PFD_DOUBLEBUFFER\n",
    "   Pixel Type: 0\n",
    "   Bits: Color=32 R=0 G=0 B=0 A=8\n",
    "   Bits: Accum=0 Depth=24 Stencil=8\n",
    "\n",
};

using CGLOpen = CGLOpenTest;

TEST_F(CGLOpen, OpenLogsEveryStepInOrder)
{
  ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
  EXPECT_EQ(mpGL->mbOpened, 1);

  TLines lines = mfLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[1], kVersionLine)) << lines[1];
  lines[1] = "<version>";
  TLines expected = {
      "OpenGL driver is opening...\n",
      "<version>",
      mfOpening(mfFakeDevice()),
      "Initializing OpenGL display...\n",
      "Setting - Width: 640, Height: 480, (Windowed)\n",
      "...setting windowed mode\n",
  };
  expected.insert(expected.end(), kDefaultFormatLines.begin(), kDefaultFormatLines.end());
  const TLines rest = {
      "Choose 1 pixel format\n",
      "PIXELFORMAT: Color(32 bits) Alpha(8 bits) Z(24 bits) Stencil(8 bits)\n",
      "\n...Check OpenGL extensions\n",
      "  ...GL_ARB_texture_compression not found\n",
      "  ...WGL_EXT_swap_control not found\n",
      "  ...GL_ARB_multitexture not support\n",
      "  ...GL_EXT_separate_specular_color not found\n",
      "  ...GL_NV_texture_env_combine4 not found\n",
      "  ...GL_NV_vertex_array_range not found\n",
      "  ...GL_NV_fence not found\n",
      "  ...GL_EXT_compiled_vertex_array not found.\n",
      "  ...GL_EXT_texture_filter_anisotropic not found.\n",
      "  ...GL_EXT_bgra not found.\n",
      "  ...GL_EXT_secondary_color not found.\n",
      "  ...GL_NV_register_combiners not found.\n",
      "  ...GL_EXT_texture_cube_map not found.\n",
      "\n",
      "****** OpenGL Driver Stats ******\n",
      "Driver: " + mFakePath + "\n",
      "GL_VENDOR: fakegl\n",
      "GL_RENDERER: fakegl renderer\n",
      "GL_VERSION: 1.1 fakegl\n",
      "GL_EXTENSIONS:\n",
      "\n",
      "Max Texture size: 2048\n",
      "Max Active Textures ARB: 0\n",
      "Mode: 640 x 480 Windowed\n",
      "Gamma: Software\n",
      "Texture Filter: GL_LINEAR_MIPMAP_NEAREST\n",
      "Texture Mipmap Filter: 2x2\n",
      "Multitexture: disabled\n",
      "Compressed textures: disabled\n",
      "Compiled vertex arrays: disabled\n",
      "Stereo mode: disabled\n",
      "Anisotropic texture filtering: disabled\n",
      "Bump mapping: disabled\n",
      "Detail microtextures: disabled\n",
      "Near Z plane: 4\n",
      "Far Z plane: 32768\n\n",
      "\nRender subsystem init...\n",
      "\nInit render buffer in system memory (1024 verts, 2048 tris)...\n",
      "\nInitializing Effectors...\n",
      "  Load all effectors (scanning directory '" + mEffectorsDir + "')...\n",
      "  1 Effector files found.\n\n",
      "Construct Effector '<Default>'...",
      "Ok.\n",
      "Construct Effector '<Stencil Shadow>'...",
      "Ok.\n",
  };
  expected.insert(expected.end(), rest.begin(), rest.end());
  // The system effectors this test's script does not define.
  for (const char* name : {"SunFlares", "Orients", "LightStyles", "Procedures", "Materials", "LightMaterials"})
  {
    expected.push_back(std::string("Compile System Effector '") + name + "'...");
    expected.push_back("Fail.\n");
  }
  expected.insert(expected.end(), {"Compile Default Model Effector (\"Models/<Default>\")...", "Fail.\n", "\n"});
  EXPECT_EQ(lines, expected);
}

// The requested format comes from the host's display variables; what the
// device gave is written back into them.
TEST_F(CGLOpen, PixelFormatIsRequestedFromAndWrittenBackToTheDisplayVariables)
{
  HostVarSet("vid_colordepth", "16");
  HostVarSet("vid_zdepth", "16");
  HostVarSet("vid_stencildepth", "0");
  HostVarSet("vid_alphadepth", "4");
  for (const char* key : {"pf.color=24", "pf.alpha=0", "pf.depth=32", "pf.stencil=4"})
  {
    const std::string pair = key;
    mFake.mfConfigure(pair.substr(0, pair.find('=')).c_str(), pair.substr(pair.find('=') + 1).c_str());
  }
  ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
  EXPECT_EQ(mfCallsOf("wglChoosePixelFormat").size(), 1u);
  EXPECT_NE(mfCallsOf("wglChoosePixelFormat")[0].find("{flags=0x25 color=16 alpha=4 depth=16 stencil=0}"),
            std::string::npos);
  EXPECT_TRUE(mHost.mLog.mfContains("PIXELFORMAT: Color(24 bits) Alpha(0 bits) Z(32 bits) Stencil(4 bits)\n", 4));
  EXPECT_STREQ(HostVarString("vid_colordepth"), "24");
  EXPECT_STREQ(HostVarString("vid_alphadepth"), "0");
  EXPECT_STREQ(HostVarString("vid_zdepth"), "32");
  EXPECT_STREQ(HostVarString("vid_stencildepth"), "4");
  EXPECT_EQ(mpGL->mnStencilBits, 4);
  EXPECT_EQ(mpGL->mnAlphaBits, 0);
}

TEST_F(CGLOpen, OpenLeavesAWindowAContextAndTheDriverStrings)
{
  mFake.mfConfigure("GL_VENDOR", "Vendor X");
  mFake.mfConfigure("GL_EXTENSIONS", "GL_EXT_bgra  GL_ARB_multitexture");
  ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
  const SGLContext& glc = mpGL->mGLC;
  EXPECT_NE(glc.mhWnd, nullptr);
  EXPECT_EQ(mHost.mhWnd, glc.mhWnd) << "the host's window variable";
  EXPECT_NE(glc.mhDC, nullptr);
  EXPECT_NE(glc.mhRC, nullptr);
  EXPECT_EQ(glc.mbDriverPixelFormat, 1) << "a library other than opengl32 brings its own pixel formats";
  EXPECT_EQ(mpGL->mnWidth, 640);
  EXPECT_EQ(mpGL->mnHeight, 480);
  EXPECT_STREQ(glc.mszVendor, "Vendor X");
  EXPECT_STREQ(glc.mszExtensions, "GL_EXT_bgra  GL_ARB_multitexture");
  EXPECT_STREQ(HostVarString("gl_Driver"), mFakePath.c_str());
  EXPECT_STREQ(mHost.mszDeviceName, mfFakeDevice().c_str());
  // The strings are the renderer's own copies, not the driver's buffers.
  EXPECT_EQ(mHost.mMemory.mfFind(glc.mszVendor)->mTag, "GLDriverString");
  // Each extension on a line of its own; the empty word between two spaces
  // is no extension.
  EXPECT_EQ(mfBetween(mfLines(), "GL_EXTENSIONS:\n", "\n"),
            (TLines{"GL_EXTENSIONS:\n", "  GL_EXT_bgra\n", "  GL_ARB_multitexture\n", "\n"}));
  char current[80];
  snprintf(current, sizeof current, "wglMakeCurrent (0x%llx, 0x%llx)", (unsigned long long)(uintptr_t)glc.mhDC,
           (unsigned long long)(uintptr_t)glc.mhRC);
  EXPECT_EQ(mfCallsOf("wglMakeCurrent"), TLines{current});
}

TEST_F(CGLOpen, CloseTearsDownEverythingAndReopenWorks)
{
  mFake.mfConfigure("GL_EXTENSIONS", "GL_ARB_texture_compression");
  mFake.mfConfigure("GL_COMPRESSED_TEXTURE_FORMATS_ARB", "0x83f0 0x83f1");
  for (int round = 0; round < 2; round++)
  {
    ASSERT_EQ(mfOpen(mfFakeDevice()), 1) << round;
    EXPECT_NE(gGL.glClear, nullptr);
    mFake.mfClearCalls();
    mpGL->mfClose(0);
    EXPECT_EQ(mpGL->mbOpened, 0);
    EXPECT_EQ(mfCallsOf("wglMakeCurrent"), TLines{"wglMakeCurrent (0x0, 0x0)"});
    EXPECT_EQ(mfCallsOf("wglDeleteContext").size(), 1u);
    const SGLContext& glc = mpGL->mGLC;
    EXPECT_EQ(glc.mhWnd, nullptr);
    EXPECT_EQ(glc.mhDC, nullptr);
    EXPECT_EQ(glc.mhRC, nullptr);
    EXPECT_EQ(glc.mhLibHandle, nullptr);
    EXPECT_EQ(glc.mhLibHandleGDI, nullptr);
    EXPECT_EQ(mHost.mhWnd, nullptr);
    EXPECT_EQ(gGL.glClear, nullptr) << "no pointer into an unloaded library";
    EXPECT_EQ(mHost.mMemory.mfLiveWithTag("GLDriverString"), 0);
    EXPECT_EQ(mHost.mMemory.mfLiveWithTag("GLCompressedFormats"), 0);
  }
  EXPECT_FALSE(mHost.mLog.mfContains("WARNING", 7));
}

TEST_F(CGLOpen, FailedTearDownStepsAreWarnings)
{
  ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
  mFake.mfConfigure("fail", "wglMakeCurrent");
  mFake.mfConfigure("fail", "wglDeleteContext");
  mpGL->mfClose(0);
  EXPECT_EQ(mfLines(eLogTeardown), (TLines{"WARNING: DestroyWindow - wglMakeCurrent failed\n",
                                           "WARNING: DestroyWindow - wglDeleteContext failed\n"}));
  EXPECT_EQ(mpGL->mGLC.mhRC, nullptr);
}

// The call-log wrappers lead into the driver: they go before the library
// does and come back with the next open.
TEST_F(CGLOpen, CallLogWrappersAreRemovedAtCloseAndReinstalledAtOpen)
{
  CTempCurrentDir dir("tavro_glopen_calllog");
  HostVarSet("gl_Log", "2");
  for (int round = 0; round < 2; round++)
  {
    ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
    EXPECT_TRUE(GLLogInstalled());
    EXPECT_EQ(reinterpret_cast<void*>(gGL.glClear), GLLogWrapper(eGLProc_glClear));
    EXPECT_NE(mpGL->mpLogFile, nullptr);
    mpGL->mfClose(0);
    EXPECT_FALSE(GLLogInstalled());
    EXPECT_EQ(gGL.glClear, nullptr);
    EXPECT_EQ(mpGL->mpLogFile, nullptr);
  }
  // The state the open sets up went through the wrappers into the file.
  std::ifstream log(dir.mfDir() / "OpenGL.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("glShadeModel"), std::string::npos);
}

// The driver's limit holds even against a forced size, which is also brought
// down to a power of two.
TEST_F(CGLOpen, ForcedMaximumTextureSize)
{
  const struct
  {
    const char* mszDriver;
    const char* mszForced;
    int mnExpected;
  } cases[] = {
      {"2048", "0", 2048}, {"2048", "256", 256}, {"2048", "300", 256}, {"1024", "4096", 1024},
      {"2048", "2048", 2048}, {"512", "1", 1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.mszDriver) + " forced " + c.mszForced);
    mHost.mLog.mfClear();
    mFake.mfConfigure("GL_MAX_TEXTURE_SIZE", c.mszDriver);
    HostVarSet("gl_MaxTextureSize", c.mszForced);
    ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
    EXPECT_EQ(mpGL->mnMaxTextureSize, c.mnExpected);
    EXPECT_EQ(mpGL->mGLC.mnMaxTexSize, atoi(c.mszDriver));
    const std::string forced = std::string("Force to Max Texture Size: ") + c.mszDriver + "\n";
    EXPECT_EQ(mHost.mLog.mfContains(forced.c_str(), 4), atoi(c.mszForced) > 0);
    EXPECT_TRUE(mHost.mLog.mfContains(("Max Texture size: " + std::to_string(c.mnExpected) + "\n").c_str(), 4));
    mpGL->mfClose(0);
  }
}

TEST_F(CGLOpen, WithoutADisplayOnlyTheEffectorsStart)
{
  gHost.mbNoDisplay = 1;
  ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
  EXPECT_EQ(mpGL->mnMaxTextureSize, 256);
  const TLines lines = mfLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "\nInitializing Effectors...\n");
  EXPECT_EQ(lines[1].rfind("  Load all effectors (scanning directory '", 0), 0u) << "the effectors start at once";
  EXPECT_TRUE(mFake.mfCalls().empty());
  EXPECT_EQ(mpGL->mGLC.mhLibHandle, nullptr);
}

// Fonts are the last step: without one the display is closed again.
TEST_F(CGLOpen, NoFontClosesTheDisplay)
{
  mfRemoveFontScript();
  EXPECT_EQ(mfOpen(mfFakeDevice()), 0);
  // The effectors start, the fonts fail; the library is given up like any
  // other that fails, and the standard name is tried next.
  const TLines between = mfBetween(mfLines(), "\nInitializing Effectors...\n", mfOpening(kGLStandardDevice));
  ASSERT_GE(between.size(), 3u);
  EXPECT_EQ(between[1].rfind("  Load all effectors", 0), 0u);
  EXPECT_EQ(between[between.size() - 2], "...Error loading fonts!\n");
  EXPECT_EQ(mpGL->mbOpened, 0);
  EXPECT_EQ(mpGL->mGLC.mhWnd, nullptr);
  EXPECT_EQ(mpGL->mGLC.mhLibHandle, nullptr);
}
}  // namespace
