// The draw state word onto render states, and layer colour operations onto
// texture-stage operations.
#include "D3DTest.h"

// The back-end is opened afresh for each test. A failed assertion in SetUp skips the test body, so
// the tests can use mpD3D without checking that it opened.
class CD3DState : public CD3DTest
{
protected:
  void SetUp() override
  {
    CD3DTest::SetUp();
    ASSERT_EQ(mfOpen(), 1);
  }

  // The render states a change from `from` to `to` sets, as "state=value".
  TLines mfChange(int from, int to)
  {
    // Writing the member directly gives mfState a starting word without the calls that would lead
    // to it. The log is cleared before the change, so it holds only what the step to `to` causes.
    mpD3D->mnCurState = from;
    mFake.mfClearCalls();
    mpD3D->mfState(to);
    TLines set;
    // Takes the whole log, not just the render states, so a stray call of another kind makes a
    // case fail too.
    for (const std::string& call : mFake.mfCalls())
      set.push_back(call);
    return set;
  }

  // Has to give the same text as CFakeD3D::mfSetRenderState records, with both numbers in decimal.
  static std::string RS(int state, int value)
  {
    return "SetRenderState " + std::to_string(state) + " " + std::to_string(value);
  }
};

TEST_F(CD3DState, EachBitOfTheWordMapsToItsState)
{
  struct SCase
  {
    int mnFrom, mnTo;
    TLines mExpected;
  };
  // In the low byte, the low digit picks the source factor and the high digit the destination:
  // 0x65 gives SrcAlpha and InvSrcAlpha. A low byte of 0xFF leaves blending alone. Bit 0x10000
  // works in reverse, since setting it turns the depth test off. The alpha test is a code and not
  // separate flags: 0x10000000 and 0x20000000 each set three states, but 0x30000000 sets none.
  const SCase kCases[] = {
      {0, 0x65, {RS(eD3DRSAlphaBlendEnable, 1), RS(eD3DRSSrcBlend, eD3DBlendSrcAlpha),
                 RS(eD3DRSDestBlend, eD3DBlendInvSrcAlpha)}},
      {0, 0x23, {RS(eD3DRSAlphaBlendEnable, 1), RS(eD3DRSSrcBlend, eD3DBlendDestColor),
                 RS(eD3DRSDestBlend, eD3DBlendOne)}},
      {0, 0x89, {RS(eD3DRSAlphaBlendEnable, 1), RS(eD3DRSSrcBlend, eD3DBlendSrcAlphaSat),
                 RS(eD3DRSDestBlend, eD3DBlendInvDestAlpha)}},
      {0x65, 0, {RS(eD3DRSAlphaBlendEnable, 0)}},
      {0x65, 0xFF, {}},
      {0, 0x100, {RS(eD3DRSZWriteEnable, 1)}},
      {0x100, 0, {RS(eD3DRSZWriteEnable, 0)}},
      {0, 0x1000, {RS(eD3DRSFillMode, kD3DFillWireframe)}},
      {0x1000, 0, {RS(eD3DRSFillMode, kD3DFillSolid)}},
      {0, 0x10000, {RS(eD3DRSZEnable, 0)}},
      {0x10000, 0, {RS(eD3DRSZEnable, kD3DZBTrue)}},
      {0, 0x100000, {RS(eD3DRSZFunc, eD3DCmpEqual)}},
      {0x100000, 0, {RS(eD3DRSZFunc, eD3DCmpLessEqual)}},
      {0, 0x10000000, {RS(eD3DRSAlphaTestEnable, 1), RS(eD3DRSAlphaRef, 0), RS(eD3DRSAlphaFunc, eD3DCmpGreater)}},
      {0, 0x20000000, {RS(eD3DRSAlphaTestEnable, 1), RS(eD3DRSAlphaRef, 128), RS(eD3DRSAlphaFunc, eD3DCmpLess)}},
      {0, 0x40000000,
       {RS(eD3DRSAlphaTestEnable, 1), RS(eD3DRSAlphaRef, 128), RS(eD3DRSAlphaFunc, eD3DCmpGreaterEqual)}},
      {0x40000000, 0, {RS(eD3DRSAlphaTestEnable, 0)}},
      {0, 0x30000000, {}},
      {0x2000, 0, {"SetTextureStageState 0 " + std::to_string(eD3DTSSAddress) + " " + std::to_string(kD3DTAddressWrap)}},
      {0x10165, 0x10165, {}},
  };
  for (const SCase& c : kCases)
    EXPECT_EQ(mfChange(c.mnFrom, c.mnTo), c.mExpected) << std::hex << c.mnFrom << " -> " << c.mnTo;
}

TEST_F(CD3DState, KeepingTheBlendKeepsTheLowByte)
{
  // The low byte 0xFF keeps the old 0x65, while the upper bits come from the new word: 0x1000 |
  // 0x65 = 0x1065. Bit 0x100 of the old word is dropped.
  mfChange(0x165, 0x10FF);
  EXPECT_EQ(mpD3D->mnCurState, 0x1065);
}

TEST_F(CD3DState, TheDepthTestComesBackAsWBufferingWhenThatIsInUse)
{
  // The table above expects kD3DZBTrue for this same step; the flag alone changes the answer.
  mpD3D->mbWBuffer = 1;
  EXPECT_EQ(mfChange(0x10000, 0), TLines{RS(eD3DRSZEnable, kD3DZBUseW)});
}

TEST_F(CD3DState, UnknownBlendCodesAreFatal)
{
  // The message gives the bad digit in decimal and in place: 0x1A has source 0x0A, so 10, and 0x91
  // has destination 0x90, so 144.
  EXPECT_THROW(mfChange(0, 0x1A), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "CRender3DD3D::mfState: invalid src blend state bits '10'");
  EXPECT_THROW(mfChange(0, 0x91), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "CRender3DD3D::mfState: invalid dst blend state bits '144'");
}

TEST_F(CD3DState, LayerColourOperations)
{
  // Indexed by the layer operation, so the order of the entries matters and their number must
  // match the loop's 12.
  const int kExpected[] = {eD3DTopDisable,           eD3DTopModulate,  eD3DTopModulate2X, eD3DTopModulate4X,
                           eD3DTopBlendDiffuseAlpha, eD3DTopModulate,  eD3DTopAdd,        eD3DTopModulate,
                           eD3DTopModulate,          eD3DTopBumpEnvMap, eD3DTopSelectArg1, eD3DTopModulate};
  for (int op = 0; op < 12; op++)
    EXPECT_EQ(CRender3DD3D::mfColorOpOfLayer(op), kExpected[op]) << op;
}

TEST_F(CD3DState, BlendVariantClasses)
{
  struct SCase
  {
    int mnByte, mnClass;
  };
  // The order of the digits counts: 0x62 is in class 1 but 0x26 is in class 0.
  const SCase kCases[] = {{0xA0, 2}, {0xAF, 2}, {0x62, 1}, {0x65, 1}, {0x56, 1}, {0x66, 0},
                          {0x52, 0}, {0x26, 0}, {0x00, 0}, {0xB0, 0}, {0x6A, 0}, {0x55, 0}};
  for (const SCase& c : kCases)
    EXPECT_EQ(gD3DBlendClass[c.mnByte], c.mnClass) << std::hex << c.mnByte;
}

TEST_F(CD3DState, BumpStagesGoBackToPlainDrawing)
{
  EXPECT_EQ(mpD3D->mfBackEndOp(0, nullptr, nullptr), 0) << "no bump mapping in use";
  // The setting is changed while the back-end is closed, and the open that follows must pick it
  // up.
  mpD3D->mfClose(0);
  mfSet("r_UseBumpmap", "1");
  ASSERT_EQ(mfOpen(), 1);
  ASSERT_EQ(mpD3D->mbBump, 1) << "environment-mapped bump mapping on a capable device";
  // Gives stages 1 and 2 an active operation first, so that finding them disabled later proves
  // that mfBackEndOp did it.
  mpD3D->mfSetColorOp(eD3DTopBumpEnvMap, 1);
  mpD3D->mfSetColorOp(eD3DTopModulate, 2);
  mpD3D->mnCurUnit = 2;
  // Drops the logged calls but not the recorded stage states, which are read back below.
  mFake.mfClearCalls();
  EXPECT_EQ(mpD3D->mfBackEndOp(0, nullptr, nullptr), 1);
  EXPECT_EQ(mpD3D->mnCurUnit, 0);
  EXPECT_EQ(mFake.mfCallsOf("SetTexture"), (TLines{"SetTexture 1 null", "SetTexture 2 null"}));
  EXPECT_EQ(mFake.mfStageState(1, eD3DTSSColorOp), eD3DTopDisable);
  EXPECT_EQ(mFake.mfStageState(2, eD3DTSSColorOp), eD3DTopDisable);
  EXPECT_EQ(mFake.mfStageState(1, eD3DTSSTexCoordIndex), 1);
}
