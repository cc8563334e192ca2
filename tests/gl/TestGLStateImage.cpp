// The draw state word as pixels on the system's OpenGL: every blend code and
// alpha test over a known background, the depth functions and depth writes,
// and the cull modes with the mirror exchange.
#include "GLImageTest.h"

namespace
{
// The background every case is drawn over: alpha 0.8 for the factors that
// read the destination's alpha.
constexpr TRGB kBack = {51, 153, 255};
constexpr int kBackAlpha = 204;
// The colour every case draws, at its case's alpha.
constexpr TRGB kSource = {255, 128, 64};

struct SStateCase
{
  int mnBefore;   // state word applied just before, -1 for none
  int mnState;    // the layer's state word, drawn without the depth test
  int mnAlpha;    // the drawn colour's alpha
  TRGB mExpected;
};

class CGLStateSystem : public CGLImageTest
{
protected:
  STexture* mpWhite = nullptr;

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfOpenFrame();
    mpWhite = mfWhite();
  }

  // Cells of 20 pixels on a 30-pixel grid, 20 to a row.
  static int mfCellX(size_t i) { return 10 + int(i % 20) * 30; }
  static int mfCellY(size_t i) { return 10 + int(i / 20) * 30; }

  // Draws each case in its own cell over the background and checks its
  // centre, and the gap beside it for the background.
  void mfCheckCases(const std::vector<SStateCase>& cases)
  {
    mfClear(kBack, kBackAlpha);
    std::vector<CTestEffector> effectors(cases.size());
    for (size_t i = 0; i < cases.size(); i++)
    {
      const SStateCase& c = cases[i];
      mfFixed(effectors[i], mpWhite, uint32_t(c.mnState | kStateNoDepthTest), kSource, c.mnAlpha);
      if (c.mnBefore >= 0)
        mpGL->mfState(c.mnBefore | kStateNoDepthTest);
      mfSquare(&effectors[i].mEf, float(mfCellX(i)), float(mfCellY(i)), 20);
    }
    mfRead();
    for (size_t i = 0; i < cases.size(); i++)
    {
      const SStateCase& c = cases[i];
      EXPECT_TRUE(mfNear(mfCellX(i) + 10, mfCellY(i) + 10, c.mExpected))
          << "state 0x" << std::hex << c.mnState << " after 0x" << c.mnBefore << std::dec << ", alpha " << c.mnAlpha;
      EXPECT_TRUE(mfNear(mfCellX(i) + 25, mfCellY(i) + 10, kBack)) << "beside case " << i;
    }
  }
};

// Source factors over ZERO, destination factors under ZERO, and the usual
// pairs. The colour drawn is (255, 128, 64) = (1, 0.502, 0.251); the
// background (51, 153, 255) = (0.2, 0.6, 1) with alpha 0.8.
TEST_F(CGLStateSystem, EveryBlendCodeOverAKnownBackground)
{
  if (mpGL->mnAlphaBits <= 0)
    GTEST_SKIP() << "the display keeps no alpha";
  mfCheckCases({
      {-1, 0x00, 102, kSource},            // no blending: drawn as it is
      {-1, 0x11, 102, {0, 0, 0}},          // ZERO
      {-1, 0x12, 102, kSource},            // ONE
      {-1, 0x13, 102, {51, 77, 64}},       // DST_COLOR
      {-1, 0x14, 102, {204, 51, 0}},       // ONE_MINUS_DST_COLOR
      {-1, 0x15, 102, {102, 51, 26}},      // SRC_ALPHA 0.4
      {-1, 0x16, 102, {153, 77, 38}},      // ONE_MINUS_SRC_ALPHA 0.6
      {-1, 0x17, 102, {204, 102, 51}},     // DST_ALPHA 0.8
      {-1, 0x18, 102, {51, 26, 13}},       // ONE_MINUS_DST_ALPHA 0.2
      {-1, 0x19, 102, {51, 26, 13}},       // SRC_ALPHA_SATURATE: min(0.4, 0.2)
      {-1, 0x19, 26, {26, 13, 7}},         // SRC_ALPHA_SATURATE: min(0.1, 0.2)
      {-1, 0x21, 102, kBack},              // dst ONE
      {-1, 0x31, 102, {51, 77, 64}},       // dst SRC_COLOR
      {-1, 0x41, 102, {0, 76, 191}},       // dst ONE_MINUS_SRC_COLOR
      {-1, 0x51, 102, {20, 61, 102}},      // dst SRC_ALPHA 0.4
      {-1, 0x61, 102, {31, 92, 153}},      // dst ONE_MINUS_SRC_ALPHA 0.6
      {-1, 0x71, 102, {41, 122, 204}},     // dst DST_ALPHA 0.8
      {-1, 0x81, 102, {10, 31, 51}},       // dst ONE_MINUS_DST_ALPHA 0.2
      {-1, 0x65, 102, {133, 143, 179}},    // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
      {-1, 0x22, 102, {255, 255, 255}},    // ONE, ONE, saturated
      {0x65, 0xFF, 102, {133, 143, 179}},  // 0xFF keeps the blending before it
      {0x00, 0xFF, 102, kSource},          // ... and keeps it off
  });
  EXPECT_EQ(mpGL->mnCurState & kStateBlendMask, 0) << "the cached word keeps the old blend bits";
  EXPECT_EQ(mfAlphaAt(5, 5), kBackAlpha) << "the background keeps its alpha";
}

// Alphas well on each side of the 0.5 reference, whatever the rasteriser
// rounds the reference to.
TEST_F(CGLStateSystem, EveryAlphaTestCode)
{
  const int gt0 = kStateAlphaGreater0, lt = kStateAlphaLess05, ge = kStateAlphaGEqual05;
  mfCheckCases({
      {-1, 0, 0, kSource},            // no test: even alpha 0 is drawn
      {-1, gt0, 0, kBack},
      {-1, gt0, 3, kSource},
      {-1, lt, 120, kSource},
      {-1, lt, 136, kBack},
      {-1, ge, 120, kBack},
      {-1, ge, 136, kSource},
      {ge, lt | ge, 120, kBack},      // a combination changes nothing: GE stays
      {ge, lt | ge, 136, kSource},
      {lt, gt0 | lt, 136, kBack},     // ... and LT stays
      {ge, 0, 120, kSource},          // clearing the bits turns the test off
  });
}

// Each cell: a green floor at z 0 writing depth, the red case square, and
// for some cases a blue square at z 5 that neither writes depth nor is
// drawn where a nearer depth was written.
TEST_F(CGLStateSystem, DepthFunctionsAndDepthWrites)
{
  constexpr float kNoProbe = -1.0f;
  const struct
  {
    int mnState;
    float mfZ;
    float mfProbeZ;
    TRGB mExpected;
    const char* mszWhat;
  } cases[] = {
      {0x100, 10, kNoProbe, kImgRed, "less-or-equal, nearer"},
      {0x100, 0, kNoProbe, kImgRed, "less-or-equal, equal"},
      {0x100, -10, kNoProbe, kImgGreen, "less-or-equal, farther"},
      {0x100100, 0, kNoProbe, kImgRed, "equal, equal"},
      {0x100100, 10, kNoProbe, kImgGreen, "equal, nearer"},
      {0x100100, -10, kNoProbe, kImgGreen, "equal, farther"},
      {0x10100, -10, kNoProbe, kImgRed, "no depth test, farther"},
      {0x100, 10, 5, kImgRed, "depth written: the probe behind it fails"},
      {0x000, 10, 5, kImgBlue, "no depth write: the probe passes the floor's depth"},
  };
  CTestEffector floor, probe;
  mfFixed(floor, mpWhite, kStateDepthWrite, kImgGreen);
  mfFixed(probe, mpWhite, 0, kImgBlue);
  mpGL->mfState(kStateDepthWrite);
  mfClear(kImgBlack);
  std::vector<CTestEffector> effectors(std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++)
  {
    const float x = float(mfCellX(i)), y = float(mfCellY(i));
    mfSquare(&floor.mEf, x, y, 20, 0);
    mfFixed(effectors[i], mpWhite, uint32_t(cases[i].mnState), kImgRed);
    mfSquare(&effectors[i].mEf, x, y, 20, cases[i].mfZ);
    if (cases[i].mfProbeZ != kNoProbe)
      mfSquare(&probe.mEf, x, y, 20, cases[i].mfProbeZ);
  }
  mfRead();
  for (size_t i = 0; i < std::size(cases); i++)
    EXPECT_TRUE(mfNear(mfCellX(i) + 10, mfCellY(i) + 10, cases[i].mExpected)) << cases[i].mszWhat;
  EXPECT_TRUE(mfNear(5, 5, kImgBlack));
}

// The 2D state writes no depth; a depth clear asked for there still clears.
TEST_F(CGLStateSystem, DepthIsClearedInThe2DState)
{
  CTestEffector nearSquare, farSquare;
  mfFixed(nearSquare, mpWhite, kStateDepthWrite, kImgGreen);
  mfFixed(farSquare, mpWhite, kStateDepthWrite, kImgRed);
  mpGL->mfState(kStateDepthWrite);
  mfClear(kImgBlack);
  mfSquare(&nearSquare.mEf, 10, 10, 20, 50);
  mpGL->mfSet2D();
  mpGL->mfClearScreen(0, 0, 0, 1, 2);
  mfSquare(&farSquare.mEf, 10, 10, 20, 0);
  mfRead();
  EXPECT_TRUE(mfNear(20, 20, kImgRed)) << "the square behind the cleared one is drawn";
}

// Two squares per case: counter-clockwise on the screen (OpenGL's front)
// and clockwise. A mirror view exchanges the culled side.
TEST_F(CGLStateSystem, CullModesAndTheMirrorExchange)
{
  const struct
  {
    int meCull;
    int mbMirror;
    bool mbFrontShown;
    bool mbBackShown;
  } cases[] = {
      {eCULL_Front, 0, false, true}, {eCULL_Back, 0, true, false}, {eCULL_None, 0, true, true},
      {eCULL_Front, 1, true, false}, {eCULL_Back, 1, false, true}, {eCULL_None, 1, true, true},
  };
  mfClear(kImgBlack);
  std::vector<CTestEffector> effectors(std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++)
  {
    mfFixed(effectors[i], mpWhite, kStateNoDepthTest, kImgRed);
    effectors[i].mEf.meCull = cases[i].meCull;
    mpGL->mView.mbMirror = cases[i].mbMirror;
    mfSquare(&effectors[i].mEf, float(mfCellX(i)), 10, 20, 0, true);
    mfSquare(&effectors[i].mEf, float(mfCellX(i)), 40, 20, 0, false);
  }
  mpGL->mView.mbMirror = 0;
  mfRead();
  for (size_t i = 0; i < std::size(cases); i++)
  {
    const auto& c = cases[i];
    EXPECT_TRUE(mfNear(mfCellX(i) + 10, 20, c.mbFrontShown ? kImgRed : kImgBlack))
        << "front face, cull " << c.meCull << ", mirror " << c.mbMirror;
    EXPECT_TRUE(mfNear(mfCellX(i) + 10, 50, c.mbBackShown ? kImgRed : kImgBlack))
        << "back face, cull " << c.meCull << ", mirror " << c.mbMirror;
  }
}
}  // namespace
