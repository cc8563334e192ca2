// Evaluation of an effector for one batch of the render buffer at the frame
// time: wave forms, vertex deformations, fog factors, texture coordinates and
// vertex colours. The back-end fills the context before a batch and calls, in
// order, EvalDeforms, EvalFogFactors, then per layer EvalTexCoords and
// EvalColors before drawing it.
#pragma once

#include <cmath>
#include <cstdint>

#include "RenderDll/Common/Effectors/EfLayer.h"
#include "RenderDll/Common/Effectors/EfWave.h"

class CEffector;
struct SRenderBuffer;
struct SRenderObject;
struct SDynLight;

inline constexpr int kWaveTableSize = 1024;
inline constexpr int kWaveTableMask = kWaveTableSize - 1;
inline constexpr int kSpecularTableSize = 16384;

enum EWaveTable
{
  eWT_Sin,
  eWT_Square,
  eWT_Triangle,
  eWT_SawTooth,
  eWT_InvSawTooth,
  eWT_Hill,
  eWT_Count,
};

extern float gWaveTables[eWT_Count][kWaveTableSize];
// pow(i / 16384, r_Shininess).
extern float gSpecularTable[kSpecularTableSize];

// What the pipeline and the back-end set before a batch is evaluated. All
// directions and the eye are in the current object's space.
struct SEfEvalContext
{
  SRenderBuffer* mpBuffer;   // the batch (its effector is the current one)
  SRenderObject* mpObject;   // current object, or null
  float mfTime;              // frame time in seconds
  float mOrigin[3];          // object matrix: origin and axes
  float mAxes[3][3];
  float mModelView[16];      // column-major
  float mEye[3];
  float mSpecularDir[3];
  float mLightDir[3];        // the object's light direction
  float mAmbient[3];         // object light, 0-255 per channel
  float mDirected[3];
  uint8_t mAmbientByte[4];   // ambient as bytes, alpha 255
  SDynLight* mpLights;       // the view's dynamic lights
  int mnLights;
  int mnViewFlags;
  float mfLightScale;        // 1 / 2^overbright bits
  float mCenter[3];          // centre of FromCenter deformations, from the element
};

extern SEfEvalContext gEval;

// View flag: dynamic specular highlights are off for this view.
inline constexpr int kViewNoDynSpecular = 0x1000;

// Builds the wave and specular tables, sets the context to an identity
// object, and ties the specular table to r_Shininess. Called when the render
// buffer is created; again is harmless.
void EvalInitTables();
// Refills the specular table from r_Shininess.
void EvalBuildSpecularTable();

// Table index of a wave argument in periods: truncated toward zero on 64
// bits, then wrapped to 0..1023 (a small negative argument lands near 1023).
// NaN and values past the 64-bit range give 0.
inline int WaveIndex(float periods)
{
  const float scaled = periods * (float)kWaveTableSize;
  if (!(std::fabs(scaled) < 4.6e18f))
    return 0;
  return (int)((int64_t)scaled & kWaveTableMask);
}

// The same without wrapping: limited to 0..1023, NaN 0.
inline int WaveIndexClamped(float periods)
{
  const float scaled = periods * (float)kWaveTableSize;
  if (!(scaled > 0.0f))
    return 0;
  if (scaled >= (float)kWaveTableMask)
    return kWaveTableMask;
  return (int)scaled;
}

// The wave at the frame time.
float EvalWaveForm(const SEfWave* wave);
// The wave at time t as the frame-time form reads it: Clamp is not looked at.
float EvalWaveFormAt(const SEfWave* wave, float t);
// The wave at time t; a Clamp wave holds its last value past one period.
float EvalWaveForm2(const SEfWave* wave, float t);

void EvalDeforms();
void EvalFogFactors();
void EvalTexCoords(SEfLayer* layer);
void EvalColors(SEfLayer* layer);
// Moves every animated texture sequence of the effector's layers on to the
// time `time` (seconds), counted from the object's start.
void EvalAdvanceSequences(CEffector* ef, SRenderObject* object, float time);

// The name the evaluators quote in their messages.
const char* EvalEffectorName();
