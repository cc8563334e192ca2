// Texture-coordinate generators and modifier stages against their formulas.
#include "EvalTest.h"
#include "RenderDll/Common/Textures/Texture.h"

// Runs EvalTexCoords on three vertices and checks the coordinates written for the texture slots. A
// slot with a texture first gets coordinates from its generator, then its modifier stages change
// them in order until an unused one. Tests set slot 0 through Stage and read it back with S and T;
// the lightmap coordinates are the base ones swapped, so the two sources cannot be confused.
class CEfEvalTexCoordsTest : public CEvalTest
{
protected:
  SEfLayer mLayer{};
  STexture mTexture{};

  void SetUp() override
  {
    CEvalTest::SetUp();
    SetVertex(0, 0, 0, 0, 0, 0, 1);
    SetVertex(1, 10, -20, 5, 0.6f, 0, 0.8f);
    SetVertex(2, -3, 4, 12, 0, 1, 0);
    const float st[3][2] = {{0.25f, 0.75f}, {1.5f, -0.5f}, {0.0f, 2.0f}};
    for (int i = 0; i < 3; i++)
    {
      mBaseTC[i][0] = st[i][0], mBaseTC[i][1] = st[i][1];
      mLmTC[i][0] = st[i][1], mLmTC[i][1] = st[i][0];
    }
    mLayer.mSlots[0].mpTexture = &mTexture;
    mLayer.mSlots[0].meTexGen = eTG_Texture;
  }

  SEfTexMod& Stage(int i) { return mLayer.mSlots[0].mTexMods[i]; }
  float S(int i) const { return mOutTC[0][i][0]; }
  float T(int i) const { return mOutTC[0][i][1]; }
};

TEST_F(CEfEvalTexCoordsTest, GeneratorsFillOnlySlotsWithATexture)
{
  mLayer.mSlots[1].mpTexture = &mTexture;
  mLayer.mSlots[1].meTexGen = eTG_Lightmap;
  mOutTC[2][0][0] = 42.0f;  // slot 2 has no texture: left alone
  EvalTexCoords(&mLayer);
  for (int i = 0; i < 3; i++)
  {
    EXPECT_EQ(S(i), mBaseTC[i][0]);
    EXPECT_EQ(T(i), mBaseTC[i][1]);
    EXPECT_EQ(mOutTC[1][i][0], mLmTC[i][0]);
    EXPECT_EQ(mOutTC[1][i][1], mLmTC[i][1]);
  }
  EXPECT_EQ(mOutTC[2][0][0], 42.0f);
  // An unset generator writes zeros instead of skipping the slot; the base values checked here,
  // 1.5 and 2, are not zero.
  mLayer.mSlots[0].meTexGen = eTG_Unset;
  EvalTexCoords(&mLayer);
  EXPECT_EQ(S(1), 0.0f);
  EXPECT_EQ(T(2), 0.0f);
}

TEST_F(CEfEvalTexCoordsTest, EnvironmentAndSphereMapsFollowTheirFormulas)
{
  gEval.mEye[0] = 30, gEval.mEye[1] = 40, gEval.mEye[2] = 50;
  mLayer.mSlots[0].meTexGen = eTG_Environment;
  EvalTexCoords(&mLayer);
  for (int i = 0; i < 3; i++)
  {
    double v[3], len = 0;
    for (int c = 0; c < 3; c++)
      v[c] = (double)gEval.mEye[c] - mPositions[i][c], len += v[c] * v[c];
    len = std::sqrt(len);
    double dot = 0;
    for (int c = 0; c < 3; c++)
      v[c] /= len, dot += v[c] * mNormals[i][c];
    // Reflects the view direction about the normal and uses y and z only. Vertex 0 has view (0.42,
    // 0.57, 0.71), which reflects to y -0.57 and z 0.71, giving about (0.22, 0.15).
    const double ry = 2 * dot * mNormals[i][1] - v[1], rz = 2 * dot * mNormals[i][2] - v[2];
    EXPECT_NEAR(S(i), 0.5 + 0.5 * ry, 2e-3) << i;
    EXPECT_NEAR(T(i), 0.5 - 0.5 * rz, 2e-3) << i;
  }
  // A model-view of a quarter turn about z.
  const float mv[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  memcpy(gEval.mModelView, mv, sizeof(mv));
  mLayer.mSlots[0].meTexGen = eTG_SphereMap;
  EvalTexCoords(&mLayer);
  for (int i = 0; i < 3; i++)
  {
    const float* n = mNormals[i];
    // The matrix is stored by columns, so elements 0, 4 and 8 give the turned normal's x. The
    // normal (0.6, 0, 0.8) turns to (0, 0.6, 0.8) and maps to (0.5, 0.2).
    EXPECT_NEAR(S(i), 0.5 * (1 + n[0] * mv[0] + n[1] * mv[4] + n[2] * mv[8]), 1e-6);
    EXPECT_NEAR(T(i), 0.5 * (1 - (n[0] * mv[1] + n[1] * mv[5] + n[2] * mv[9])), 1e-6);
  }
  // The object's axes: x and y exchanged.
  UseObject();
  const float axes[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  memcpy(mObject.mAxes, axes, sizeof(axes));
  mLayer.mSlots[0].meTexGen = eTG_SphereMapEnvironment;
  EvalTexCoords(&mLayer);
  EXPECT_NEAR(S(1), 0.5, 1e-6);          // n.y A1.x + n.x A0.x = 0 for (0.6, 0, 0.8)
  // T grows with the turned y here, 0.5 * (1 + 0.6) = 0.8, whereas the sphere map above subtracts
  // it.
  EXPECT_NEAR(T(1), 0.5 * 1.6, 1e-6);    // n.x A0.y
  EXPECT_NEAR(S(2), 0.5 * 2, 1e-6);      // n.y A1.x
}

TEST_F(CEfEvalTexCoordsTest, StagesRunInOrderUpToTheFirstUnused)
{
  gEval.mfTime = 3.0f;
  // The offset is x - ceil(x): 3 * 0.5 = 1.5 becomes 1.5 - 2 = -0.5. Vertex 0's s then runs 0.25,
  // -0.25, -0.5, -0.375 through the three stages; scaling before scrolling would give another
  // result.
  Stage(0) = SEfTexMod{eTM_Scroll, {}, {}, {}, 0.5f, 0.25f};          // -0.5, -0.25
  Stage(1) = SEfTexMod{eTM_Scale, {}, {}, {}, 2.0f, -1.0f};
  Stage(2) = SEfTexMod{eTM_ConstScroll, {}, {}, {}, 0.125f, 1.0f};
  Stage(3) = SEfTexMod{};
  EvalTexCoords(&mLayer);
  for (int i = 0; i < 3; i++)
  {
    EXPECT_FLOAT_EQ(S(i), (mBaseTC[i][0] - 0.5f) * 2 + 0.125f);
    EXPECT_FLOAT_EQ(T(i), (mBaseTC[i][1] - 0.25f) * -1 + 1.0f);
  }
  // Scroll stays within (-1, 0] at any time.
  gEval.mfTime = 7.3f;
  // Stage 2 still holds its constant scroll, so an evaluator that skipped the gap instead of
  // stopping would be off by 0.125.
  Stage(1) = SEfTexMod{};
  EvalTexCoords(&mLayer);
  const double x = 7.3f * 0.5f;
  EXPECT_NEAR(S(0) - mBaseTC[0][0], x - std::ceil(x), 1e-5);
}

TEST_F(CEfEvalTexCoordsTest, TransformTurbulenceAndStretch)
{
  Stage(0) = SEfTexMod{eTM_Transform, {}, {2, 0.5f, 0}, {-1, 3, 0}, 0.25f, -0.75f};
  EvalTexCoords(&mLayer);
  for (int i = 0; i < 3; i++)
  {
    const float s = mBaseTC[i][0], t = mBaseTC[i][1];
    // The first vector holds the factors of s and the second those of t: vertex 0 gives 0.5 - 0.75
    // + 0.25 = 0.
    EXPECT_FLOAT_EQ(S(i), s * 2 + t * -1 + 0.25f);
    EXPECT_FLOAT_EQ(T(i), s * 0.5f + t * 3 - 0.75f);
  }
  gEval.mfTime = 1.5f;
  Stage(0) = SEfTexMod{eTM_Turbulence, MakeWave(eWF_Sin, 0, 0.2f, 0.1f, 0.3f), {}, {}, 0, 0};
  EvalTexCoords(&mLayer);
  for (int i = 0; i < 3; i++)
  {
    const double n = 1.5 * (double)0.3f + 0.1f, s = mBaseTC[i][0], t = mBaseTC[i][1];
    // Each coordinate is shifted by a sine of the other one, read before either changes. Vertex
    // 0's s uses 0.75 * 0.125 + 0.55 = 0.644 of a period.
    EXPECT_NEAR(S(i), s + RefTable(eWF_Sin, RefIndex(t * 0.125 + n)) * 0.2f, 1e-5) << i;
    EXPECT_NEAR(T(i), t + RefTable(eWF_Sin, RefIndex(s * 0.125 + n)) * 0.2f, 1e-5) << i;
  }
  Stage(0) = SEfTexMod{eTM_Stretch, MakeWave(eWF_SawTooth, 0.5f, 1, 0.5f, 0), {}, {}, 0, 0};  // wave 1
  EvalTexCoords(&mLayer);
  // Stretch divides the distance from 0.5 by the wave, so a wave of 1 changes nothing and a wave
  // of 0 needs the exception below.
  EXPECT_FLOAT_EQ(S(1), (1.5f - 0.5f) / 1.0f + 0.5f);
  // A wave of 0 leaves the coordinates as they are.
  Stage(0).mWave = MakeWave(eWF_SawTooth, 0, 0, 0, 0);
  EvalTexCoords(&mLayer);
  for (int i = 0; i < 3; i++)
  {
    EXPECT_EQ(S(i), mBaseTC[i][0]);
    EXPECT_EQ(T(i), mBaseTC[i][1]);
  }
}

TEST_F(CEfEvalTexCoordsTest, RotateReadsSineAndCosineFromTheTable)
{
  Stage(0) = SEfTexMod{eTM_Rotate, {}, {}, {}, 90.0f, 0};
  const float times[] = {0.0f, 1.0f, 2.75f};
  for (float time : times)
  {
    gEval.mfTime = time;
    EvalTexCoords(&mLayer);
    // 1024 entries per 360 degrees is 2.8444 per degree. One second gives -255.996, cut toward
    // zero to -255, and the mask turns that into 769; the cosine is read 256 entries further on,
    // at 1.
    const int64_t steps = (int64_t)(time * 90.0f * -2.8444f);
    const double sn = RefTable(eWF_Sin, (int)(steps & 1023)), cs = RefTable(eWF_Sin, (int)((steps + 256) & 1023));
    for (int i = 0; i < 3; i++)
    {
      const double a = mBaseTC[i][0] - 0.5, b = mBaseTC[i][1] + 0.5;
      EXPECT_NEAR(S(i), b * sn - a * cs + 0.5, 1e-5) << time;
      EXPECT_NEAR(T(i), a * sn + b * cs + 0.5, 1e-5) << time;
    }
  }
  // At time 0: (s, t) -> (1 - s, t + 1), up to the table's sine at 256.
  gEval.mfTime = 0;
  EvalTexCoords(&mLayer);
  EXPECT_NEAR(S(0), 0.75f, 1e-4);
  EXPECT_NEAR(T(0), 1.75f, 1e-4);
}

TEST_F(CEfEvalTexCoordsTest, UnknownGeneratorsAndStagesAreFatal)
{
  mLayer.mSlots[0].meTexGen = 6;
  EXPECT_THROW(EvalTexCoords(&mLayer), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "ERROR: invalid eEvalTC '6' specified for Effector\n");
  // The generator must be valid again, or its error would be raised before the stages are reached.
  mLayer.mSlots[0].meTexGen = eTG_Texture;
  Stage(0).meType = 8;
  EXPECT_THROW(EvalTexCoords(&mLayer), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "ERROR: unknown TexMod '8' in Effector 'Test/Eval'\n");
}
