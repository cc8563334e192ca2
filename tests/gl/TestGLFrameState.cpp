// The draw state word, the cull mode and the initial state, as calls the
// driver sees.
#include "GLRendererTest.h"

namespace
{
using TLines = std::vector<std::string>;

class CGLStateTest : public CGLRendererTest
{
protected:
  // The calls of one transition of the state word.
  TLines mfTransition(int from, int to)
  {
    mpGL->mnCurState = from;
    mFake.mfClearCalls();
    mpGL->mfState(to);
    return mfTakeCalls();
  }
};

struct SStateCase
{
  const char* mszWhat;
  int mnFrom;
  int mnTo;
  TLines mCalls;
};

// Each bit group alone; the word is compared with the current one, so a
// repeated word and unchanged groups make no call.
const SStateCase kStateCases[] = {
    {"same word", 0x10065, 0x10065, {}},
    {"clamp on", 0, 0x2000, {"glTexParameteri (0xde1, 0x2802, 10496)", "glTexParameteri (0xde1, 0x2803, 10496)"}},
    {"clamp off", 0x2000, 0, {"glTexParameteri (0xde1, 0x2802, 10497)", "glTexParameteri (0xde1, 0x2803, 10497)"}},
    {"depth equal", 0, 0x100000, {"glDepthFunc (0x202)"}},
    {"depth lequal", 0x100000, 0, {"glDepthFunc (0x203)"}},
    {"blend on", 0, 0x65, {"glEnable (0xbe2)", "glBlendFunc (0x302, 0x303)"}},
    {"blend change", 0x65, 0x22, {"glEnable (0xbe2)", "glBlendFunc (0x1, 0x1)"}},
    {"blend off", 0x22, 0, {"glDisable (0xbe2)"}},
    {"blend kept", 0x22, 0xFF, {}},
    {"depth writes on", 0, 0x100, {"glDepthMask (1)"}},
    {"depth writes off", 0x100, 0, {"glDepthMask (0)"}},
    {"lines", 0, 0x1000, {"glPolygonMode (0x408, 0x1b01)"}},
    {"fill", 0x1000, 0, {"glPolygonMode (0x408, 0x1b02)"}},
    {"no depth test", 0, 0x10000, {"glDisable (0xb71)"}},
    {"depth test", 0x10000, 0, {"glEnable (0xb71)"}},
    {"alpha > 0", 0, 0x10000000, {"glEnable (0xbc0)", "glAlphaFunc (0x204, 0)"}},
    {"alpha < 0.5", 0x10000000, 0x20000000, {"glEnable (0xbc0)", "glAlphaFunc (0x201, 0.5)"}},
    {"alpha >= 0.5", 0, 0x40000000, {"glEnable (0xbc0)", "glAlphaFunc (0x206, 0.5)"}},
    {"alpha off", 0x40000000, 0, {"glDisable (0xbc0)"}},
    {"alpha combination", 0, 0x30000000, {}},
    // Everything at once, in the fixed order: wrap, depth function, blend,
    // depth writes, polygon mode, depth test, alpha test.
    {"all groups",
     0,
     0x10000000 | 0x100000 | 0x10000 | 0x2000 | 0x1000 | 0x100 | 0x65,
     {"glTexParameteri (0xde1, 0x2802, 10496)", "glTexParameteri (0xde1, 0x2803, 10496)", "glDepthFunc (0x202)",
      "glEnable (0xbe2)", "glBlendFunc (0x302, 0x303)", "glDepthMask (1)", "glPolygonMode (0x408, 0x1b01)",
      "glDisable (0xb71)", "glEnable (0xbc0)", "glAlphaFunc (0x204, 0)"}},
};

TEST_F(CGLStateTest, TransitionsCallOnlyWhatChanged)
{
  for (const SStateCase& c : kStateCases)
    EXPECT_EQ(mfTransition(c.mnFrom, c.mnTo), c.mCalls) << c.mszWhat;
}

// A low byte of 0xFF keeps the blend codes in force and records them.
TEST_F(CGLStateTest, KeepBlendTakesTheCurrentCodes)
{
  EXPECT_EQ(mfTransition(0x22, 0x1FF), TLines{"glDepthMask (1)"});
  EXPECT_EQ(mpGL->mnCurState, 0x122);
  EXPECT_EQ(mfTransition(0x122, 0x122), TLines{});
}

TEST_F(CGLStateTest, EveryBlendCodeHasItsFactor)
{
  const GLenum kSources[] = {GL_ZERO,      GL_ONE,           GL_DST_COLOR,          GL_ONE_MINUS_DST_COLOR,
                             GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                             GL_SRC_ALPHA_SATURATE};
  const GLenum kDestinations[] = {GL_ZERO,      GL_ONE,           GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                  GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
  char line[64];
  for (int s = 1; s <= 9; s++)
    for (int d = 1; d <= 8; d++)
    {
      snprintf(line, sizeof line, "glBlendFunc (0x%x, 0x%x)", kSources[s - 1], kDestinations[d - 1]);
      EXPECT_EQ(mfTransition(0, s | d << 4), (TLines{"glEnable (0xbe2)", line})) << s << " " << d;
    }
}

TEST_F(CGLStateTest, InvalidBlendCodesAreFatalAndLeaveTheWord)
{
  const struct
  {
    int mnState;
    const char* mszFatal;
  } kCases[] = {
      {0x0A | 0x20, "CRender3DOpenGL::mfState: invalid src blend state bits '10'"},
      {0x00 | 0x20, "CRender3DOpenGL::mfState: invalid src blend state bits '0'"},
      {0x02 | 0x90, "CRender3DOpenGL::mfState: invalid dst blend state bits '144'"},
      {0x05 | 0x00, "CRender3DOpenGL::mfState: invalid dst blend state bits '0'"},
  };
  for (const auto& c : kCases)
  {
    mpGL->mnCurState = 0x100;
    mFake.mfClearCalls();
    EXPECT_THROW(mpGL->mfState(c.mnState | 0x100), CHostError) << c.mszFatal;
    EXPECT_EQ(mHost.mLog.mfLastFatal(), c.mszFatal);
    EXPECT_EQ(mpGL->mnCurState, 0x100);
    EXPECT_EQ(mfTakeCalls(), TLines{}) << "nothing of the blend reaches the driver";
  }
}

// The cache holds the side actually culled.
TEST_F(CGLStateTest, CullModesAreCachedAndExchangedInMirrors)
{
  const struct
  {
    int mbMirror;
    int mnMode;
    TLines mCalls;
  } kSteps[] = {
      {0, kCullNone, {"glDisable (0xb44)"}},
      {0, kCullNone, {}},
      {0, kCullFront, {"glEnable (0xb44)", "glCullFace (0x404)"}},
      {0, kCullFront, {}},
      {0, kCullBack, {"glEnable (0xb44)", "glCullFace (0x405)"}},
      {1, kCullFront, {}},  // a mirror culls the back for "front"
      {1, kCullBack, {"glEnable (0xb44)", "glCullFace (0x404)"}},
      {0, kCullBack, {"glEnable (0xb44)", "glCullFace (0x405)"}},
      {1, kCullNone, {"glDisable (0xb44)"}},
  };
  mpGL->mnCurCull = kCullFront;
  int step = 0;
  for (const auto& s : kSteps)
  {
    mpGL->mView.mbMirror = s.mbMirror;
    mpGL->mfSetCull(s.mnMode);
    EXPECT_EQ(mfTakeCalls(), s.mCalls) << "step " << step++;
  }
}

// The unit part of the initial state: no texture is known to be bound on a
// new context, so none is bound and the default texture takes the filters
// of gl_TextureFilter; then wrap, then the environment when its cache
// differs.
TLines UnitLines(bool setEnv, int min = 9985, int mag = 9729)
{
  TLines lines = {"glBindTexture (0xde1, 0x0)", "glTexParameteri (0xde1, 0x2801, " + std::to_string(min) + ")",
                  "glTexParameteri (0xde1, 0x2800, " + std::to_string(mag) + ")",
                  "glTexParameteri (0xde1, 0x2802, 10497)", "glTexParameteri (0xde1, 0x2803, 10497)"};
  if (setEnv)
    lines.push_back("glTexEnvi (0x2300, 0x2200, 8448)");
  return lines;
}

TLines Concat(std::initializer_list<TLines> parts)
{
  TLines all;
  for (const TLines& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

const TLines kInitHead = {"glClearColor (1, 0, 0.5, 0.5)", "glClearDepth (1)", "glCullFace (0x404)",
                          "glColor4f (1, 1, 1, 1)"};
const TLines kInitTail = {"glEnable (0xde1)",       "glShadeModel (0x1d01)", "glDepthFunc (0x203)",
                          "glFogi (0xb65, 9729)",   "glFogf (0xb63, 0)",     "glFogf (0xb64, 255)",
                          "glEnableClientState (0x8074)", "glPolygonMode (0x408, 0x1b02)", "glDepthMask (1)",
                          "glDisable (0xb71)"};
const TLines kInitEnd = {"glDisable (0xbe2)", "glEnable (0xc11)"};

TEST_F(CGLStateTest, InitialStateOfOneUnit)
{
  mpGL->mfInitState();
  EXPECT_EQ(mfTakeCalls(), Concat({kInitHead, UnitLines(true), kInitTail, {"glDisable (0xb44)"}, kInitEnd}));
  EXPECT_EQ(mpGL->mnCurState, 0x10100);
  EXPECT_EQ(mpGL->mnCurCull, kCullNone);
  for (int mode : mpGL->mTexEnvModes)
    EXPECT_EQ(mode, kTexEnvModulate);

  // Again on the same renderer, with another filter: the environment and
  // cull caches now match, so those are left alone; the bound texture takes
  // the new filter.
  HostVarSet("gl_TextureFilter", "GL_NEAREST");
  mpGL->mfInitState();
  EXPECT_EQ(mfTakeCalls(), Concat({kInitHead, UnitLines(false, 9728, 9728), kInitTail, kInitEnd}));
}

class CGLStateMultitextureTest : public CGLStateTest
{
protected:
  const char* mfExtensions() const override { return "GL_ARB_multitexture"; }
};

TEST_F(CGLStateMultitextureTest, InitialStateSetsUnitOneThenUnitZero)
{
  mpGL->mbMultitexture = 1;
  mpGL->mfInitState();
  EXPECT_EQ(mfTakeCalls(),
            Concat({kInitHead, {"glActiveTextureARB (0x84c1)", "glClientActiveTextureARB (0x84c1)"}, UnitLines(true),
                    {"glDisable (0xde1)", "glActiveTextureARB (0x84c0)", "glClientActiveTextureARB (0x84c0)"},
                    UnitLines(true), kInitTail, {"glDisable (0xb44)"}, kInitEnd}));
  EXPECT_EQ(mpGL->mnCurUnit, 0);
}
}  // namespace
