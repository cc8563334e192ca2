// The device side of gamma: the ramp functions the renderer reads and loads
// the device's gamma ramp with, and the file a broken ramp is written to.
#pragma once

#include <cstdint>

inline constexpr const char* kGammaDumpFileName = "gamma.dat";

// A device's ramp: red, green and blue, 256 16-bit entries each. A null
// device context means the desktop.
struct SGammaDevice
{
  bool (*mfnGetRamp)(void* dc, uint16_t ramp[768]);
  bool (*mfnSetRamp)(void* dc, const uint16_t ramp[768]);
};

// The platform's functions unless another device is put in place (tests);
// null puts the platform's back.
void GLSetGammaDevice(const SGammaDevice* device);
const SGammaDevice& GLGammaDevice();

