// The steps of a level load, one member each, in the order they run.
#pragma once

#include <cstdint>

class CModelBsp;
class CBspReader;

void BspLoadTexInfos(CModelBsp& level, CBspReader& reader);
void BspLoadLighting(CModelBsp& level, CBspReader& reader);
void BspLoadLightStyles(CModelBsp& level, CBspReader& reader);
void BspLoadPlanes(CModelBsp& level, CBspReader& reader);
void BspLoadBrushSides(CModelBsp& level, CBspReader& reader);
void BspLoadBrushes(CModelBsp& level, CBspReader& reader);
void BspLoadFogs(CModelBsp& level, CBspReader& reader);
void BspLoadSurfaces(CModelBsp& level, CBspReader& reader);
void BspLoadLeafFaces(CModelBsp& level, CBspReader& reader);
void BspLoadSubModels(CModelBsp& level, CBspReader& reader);
void BspLoadLeafBrushes(CModelBsp& level, CBspReader& reader);
void BspLoadLeaves(CModelBsp& level, CBspReader& reader);
void BspLoadNodes(CModelBsp& level, CBspReader& reader);
void BspLoadVisibility(CModelBsp& level, CBspReader& reader);
void BspLoadLightGrid(CModelBsp& level, CBspReader& reader);
void BspLoadObjects(CModelBsp& level, CBspReader& reader);

// The lightmap conversion of one texel (RGB in, RGBA out) as the console
// variables and the display's overbright bits ask; the light grid's colours
// take the same shift and clamp.
struct SLightConvert
{
  int mnShift;     // negative: shift right
  bool mbFalseColor;
  bool mbPlain;    // vertex lighting: texels kept as stored
  int mnBrightest; // largest false-colour hue x 255 seen
};
SLightConvert BspLightConvert();
void BspConvertTexel(SLightConvert& convert, const uint8_t* in, uint8_t* out);
// The overbright shift and clamp alone (RGB in place).
void BspShiftColor(const SLightConvert& convert, uint8_t* rgb);
