// Values of a layer block: blend factors, colour and alpha sources, texture
// generators, colour operations and bump channels.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/EfLayerRead.h"
#include "RenderDll/Common/Parser/Script.h"

namespace
{
// Turns the words of a layer block into codes, state bits and bytes for the layer, its texture
// slot and the effector. Each EfRead function gets one statement's word, and for waves, fixed
// values and decays also the block behind it. Most words go through EfLookup, which searches a
// null-ended table; blend factors have a table of their own because one word carries two codes. A
// word that matches nothing is logged and then keeps the old value or takes a stated substitute,
// so a bad statement does not stop the block.
struct SBlendFactor
{
  const char* mszName;
  uint32_t mnSrc;  // 0: not a source factor
  uint32_t mnDst;  // 0: not a destination factor
};

// mfCompileBlend reads code 0 as "not usable here", so a working factor, ZERO included, needs a
// nonzero code on its side. DST_COLOR as a destination finds 0 and is replaced by ONE.
const SBlendFactor kBlendFactors[] = {
    {"ZERO", eSRC_ZERO, eDST_ZERO},
    {"ONE", eSRC_ONE, eDST_ONE},
    {"DST_COLOR", eSRC_DST_COLOR, 0},
    {"ONE_MINUS_DST_COLOR", eSRC_ONE_MINUS_DST_COLOR, 0},
    {"SRC_COLOR", 0, eDST_SRC_COLOR},
    {"ONE_MINUS_SRC_COLOR", 0, eDST_ONE_MINUS_SRC_COLOR},
    {"SRC_ALPHA", eSRC_SRC_ALPHA, eDST_SRC_ALPHA},
    {"ONE_MINUS_SRC_ALPHA", eSRC_ONE_MINUS_SRC_ALPHA, eDST_ONE_MINUS_SRC_ALPHA},
    {"DST_ALPHA", eSRC_DST_ALPHA, eDST_DST_ALPHA},
    {"ONE_MINUS_DST_ALPHA", eSRC_ONE_MINUS_DST_ALPHA, eDST_ONE_MINUS_DST_ALPHA},
    {"SRC_ALPHA_SATURATE", eSRC_ALPHA_SATURATE, 0},
};

// Returns 0 both for an unknown word and for a known one that does not exist on the requested
// side, such as SRC_COLOR as a source; the caller treats the two alike.
uint32_t FactorCode(const char* word, bool source)
{
  for (const SBlendFactor& factor : kBlendFactors)
    if (EfIs(word, factor.mszName))
      return source ? factor.mnSrc : factor.mnDst;
  return 0;
}

const SEfNamed kRgbGens[] = {
    {"Identity", eRGB_Identity},           {"Object", eRGB_Object},
    {"OneMinusObject", eRGB_OneMinusObject}, {"FromClient", eRGB_FromClient},
    {"LightingDiffuse", eRGB_LightingDiffuse}, {"DynLightingDiffuse", eRGB_DynLightingDiffuse},
    {"LightingDiffuseSpecular", eRGB_LightingDiffuseSpecular}, {"OneMinusFromClient", eRGB_OneMinusFromClient},
    {nullptr, 0},
};

const SEfNamed kAlphaGens[] = {
    {"Identity", eALPHA_Identity},         {"Object", eALPHA_Object},
    {"OneMinusObject", eALPHA_OneMinusObject}, {"FromClient", eALPHA_FromClient},
    {"LightingSpecular", eALPHA_LightingSpecular}, {"DynLightingSpecular", eALPHA_DynLightingSpecular},
    {"OneMinusFromClient", eALPHA_OneMinusFromClient}, {"Portal", eALPHA_Portal},
    {nullptr, 0},
};

// Texture and Base are two spellings of one generator.
const SEfNamed kTexGens[] = {
    {"Environment", eTG_Environment}, {"SphereMap", eTG_SphereMap},
    {"SphereMapEnvironment", eTG_SphereMapEnvironment}, {"Lightmap", eTG_Lightmap},
    {"Texture", eTG_Texture}, {"Base", eTG_Texture}, {nullptr, 0},
};

const SEfNamed kColorOps[] = {
    {"BlendDiffuseAlpha", eCO_BlendDiffuseAlpha}, {"Modulate", eCO_Modulate}, {"Modulate4X", eCO_Modulate4X},
    {"Modulate2X", eCO_Modulate2X}, {"Add", eCO_Add}, {"AddSigned", eCO_AddSigned},
    {"AddSigned2X", eCO_AddSigned2X}, {"BumpEnvMap", eCO_BumpEnvMap}, {"SelectArg1", eCO_SelectArg1},
    {nullptr, 0},
};

// Each channel is one separate bit, cast to int to fit the table. Intensity takes the sign bit and
// so turns negative, which is why EfReadBumpDetect tests for nonzero and not for a negative
// result.
const SEfNamed kBumpChannels[] = {
    {"Green", (int)0x10000000}, {"Red", (int)0x20000000}, {"Blue", (int)0x40000000},
    {"Intensity", (int)0x80000000u}, {"Alpha", (int)0x8000000}, {nullptr, 0},
};

// Maps 0..1 to 0..255 and cuts the fraction: 0.5 becomes 127.5 and is stored as 127.
uint8_t UnitByte(float value)
{
  // Written as a negated comparison so that NaN, which fails every comparison, also ends as 0
  // together with zero and negative values.
  const float scaled = value * 255.0f;
  if (!(scaled > 0.0f))
    return 0;
  // The cast runs only below 255, because converting a float outside the byte's range is
  // undefined.
  return scaled >= 255.0f ? 255 : (uint8_t)scaled;
}

// Fills the three colour bytes and leaves mColor[3] alone: that one belongs to AlphaGen Fixed, so
// both can be used in one layer in either order.
void ReadFixedColor(CEffector* ef, SEfLayer& layer, const char* block)
{
  if (!block)
  {
    HostLog(eLogWarning, "missing RgbGen Fixed value in Effector '%s' (use 1.0)\n", ef->mName);
    layer.mColor[0] = layer.mColor[1] = layer.mColor[2] = 255;
    return;
  }
  // Starts from white, so a channel that EfGetColor leaves unwritten ends as 255.
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  EfGetColor(block, color);
  for (int i = 0; i < 3; i++)
    layer.mColor[i] = UnitByte(color[i]);
}

// The first two numbers of the block become the decay bytes and the third the decay time. Without
// a block it returns false with the layer untouched, and EfReadAlphaGen then chooses Identity.
bool ReadDecay(CEffector* ef, SEfLayer& layer, const char* block, const char* which)
{
  if (!block)
  {
    HostLog(eLogWarning, "missing AlphaGen %s value in Effector '%s' (use 1.0)\n", which, ef->mName);
    return false;
  }
  float v[3] = {0.0f, 0.0f, 0.0f};
  ScrGetVec3(block, v);
  layer.mDecay[0] = UnitByte(v[0]);
  layer.mDecay[1] = UnitByte(v[1]);
  // The height is a signed 16-bit number: a value past its range is held at
  // the nearest end rather than wrapping to the other sign.
  const float time = v[2];
  // NaN is the one value unequal to itself; it becomes 0 here because clamp would let it through
  // to an undefined cast. 40000 is held at 32767.
  layer.mnDecayTime = time == time ? (int16_t)std::clamp(time, -32768.0f, 32767.0f) : 0;
  return true;
}
}  // namespace

// The first match wins and the walk stops at the null name, so a table without that entry would be
// read past its end. Callers choose a `missing` that none of their table's values has.
int EfLookup(const SEfNamed* table, const char* word, int missing)
{
  for (; table->mszName; table++)
    if (EfIs(word, table->mszName))
      return table->mnValue;
  return missing;
}

// Takes the first two blank-separated words as source and destination and ignores the rest. With
// fewer than two words both outputs stay as they were, so the caller must set them beforehand.
void CEffector::mfCompileBlend(const char* text, CEffector* ef, uint32_t* src, uint32_t* dst)
{
  char words[2][64] = {};
  int count = 0;
  for (const char* p = text ? text : ""; *p && count < 2;)
  {
    // Control characters count as blanks. The test for > 0 keeps the terminating null out of that
    // range, so the scan cannot run past the end of the text.
    while (*p == ' ' || (*p > 0 && *p < 32))
      p++;
    size_t n = 0;
    while (p[n] && p[n] != ' ' && !(p[n] > 0 && p[n] < 32))
      n++;
    // Reached when only blanks were left after the last word.
    if (!n)
      break;
    // A word longer than 63 characters is cut to fit, while p still moves over its full length, so
    // its tail is not taken for the second word.
    snprintf(words[count++], sizeof words[0], "%.*s", (int)n, p);
    p += n;
  }
  if (count < 2)
  {
    HostLog(eLogWarning, "invalid Blend name '%s' in Effector '%s'\n", text ? text : "", ef->mName);
    return;
  }
  *src = FactorCode(words[0], true);
  if (!*src)
  {
    HostLog(eLogWarning, "unknown SRC BlendMode '%s' in Effector '%s', substituting ONE\n", words[0], ef->mName);
    *src = eSRC_ONE;
  }
  *dst = FactorCode(words[1], false);
  if (!*dst)
  {
    HostLog(eLogWarning, "unknown DST BlendMode '%s' in Effector '%s', substituting ONE\n", words[1], ef->mName);
    *dst = eDST_ONE;
  }
}

void EfReadBlend(CEffector* ef, uint32_t* state, const char* arg)
{
  // Seeded with the current factors, so that a text mfCompileBlend rejects puts the same ones
  // back. Depth writing is cleared either way; for ONE ZERO, EfFinishLayer turns it on again.
  uint32_t src = *state & eES_SrcMask, dst = *state & eES_DstMask;
  CEffector::mfCompileBlend(arg, ef, &src, &dst);
  *state = (*state & ~(eES_BlendMask | eES_DepthWrite)) | src | dst;
}

void EfReadRgbGen(CEffector* ef, SEfLayer& layer, const char* word, char* block)
{
  if (!word)
  {
    HostLog(eLogWarning, "missing parameters for rgbGen in Effector '%s' (Skipping)\n", ef->mName);
    return;
  }
  if (EfIs(word, "Wave"))
  {
    // The mode changes only once the wave has compiled; otherwise the earlier generator stays.
    if (EfCompileWave(ef, &layer.mRgbWave, block))
      layer.meRgbGen = eRGB_Wave;
    return;
  }
  if (EfIs(word, "Fixed"))
  {
    layer.meRgbGen = eRGB_Fixed;
    ReadFixedColor(ef, layer, block);
    return;
  }
  // -1 marks an unknown word, so the codes in these tables must not be negative.
  const int gen = EfLookup(kRgbGens, word, -1);
  if (gen < 0)
  {
    HostLog(eLogWarning, "unknown rgbGen parameter '%s' in Effector '%s'\n", word, ef->mName);
    return;
  }
  layer.meRgbGen = gen;
  // These flags are only added: a later rgbGen in the same effector does not take them back.
  if (gen == eRGB_LightingDiffuse)
    ef->mFlags |= EF_LIGHTDIFFUSE;
  if (gen == eRGB_DynLightingDiffuse)
    ef->mFlags |= EF_LIGHTDIFFUSE | EF_DYNLIGHT;
}

void EfReadAlphaGen(CEffector* ef, SEfLayer& layer, const char* word, char* block)
{
  if (!word)
  {
    HostLog(eLogWarning, "missing parameters for AlphaGen in Effector '%s' (Skipping)\n", ef->mName);
    return;
  }
  if (EfIs(word, "Wave"))
  {
    if (EfCompileWave(ef, &layer.mAlphaWave, block))
      layer.meAlphaGen = eALPHA_Wave;
  }
  else if (EfIs(word, "Fixed"))
  {
    layer.meAlphaGen = eALPHA_Fixed;
    if (!block)
      HostLog(eLogWarning, "missing AlphaGen Fixed value in Effector '%s' (use 1.0)\n", ef->mName);
    // Alpha is the fourth byte of the colour that rgbGen Fixed shares.
    layer.mColor[3] = block ? UnitByte(ScrGetFloat(block)) : 255;
  }
  else if (EfIs(word, "VertDecay") || EfIs(word, "TimeDecay"))
  {
    const bool vert = EfIs(word, "VertDecay");
    // Unlike a failed wave, a decay without its block does not keep the earlier generator but
    // falls back to Identity.
    layer.meAlphaGen = ReadDecay(ef, layer, block, vert ? "VertDecay" : "TimeDecay")
                           ? (vert ? eALPHA_VertDecay : eALPHA_TimeDecay)
                           : eALPHA_Identity;
  }
  else
  {
    const int gen = EfLookup(kAlphaGens, word, -1);
    if (gen < 0)
      HostLog(eLogWarning, "unknown AlphaGen parameter '%s' in Effector '%s'\n", word, ef->mName);
    else
      layer.meAlphaGen = gen;
    if (gen == eALPHA_DynLightingSpecular)
      ef->mFlags |= EF_DYNLIGHT;
  }
}

void EfReadTexGen(CEffector* ef, SEfTexSlot& slot, const char* word)
{
  if (!word)
  {
    HostLog(eLogWarning, "missing parameters for TexGen in Effector '%s' (Skipping)\n", ef->mName);
    return;
  }
  // A slot whose generator is still unset after this gets its default in CEffector::mfPrepare:
  // Lightmap for the lightmap texture, Texture for others.
  const int gen = EfLookup(kTexGens, word, -1);
  if (gen < 0)
    HostLog(eLogWarning, "unknown TexGen parameter '%s' in Effector '%s'\n", word, ef->mName);
  else
    slot.meTexGen = gen;
}

void EfReadColorOp(CEffector* ef, SEfTexSlot& slot, const char* word)
{
  if (!word)
  {
    HostLog(eLogWarning, "missing parameters for TexColorOp in Effector '%s' (Skipping)\n", ef->mName);
    return;
  }
  // If the operation stays eCO_None, CEffector::mfPrepare makes it Modulate.
  const int op = EfLookup(kColorOps, word, -1);
  if (op < 0)
    HostLog(eLogWarning, "unknown TexColorOp parameter '%s' for TexColorOp in Effector '%s' (Skipping)\n", word,
            ef->mName);
  else
    slot.meColorOp = op;
}

// Returns the bits instead of storing them. A missing word gives no bits, while an unknown one
// gives the Intensity bit.
uint32_t EfReadBumpDetect(CEffector* ef, int layer, const char* word)
{
  if (!word)
  {
    HostLog(eLogWarning, "missing BumpDetect argument for layer %d in Effector '%s'\n", layer, ef->mName);
    return 0;
  }
  const int bits = EfLookup(kBumpChannels, word, 0);
  if (bits)
    return (uint32_t)bits;
  HostLog(eLogWarning, "invalid BumpDetect argument '%s' in Effector '%s'\n", word, ef->mName);
  return 0x80000000u;
}
