// Vertex deformations against their formulas on a few hand-made vertices.
#include "EvalTest.h"

// Moves four vertices with EvalDeforms and checks how far each went from its start. SetUp records
// the starting positions in mStart, AddDeform appends to the effector's list, and ExpectMoved
// measures the offset along the vertex normal. Deforms add up in place, so a test that evaluates
// twice must take mStart again in between.
class CEfEvalDeformTest : public CEvalTest
{
protected:
  // Four vertices with different sums of coordinates, normals along z
  // (and one along x), base coordinates for the bulge.
  void SetUp() override
  {
    CEvalTest::SetUp();
    SetVertex(0, 0, 0, 0);
    SetVertex(1, 10, 20, 30);
    SetVertex(2, -5, 3, 0.25f, 1, 0, 0);
    SetVertex(3, 100, -40, 7);
    for (int i = 0; i < 4; i++)
    {
      mBaseTC[i][0] = 0.1f * i;
      mBaseTC[i][1] = 0.3f;
    }
    memcpy(mStart, mPositions.data(), sizeof(mStart));
  }

  void AddDeform(int type, const SEfWave& wave, float divInv)
  {
    SEfDeform* def = mEf.mDeforms.AddElem(SEfDeform{type, wave, divInv});
    (void)def;
  }

  // The offset vertex i moved by along its normal.
  void ExpectMoved(int i, double d)
  {
    for (int c = 0; c < 3; c++)
      EXPECT_NEAR(mPositions[i][c], mStart[i][c] + d * mNormals[i][c], 1e-4) << "vertex " << i << " axis " << c;
  }

  float mStart[4][4];
};

TEST_F(CEfEvalDeformTest, WaveRunsOverTheVerticesScaledByWaveScale)
{
  CVarOverride scale(CV_r_WaveScale, "2");
  const SEfWave w = MakeWave(eWF_Sin, 0.5f, 3, 0.1f, 0.7f);
  AddDeform(eDT_Wave, w, 1.0f / 64);
  gEval.mfTime = 1.25f;
  EvalDeforms();
  for (int i = 0; i < 4; i++)
  {
    const double a = ((double)mStart[i][0] + mStart[i][1] + mStart[i][2]) / 64;
    // The table position is the coordinate sum over 64, plus time times frequency, plus phase.
    // Vertex 0 has sum 0 and lands at 1.25 * 0.7 + 0.1 = 0.975 of a period. Only the amplitude
    // takes r_WaveScale; the level of 0.5 is added unscaled.
    const int index = RefIndex(a + 1.25 * 0.7f + 0.1f);
    ExpectMoved(i, RefTable(eWF_Sin, index) * 3 * 2 + 0.5);
  }
}

TEST_F(CEfEvalDeformTest, SquareAndStillWavesMoveEveryVertexAlike)
{
  // A square wave ignores the coordinates: were they used, vertex 1 with 60 / 8 = 7.5 would shift
  // half a period and move the other way.
  AddDeform(eDT_Wave, MakeWave(eWF_Square, 1, 2, 0.75f, 1), 1.0f / 8);    // index 768 at T 0: -1
  AddDeform(eDT_Wave, MakeWave(eWF_Triangle, 0.5f, 2, 0.25f, 0), 1.0f);  // frequency 0: the sine at 256
  EvalDeforms();
  // With frequency 0 the level is multiplied by the amplitude too, giving about (1 + 0.5) * 2 = 3,
  // and the triangle form is not consulted.
  const double still = (RefTable(eWF_Sin, 256) + 0.5) * 1 * 2;
  for (int i = 0; i < 4; i++)
    ExpectMoved(i, -2 + 1 + still);
}

TEST_F(CEfEvalDeformTest, EdgeVerticesStayWhenTheEffectorAsks)
{
  SetEdge(1);
  mEf.mFlags |= EF_NODEFORMEDGES;
  // With amplitude 0 the squeeze moves by its level of 2; the bulge after it has neither level nor
  // amplitude and adds nothing.
  AddDeform(eDT_Squeeze, MakeWave(eWF_SawTooth, 2, 0, 0, 0), 0);
  AddDeform(eDT_Bulge, MakeWave(eWF_Sin, 0, 0, 0, 1), 1);
  EvalDeforms();
  for (int i = 0; i < 4; i++)
    ExpectMoved(i, i == 1 ? 0.0 : 2.0);
  // Edge marks mean nothing without the flag.
  mEf.mFlags &= ~EF_NODEFORMEDGES;
  // Positions have already moved, so the second pass needs a fresh baseline.
  memcpy(mStart, mPositions.data(), sizeof(mStart));
  EvalDeforms();
  ExpectMoved(1, 2.0);
}

TEST_F(CEfEvalDeformTest, BulgeAddsTheTextureCoordinatesAndAlwaysReadsTheSine)
{
  const SEfWave w = MakeWave(eWF_Square, 0.25f, 1.5f, 0.3f, 2);
  AddDeform(eDT_Bulge, w, 1.0f / 16);
  gEval.mfTime = 0.5f;
  EvalDeforms();
  for (int i = 0; i < 4; i++)
  {
    // For vertex 1 this is (60 + 0.1 + 0.3) / 16 = 3.775. Time and phase add 1.3, leaving 0.075 of
    // a period, where a square and a sine differ clearly.
    const double a = ((double)mStart[i][0] + mStart[i][1] + mStart[i][2] + mBaseTC[i][0] + mBaseTC[i][1]) / 16;
    ExpectMoved(i, RefTable(eWF_Sin, RefIndex(a + 0.5 * 2 + 0.3f)) * 1.5f + 0.25f);
  }
}

TEST_F(CEfEvalDeformTest, FromCenterPushesAwayFromTheCentreByTheObjectsTime)
{
  UseObject();
  mObject.mfStartTime = 2.0f;
  gEval.mfTime = 2.5f;
  gEval.mCenter[0] = 0, gEval.mCenter[1] = 0, gEval.mCenter[2] = 0;
  const SEfWave w = MakeWave(eWF_SawTooth, 0, 4, 0, 1, 1);
  AddDeform(eDT_FromCenter, w, 0);
  EvalDeforms();
  // Half a second since the object's start at frequency 1 is entry 512, about 0.5, so the push is
  // about 2 units. Vertex 0 has no direction from the centre and must not be divided by its zero
  // length.
  const double d = RefTable(eWF_SawTooth, 512) * 4;
  EXPECT_EQ(mPositions[0][0], 0.0f);  // at the centre: stays
  for (int i = 1; i < 4; i++)
  {
    const double len = std::sqrt((double)mStart[i][0] * mStart[i][0] + (double)mStart[i][1] * mStart[i][1] +
                                 (double)mStart[i][2] * mStart[i][2]);
    for (int c = 0; c < 3; c++)
      EXPECT_NEAR(mPositions[i][c], mStart[i][c] + d * mStart[i][c] / len, 1e-3) << i;
  }
}

TEST_F(CEfEvalDeformTest, UnknownTypesAndFormsAreFatal)
{
  AddDeform(7, MakeWave(eWF_Sin, 0, 1, 0, 1), 1);
  EXPECT_THROW(EvalDeforms(), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "Unknown deform type 7 in Effector 'Test/Eval'\n");
  // Replaces the bad entry rather than adding one, since the unknown type would otherwise be
  // reached first again.
  mEf.mDeforms[0] = SEfDeform{eDT_Wave, MakeWave(eWF_Hill, 0, 1, 0, 1), 1};
  EXPECT_THROW(EvalDeforms(), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(),
            "ERROR: fWaveDeform_C called with invalid function '6' in Effector 'Test/Eval'\n");
}
