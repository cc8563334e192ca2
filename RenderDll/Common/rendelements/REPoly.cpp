#include "RenderDll/Common/rendelements/REPoly.h"

#include <cstring>

#include "RenderDll/Common/Renderer/Poly2D.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"

SPolyListStats gPolyListStats;

namespace
{
// One element per list entry, for the life of the plug-in.
CREPoly gElements[kPoly2DMax];

// The buffer's arrays as parameters that overlap nothing: a colour byte may
// alias anything, so stores through the record's own pointers would have
// them read again after each one, and a polygon is too short for the
// overlap checks a compiler would otherwise add.
void FillVerts(const SPolyVert* __restrict in, int count, TRBVec4* __restrict positions,
               TRBColor* __restrict colors, TRBVec2* __restrict st)
{
  for (int i = 0; i < count; i++)
  {
    const float position[4] = {in[i].mfX, in[i].mfY, in[i].mfZ, 0.0f};
    memcpy(positions[i], position, sizeof position);
    memcpy(colors[i], in[i].mColor, sizeof in[i].mColor);
    const float pair[2] = {in[i].mfS, in[i].mfT};
    memcpy(st[i], pair, sizeof pair);
  }
}

void FillIndices(const uint8_t* __restrict in, int count, int base, uint32_t* __restrict out)
{
  for (int i = 0; i < count; i++)
    out[i] = (uint32_t)(base + in[i]);
}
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
  const int verts = poly->mnVerts, count = poly->mnIndices;
  FillVerts(poly->mVerts, verts, rb.mpPositions + base, rb.mpClientColors + base, rb.mpBaseTexCoords + base);
  FillIndices(poly->mIndices, count, base, rb.mpIndices + rb.mnIndices);
  rb.mnIndices += count;
  rb.mnVerts += verts;
  gPolyListStats.mnFills++;
  gPolyListStats.mnVerts += verts;
  gPolyListStats.mnIndices += count;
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
