// One layer of an effector: up to three texture slots (slot 0 from the
// layer block, slots 1 and 2 from merging), colour and alpha sources, the
// draw state and the sky-cloud values.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Effectors/EfWave.h"

inline constexpr int kEfLayerSlots = 3;

// Draw state bits (mState, mPortalState).
enum EEfState : uint32_t
{
  eES_SrcMask = 0x0F,         // source blend code, 0 no blending
  eES_DstMask = 0xF0,         // destination blend code, 0 no blending
  eES_BlendMask = 0xFF,
  eES_DepthWrite = 0x100,
  eES_ClampTexCoords = 0x2000,
  eES_NoDepthTest = 0x10000,
  eES_DepthEqual = 0x100000,
  eES_ClientSequence = 0x800000,  // sequence of a kind-6 client effect
  eES_AlphaGT0 = 0x10000000,
  eES_AlphaLT128 = 0x20000000,
  eES_AlphaGE128 = 0x40000000,
  eES_AlphaMask = 0x70000000,
};

// Blend factor codes: sources in the low four bits, destinations above.
enum EEfBlend : uint32_t
{
  eSRC_ZERO = 1,
  eSRC_ONE = 2,
  eSRC_DST_COLOR = 3,
  eSRC_ONE_MINUS_DST_COLOR = 4,
  eSRC_SRC_ALPHA = 5,
  eSRC_ONE_MINUS_SRC_ALPHA = 6,
  eSRC_DST_ALPHA = 7,
  eSRC_ONE_MINUS_DST_ALPHA = 8,
  eSRC_ALPHA_SATURATE = 9,
  eDST_ZERO = 0x10,
  eDST_ONE = 0x20,
  eDST_SRC_COLOR = 0x30,
  eDST_ONE_MINUS_SRC_COLOR = 0x40,
  eDST_SRC_ALPHA = 0x50,
  eDST_ONE_MINUS_SRC_ALPHA = 0x60,
  eDST_DST_ALPHA = 0x70,
  eDST_ONE_MINUS_DST_ALPHA = 0x80,
};

enum EEfRgbGen
{
  eRGB_Identity = 0,
  eRGB_Object = 1,
  eRGB_OneMinusObject = 2,
  eRGB_FromClient = 3,
  eRGB_OneMinusFromClient = 4,
  eRGB_Wave = 5,
  eRGB_LightingDiffuse = 6,
  eRGB_Fixed = 10,
  eRGB_LightingDiffuseSpecular = 11,
  eRGB_DynLightingDiffuse = 12,
};

enum EEfAlphaGen
{
  eALPHA_Identity = 0,
  eALPHA_Object = 1,
  eALPHA_OneMinusObject = 2,
  eALPHA_FromClient = 3,
  eALPHA_OneMinusFromClient = 4,
  eALPHA_LightingSpecular = 5,
  eALPHA_Wave = 6,
  eALPHA_Portal = 7,
  eALPHA_Fixed = 11,
  eALPHA_DynLightingSpecular = 12,
  eALPHA_VertDecay = 13,
  eALPHA_TimeDecay = 14,
};

enum EEfColorOp
{
  eCO_None = 0,
  eCO_Modulate = 1,
  eCO_Modulate2X = 2,
  eCO_Modulate4X = 3,
  eCO_BlendDiffuseAlpha = 4,
  eCO_Add = 6,
  eCO_AddSigned = 7,
  eCO_AddSigned2X = 8,
  eCO_BumpEnvMap = 9,
  eCO_SelectArg1 = 10,
};

enum EEfTexGen
{
  eTG_Unset = 0,
  eTG_Lightmap = 1,
  eTG_Texture = 2,
  eTG_Environment = 3,
  eTG_SphereMap = 4,
  eTG_SphereMapEnvironment = 5,
};

enum EEfTexType
{
  eTT_Base = 0,
  eTT_Bump = 1,
  eTT_Env = 2,
};

// Blend classes preparation gives a blending layer (kept in the cloud-size
// word of a layer without clouds) for fogged drawing.
enum EEfBlendClass
{
  eBC_None = 0,
  eBC_Modulating = 1,   // ONE ONE, DST_COLOR ZERO, ZERO SRC_COLOR, ZERO ONE_MINUS_SRC_COLOR
  eBC_Premultiplied = 2,  // ONE ONE_MINUS_SRC_ALPHA
  eBC_Alpha = 3,        // SRC_ALPHA ONE_MINUS_SRC_ALPHA, ONE_MINUS_SRC_ALPHA SRC_ALPHA
};

struct SEfLayer
{
  SEfTexSlot mSlots[kEfLayerSlots];
  SEfWave mRgbWave;
  int meRgbGen;  // EEfRgbGen
  SEfWave mAlphaWave;
  int meAlphaGen;  // EEfAlphaGen
  uint8_t mColor[4];  // fixed colour r, g, b, a
  uint8_t mDecay[2];  // VertDecay / TimeDecay: two bytes, then the time
  int16_t mnDecayTime;   // VertDecay reads it as a signed height
  uint32_t mState;
  uint32_t mPortalState;
  float mfCloudsDepth;
  union
  {
    float mfCloudsSize;  // layers with clouds
    int mnBlendClass;    // layers without clouds (mfCloudsDepth 0): EEfBlendClass
  };
  float mfCloudsSpeed;
};

// The layer blends when either factor is given.
inline bool EfLayerBlends(const SEfLayer& layer)
{
  return (layer.mState & eES_BlendMask) != 0;
}
