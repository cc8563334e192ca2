// The gamma curve both back-ends load into a hardware ramp, and the check
// that a ramp read from a device can be put back.
#pragma once

#include <cstdint>

struct SConsoleVar;

// A ramp is usable when every channel rises from entry 0 to entry 255 (in
// the high bytes). Some drivers read back zeros or a flat ramp: restoring
// that would leave the desktop black.
bool GammaRampUsable(const uint16_t ramp[768]);

// The host's vid_gamma brought into 0.5-3.0 in the variable itself; null
// when the host has no such variable.
SConsoleVar* GammaClampedVar();

// Entry i of the curve for `gamma`, shifted left by the overbright bits and
// limited to a byte.
uint8_t GammaCurveEntry(int i, float gamma, int shift);
