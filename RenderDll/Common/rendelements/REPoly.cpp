#include "RenderDll/Common/rendelements/REPoly.h"

#include <cstring>

#include "RenderDll/Common/Renderer/Poly2D.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"

namespace
{
// One element per list entry, for the life of the plug-in.
CREPoly gElements[kPoly2DMax];
}  // namespace

CREPoly* REPolyElement(int index)
{
  if (index < 0 || index >= kPoly2DMax)
    return nullptr;
  gElements[index].mnPoly = index;
  return &gElements[index];
}

void CREPoly::mfFillRB()
{
  const SPoly2D* poly = Poly2DGet(mnPoly);
  if (!poly || !gRenderer || !gRenderer->mpRB)
    return;
  gRenderer->mfRB_CheckOverflow(poly->mnVerts, poly->mnIndices / 3);
  SRenderBuffer& rb = *gRenderer->mpRB;
  const int base = rb.mnVerts;
  // The arrays are taken once and marked as not overlapping: a colour byte
  // may alias anything, so stores through the record's own pointers would
  // have them read again each time, and a polygon is too short for the
  // overlap checks a compiler would add.
  TRBVec4* __restrict positions = rb.mpPositions + base;
  TRBColor* __restrict colors = rb.mpClientColors + base;
  TRBVec2* __restrict st = rb.mpBaseTexCoords + base;
  uint32_t* __restrict indices = rb.mpIndices + rb.mnIndices;
  const int verts = poly->mnVerts, count = poly->mnIndices;
  for (int i = 0; i < verts; i++)
  {
    const SPolyVert& v = poly->mVerts[i];
    const float position[4] = {v.mfX, v.mfY, v.mfZ, 0.0f};
    memcpy(positions[i], position, sizeof position);
    memcpy(colors[i], v.mColor, sizeof v.mColor);
    const float pair[2] = {v.mfS, v.mfT};
    memcpy(st[i], pair, sizeof pair);
  }
  for (int i = 0; i < count; i++)
    indices[i] = (uint32_t)(base + poly->mIndices[i]);
  rb.mnIndices += count;
  rb.mnVerts += verts;
}
