// Gamma through the primary surface's gamma control; the overbright bits
// and the software table follow the same curve.
#include <cmath>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderGamma.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Quarn_dll/D3DRender.h"
#include "RenderDll/Quarn_dll/D3DVars.h"

namespace
{
int OverbrightBits(bool gammaControl, bool fullScreen, int colorBits)
{
  int bits = (gammaControl && fullScreen) ? CV_r_OverbrightBits.mnValue : 0;
  const int most = colorBits > 16 ? 2 : 1;
  if (bits > most)
    bits = most;
  return bits < 0 ? 0 : bits;
}
}  // namespace

void CRender3DD3D::mfSetGamma()
{
  TGUARD("CRender3DD3D::mfSetGamma")
  mnOverbrightBits = OverbrightBits(mD3D.mGammaControl != nullptr, mbFullScreen != 0, mnColorBits);
  mfLightScale = 1.0f / float(1 << mnOverbrightBits);
  mnLightScaleByte = int(mfLightScale * 255.0f);
  SConsoleVar* var = GammaClampedVar();
  const float gamma = var ? var->mfValue : 1.0f;
  uint16_t ramp[768];
  for (int i = 0; i < 256; i++)
  {
    mGammaTable[i] = GammaCurveEntry(i, gamma, mnOverbrightBits);
    ramp[i] = ramp[256 + i] = ramp[512 + i] = (uint16_t)(mGammaTable[i] << 8);
    mGammaTable2[i] = (uint8_t)floor(pow(i / 255.0, 1.0 / gamma) * 255.0 + 0.5);
  }
  mbHWGamma = mD3D.mGammaControl != nullptr;
  if (mD3D.mGammaControl)
    mpLayer->mfSetGammaRamp(mD3D.mGammaControl, ramp);
  TUNGUARD
}

// The ramp read at set-up goes back when it was a usable one; otherwise the
// identity ramp, the best guess at what the desktop had.
void CRender3DD3D::mfRestoreGamma()
{
  if (!mD3D.mGammaControl)
    return;
  uint16_t identity[768];
  if (!mbSavedRampValid)
    for (int i = 0; i < 768; i++)
      identity[i] = (uint16_t)((i & 255) << 8);
  mpLayer->mfSetGammaRamp(mD3D.mGammaControl, mbSavedRampValid ? mSavedRamp : identity);
}

void CRender3DD3D::mfFlushCaches()
{
  for (int stage = 0; stage < kTextureUnits; stage++)
    mpStageTexture[stage] = nullptr;
  mbPrecache = CV_d3d_UsePrecache.mnValue;
  mnPrecacheBytes = 0;
}

void CRender3DD3D::mfFlush()
{
  mfFlushCaches();
  mfSetGamma();
}
