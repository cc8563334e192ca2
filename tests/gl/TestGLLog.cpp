/*
 * Drives the OpenGL call log against fakegl. Turning the log on swaps wrappers into the global
 * pointer table gGL; a wrapped call writes a line to the log file and goes on to the driver, whose
 * own record of calls fakegl keeps. Most tests bind a library, apply a level to a bare renderer,
 * make calls through gGL, apply level 0 and only then read the file, because the closing banner is
 * written at the close and Body refuses a log without it. The table and the wrappers are
 * process-wide, so the fixture switches the log off after each test. The remaining tests cover the
 * naming of enum values and the zeroed storage a renderer starts from.
 */
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "GLTest.h"

namespace
{
// Reads in binary so that the bytes come back as they lie on disk: sizes can be compared exactly,
// and a carriage return is left for SplitLines to strip. A file that cannot be opened yields an
// empty string, which Body then reports as missing banners.
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Empty lines inside the text are kept, since Body looks for the blank line before each banner,
// but a final newline adds no extra line: "\nA\r\n" gives "" and "A".
std::vector<std::string> SplitLines(const std::string& text)
{
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line))
  {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

const std::string kRule = "==========================================";

// The three banner lines, as written when the file opens or closes.
bool IsBanner(const std::vector<std::string>& lines, size_t at, const char* what)
{
  // Checks the shape only, two digits in each place as in 01/02/03 (04:05:06), because the real
  // time of the run is unknown. It is static so that the pattern is compiled once.
  static const std::regex stamp(R"(\d\d/\d\d/\d\d \(\d\d:\d\d:\d\d\))");
  const std::string prefix = std::string("OpenGL Log file ") + what + ": ";
  // The size test comes first and keeps the indexing below in range. Searching backwards from
  // position 0 can match only at the start of the line, so this is a "starts with" test, and the
  // rest of the line must be the stamp alone.
  return at + 3 <= lines.size() && lines[at] == kRule && lines[at + 2] == kRule &&
         lines[at + 1].rfind(prefix, 0) == 0 && std::regex_match(lines[at + 1].substr(prefix.size()), stamp);
}

// The lines of a log written from one open to one close, banners checked
// and taken off.
std::vector<std::string> Body(const std::string& text)
{
  std::vector<std::string> lines = SplitLines(text);
  // Eight lines are the least a log can have: a blank and three banner lines at the open, and the
  // same at the close. The size test must stay first, as size() - 4 is unsigned and would wrap on
  // a shorter text. On a mismatch the marker line returned makes the caller's comparison fail with
  // a readable reason.
  if (lines.size() < 8 || !lines[0].empty() || !IsBanner(lines, 1, "open") || !lines[lines.size() - 4].empty() ||
      !IsBanner(lines, lines.size() - 3, "close"))
    return {"<banners missing>"};
  // Drops four lines at each end: of 10 lines, numbers 4 and 5 counted from 0 are left, and of 8
  // lines none, which is an empty log.
  return std::vector<std::string>(lines.begin() + 4, lines.end() - 4);
}

class CGLLogTest : public CGLTest
{
protected:
  // Declared before the renderer, so it is destroyed after it and the library outlives the
  // renderer that logs its calls.
  CFakeGL mFake;
  CLogRendererHolder mRenderer;
  std::string mPath;

  void SetUp() override
  {
    CGLTest::SetUp();
    ASSERT_TRUE(mFake.mfLoaded());
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's own name is in the path, so tests running side by side do not write to one file.
    mPath = ::testing::TempDir() + "tavro_" + info->name() + ".log";
    // The log appends to an existing file, so a leftover from an aborted run would put foreign
    // lines in front of the opening banner.
    remove(mPath.c_str());
  }
  // The call log is process-wide: a test that leaves it on would hand the
  // next one wrappers over a library that may be gone, and Windows removes
  // no file that is still open.
  void TearDown() override
  {
    mfApply(0);
    CGLTest::TearDown();
    remove(mPath.c_str());
  }

  void mfApply(int level) { GLLogApplyLevel(mRenderer.mfGet(), level, mPath.c_str()); }
};

// --- Installing and removing ----------------------------------------------

TEST_F(CGLLogTest, InstallReplacesOnlyBoundPointersAndRemoveRestoresThem)
{
  // A library without the extension entry points, which gives the loop below null entries to check
  // as well as bound ones.
  CFakeGL noext("fakegl_noext");
  ASSERT_TRUE(noext.mfLoaded());
  ASSERT_EQ(GLFindProcs(LookupIn(noext), 0, nullptr), 1);
  // A copy of the table as the driver filled it, taken before any wrapper goes in; everything
  // below is measured against it.
  const SGLProcs driver = gGL;
  ASSERT_EQ(gGL.glActiveTextureARB, nullptr);

  // The second round shows that removing leaves nothing behind that would upset a later install.
  for (int round = 0; round < 2; round++)
  {
    GLLogInstall(mRenderer.mfGet());
    GLLogInstall(mRenderer.mfGet());  // a second install changes nothing
    EXPECT_TRUE(GLLogInstalled());
    for (int p = 0; p < eGLProcCount; p++)
    {
      const EGLProc proc = EGLProc(p);
      void* original = GLGetProc(driver, proc);
      // A null entry must stay null: callers recognise a missing extension by it, and a wrapper
      // there would have no driver function to call.
      EXPECT_EQ(GLGetProc(gGL, proc), original ? GLLogWrapper(proc) : nullptr) << gGLEntries[p].mszName;
      // Had the second install saved the table again, wrappers would stand here in place of the
      // driver's pointers.
      EXPECT_EQ(GLGetProc(GLLogSavedProcs(), proc), original) << gGLEntries[p].mszName;
    }
    GLLogRemove();
    EXPECT_FALSE(GLLogInstalled());
    EXPECT_EQ(memcmp(&gGL, &driver, sizeof gGL), 0);
  }
}

// Binding again or unbinding takes the wrappers out first, so none outlives
// the library it wraps.
TEST_F(CGLLogTest, BindingTakesTheWrappersOut)
{
  ASSERT_EQ(mfBind(mFake, ""), 1);
  const SGLProcs driver = gGL;
  GLLogInstall(mRenderer.mfGet());
  // Binding the same library must give the same pointers, so the table can be compared byte for
  // byte with the copy taken before the wrappers went in.
  ASSERT_EQ(mfBind(mFake, ""), 1);
  EXPECT_FALSE(GLLogInstalled());
  EXPECT_EQ(memcmp(&gGL, &driver, sizeof gGL), 0);

  GLEnableCallLog(mRenderer.mfGet(), 1);
  EXPECT_TRUE(GLLogInstalled());
  GLUnbindAll();
  EXPECT_FALSE(GLLogInstalled());
  EXPECT_EQ(gGL.glClear, nullptr);
  // A remove that still restored its saved table here would bring back pointers into the library
  // just unbound.
  GLLogRemove();  // nothing to restore
  EXPECT_EQ(gGL.glClear, nullptr);
}

// --- Lines -----------------------------------------------------------------

struct SWrappedCall
{
  // Reads gGL when it is run, not when the list is built, so it goes through whatever wrappers are
  // installed by then.
  std::function<void()> mfnCall;
  const char* mszLine;
};

// Memory for the pointer arguments. The log writes MEM instead of an address, so the expected
// lines do not change from run to run.
const GLuint kNames[2] = {1, 2};
const float kData[4] = {};

std::vector<SWrappedCall> WrappedCalls()
{
  // A made-up handle; the expected line for SwapBuffers has the name alone, so the value does not
  // show.
  const TGLDeviceContext dc = reinterpret_cast<TGLDeviceContext>(uintptr_t(0x1234));
  // The argument format differs by function. glAlphaFunc and glClearDepth show the bits of a
  // 32-bit float, so 0.5 is 0x3f000000 and 1.0 is 0x3f800000, while glAccum shows 0.250000. Masks
  // and names are in hex: 0x4000 | 0x100 gives 0x4100, and -1 gives 0xffffffff. An enum outside
  // the set its function's kind knows is written as Unknown, and some functions log their name
  // only.
  return {
      {[] { gGL.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }, "glClear (0x4100)"},
      {[] { gGL.glEnable(GL_BLEND); }, "glEnable (GL_BLEND)"},
      {[] { gGL.glEnable(GL_NORMALIZE); }, "glEnable (Unknown)"},
      {[] { gGL.glDisable(GL_LIGHT7); }, "glDisable (GL_LIGHT7)"},
      {[] { gGL.glAlphaFunc(GL_GREATER, 0.5f); }, "glAlphaFunc (GL_GREATER, 0x3f000000)"},
      {[] { gGL.glClearDepth(1.0); }, "glClearDepth (0x3f800000)"},
      {[] { gGL.glAccum(GL_MULT, 0.25f); }, "glAccum (GL_MULT, 0.250000)"},
      {[] { gGL.glAccum(GL_NEVER, 1); }, "glAccum (Unknown, 1.000000)"},
      {[] { gGL.glArrayElement(-1); }, "glArrayElement (0xffffffff)"},
      {[] { gGL.glCallList(17); }, "glCallList (0x11)"},
      {[] { gGL.glStencilMask(0xff); }, "glStencilMask (0xff)"},
      {[] { gGL.glBegin(GL_TRIANGLE_FAN); }, "glBegin (GL_TRIANGLE_FAN)"},
      {[] { gGL.glEnd(); }, "glEnd"},
      {[] { gGL.glCullFace(GL_FRONT_AND_BACK); }, "glCullFace (GL_FRONT_AND_BACK)"},
      {[] { gGL.glDepthFunc(GL_LEQUAL); }, "glDepthFunc (GL_LEQUAL)"},
      {[] { gGL.glEnableClientState(GL_VERTEX_ARRAY_RANGE_NV); }, "glEnableClientState (GL_VERTEX_ARRAY_RANGE_NV)"},
      {[] { gGL.glDisableClientState(GL_INDEX_ARRAY); }, "glDisableClientState (Unknown)"},
      {[] { gGL.glMatrixMode(GL_TEXTURE); }, "glMatrixMode (GL_TEXTURE)"},
      {[] { gGL.glActiveTextureARB(GL_TEXTURE3_ARB); }, "glActiveTextureARB (GL_TEXTURE3_ARB)"},
      {[] { gGL.glClientActiveTextureARB(GL_TEXTURE4_ARB); }, "glClientActiveTextureARB (Unknown)"},
      {[] { gGL.glBindTexture(GL_TEXTURE_2D, 42); }, "glBindTexture (0xde1, 0x2a)"},
      {[] { gGL.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }, "glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)"},
      {[] { gGL.glBlendFunc(GL_SRC_ALPHA_SATURATE, 0x8001); }, "glBlendFunc (GL_SRC_ALPHA_SATURATE, Unknown)"},
      {[] { gGL.glClearAccum(0, 0.5f, 1, -1); }, "glClearAccum (0.000000, 0.500000, 1.000000, -1.000000)"},
      {[] { gGL.glClearColor(0.25f, 0.5f, 0.75f, 1); }, "glClearColor (0.250000, 0.500000, 0.750000, 1.000000)"},
      {[] { gGL.glColor4f(1, 1, 1, 0.5f); }, "glColor4f (1.000000, 1.000000, 1.000000, 0.500000)"},
      {[] { gGL.glColor3f(1, 0, 0.5f); }, "glColor3f (1.000000, 0.000000, 0.500000)"},
      {[] { gGL.glNormal3d(0, 0, -1); }, "glNormal3d (0.000000, 0.000000, -1.000000)"},
      {[] { gGL.glNormal3f(0, 1, 0); }, "glNormal3f (0.000000, 1.000000, 0.000000)"},
      {[] { gGL.glScaled(2, 3, 4); }, "glScaled (2.000000, 3.000000, 4.000000)"},
      {[] { gGL.glScalef(0.5f, 0.5f, 1); }, "glScalef (0.500000, 0.500000, 1.000000)"},
      {[] { gGL.glColorMask(1, 0, 1, 0); }, "glColorMask (1, 0, 1, 0)"},
      {[] { gGL.glScissor(1, 2, 3, 4); }, "glScissor (1, 2, 3, 4)"},
      {[] { gGL.glViewport(0, 0, 640, 480); }, "glViewport (0, 0, 640, 480)"},
      {[] { gGL.glColorPointer(4, GL_UNSIGNED_BYTE, 0, kData); }, "glColorPointer (4, GL_UNSIGNED_BYTE, 0, MEM)"},
      {[] { gGL.glTexCoordPointer(2, GL_FLOAT, 16, kData); }, "glTexCoordPointer (2, GL_FLOAT, 16, MEM)"},
      {[] { gGL.glVertexPointer(3, GL_DOUBLE, 24, kData); }, "glVertexPointer (3, GL_DOUBLE, 24, MEM)"},
      {[] { gGL.glVertexPointer(3, GL_RGBA, 0, kData); }, "glVertexPointer (3, Unknown, 0, MEM)"},
      {[] { gGL.glNormalPointer(GL_BYTE, 3, kData); }, "glNormalPointer (GL_BYTE, 3, MEM)"},
      {[] { gGL.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, kNames); },
       "glDrawElements (GL_TRIANGLES, 6, GL_UNSIGNED_INT, MEM)"},
      {[] { gGL.glDeleteTextures(2, kNames); }, "glDeleteTextures (2, MEM)"},
      {[] { gGL.glDepthMask(1); }, "glDepthMask (1)"},
      {[] { gGL.wglSwapIntervalEXT(2); }, "wglSwapIntervalEXT (2)"},
      {[] { gGL.glFinishFenceNV(5); }, "glFinishFenceNV (5)"},
      {[] { gGL.glDepthRange(0, 1); }, "glDepthRange (0.000000, 1.000000)"},
      {[] { gGL.glPolygonOffset(-1, -2); }, "glPolygonOffset (-1.000000, -2.000000)"},
      {[] { gGL.glTexCoord2f(0.5f, 0.25f); }, "glTexCoord2f (0.500000, 0.250000)"},
      {[] { gGL.glNewList(3, GL_COMPILE_AND_EXECUTE); }, "glNewList (3, GL_COMPILE_AND_EXECUTE)"},
      {[] { gGL.glSetFenceNV(2, GL_ALL_COMPLETED_NV); }, "glSetFenceNV (2, GL_ALL_COMPLETED_NV)"},
      {[] { gGL.glStencilFunc(GL_NOTEQUAL, 128, 0xff); }, "glStencilFunc (GL_NOTEQUAL, 128, 0xff)"},
      {[] { gGL.glStencilOp(GL_KEEP, GL_INCR, GL_INVERT); }, "glStencilOp (GL_KEEP, GL_INCR, Unknown)"},
      {[] { gGL.glLockArraysEXT(0, 12); }, "glLockArraysEXT (0, 12)"},
      {[] { gGL.glFinish(); }, "glFinish"},
      {[] { gGL.glSecondaryColor3fEXT(1, 2, 3); }, "glSecondaryColor3fEXT"},
      {[dc] { gGL.SwapBuffers(dc); }, "SwapBuffers"},
      {[] { gGL.wglGetCurrentContext(); }, "wglGetCurrentContext"},
  };
}

TEST_F(CGLLogTest, WrappersWriteTheirLinesInCallOrder)
{
  ASSERT_EQ(mfBind(mFake, ""), 1);
  mfApply(2);
  ASSERT_NE(mRenderer->mpLogFile, nullptr);
  std::vector<std::string> expected;
  for (const SWrappedCall& call : WrappedCalls())
  {
    call.mfnCall();
    expected.push_back(call.mszLine);
  }
  // Closing comes before reading: it writes the final banner and gets buffered lines onto the
  // disk.
  mfApply(0);
  EXPECT_EQ(Body(ReadFile(mPath)), expected);
}

// The driver still gets every call, with its arguments, and its results
// come back through the wrappers.
TEST_F(CGLLogTest, WrappedCallsReachTheDriver)
{
  mFake.mfConfigure("GL_RENDERER", "Wrapped Renderer");
  ASSERT_EQ(mfBind(mFake, ""), 1);
  mfApply(2);
  // Forgets the calls made so far, so that the driver's record starts with the ones below.
  mFake.mfClearCalls();
  gGL.glBindTexture(GL_TEXTURE_2D, 42);
  EXPECT_EQ(gGL.glGenLists(3), 1u);
  // The fake hands out list names in turn: the first call took 1 to 3, so the next name is 4. A
  // wrapper that lost the argument or the result would show here.
  EXPECT_EQ(gGL.glGenLists(1), 4u);
  EXPECT_STREQ(reinterpret_cast<const char*>(gGL.glGetString(GL_RENDERER)), "Wrapped Renderer");
  // The fake's record has the argument of glGenLists, while the log file below has only its name,
  // so the two are compared separately.
  EXPECT_EQ(mFake.mfCalls(), (std::vector<std::string>{"glBindTexture (0xde1, 0x2a)", "glGenLists (3)",
                                                       "glGenLists (1)", "glGetString (0x1f01)"}));
  mfApply(0);
  EXPECT_EQ(Body(ReadFile(mPath)), (std::vector<std::string>{"glBindTexture (0xde1, 0x2a)", "glGenLists",
                                                             "glGenLists", "glGetString"}));
}

// With call logging on, an extension the driver lacks still reads as null.
TEST_F(CGLLogTest, MissingExtensionStaysNullUnderTheLog)
{
  CFakeGL noext("fakegl_noext");
  ASSERT_TRUE(noext.mfLoaded());
  ASSERT_EQ(mfBind(noext, "GL_ARB_multitexture"), 1);
  // Must run before the log goes on: the install leaves null entries alone but wraps whatever is
  // still bound.
  GLClearUnfoundExtensions();
  mfApply(2);
  EXPECT_NE(gGL.glActiveTextureARB, nullptr);
  EXPECT_EQ(gGL.glLockArraysEXT, nullptr);
  EXPECT_EQ(gGL.glCombinerInputNV, nullptr);
  EXPECT_EQ(gGL.wglSwapIntervalEXT, nullptr);
}

struct SNameCase
{
  EGLNames meKind;
  GLenum mnValue;
  const char* mszName;
};

// One name of each kind, and a value the kind does not know although
// OpenGL has a name for it.
const SNameCase kNameCases[] = {
    {eGLNamesAccum, GL_ADD, "GL_ADD"},
    {eGLNamesAccum, GL_NEVER, "Unknown"},
    {eGLNamesCompare, GL_ALWAYS, "GL_ALWAYS"},
    {eGLNamesCompare, GL_KEEP, "Unknown"},
    {eGLNamesPrimitive, GL_POLYGON, "GL_POLYGON"},
    {eGLNamesPrimitive, GL_POLYGON + 1, "Unknown"},
    {eGLNamesBlend, GL_ZERO, "GL_ZERO"},
    {eGLNamesBlend, GL_CONSTANT_COLOR0_NV, "Unknown"},
    {eGLNamesType, GL_2_BYTES, "GL_2_BYTES"},
    {eGLNamesType, GL_BITMAP, "Unknown"},
    {eGLNamesFace, GL_BACK, "GL_BACK"},
    {eGLNamesFace, GL_LEFT, "Unknown"},
    {eGLNamesCapability, GL_CLIP_PLANE5, "GL_CLIP_PLANE5"},
    {eGLNamesCapability, GL_TEXTURE_GEN_S, "Unknown"},
    {eGLNamesClientState, GL_TEXTURE_COORD_ARRAY, "GL_TEXTURE_COORD_ARRAY"},
    {eGLNamesClientState, GL_EDGE_FLAG_ARRAY, "Unknown"},
    {eGLNamesMatrixMode, GL_PROJECTION, "GL_PROJECTION"},
    {eGLNamesMatrixMode, GL_COLOR, "Unknown"},
    {eGLNamesListMode, GL_COMPILE, "GL_COMPILE"},
    {eGLNamesListMode, GL_RENDER, "Unknown"},
    {eGLNamesStencilOp, GL_DECR, "GL_DECR"},
    {eGLNamesStencilOp, GL_INVERT, "Unknown"},
    {eGLNamesTextureUnit, GL_TEXTURE0_ARB, "GL_TEXTURE0_ARB"},
    {eGLNamesTextureUnit, GL_TEXTURE4_ARB, "Unknown"},
    {eGLNamesFence, GL_ALL_COMPLETED_NV, "GL_ALL_COMPLETED_NV"},
    {eGLNamesFence, GL_FENCE_STATUS_NV, "Unknown"},
};

// The kind is needed because OpenGL reuses numbers: 0 is GL_ZERO as a blend factor but GL_POINTS
// as a primitive.
TEST(GLEnumName, NamesWithinEachKindAndUnknownOutside)
{
  for (const SNameCase& c : kNameCases)
    EXPECT_STREQ(GLEnumName(c.meKind, c.mnValue), c.mszName) << c.meKind << " 0x" << std::hex << c.mnValue;
}

// --- The renderer the log writes for -------------------------------------

// A renderer starts from zero-filled storage. Its storage here first holds
// other bytes, as a block freed by an earlier renderer does: the clearing
// before the constructor must survive the compiler, or the new renderer
// inherits a stale file pointer and the log writes through it.
TEST(CLogRendererHolder, StartsZeroedInStorageThatHeldOtherBytes)
{
  alignas(CLogRendererHolder) unsigned char storage[sizeof(CLogRendererHolder)];
  // Writes through volatile cannot be dropped, though no valid read of these bytes follows before
  // the new object takes over the storage.
  volatile unsigned char* bytes = storage;
  for (size_t i = 0; i < sizeof storage; i++)
    bytes[i] = 0xA5;
  // Placement new without parentheses asks for no zeroing of its own, so any zeros found below
  // come from the holder.
  CLogRendererHolder* holder = new (storage) CLogRendererHolder;
  const CLogRenderer* renderer = holder->mfGet();
  EXPECT_EQ(renderer->mpLogFile, nullptr);
  EXPECT_EQ(renderer->mnWidth, 0);
  EXPECT_EQ(renderer->mnStencilBits, 0);
  EXPECT_EQ(renderer->mbOpened, 0);
  // A value other than zero shows that the clearing ran before the constructor and not over its
  // results.
  EXPECT_EQ(renderer->mnFogKey, -1) << "what the constructor sets";
  holder->mfGet()->mpLogFile = nullptr;  // a stale pointer is not the holder's to close
  // The object lives in a local array, so its destructor is called by hand and nothing is deleted.
  holder->~CLogRendererHolder();
}

// --- The file --------------------------------------------------------------

// 2 opens the file and installs the wrappers; 1 keeps the file but takes the
// wrappers out, leaving the lines other parts write; 0 closes it.
TEST_F(CGLLogTest, LevelsOpenKeepAndCloseTheFile)
{
  ASSERT_EQ(mfBind(mFake, ""), 1);
  mfApply(2);
  // Kept to compare with later: the same pointer after levels 1 and 2 means the file stayed open
  // and was not opened anew.
  FILE* file = mRenderer->mpLogFile;
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(GLLogInstalled());
  EXPECT_TRUE(mHost.mLog.mfContains(("OpenGL log file '" + mPath + "'\n").c_str(), 5));
  gGL.glFinish();

  mfApply(1);
  EXPECT_EQ(mRenderer->mpLogFile, file);
  EXPECT_FALSE(GLLogInstalled());
  // Reaches the driver without leaving a line, so the single glFlush expected at the end is the
  // one made after level 2 returns.
  gGL.glFlush();
  GLLogPrintf(mRenderer.mfGet(), "--Start Render frame %i\n", 3);

  mfApply(2);
  EXPECT_EQ(mRenderer->mpLogFile, file);
  gGL.glFlush();

  mfApply(0);
  EXPECT_EQ(mRenderer->mpLogFile, nullptr);
  EXPECT_FALSE(GLLogInstalled());
  // With the file closed the line has nowhere to go; the call must cope with a null file pointer.
  GLLogPrintf(mRenderer.mfGet(), "dropped\n");
  gGL.glFinish();

  EXPECT_EQ(Body(ReadFile(mPath)), (std::vector<std::string>{"glFinish", "--Start Render frame 3", "glFlush"}));
}

TEST_F(CGLLogTest, CloseWritesTheBannerAndTakesTheWrappersOut)
{
  ASSERT_EQ(mfBind(mFake, ""), 1);
  mfApply(2);
  GLLogPrintf(mRenderer.mfGet(), "line\n");
  // Called directly and not through level 0, so it has to write the banner, clear the file pointer
  // and take out the wrappers by itself.
  GLLogClose(mRenderer.mfGet());
  EXPECT_EQ(mRenderer->mpLogFile, nullptr);
  EXPECT_FALSE(GLLogInstalled());
  EXPECT_EQ(Body(ReadFile(mPath)), std::vector<std::string>{"line"});
}

// A log past the limit starts again empty; one at the limit is kept.
TEST_F(CGLLogTest, LongOldLogIsEmptied)
{
  struct SCase
  {
    long mnOldBytes;
    bool mbKept;
  };
  // The limit is 65536 bytes, so 65537 is the smallest size that is emptied.
  for (const SCase& c : {SCase{65537, false}, SCase{65536, true}, SCase{10, true}})
  {
    SCOPED_TRACE(c.mnOldBytes);
    const std::string old(size_t(c.mnOldBytes), 'x');
    // The temporary stream truncates what the previous case left and closes at the end of this
    // statement, so the old bytes are on disk before the log opens.
    std::ofstream(mPath, std::ios::binary) << old;
    // Opening and closing with no call between leaves only the two banners after whatever was
    // kept.
    mfApply(1);
    mfApply(0);
    const std::string text = ReadFile(mPath);
    const std::string expectedOld = c.mbKept ? old : "";
    // Stops the test here if the file is too short, as substr throws when its start lies past the
    // end.
    ASSERT_GE(text.size(), expectedOld.size());
    EXPECT_EQ(text.substr(0, expectedOld.size()), expectedOld);
    // The kept bytes end without a newline; once they are cut off, the text begins with the
    // newline that opens the log, which is the blank first line Body asks for.
    EXPECT_EQ(Body(text.substr(expectedOld.size())), std::vector<std::string>{});
  }
}

TEST_F(CGLLogTest, UnopenableFileLeavesFileLoggingOff)
{
  ASSERT_EQ(mfBind(mFake, ""), 1);
  // The folder in this path is not created, so opening the file fails.
  const std::string path = ::testing::TempDir() + "no_such_dir/OpenGL.log";
  GLLogApplyLevel(mRenderer.mfGet(), 2, path.c_str());
  EXPECT_EQ(mRenderer->mpLogFile, nullptr);
  EXPECT_TRUE(mHost.mLog.mfContains(("OpenGL log file '" + path + "'\n").c_str(), 5));
  // The line naming the file is the only entry; the failed open adds no message of its own.
  EXPECT_EQ(mHost.mLog.mfEntries().size(), 1u);
  EXPECT_TRUE(GLLogInstalled());
  mFake.mfClearCalls();
  // The wrapper now runs with no file to write to and must still pass the call on.
  gGL.glClear(GL_DEPTH_BUFFER_BIT);
  EXPECT_EQ(mFake.mfCalls(), std::vector<std::string>{"glClear (0x100)"});
  GLLogApplyLevel(mRenderer.mfGet(), 0, path.c_str());
  EXPECT_FALSE(GLLogInstalled());
}
}  // namespace
