// A textured quad written straight into the render buffer: what the client
// effects draw (poly blends, particles).
#pragma once

#include <cstdint>

#include "TavroDll/Geometry/MathLib.h"

struct SRenderBuffer;

// Appends four vertices at `corners`, whose texture coordinates are (0, 0),
// (1, 0), (1, 1) and (0, 1), each with `normal` and the colour bytes, and the
// triangles 3, 0, 2 and 2, 0, 1. The caller has made room for them.
void REWriteQuad(SRenderBuffer& rb, const SVec3 corners[4], const SVec3& normal, const uint8_t* color);
