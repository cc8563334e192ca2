// Vertex colours of one layer: the colour source, the alpha source, then
// the fog a blended layer of a fogged batch takes into its colours.
#include <cstring>

#include "RenderDll/Common/Effectors/EfEvalColors.h"

namespace
{
// The blend class a fogged batch's layer copy carries in its working word.
int FogBlendClass(const SRenderBuffer& rb, const SEfLayer* layer)
{
  if (!rb.mpFog || layer < rb.mLayerCopies || layer >= rb.mLayerCopies + kRBLayerCopies)
    return eBC_None;
  int blendClass;
  memcpy(&blendClass, &layer->mfCloudsDepth, sizeof(blendClass));
  return blendClass;
}

// Scales the channels [first, last) of every vertex by (1 - fog factor).
void FadeChannels(SRenderBuffer& rb, int first, int last)
{
  for (int i = 0; i < rb.mnVerts; i++)
  {
    const float keep = 1.0f - rb.mpFogFactors[i];
    uint8_t* c = rb.mpOutColors[i];
    for (int k = first; k < last; k++)
      c[k] = ToByte(c[k] * keep);
  }
}

void AdjustFog(SRenderBuffer& rb, int blendClass)
{
  switch (blendClass)
  {
  case eBC_Modulating:
    FadeChannels(rb, 0, 3);
    break;
  case eBC_Premultiplied:
    FadeChannels(rb, 0, 4);
    break;
  case eBC_Alpha:
    FadeChannels(rb, 3, 4);
    break;
  default:
    return;
  }
  rb.mbFogDone = 1;
}
}  // namespace

void EvalColors(SEfLayer* layer)
{
  SRenderBuffer& rb = EvalBuffer();
  if ((unsigned)layer->meRgbGen < kRgbGens)
    gRgbGens[layer->meRgbGen](rb, *layer);
  if ((unsigned)layer->meAlphaGen < kAlphaGens)
    gAlphaGens[layer->meAlphaGen](rb, *layer);
  AdjustFog(rb, FogBlendClass(rb, layer));
}
