// The 2D polygon list of a frame: what 2D drawing (effector rectangles,
// parts of effector images, text) queues until the items are flushed.
#pragma once

#include <cstdint>

#include "Shared/Interface/RenderRecords.h"

inline constexpr int kPoly2DMax = 2048;
inline constexpr int kPoly2DMaxVerts = 16;
inline constexpr int kPoly2DMaxIndices = 3 * (kPoly2DMaxVerts - 2);
// Tag of the list's storage in the host allocator.
inline constexpr const char* kPoly2DTag = "Poly2D";

struct SPoly2D
{
  int mnEffector;  // effector number
  int mnVerts;
  int mnIndices;   // 3 * (mnVerts - 2): a fan (0, i, i + 1)
  SPolyVert mVerts[kPoly2DMaxVerts];
  uint8_t mIndices[kPoly2DMaxIndices];
};

// Adds a polygon of 3 to 16 vertices and returns the new count. A polygon
// with another vertex count, or beyond the frame's 2048, leaves the list as
// it is and the count is returned unchanged. The storage comes from the host
// on first use.
int Poly2DAdd(int efNum, int vertCount, const SPolyVert* verts);
void Poly2DClear();
int Poly2DCount();
// The polygon at `index`, null outside the list.
const SPoly2D* Poly2DGet(int index);
// Gives the storage back to the host; the renderer calls it when it is
// destroyed. The list is empty afterwards and may be used again.
void Poly2DFree();

// The size of an effector's image for texture coordinates: its first
// layer's image, or 256 x 256 when it has none.
inline constexpr int kDefaultImageSize = 256;
class CEffector;
void EffectorImageSizeOrDefault(const CEffector* ef, int* width, int* height);
