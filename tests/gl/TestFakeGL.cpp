// The test driver's own answers, which the driver set-up tests rely on.
#include "GLTest.h"

namespace
{
// Calls the library's exported function `name` with the typed pointer of
// that entry point.
template <class T>
T Proc(const CFakeGL& fake, const char* name)
{
  // The cast checks nothing: T has to match the function's real signature, and a name that is not
  // exported gives a null pointer that must not be called.
  return reinterpret_cast<T>(fake.mfProc(name));
}

TEST(FakeGL, ConfiguredAnswers)
{
  CFakeGL fake;
  ASSERT_TRUE(fake.mfLoaded());
  EXPECT_TRUE(fake.mfConfigure("GL_MAX_TEXTURE_SIZE", "0x100"));
  EXPECT_TRUE(fake.mfConfigure("GL_COMPRESSED_TEXTURE_FORMATS_ARB", "0x83F0 0x83F3"));
  EXPECT_TRUE(fake.mfConfigure("error", "0x505"));
  // A refused value must not disturb the one set above; the query below still expects 256, which
  // is 0x100.
  EXPECT_FALSE(fake.mfConfigure("GL_MAX_TEXTURE_SIZE", "big"));
  EXPECT_FALSE(fake.mfConfigure("no_such_key", "1"));

  auto getIntegerv = Proc<TfnGL_glGetIntegerv>(fake, "glGetIntegerv");
  // The -1 entries show how far a query writes: with two formats configured, the third element
  // must keep its -1.
  GLint value[3] = {-1, -1, -1};
  getIntegerv(GL_MAX_TEXTURE_SIZE, value);
  EXPECT_EQ(value[0], 256);
  getIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS_ARB, value);
  EXPECT_EQ(value[0], 2);
  getIntegerv(GL_COMPRESSED_TEXTURE_FORMATS_ARB, value);
  EXPECT_EQ(value[0], 0x83F0);
  EXPECT_EQ(value[1], 0x83F3);
  EXPECT_EQ(value[2], -1);

  auto getError = Proc<TfnGL_glGetError>(fake, "glGetError");
  // 0x505 is GL_OUT_OF_MEMORY. Reading the error also clears it, so the second call reports none.
  EXPECT_EQ(getError(), GLenum(GL_OUT_OF_MEMORY));
  EXPECT_EQ(getError(), GLenum(GL_NO_ERROR));

  GLuint names[3];
  Proc<TfnGL_glGenTextures>(fake, "glGenTextures")(3, names);
  EXPECT_EQ(names[0], 1u);
  EXPECT_EQ(names[2], 3u);
  // Names carry on across calls: the first call handed out 1 to 3, so this one starts at 4.
  Proc<TfnGL_glGenTextures>(fake, "glGenTextures")(1, names);
  EXPECT_EQ(names[0], 4u);
}

TEST(FakeGL, FailingFunctionsRecordTheirCallAndReturnZero)
{
  CFakeGL fake;
  ASSERT_TRUE(fake.mfLoaded());
  auto create = Proc<TfnGL_wglCreateContext>(fake, "wglCreateContext");
  const TGLDeviceContext dc = reinterpret_cast<TGLDeviceContext>(uintptr_t(0xdc));
  EXPECT_NE(create(dc), nullptr);
  fake.mfConfigure("fail", "wglCreateContext");
  EXPECT_EQ(create(dc), nullptr);
  // An empty value clears the whole set of failing names, so creation works again.
  fake.mfConfigure("fail", "");
  EXPECT_NE(create(dc), nullptr);
  // Three lines for three calls: the refused one in the middle is recorded just like the others.
  EXPECT_EQ(fake.mfCalls(), (std::vector<std::string>{"wglCreateContext (0xdc)", "wglCreateContext (0xdc)",
                                                      "wglCreateContext (0xdc)"}));
}

TEST(FakeGL, PixelFormats)
{
  CFakeGL fake;
  ASSERT_TRUE(fake.mfLoaded());
  fake.mfConfigure("pf.count", "3");
  fake.mfConfigure("pf.choose", "2");
  fake.mfConfigure("pf.refuse_alpha", "1");
  fake.mfConfigure("pf.flags", "0x35");
  const TGLDeviceContext dc = reinterpret_cast<TGLDeviceContext>(uintptr_t(0xdc));
  SGLPixelFormat request{};
  request.mnFlags = kPfdDrawToWindow | kPfdSupportOpenGL | kPfdDoubleBuffer;
  request.mnColorBits = 32;
  request.mnAlphaBits = 8;

  auto choose = Proc<TfnGL_ChoosePixelFormat>(fake, "ChoosePixelFormat");
  // With pf.refuse_alpha set, a request for 8 alpha bits gets 0; the same request without alpha
  // gets the configured choice, 2.
  EXPECT_EQ(choose(dc, &request), 0);
  request.mnAlphaBits = 0;
  EXPECT_EQ(choose(dc, &request), 2);

  SGLPixelFormat described{};
  auto describe = Proc<TfnGL_DescribePixelFormat>(fake, "DescribePixelFormat");
  // The return value is the number of formats, 3, not the index asked for. Index 4 lies beyond
  // that count and gives 0.
  EXPECT_EQ(describe(dc, 2, sizeof described, &described), 3);
  EXPECT_EQ(described.mnFlags, 0x35u);
  // Depth was not configured here, so the default of 24 shows through.
  EXPECT_EQ(described.mnDepthBits, 24);
  EXPECT_EQ(describe(dc, 4, sizeof described, &described), 0);

  // Once per window: the same format again is accepted, another is not.
  auto set = Proc<TfnGL_SetPixelFormat>(fake, "SetPixelFormat");
  EXPECT_EQ(set(dc, 2, &request), 1);
  EXPECT_EQ(set(dc, 2, &request), 1);
  EXPECT_EQ(set(dc, 1, &request), 0);
  EXPECT_EQ(Proc<TfnGL_GetPixelFormat>(fake, "GetPixelFormat")(dc), 2);

  // The first recorded call carries the request as it was then, with alpha still 8. The flags add
  // up as 0x4 + 0x20 + 0x1 = 0x25.
  EXPECT_EQ(fake.mfCalls()[0], "ChoosePixelFormat (0xdc, {flags=0x25 color=32 alpha=8 depth=0 stencil=0})");
}

// Rows of 3 RGB pixels take 9 bytes, padded to 12 under the default
// alignment of 4 and left unpadded with alignment 1.
TEST(FakeGL, ReadPixelsGivesTheClearColourRowByRow)
{
  CFakeGL fake;
  ASSERT_TRUE(fake.mfLoaded());
  Proc<TfnGL_glClearColor>(fake, "glClearColor")(1, 0.5f, 0, 1);
  auto read = Proc<TfnGL_glReadPixels>(fake, "glReadPixels");
  // 24 bytes hold two padded rows of 12. The 0xee filler marks bytes the read must leave alone,
  // such as byte 9, the first padding byte of row one.
  std::vector<uint8_t> pixels(24, 0xee);
  read(0, 0, 3, 2, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // The clear colour's 0.5 becomes 128, since 0.5 * 255 = 127.5 is rounded up.
  const std::vector<uint8_t> row = {255, 128, 0, 255, 128, 0, 255, 128, 0};
  EXPECT_TRUE(std::equal(row.begin(), row.end(), pixels.begin()));
  EXPECT_TRUE(std::equal(row.begin(), row.end(), pixels.begin() + 12));
  EXPECT_EQ(pixels[9], 0xee);

  Proc<TfnGL_glPixelStorei>(fake, "glPixelStorei")(GL_PACK_ALIGNMENT, 1);
  std::fill(pixels.begin(), pixels.end(), 0xee);
  // One BGRA pixel per row is 4 bytes, so two rows fill 8 and the ninth byte keeps its filler.
  // Blue comes first, giving 0, 128, 255 and then alpha 255.
  read(0, 0, 1, 2, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels.data());
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 9),
            (std::vector<uint8_t>{0, 128, 255, 255, 0, 128, 255, 255, 0xee}));
}

// The variants differ only in what they export.
TEST(FakeGL, VariantsExportTheirGroups)
{
  CFakeGL noext("fakegl_noext");
  CFakeGL nowgl("fakegl_nowgl");
  ASSERT_TRUE(noext.mfLoaded());
  ASSERT_TRUE(nowgl.mfLoaded());
  EXPECT_EQ(noext.mfProc("glActiveTextureARB"), nullptr);
  EXPECT_NE(noext.mfProc("glClear"), nullptr);
  // In this variant an extension function is reachable only through wglGetProcAddress, which in
  // turn gives null for a core function such as glClear.
  auto getProc = Proc<TfnGL_wglGetProcAddress>(noext, "wglGetProcAddress");
  EXPECT_NE(getProc("glActiveTextureARB"), nullptr);
  EXPECT_EQ(getProc("glClear"), nullptr);
  // Takes a single name away from the lookup, as a driver without that function would.
  noext.mfConfigure("missing", "glActiveTextureARB");
  EXPECT_EQ(getProc("glActiveTextureARB"), nullptr);

  // This variant lacks the window-system functions but does export extension functions directly.
  EXPECT_EQ(nowgl.mfProc("wglCreateContext"), nullptr);
  EXPECT_EQ(nowgl.mfProc("SwapBuffers"), nullptr);
  EXPECT_NE(nowgl.mfProc("glClear"), nullptr);
  EXPECT_NE(nowgl.mfProc("glCombinerInputNV"), nullptr);
}
}  // namespace

// Timing runs load the library with recording off: calls still answer, but
// nothing accumulates.
TEST(FakeGL, RecordingOffLeavesNoRecordAndStillAnswers)
{
  CFakeGL fake;
  ASSERT_TRUE(fake.mfLoaded());
  PlatPutEnv("FAKEGL_RECORD", "0");
  // The variable is read when the state is rebuilt, so setting it has no effect on a library
  // already in use until this reset.
  fake.mfReset();
  GLuint names[2];
  Proc<TfnGL_glGenTextures>(fake, "glGenTextures")(2, names);
  // Names are still handed out, starting again from 1 after the reset, though nothing is recorded.
  EXPECT_EQ(names[1], 2u);
  EXPECT_TRUE(fake.mfCalls().empty());
  // The environment outlives this test, so recording is switched on again for whatever runs later
  // in the process. The second reset makes it take effect here.
  PlatPutEnv("FAKEGL_RECORD", "1");
  fake.mfReset();
  Proc<TfnGL_glGenTextures>(fake, "glGenTextures")(1, names);
  // Just the one call made since the reset is present, with the names array shown as MEM because
  // its address varies.
  EXPECT_EQ(fake.mfCalls(), (std::vector<std::string>{"glGenTextures (1, MEM)"}));
}
