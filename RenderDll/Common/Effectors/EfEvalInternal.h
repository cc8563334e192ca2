// Helpers the evaluator files share.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "TavroDll/Geometry/MathLib.h"

// A console variable's value; one the host has not filled yet reads as its
// default text.
inline float EvalVarFloat(const SConsoleVar& var)
{
  return var.mszValue ? var.mfValue : (float)atof(var.mszDefault);
}

// A float to a colour byte: truncated, limited to 0..255, NaN 0.
inline uint8_t ToByte(float value)
{
  if (!(value > 0.0f))
    return 0;
  if (value >= 255.0f)
    return 255;
  return (uint8_t)value;
}

struct SEvalVec
{
  float x, y, z;
};

inline float EvalDot(const SEvalVec& a, const SEvalVec& b)
{
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A direction scaled to unit length; a zero vector stays as it is.
inline SEvalVec EvalNormalize(SEvalVec v)
{
  const float lengthSq = EvalDot(v, v);
  if (!(lengthSq > 0.0f))
    return v;
  const float inv = FastInvSqrt(lengthSq);
  return {v.x * inv, v.y * inv, v.z * inv};
}

inline SEvalVec EvalVec(const float* v)
{
  return {v[0], v[1], v[2]};
}

// The mirror of l about n: 2 (l . n) n - l.
inline SEvalVec EvalReflect(const SEvalVec& l, const SEvalVec& n)
{
  const float d = 2.0f * EvalDot(l, n);
  return {d * n.x - l.x, d * n.y - l.y, d * n.z - l.z};
}

// The specular term of a cosine: 0 below 0 (and for NaN), the table up to
// 1, the power above it.
inline float EvalSpecularTerm(float x, float shininess)
{
  if (!(x >= 0.0f))
    return 0.0f;
  if (x > 1.0f)
    return std::pow(x, shininess);
  return gSpecularTable[(int)(x * (float)(kSpecularTableSize - 1))];
}

inline SRenderBuffer& EvalBuffer()
{
  return *gEval.mpBuffer;
}
