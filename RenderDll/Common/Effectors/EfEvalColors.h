// The tables of colour and alpha sources the colour evaluation runs.
#pragma once

#include "RenderDll/Common/Effectors/EfEvalInternal.h"

using TfnColorGen = void (*)(SRenderBuffer& rb, const SEfLayer& layer);

inline constexpr int kRgbGens = 13;
inline constexpr int kAlphaGens = 15;

extern const TfnColorGen gRgbGens[kRgbGens];
extern const TfnColorGen gAlphaGens[kAlphaGens];
