/*
 * Queues a frame's 2D polygons in one fixed array. Adding copies the vertices and builds the
 * triangle indices, so the caller's array may be reused at once. Clearing resets only the count
 * and keeps the storage for the next frame, while freeing returns it.
 */
#include "RenderDll/Common/Renderer/Poly2D.h"

#include <cstring>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Package/HostServices.h"

namespace
{
// Module working storage: kPoly2DMax records, allocated on first use.
SPoly2D* gpPolys;
int gnPolys;

void Triangulate(SPoly2D& poly)
{
  poly.mnIndices = 0;
  // Four vertices give (0, 1, 2) and (0, 2, 3). The fan fills a convex outline correctly.
  for (int i = 1; i + 1 < poly.mnVerts; i++)
  {
    poly.mIndices[poly.mnIndices++] = 0;
    poly.mIndices[poly.mnIndices++] = (uint8_t)i;
    poly.mIndices[poly.mnIndices++] = (uint8_t)(i + 1);
  }
}
}  // namespace

int Poly2DAdd(int efNum, int vertCount, const SPolyVert* verts)
{
  if (!verts || vertCount < 3 || vertCount > kPoly2DMaxVerts || gnPolys >= kPoly2DMax)
    return gnPolys;
  if (!gpPolys)
  {
    gpPolys = (SPoly2D*)HostAlloc(sizeof(SPoly2D) * kPoly2DMax, kPoly2DTag);
    if (!gpPolys)
      return gnPolys;
  }
  // The count check above keeps this slot inside the array.
  SPoly2D& poly = gpPolys[gnPolys];
  poly.mnEffector = efNum;
  poly.mnVerts = vertCount;
  memcpy(poly.mVerts, verts, sizeof(SPolyVert) * vertCount);
  Triangulate(poly);
  return ++gnPolys;
}

void Poly2DClear()
{
  gnPolys = 0;
}

int Poly2DCount()
{
  return gnPolys;
}

const SPoly2D* Poly2DGet(int index)
{
  return index >= 0 && index < gnPolys ? &gpPolys[index] : nullptr;
}

void Poly2DFree()
{
  if (gpPolys)
    HostFree(gpPolys);
  gpPolys = nullptr;
  gnPolys = 0;
}

void EffectorImageSizeOrDefault(const CEffector* ef, int* width, int* height)
{
  // Fills both sizes when the effector yields none.
  if (!EffectorImageSize(ef, width, height))
    *width = *height = kDefaultImageSize;
}
