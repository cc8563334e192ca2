// Colour sources: each writes r, g, b (and some the alpha) of every vertex
// of the batch.
#include <algorithm>
#include <cstring>

#include "RenderDll/Common/Effectors/EfEvalColors.h"
#include "RenderDll/Common/Renderer/LevelFog.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
// One colour for the whole batch.
void Fill(SRenderBuffer& rb, const uint8_t color[4])
{
  uint32_t word;
  // The four bytes are copied as they lie in memory, so the fill keeps their order on any byte
  // order and writes a vertex in one store.
  memcpy(&word, color, 4);
  uint32_t* out = reinterpret_cast<uint32_t*>(rb.mpOutColors);
  std::fill(out, out + rb.mnVerts, word);
}

void SwapRedBlue(uint8_t* c)
{
  std::swap(c[0], c[2]);
}

void RgbIdentity(SRenderBuffer& rb, const SEfLayer&)
{
  const uint8_t white[4] = {255, 255, 255, 255};
  Fill(rb, white);
}

// The object's colour as bytes; false without an object.
bool ObjectColor(uint8_t color[4])
{
  if (!gEval.mpObject)
    return false;
  // All four bytes are taken, so the object's alpha travels with its colour into both object
  // sources.
  memcpy(color, gEval.mpObject->mColor, 4);
  if (gColorsBGR)
    SwapRedBlue(color);
  return true;
}

// Without an object nothing is written and the batch keeps the colours already in the buffer.
void RgbObject(SRenderBuffer& rb, const SEfLayer&)
{
  uint8_t color[4];
  if (ObjectColor(color))
    Fill(rb, color);
}

void RgbOneMinusObject(SRenderBuffer& rb, const SEfLayer&)
{
  uint8_t color[4];
  if (!ObjectColor(color))
    return;
  // The loop covers alpha as well: {255, 0, 64, 255} becomes {0, 255, 191, 0}.
  for (uint8_t& c : color)
    c = (uint8_t)(255 - c);
  Fill(rb, color);
}

// kInverted: the client colour subtracted from 255 first, and no alpha.
template <bool kInverted>
void RgbClient(SRenderBuffer& rb, const SEfLayer&)
{
  const float scale = gEval.mfLightScale;
  // Index of red in the output. With gColorsBGR it is 2, which puts blue at 2 - 2 = 0; otherwise
  // red is 0 and blue 2. Green stays at 1 either way.
  const int red = gColorsBGR ? 2 : 0;
  for (int i = 0; i < rb.mnVerts; i++)
  {
    const uint8_t* in = rb.mpClientColors[i];
    uint8_t* out = rb.mpOutColors[i];
    float value[3];
    // The inversion comes before the light scale: an input of 55 turns into 200, and a scale of 2
    // makes that 400, which ToByte limits to 255.
    for (int c = 0; c < 3; c++)
      value[c] = kInverted ? (float)(255 - in[c]) : (float)in[c];
    out[red] = ToByte(value[0] * scale);
    out[1] = ToByte(value[1] * scale);
    out[2 - red] = ToByte(value[2] * scale);
    // The inverted form leaves the alpha byte as it was; the alpha source runs after this one and
    // may still set it.
    if constexpr (!kInverted)
      out[3] = in[3];
  }
}

void RgbWave(SRenderBuffer& rb, const SEfLayer& layer)
{
  // Limited to 0..1 while still a fraction, so a wave below zero gives black. A wave of 0.5 at
  // scale 1 gives 127.5, stored as 127.
  const float value = std::clamp(EvalWaveForm(&layer.mRgbWave) * gEval.mfLightScale, 0.0f, 1.0f);
  const uint8_t g = ToByte(value * 255.0f);
  const uint8_t color[4] = {g, g, g, 255};
  Fill(rb, color);
}

void RgbLightingDiffuse(SRenderBuffer& rb, const SEfLayer&)
{
  // Without an object the light comes from +x, whatever direction the context still holds; the
  // ambient and directed colours are read from the context in both cases.
  const float* l = gEval.mpObject ? gEval.mLightDir : nullptr;
  const SEvalVec dir = l ? EvalVec(l) : SEvalVec{1.0f, 0.0f, 0.0f};
  const float* ambient = gEval.mAmbient;
  const float* directed = gEval.mDirected;
  for (int i = 0; i < rb.mnVerts; i++)
  {
    const float d = EvalDot(dir, EvalVec(rb.mpNormals[i]));
    uint8_t* out = rb.mpOutColors[i];
    // A normal turned away from the light would subtract directed light, so such a vertex gets the
    // ambient bytes alone.
    if (d < 0.0f)
    {
      memcpy(out, gEval.mAmbientByte, 3);
      out[3] = 255;
      continue;
    }
    // Ambient and directed are on the 0..255 scale, so nothing is multiplied by 255 here: ambient
    // 40, directed 200 and d 0.5 give 140.
    for (int c = 0; c < 3; c++)
      out[c] = ToByte(ambient[c] + d * directed[c]);
    out[3] = 255;
  }
}

// Needs a fogged batch whose fog factors are already filled, as do the two sources below. The
// factor goes into alpha, 0.5 giving 127, so blending can weigh the fog colour.
void RgbFogColor(SRenderBuffer& rb, const SEfLayer&)
{
  const uint8_t* fog = rb.mpFog->mColor;
  for (int i = 0; i < rb.mnVerts; i++)
  {
    uint8_t* out = rb.mpOutColors[i];
    memcpy(out, fog, 3);
    out[3] = ToByte(rb.mpFogFactors[i] * 255.0f);
  }
}

void RgbFogDarken(SRenderBuffer& rb, const SEfLayer&)
{
  for (int i = 0; i < rb.mnVerts; i++)
  {
    // Grey falls as the fog thickens: a factor of 0.25 leaves 0.75 * 255 = 191.25, stored as 191.
    const uint8_t v = ToByte((1.0f - rb.mpFogFactors[i]) * 255.0f);
    uint8_t* out = rb.mpOutColors[i];
    out[0] = out[1] = out[2] = v;
    out[3] = 255;
  }
}

void RgbFogAdd(SRenderBuffer& rb, const SEfLayer&)
{
  const float* fog = rb.mpFog->mfColor;
  for (int i = 0; i < rb.mnVerts; i++)
  {
    const float f = rb.mpFogFactors[i];
    uint8_t* out = rb.mpOutColors[i];
    // Here the float fog colour is used, on a 0..1 scale, so a factor of 0.5 and a channel of 0.5
    // give 63.
    for (int c = 0; c < 3; c++)
      out[c] = ToByte(f * fog[c] * 255.0f);
    out[3] = 255;
  }
}

void RgbFixed(SRenderBuffer& rb, const SEfLayer& layer)
{
  Fill(rb, layer.mColor);
}

// Leaves the colours already in the buffer; a table entry is still needed because EvalColors calls
// through the table without a null test.
void RgbNone(SRenderBuffer&, const SEfLayer&) {}
}  // namespace

// By source number; 7-9 come only from the fog layers the back-end adds.
const TfnColorGen gRgbGens[kRgbGens] = {
    RgbIdentity, RgbObject,          RgbOneMinusObject, RgbClient<false>, RgbClient<true>,
    RgbWave,     RgbLightingDiffuse, RgbFogColor,       RgbFogDarken,     RgbFogAdd,
    RgbFixed,    RgbNone,            RgbLightingDiffuse,
};
