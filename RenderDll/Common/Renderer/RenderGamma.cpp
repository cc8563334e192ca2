/*
 * Clamps the gamma variable, computes curve entries one at a time and checks a ramp's end points;
 * the functions share no state, so a caller passes the gamma on itself.
 */
#include "RenderDll/Common/Renderer/RenderGamma.h"

#include <cmath>

#include "RenderDll/Common/Renderer/RenderVars.h"

namespace
{
constexpr float kGammaMin = 0.5f;
constexpr float kGammaMax = 3.0f;
}  // namespace

bool GammaRampUsable(const uint16_t ramp[768])
{
  for (int channel = 0; channel < 3; channel++)
  {
    const uint16_t* entries = ramp + channel * 256;
    // Equal high bytes fail too: 0x0100 to 0x01FF counts as flat.
    if ((entries[255] >> 8) <= (entries[0] >> 8))
      return false;
  }
  return true;
}

SConsoleVar* GammaClampedVar()
{
  SConsoleVar* var = HostVar("vid_gamma");
  if (!var)
    return nullptr;
  if (var->mfValue < kGammaMin)
    HostVarSet("vid_gamma", "0.5");
  else if (var->mfValue > kGammaMax)
    HostVarSet("vid_gamma", "3.0");
  return var;
}

uint8_t GammaCurveEntry(int i, float gamma, int shift)
{
  int value = i;
  if (gamma != 1.0f)
    value = int(255.0 * pow(i / 255.0, 1.0 / gamma) + 0.5);
  // With gamma 2, entry 64 becomes 128; a shift of 1 makes it 256, which is limited to 255.
  value <<= shift;
  if (value < 0)
    return 0;
  return uint8_t(value > 255 ? 255 : value);
}
