// The wave tables and both wave evaluators against their definitions.
#include "EvalTest.h"

// Compares the stored wave tables and both evaluators with reference values from RefTable,
// RefIndex and RefWave. EvalWaveForm takes its time from the global gEval.mfTime, so the tests
// that check its value set that field first; EvalWaveForm2 gets the time as an argument. A form
// without a table must end in a CHostError and an exact log text.
class CEfEvalWaveTest : public CEvalTest
{
};

TEST_F(CEfEvalWaveTest, TablesHoldTheirDefinitions)
{
  for (int form = eWF_Sin; form <= eWF_Hill; form++)
    for (int i = 0; i < kWaveTableSize; i++)
      ASSERT_NEAR(gWaveTables[form - eWF_Sin][i], RefTable(form, i), 1e-6) << "form " << form << " index " << i;
  // The corners the effects rely on.
  EXPECT_FLOAT_EQ(gWaveTables[eWT_Triangle][511], 1.0f / 256);
  // Entries 511 and 512 are neighbours but differ by 255/256, so an index off by one shows clearly
  // here.
  EXPECT_FLOAT_EQ(gWaveTables[eWT_Triangle][512], 1.0f);
  EXPECT_LT(gWaveTables[eWT_Sin][256], 1.0f);
}

TEST_F(CEfEvalWaveTest, EvaluatesEveryFormAtTheFrameTime)
{
  struct SCase
  {
    SEfWave mWave;
    float mfTime;
    int mnIndex;  // the index the case is about
  };
  // MakeWave takes form, level, amplitude, phase, frequency and an optional clamp flag. The index
  // is (time * frequency + phase) * 1024, cut toward zero and wrapped: for eWF_Hill 2 * 1 + 0.125
  // = 2.125 gives 2176, which wraps to 128. For eWF_SawTooth 1 * -0.001 gives -1.024, cut to -1
  // and wrapped to 1023; rounding down would give 1022.
  const SCase cases[] = {
      {MakeWave(eWF_Sin, 0, 1, 0.25f, 0), 0, 256},
      {MakeWave(eWF_Sin, 0, 1, 1.0f, 0), 0, 0},
      {MakeWave(eWF_Square, 0.5f, 2, 511 / 1024.0f, 0), 0, 511},
      {MakeWave(eWF_Square, 0.5f, 2, 512 / 1024.0f, 0), 0, 512},
      {MakeWave(eWF_Triangle, 0, 1, 511 / 1024.0f, 0), 0, 511},
      {MakeWave(eWF_Triangle, 0, 1, 512 / 1024.0f, 0), 0, 512},
      {MakeWave(eWF_SawTooth, 1, 3, 0, -0.001f), 1, 1023},
      {MakeWave(eWF_InvSawTooth, 0, 1, 0, 0.5f), 1.5f, 768},
      {MakeWave(eWF_Hill, 0, 1, 0.125f, 1), 2, 128},
      {MakeWave(eWF_InvHill, 0, 1, 0.5f, 0), 0, 512},
      // Past the 32-bit range of the scaled argument: 2^32 + 512.
      {MakeWave(eWF_Square, 0, 1, 0, 1), 4194304.5f, 512},
  };
  for (const SCase& c : cases)
  {
    gEval.mfTime = c.mfTime;
    // Checks the row's own index first, so a wrong row is not mistaken for a wrong evaluator.
    ASSERT_EQ(RefIndex((double)c.mfTime * c.mWave.mfFreq + c.mWave.mfPhase), c.mnIndex);
    const double expected = RefTable(c.mWave.meForm, c.mnIndex) * c.mWave.mfAmp + c.mWave.mfLevel;
    EXPECT_NEAR(EvalWaveForm(&c.mWave), expected, 1e-5) << "form " << c.mWave.meForm << " index " << c.mnIndex;
  }
}

TEST_F(CEfEvalWaveTest, HugeAndNotANumberArgumentsReadIndexZero)
{
  const float kNaN = std::nanf("");
  // Sawtooth entry 0 is 0 and the level is 0, so reading index 0 gives exactly 0 and needs no
  // tolerance.
  const SEfWave waves[] = {MakeWave(eWF_SawTooth, 0, 1, kNaN, 1), MakeWave(eWF_SawTooth, 0, 1, 0, 1e30f),
                           MakeWave(eWF_SawTooth, 0, 1, 0, -1e30f), MakeWave(eWF_SawTooth, 0, 1, 0, INFINITY)};
  gEval.mfTime = 1.0f;
  for (const SEfWave& w : waves)
  {
    EXPECT_EQ(EvalWaveForm(&w), 0.0f);
    EXPECT_EQ(EvalWaveForm2(&w, 1.0f), 0.0f);
  }
  // Converting NaN to an integer is undefined in C++, so both index functions need a rule of their
  // own for it.
  EXPECT_EQ(WaveIndex(kNaN), 0);
  EXPECT_EQ(WaveIndexClamped(kNaN), 0);
}

TEST_F(CEfEvalWaveTest, SecondFormTakesItsOwnTimeAndHonoursClamp)
{
  const SEfWave free = MakeWave(eWF_SawTooth, 0, 1, 0, 1);
  const SEfWave clamped = MakeWave(eWF_SawTooth, 0, 1, 0, 1, 1);
  gEval.mfTime = 100.0f;  // not used by the second form
  const float times[] = {0.25f, 0.75f, 5.25f, -0.001f};
  for (float t : times)
    EXPECT_NEAR(EvalWaveForm2(&free, t), RefWave(free, t), 1e-6) << t;
  // Clamped: holds the last entry past one period and the first before 0.
  EXPECT_FLOAT_EQ(EvalWaveForm2(&clamped, 5.25f), 1023 / 1024.0f);
  // Unclamped, the same time would wrap round to entry 1023.
  EXPECT_FLOAT_EQ(EvalWaveForm2(&clamped, -0.001f), 0.0f);
  EXPECT_FLOAT_EQ(EvalWaveForm2(&clamped, 0.5f), 0.5f);
  // The first form never clamps.
  gEval.mfTime = 5.25f;
  EXPECT_FLOAT_EQ(EvalWaveForm(&clamped), 0.25f);
}

TEST_F(CEfEvalWaveTest, FormsOutsideTheTablesAreFatal)
{
  // eWF_None has a text of its own; the other forms without a table are reported by number.
  struct SCase
  {
    int mnForm;
    bool mbSecond;
    const char* mText;
  };
  const SCase cases[] = {
      {eWF_None, false, "EvalWaveForm called with 'EWF_None' in Effector 'Test/Eval'\n"},
      {8, false, "EvalWaveForm: bad EWF '8' in Effector 'Test/Eval'\n"},
      {-1, false, "EvalWaveForm: bad EWF '-1' in Effector 'Test/Eval'\n"},
      {eWF_None, true, "EvalWaveForm2 called with 'EWF_None' in Effector 'Test/Eval'\n"},
      {9, true, "EvalWaveForm2: bad EWF '9' in Effector 'Test/Eval'\n"},
  };
  for (const SCase& c : cases)
  {
    const SEfWave w = MakeWave(c.mnForm, 0, 1, 0, 1);
    if (c.mbSecond)
      EXPECT_THROW(EvalWaveForm2(&w, 0), CHostError);
    else
      EXPECT_THROW(EvalWaveForm(&w), CHostError);
    EXPECT_EQ(mHost.mLog.mfLastFatal(), c.mText);
  }
}
