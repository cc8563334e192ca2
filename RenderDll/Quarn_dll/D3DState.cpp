// The draw state word and the texture-stage colour operations, filtered
// through what was set last.
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Quarn_dll/D3DRender.h"

namespace
{
// Bits 0-3 of the word; 0 where the code is not one.
uint32_t SourceBlend(int code)
{
  // The code is the index. In the word 0x65 the low digit 5 gives source alpha here and the high
  // digit 6 gives inverse source alpha in DestBlend, which is ordinary transparency.
  static const uint32_t kBlends[] = {0,
                                     eD3DBlendZero,
                                     eD3DBlendOne,
                                     eD3DBlendDestColor,
                                     eD3DBlendInvDestColor,
                                     eD3DBlendSrcAlpha,
                                     eD3DBlendInvSrcAlpha,
                                     eD3DBlendDestAlpha,
                                     eD3DBlendInvDestAlpha,
                                     eD3DBlendSrcAlphaSat};
  // Four bits can hold up to 15 while the table ends at 9; codes from 10 up give 0, which mfState
  // reports as invalid.
  return code < 10 ? kBlends[code] : 0;
}

// Bits 4-7 of the word, shifted down.
uint32_t DestBlend(int code)
{
  static const uint32_t kBlends[] = {0,
                                     eD3DBlendZero,
                                     eD3DBlendOne,
                                     eD3DBlendSrcColor,
                                     eD3DBlendInvSrcColor,
                                     eD3DBlendSrcAlpha,
                                     eD3DBlendInvSrcAlpha,
                                     eD3DBlendDestAlpha,
                                     eD3DBlendInvDestAlpha};
  return code < 9 ? kBlends[code] : 0;
}
}  // namespace

// Brings the device to the given state word by sending only the groups whose bits differ from
// mnCurState. This holds only while that word tells the truth: code that sets one of these states
// directly must update it as well, as mfInitRenderState does.
void CRender3DD3D::mfState(int state)
{
  const int changed = state ^ mnCurState;
  if (!changed)
    return;
  TD3DHandle device = mD3D.mDirect3DDevice7;
  auto set = [&](uint32_t which, uint32_t value) { mpLayer->mfSetRenderState(device, which, value); };
  // The address mode belongs to a texture stage, so it goes to the stage in mnCurUnit; the right
  // unit has to be current before the call.
  if (changed & 0x2000)
    mpLayer->mfSetTextureStageState(device, mnCurUnit, eD3DTSSAddress,
                                    (state & 0x2000) ? kD3DTAddressClamp : kD3DTAddressWrap);
  if (changed & 0x100000)
    set(eD3DRSZFunc, (state & 0x100000) ? eD3DCmpEqual : eD3DCmpLessEqual);
  if (changed & 0xFF)
  {
    const int blend = state & 0xFF;
    // A low byte of 0xFF means "leave the blending as it is". The current blend bits are copied
    // into the word, so that what is stored at the end still describes the device and not the
    // marker.
    if (blend == 0xFF)
      state = (state & ~0xFF) | (mnCurState & 0xFF);
    else if (blend == 0)
      set(eD3DRSAlphaBlendEnable, 0);
    else
    {
      // Once blending is on, both halves need a valid code. A byte such as 0x60 has no source
      // factor and ends in HostFatal.
      const uint32_t source = SourceBlend(blend & 0x0F);
      const uint32_t dest = DestBlend(blend >> 4);
      if (!source)
        HostFatal("CRender3DD3D::mfState: invalid src blend state bits '%d'", blend & 0x0F);
      if (!dest)
        HostFatal("CRender3DD3D::mfState: invalid dst blend state bits '%d'", blend & 0xF0);
      set(eD3DRSAlphaBlendEnable, 1);
      set(eD3DRSSrcBlend, source);
      set(eD3DRSDestBlend, dest);
    }
  }
  if (changed & 0x100)
    set(eD3DRSZWriteEnable, (state & 0x100) ? 1 : 0);
  if (changed & 0x1000)
    set(eD3DRSFillMode, (state & 0x1000) ? kD3DFillWireframe : kD3DFillSolid);
  // This bit works the other way round from the depth write bit: set means no depth test. When
  // cleared, the test comes back as a w-buffer or z-buffer according to mbWBuffer.
  if (changed & 0x10000)
    set(eD3DRSZEnable, (state & 0x10000) ? 0 : mbWBuffer ? kD3DZBUseW : kD3DZBTrue);
  // The three alpha tests are separate bits, of which one at most is expected. They pass alpha
  // above 0, below 128, and 128 or more. Each sets its own reference and comparison, so none
  // depends on the test used before.
  if (changed & 0x70000000)
  {
    switch (state & 0x70000000)
    {
      case 0:
        set(eD3DRSAlphaTestEnable, 0);
        break;
      case 0x10000000:
        set(eD3DRSAlphaTestEnable, 1);
        set(eD3DRSAlphaRef, 0);
        set(eD3DRSAlphaFunc, eD3DCmpGreater);
        break;
      case 0x20000000:
        set(eD3DRSAlphaTestEnable, 1);
        set(eD3DRSAlphaRef, 128);
        set(eD3DRSAlphaFunc, eD3DCmpLess);
        break;
      case 0x40000000:
        set(eD3DRSAlphaTestEnable, 1);
        set(eD3DRSAlphaRef, 128);
        set(eD3DRSAlphaFunc, eD3DCmpGreaterEqual);
        break;
      default:
        break;
    }
  }
  mnCurState = state;
}

// Translates a layer's own operation number into the device's. Numbers without a case, such as 1
// or 5, become plain modulate.
int CRender3DD3D::mfColorOpOfLayer(int colorOp)
{
  switch (colorOp)
  {
    case 0: return eD3DTopDisable;
    case 2: return eD3DTopModulate2X;
    case 3: return eD3DTopModulate4X;
    case 4: return eD3DTopBlendDiffuseAlpha;
    case 6: return eD3DTopAdd;
    case 9: return eD3DTopBumpEnvMap;
    case 10: return eD3DTopSelectArg1;
    default: return eD3DTopModulate;
  }
}

// Skips the device call when the stage already has this operation; a stage outside the array is
// ignored. The record starts at -1 for stages not yet set, so their first call gets through.
void CRender3DD3D::mfSetColorOp(int op, int stage)
{
  if (stage < 0 || stage >= kTextureUnits || mnStageColorOp[stage] == op)
    return;
  mpLayer->mfSetTextureStageState(mD3D.mDirect3DDevice7, stage, eD3DTSSColorOp, (uint32_t)op);
  mnStageColorOp[stage] = op;
}

// Slot 90: nothing unless bump mapping is in use. Mode 0 puts the stages
// back to plain drawing.
int CRender3DD3D::mfBackEndOp(int mode, SEfLayer*, CEffector*)
{
  if (!mbBump || !CV_r_UseBumpmap.mnValue || !mD3D.mDirect3DDevice7)
    return 0;
  if (mode != 0)
    return 0;
  // Both stages are emptied on the device and in mpStageTexture together, so that the record keeps
  // matching what is bound.
  for (int stage = 1; stage <= 2; stage++)
  {
    mpLayer->mfSetTexture(mD3D.mDirect3DDevice7, stage, nullptr);
    mpStageTexture[stage] = nullptr;
  }
  mnCurUnit = 0;
  // Stage 1 goes back to the coordinate set that mfInitTextureStageState gave it. The colour
  // operations below pass through mfSetColorOp, so only those that really changed are sent.
  mpLayer->mfSetTextureStageState(mD3D.mDirect3DDevice7, 1, eD3DTSSTexCoordIndex, 1);
  mfSetColorOp(eD3DTopModulate, 0);
  mfSetColorOp(eD3DTopDisable, 1);
  mfSetColorOp(eD3DTopDisable, 2);
  return 1;
}
