// The level's dynamic lights as the viewer hands them to the renderer: the
// entities of class "light_dynamic", each flickering about its radius.
#pragma once

#include <vector>

#include "Shared/Interface/ViewRecords.h"
#include "host/viewer/ViewerEntities.h"

struct SViewerLight
{
  float mOrigin[3];
  float mColor[3];
  float mfRadius;
  float mfFlicker;  // share of the radius the flicker takes away at most
};

// Keys: "origin", "_color" (default white), "radius" (default 300),
// "flicker" (default 0.2).
std::vector<SViewerLight> ViewerFindLights(const std::vector<SViewerEntity>& entities);
// The view's light records at `time` seconds.
void ViewerLightsAt(const std::vector<SViewerLight>& lights, float time, std::vector<SDynLight>& out);
