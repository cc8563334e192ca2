// What the sky's pieces (box, clouds, lightning) share.
#pragma once

#include "TavroDll/Geometry/MathLib.h"

// Every sky vertex is pulled in to this share of its distance from the eye.
inline constexpr float kSkyScale = 0.0625f;
// The height of the plane the cloud layers are tested at.
inline constexpr float kCloudPlaneZ = 9200.0f;
// The fans of a smooth-zone layer.
inline constexpr int kSkySmoothFans = 13;
// The colour factor of the sky in a lightning flash.
inline constexpr float kSkyFlashFactor = 1.5f;

// A sky point as it is sent: towards the eye, at kSkyScale of its distance.
SVec3 GLSkyPulledIn(const SVec3& eye, const SVec3& at);
