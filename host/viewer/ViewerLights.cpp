/*
 * Turns a level's entities into light records in two steps. ViewerFindLights reads the text keys
 * into plain numbers, and ViewerLightsAt computes colour and radius from those numbers for a given
 * time. Nothing is kept between calls, so equal lists and times give equal records.
 */
#include "host/viewer/ViewerLights.h"

#include <cmath>
#include <cstdlib>

namespace
{
constexpr float kDefaultRadius = 300.0f;
constexpr float kDefaultFlicker = 0.2f;

// The fallback covers empty text alone; text that strtof cannot read gives 0.
float NumberOr(const SViewerEntity& entity, const char* key, float fallback)
{
  const std::string& text = entity.mfValue(key);
  return text.empty() ? fallback : strtof(text.c_str(), nullptr);
}

// 0..1, never still for long: two waves of unrelated rates, a light's own
// phase from its place in the list.
float Flicker(float time, size_t index)
{
  const float phase = float(index) * 1.7f;
  return 0.5f + 0.5f * sinf(time * 11.0f + phase) * sinf(time * 4.3f + phase * 0.5f);
}
}  // namespace

std::vector<SViewerLight> ViewerFindLights(const std::vector<SViewerEntity>& entities)
{
  std::vector<SViewerLight> lights;
  for (const SViewerEntity& entity : entities)
  {
    if (entity.mfValue("classname") != "light_dynamic")
      continue;
    SViewerLight light{};
    if (!entity.mfVector("origin", light.mOrigin))
      continue;
    if (!entity.mfVector("_color", light.mColor))
      light.mColor[0] = light.mColor[1] = light.mColor[2] = 1.0f;
    light.mfRadius = NumberOr(entity, "radius", kDefaultRadius);
    light.mfFlicker = NumberOr(entity, "flicker", kDefaultFlicker);
    lights.push_back(light);
  }
  return lights;
}

void ViewerLightsAt(const std::vector<SViewerLight>& lights, float time, std::vector<SDynLight>& out)
{
  out.assign(lights.size(), SDynLight{});
  for (size_t i = 0; i < lights.size(); i++)
  {
    const SViewerLight& light = lights[i];
    SDynLight& dl = out[i];
    // Colour loses up to the full flicker share but radius only half of it: at the defaults
    // strength runs from 0.8 to 1 and the radius from 270 to 300. The index sets the phase, so
    // reordering the list changes how each light flickers.
    const float strength = 1.0f - light.mfFlicker * Flicker(time, i);
    for (int a = 0; a < 3; a++)
    {
      dl.mOrigin[a] = light.mOrigin[a];
      dl.mColor[a] = light.mColor[a] * strength;
    }
    dl.mfRadius = light.mfRadius * (1.0f - 0.5f * light.mfFlicker * Flicker(time, i));
  }
}
