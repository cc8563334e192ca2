#include "RenderDll/Common/rendelements/REPoly.h"

#include "RenderDll/Common/Renderer/Poly2D.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"

SPolyListStats gPolyListStats;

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
  for (int i = 0; i < poly->mnVerts; i++)
  {
    const SPolyVert& v = poly->mVerts[i];
    float* position = rb.mpPositions[base + i];
    position[0] = v.mfX;
    position[1] = v.mfY;
    position[2] = v.mfZ;
    position[3] = 0.0f;
    for (int c = 0; c < 4; c++)
      rb.mpClientColors[base + i][c] = v.mColor[c];
    rb.mpBaseTexCoords[base + i][0] = v.mfS;
    rb.mpBaseTexCoords[base + i][1] = v.mfT;
  }
  for (int i = 0; i < poly->mnIndices; i++)
    rb.mpIndices[rb.mnIndices + i] = (uint32_t)(base + poly->mIndices[i]);
  rb.mnIndices += poly->mnIndices;
  rb.mnVerts += poly->mnVerts;
  gPolyListStats.mnFills++;
  gPolyListStats.mnVerts += poly->mnVerts;
  gPolyListStats.mnIndices += poly->mnIndices;
}

void PolyListStatsClear()
{
  gPolyListStats = {};
}

void PolyListStatusLines(TfnStatusLine print, void* context)
{
  const SPolyListStats& s = gPolyListStats;
  const SStatusLine lines[] = {{"Num Indices: %i\n", s.mnIndices},
                               {"Num Verts: %i\n", s.mnVerts},
                               {"Num Render Polys: %i\n", s.mnFills},
                               {"Num Occluding Polys: %i\n", s.mnCullTests}};
  PrintStatusLines(lines, "\nClient Polygons status info:\n", print, context);
}
