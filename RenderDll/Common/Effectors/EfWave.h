// Wave forms and the records built on them: texture-coordinate modifier
// stages and vertex deformations.
#pragma once

enum EEfWaveForm
{
  eWF_None = 0,
  eWF_Sin = 1,
  eWF_Square = 2,
  eWF_Triangle = 3,
  eWF_SawTooth = 4,
  eWF_InvSawTooth = 5,
  eWF_Hill = 6,
  eWF_InvHill = 7,
};

struct SEfWave
{
  int meForm;  // EEfWaveForm
  float mfLevel;
  float mfAmp;
  float mfPhase;
  float mfFreq;
  int mbClamp;
};

enum EEfTexModType
{
  eTM_None = 0,
  eTM_Transform = 1,
  eTM_Turbulence = 2,
  eTM_Scroll = 3,
  eTM_ConstScroll = 4,
  eTM_Scale = 5,
  eTM_Stretch = 6,
  eTM_Rotate = 7,
};

// One texture-coordinate modifier stage of a texture slot.
struct SEfTexMod
{
  int meType;  // EEfTexModType
  SEfWave mWave;
  float mVecU[3];
  float mVecV[3];
  float mfU;
  float mfV;
};

enum EEfDeformType
{
  eDT_Wave = 1,
  eDT_Bulge = 2,
  eDT_Squeeze = 3,
  eDT_FromCenter = 4,
};

struct SEfDeform
{
  int meType;  // EEfDeformType
  SEfWave mWave;
  float mfDivInv;  // 1 / Div
};
