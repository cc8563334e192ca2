// The render element of a polygon of the 2D/3D polygon list: sprites, beams,
// effector rectangles and text glyphs.
#pragma once

#include "RenderDll/Common/Renderer/RenderStatus.h"
#include "RenderDll/Common/rendelements/RendElement.h"

class CREPoly final : public CREBase
{
public:
  CREPoly() : CREBase(eREType_Poly) {}

  // Copies the polygon's fan into the render buffer.
  void mfFillRB() override;

  int mnPoly = 0;  // index in the polygon list
};

// The element of polygon `index` of the list (one per list entry).
CREPoly* REPolyElement(int index);

// Counters of the polygon list for the status report, cleared at each
// frame's start.
struct SPolyListStats
{
  int mnIndices;
  int mnVerts;
  int mnFills;
  int mnCullTests;
};

extern SPolyListStats gPolyListStats;

void PolyListStatsClear();
// The report's lines in the order they are printed (the heading comes last).
void PolyListStatusLines(TfnStatusLine print, void* context);
