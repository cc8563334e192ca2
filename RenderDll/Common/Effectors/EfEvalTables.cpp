// The periodic tables every wave is read from, the specular power table and
// the evaluation context.
#include <cmath>
#include <numbers>

#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Effectors/EfEvalInternal.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "TavroDll/Geometry/MathLib.h"

float gWaveTables[eWT_Count][kWaveTableSize];
float gSpecularTable[kSpecularTableSize];
SEfEvalContext gEval;

namespace
{
// The sine tables span 1023 steps and the saw tables 1024, so the last sine
// entry is the start of the next period again.
void BuildWaveTables()
{
  const double pi = std::numbers::pi;
  float* triangle = gWaveTables[eWT_Triangle];
  for (int i = 0; i < kWaveTableSize; i++)
  {
    gWaveTables[eWT_Sin][i] = (float)std::sin(i * 2.0 * pi / 1023.0);
    gWaveTables[eWT_Square][i] = i < 512 ? 1.0f : -1.0f;
    gWaveTables[eWT_SawTooth][i] = (float)(i / 1024.0);
    gWaveTables[eWT_InvSawTooth][i] = (float)(1.0 - i / 1024.0);
    gWaveTables[eWT_Hill][i] = (float)std::sin(i * pi / 1023.0);
    // The second half repeats the first mirrored between 0 and 1.
    if (i < 256)
      triangle[i] = (float)(i / 256.0);
    else if (i < 512)
      triangle[i] = 1.0f - triangle[i - 256];
    else
      triangle[i] = 1.0f - triangle[i - 512];
  }
}

void ReactShininess(CRender3D*)
{
  EvalBuildSpecularTable();
}

void SetIdentityObject()
{
  gEval.mpObject = nullptr;
  for (int i = 0; i < 3; i++)
  {
    gEval.mOrigin[i] = 0.0f;
    for (int j = 0; j < 3; j++)
      gEval.mAxes[i][j] = i == j ? 1.0f : 0.0f;
  }
  for (int i = 0; i < 16; i++)
    gEval.mModelView[i] = i % 5 == 0 ? 1.0f : 0.0f;
  gEval.mLightDir[0] = 1.0f;
  gEval.mfLightScale = 1.0f;
  gEval.mAmbientByte[3] = 255;
}
}  // namespace

void EvalBuildSpecularTable()
{
  const double shininess = EvalVarFloat(CV_r_Shininess);
  for (int i = 0; i < kSpecularTableSize; i++)
    gSpecularTable[i] = (float)std::pow(i / (double)kSpecularTableSize, shininess);
}

void EvalInitTables()
{
  FastSqrtBuildTable();
  BuildWaveTables();
  EvalBuildSpecularTable();
  RenderSetReaction(eReactShininess, ReactShininess);
  SetIdentityObject();
}

const char* EvalEffectorName()
{
  const SRenderBuffer* rb = gEval.mpBuffer;
  return rb && rb->mpEffector ? rb->mpEffector->mName : "";
}
