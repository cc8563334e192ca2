// The device's first states: gamma control, render states and texture stages.
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderGamma.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Quarn_dll/D3DRender.h"
#include "RenderDll/Quarn_dll/D3DVars.h"

namespace
{
// Render states are passed as 32-bit words, so a float must travel as its bit pattern and not be
// converted to an integer. memcpy does this without breaking the aliasing rules: 65535.0f becomes
// 0x477FFF00.
uint32_t FloatBits(float value)
{
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Mipmapping switched off overrides the trilinear setting; with it on, that setting decides
// between blending two levels and taking the nearest one.
uint32_t MipFilter()
{
  if (!CV_d3d_UseMipmapping.mnValue)
    return kD3DTFPNone;
  return CV_d3d_UseTrilinear.mnValue ? kD3DTFPLinear : kD3DTFPPoint;
}
}  // namespace

// Needs the primary surface and the capabilities stored by mfReadDriverCaps. A missing gamma
// control is logged and is not an error.
void CRender3DD3D::mfInitGammaControl()
{
  TGUARD("InitGammaControl")
  mbSavedRampValid = 0;
  if ((mDDCaps.mnCaps2 & kDDCaps2PrimaryGamma) &&
      !D3DFailed(mpLayer->mfGetGammaControl(mD3D.mPrimarySurface7, &mD3D.mGammaControl)))
  {
    // A ramp that reads back flat (some drivers give zeros) is not put back
    // at close: the desktop would go black.
    mbSavedRampValid = !D3DFailed(mpLayer->mfGetGammaRamp(mD3D.mGammaControl, mSavedRamp)) &&
                       GammaRampUsable(mSavedRamp);
    // The control is kept even when the saved ramp is not usable; only mbSavedRampValid tells the
    // two cases apart.
    return;
  }
  mD3D.mGammaControl = nullptr;
  HostLog(eLogStartup, "D3D Driver: Gamma control not available. Brightness adjustment won't work.\n");
  TUNGUARD
}

// Writes straight to the device, past the filter in mfState, so mnCurState has to be set to agree
// with the table. If the two differed, mfState would skip changes that the device still needs.
void CRender3DD3D::mfInitRenderState()
{
  TGUARD("InitRenderState")
  static const uint32_t kStates[][2] = {
      {eD3DRSAntialias, 0},
      {eD3DRSShadeMode, kD3DShadeGouraud},
      {eD3DRSTexturePerspective, 1},
      {eD3DRSSpecularEnable, 0},
      {eD3DRSDitherEnable, 1},
      {eD3DRSCullMode, kD3DCullNone},
      {eD3DRSZBias, 0},
      {eD3DRSZFunc, eD3DCmpLessEqual},
      {eD3DRSFogColor, 0},
      {eD3DRSFogTableMode, kD3DFogLinear},
      {eD3DRSZWriteEnable, 1},
      {eD3DRSZEnable, 0},
      {eD3DRSAlphaRef, 0x7F},
      {eD3DRSAlphaFunc, eD3DCmpGreater},
      {eD3DRSFogStart, 0},  // 0.0
      {eD3DRSFogEnd, 0},    // 65535.0, below
      {eD3DRSClipping, 1},
      {eD3DRSLighting, 0},
      {eD3DRSExtents, 0},
      {eD3DRSFogEnable, 0},
  };
  for (const auto& state : kStates)
  {
    // Fog end is the one float in the table whose bits are not zero, so it is converted here. Fog
    // start is 0.0, whose bits are plain 0.
    const uint32_t value = state[0] == eD3DRSFogEnd ? FloatBits(65535.0f) : state[1];
    mpLayer->mfSetRenderState(mD3D.mDirect3DDevice7, state[0], value);
  }
  // Depth writes on, no depth test, no blending: the draw state word that matches.
  mnCurState = 0x10100;
  TUNGUARD
}

// Gives the texture stages a known start and records the same values in the arrays that later
// calls compare against. Address mode is wrap everywhere, which agrees with bit 0x2000 being clear
// in mnCurState.
void CRender3DD3D::mfInitTextureStageState()
{
  TGUARD("InitTextureStageState")
  TD3DHandle device = mD3D.mDirect3DDevice7;
  const uint32_t mip = MipFilter();
  auto set = [&](int stage, uint32_t state, uint32_t value) {
    mpLayer->mfSetTextureStageState(device, stage, state, value);
  };
  set(0, eD3DTSSColorOp, eD3DTopDisable);
  set(0, eD3DTSSAlphaOp, eD3DTopDisable);
  set(0, eD3DTSSAddress, kD3DTAddressWrap);
  set(0, eD3DTSSColorArg1, kD3DTATexture);
  set(0, eD3DTSSColorArg2, kD3DTADiffuse);
  set(0, eD3DTSSColorOp, eD3DTopModulate);
  set(0, eD3DTSSAlphaArg1, kD3DTATexture);
  set(0, eD3DTSSAlphaArg2, kD3DTADiffuse);
  set(0, eD3DTSSAlphaOp, eD3DTopModulate);
  set(0, eD3DTSSTexCoordIndex, 0);
  set(0, eD3DTSSMagFilter, kD3DTFGLinear);
  set(0, eD3DTSSMinFilter, kD3DTFNLinear);
  set(0, eD3DTSSMipFilter, mip);
  // Every stage is first marked unknown. As -1 equals no real operation, the next mfSetColorOp on
  // a stage not set up here does reach the device.
  for (int stage = 0; stage < kTextureUnits; stage++)
  {
    mnStageColorOp[stage] = -1;
    mnStageMipFilter[stage] = -1;
    mpStageTexture[stage] = nullptr;
  }
  // Stage 0 is recorded after the loop, which would otherwise wipe these values.
  mnStageColorOp[0] = eD3DTopModulate;
  mnStageMipFilter[0] = (int)mip;
  if (!mbMultitexture)
    return;
  // Takes the smaller of the device's limit and kTextureUnits: the first keeps unsupported stages
  // from being set, the second keeps the arrays below within bounds.
  const int stages = mDeviceCaps.mnMaxSimultaneousTextures < kTextureUnits ? mDeviceCaps.mnMaxSimultaneousTextures
                                                                           : kTextureUnits;
  // Later stages combine their texture with the result of the stage before, not with the diffuse
  // colour. They start disabled, so nothing is layered until a colour operation is set, and they
  // read the second coordinate set, index 1.
  for (int stage = 1; stage < stages; stage++)
  {
    set(stage, eD3DTSSAddress, kD3DTAddressWrap);
    set(stage, eD3DTSSColorArg1, kD3DTATexture);
    set(stage, eD3DTSSColorArg2, kD3DTACurrent);
    set(stage, eD3DTSSColorOp, eD3DTopDisable);
    set(stage, eD3DTSSAlphaOp, eD3DTopDisable);
    set(stage, eD3DTSSAlphaArg1, kD3DTATexture);
    set(stage, eD3DTSSAlphaArg2, kD3DTACurrent);
    set(stage, eD3DTSSMagFilter, kD3DTFGLinear);
    set(stage, eD3DTSSMinFilter, kD3DTFNLinear);
    set(stage, eD3DTSSMipFilter, mip);
    set(stage, eD3DTSSTexCoordIndex, 1);
    mnStageColorOp[stage] = eD3DTopDisable;
    mnStageMipFilter[stage] = (int)mip;
  }
  TUNGUARD
}
