// Gamma: the device's hardware ramp when it has a sound one, software gamma
// on texture pixels otherwise, and the light scale of the overbright bits.
#include "RenderDll/Lumex_dll/GLGamma.h"

#include <cmath>
#include <cstdio>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderGamma.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Platform/PlatformWindow.h"

namespace
{
const SGammaDevice kPlatformDevice = {PlatGetGammaRamp, PlatSetGammaRamp};
const SGammaDevice* gpDevice = &kPlatformDevice;

// For inspection of a device that reports a ramp that cannot be used. A file
// that cannot be created is skipped: the fallback works without it.
void WriteGammaDump(const uint16_t ramp[768])
{
  FILE* file = fopen(kGammaDumpFileName, "w");
  if (!file)
    return;
  for (int i = 0; i < 256; i++)
    fprintf(file, "%04x %04x %04x\n", ramp[i], ramp[256 + i], ramp[512 + i]);
  fclose(file);
}

void MapPixels(int width, int height, uint8_t* pixels, const uint8_t* table)
{
  const int64_t count = int64_t(width) * height;
  for (int64_t i = 0; i < count; i++, pixels += 4)
  {
    pixels[0] = table[pixels[0]];
    pixels[1] = table[pixels[1]];
    pixels[2] = table[pixels[2]];
  }
}

// Overbright bits are possible only through a hardware ramp; the display's
// depth bounds how many it can carry.
int OverbrightBits(int hardware, int overbright)
{
  int bits = (hardware && overbright) ? CV_r_OverbrightBits.mnValue : 0;
  const int most = HostVarInt("vid_colordepth") > 16 ? 2 : 1;
  if (bits > most)
    bits = most;
  return bits < 0 ? 0 : bits;
}

}  // namespace

void GLSetGammaDevice(const SGammaDevice* device)
{
  gpDevice = device ? device : &kPlatformDevice;
}

const SGammaDevice& GLGammaDevice()
{
  return *gpDevice;
}

// Both identity, so slots 59 and 60 and software gamma have a sound table
// before the first open computes the curve.
void CRender3DOpenGL::mfInitGammaTables()
{
  for (int i = 0; i < 256; i++)
    mGammaTable[i] = mGammaTable2[i] = uint8_t(i);
  mnOverbrightBits = 0;
  mfLightScale = 1.0f;
  mnLightScaleByte = 255;
}

void CRender3DOpenGL::mfInitGamma()
{
  TGUARD("CRender3DOpenGL::mfInitGamma")
  mbHWGamma = 0;
  if (CV_r_NoHWgamma.mnValue)
    return;
  mbHWGamma = GLGammaDevice().mfnGetRamp(nullptr, mSavedRamp) ? 1 : 0;
  if (mbHWGamma && !GammaRampUsable(mSavedRamp))
  {
    mbHWGamma = 0;
    HostLog(eLogWarning, "device has broken gamma support, generated 'gamma.dat'\n");
    WriteGammaDump(mSavedRamp);
  }
  TUNGUARD
}

void CRender3DOpenGL::mfSetGamma()
{
  TGUARD("CRender3DOpenGL::mfSetGamma")
  mnOverbrightBits = OverbrightBits(mbHWGamma, mbOverbright);
  mfLightScale = 1.0f / float(1 << mnOverbrightBits);
  mnLightScaleByte = int(mfLightScale * 255.0f);
  if (CV_r_Intensity.mfValue <= 1.0f)
    HostVarSet("r_intensity", "1");
  if (SConsoleVar* var = GammaClampedVar())
  {
    for (int i = 0; i < 256; i++)
      mGammaTable[i] = GammaCurveEntry(i, var->mfValue, mnOverbrightBits);
  }
  for (int i = 0; i < 256; i++)
    mGammaTable2[i] = uint8_t(i);
  mfSetGammaRamp(mGammaTable, mGammaTable, mGammaTable);
  TUNGUARD
}

void CRender3DOpenGL::mfSetGammaRamp(const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
  if (!mbHWGamma || CV_r_NoHWgamma.mnValue || !mGLC.mhDC)
    return;
  uint16_t ramp[768];
  for (int i = 0; i < 256; i++)
  {
    ramp[i] = uint16_t(red[i] * 257);
    ramp[256 + i] = uint16_t(green[i] * 257);
    ramp[512 + i] = uint16_t(blue[i] * 257);
  }
  // Marked before the call: a device that took part of the ramp and then
  // failed still gets the desktop's back.
  mbGammaRampLoaded = 1;
  GLGammaDevice().mfnSetRamp(mGLC.mhDC, ramp);
}

// Whatever r_NoHWgamma says by now: a ramp this renderer loaded must not
// outlive it.
void CRender3DOpenGL::mfRestoreGamma()
{
  if (!mbGammaRampLoaded)
    return;
  mbGammaRampLoaded = 0;
  GLGammaDevice().mfnSetRamp(nullptr, mSavedRamp);
}

void CRender3DOpenGL::mfApplyGamma(int width, int height, uint8_t* pixels, int flag)
{
  if (!pixels || width <= 0 || height <= 0)
    return;
  if (flag)
  {
    if (!mbHWGamma)
      MapPixels(width, height, pixels, mGammaTable);
    return;
  }
  MapPixels(width, height, pixels, mGammaTable2);
  if (!mbHWGamma)
    MapPixels(width, height, pixels, mGammaTable);
}
