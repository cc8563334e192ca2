// A render buffer of a few hand-made vertices and an effector for the
// evaluators, with double-precision references of the wave tables.
#pragma once

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "CoreTest.h"
#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "Shared/Interface/ViewRecords.h"
#include "tests/support/RenderBufferFixture.h"

// The table value of a form at index i, computed from its definition.
inline double RefTable(int form, int i)
{
  const double pi = std::numbers::pi;
  const int j = i & 511;
  const double tri = j < 256 ? j / 256.0 : 1.0 - (j - 256) / 256.0;
  switch (form)
  {
    case eWF_Sin: return std::sin(i * 2 * pi / 1023);
    case eWF_Square: return i < 512 ? 1.0 : -1.0;
    case eWF_Triangle: return i < 512 ? tri : 1.0 - tri;
    case eWF_SawTooth: return i / 1024.0;
    case eWF_InvSawTooth: return 1.0 - i / 1024.0;
    case eWF_Hill: return std::sin(i * pi / 1023);
    case eWF_InvHill: return 1.0 - std::sin(i * pi / 1023);
    default: return NAN;
  }
}

// Table index of an argument in periods, toward zero then wrapped.
inline int RefIndex(double periods)
{
  const double x = std::trunc(periods * 1024.0);
  if (!std::isfinite(x) || std::fabs(x) > 9e18)
    return 0;
  return (int)(x - 1024.0 * std::floor(x / 1024.0));
}

inline double RefWave(const SEfWave& w, double t)
{
  return RefTable(w.meForm, RefIndex(t * w.mfFreq + w.mfPhase)) * w.mfAmp + w.mfLevel;
}

inline SEfWave MakeWave(int form, float level, float amp, float phase, float freq, int clamp = 0)
{
  return SEfWave{form, level, amp, phase, freq, clamp};
}

// Sets a console variable as the host would, and puts it back afterwards.
class CVarOverride
{
public:
  CVarOverride(SConsoleVar& var, const char* text) : mVar(var), mSaved(var)
  {
    mVar.mszValue = text;
    mVar.mfValue = (float)atof(text);
    mVar.mnValue = atoi(text);
  }
  ~CVarOverride() { mVar = mSaved; }

private:
  SConsoleVar& mVar;
  SConsoleVar mSaved;
};

class CEvalTest : public CCoreTest
{
protected:
  static constexpr int kMaxVerts = 64;

  SRenderBuffer mRB{};
  CEffector mEf{};
  SRenderBufferArrays mArrays{kMaxVerts};
  // Short names for the arrays the tests fill and read.
  std::vector<TRBVec4>& mPositions = mArrays.mPositions;
  std::vector<TRBVec4>& mNormals = mArrays.mNormals;
  std::vector<TRBColor>& mClient = mArrays.mClient;
  std::vector<TRBVec2>& mBaseTC = mArrays.mBase;
  std::vector<TRBVec2>& mLmTC = mArrays.mLm;
  std::vector<float>& mFog = mArrays.mFog;
  std::vector<TRBColor>& mOutColors = mArrays.mColors;
  std::vector<TRBVec2>* mOutTC = mArrays.mOut;
  SRenderObject mObject{};

  void SetUp() override
  {
    CCoreTest::SetUp();
    gEval = SEfEvalContext{};
    EvalInitTables();
    mArrays.mfAttach(mRB);
    mRB.mpEffector = &mEf;
    strcpy(mEf.mName, "Test/Eval");
    gEval.mpBuffer = &mRB;
    gEval.mfTime = 0.0f;
    gColorsBGR = 0;
  }

  void TearDown() override
  {
    gEval.mpBuffer = nullptr;
    gEval.mpObject = nullptr;
    gColorsBGR = 0;
  }

  void SetVertex(int i, float x, float y, float z, float nx = 0, float ny = 0, float nz = 1)
  {
    float* p = mPositions[i];
    p[0] = x, p[1] = y, p[2] = z, p[3] = 0;
    float* n = mNormals[i];
    n[0] = nx, n[1] = ny, n[2] = nz, n[3] = 0;
    if (i >= mRB.mnVerts)
      mRB.mnVerts = i + 1;
  }

  void SetEdge(int i) { memset(&mPositions[i][3], 0xFF, sizeof(float)); }

  void UseObject()
  {
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++)
        mObject.mAxes[i][j] = i == j ? 1.0f : 0.0f;
    gEval.mpObject = &mObject;
  }
};
