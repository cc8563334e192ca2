// The render element of a polygon of the 2D/3D polygon list: sprites, beams,
// effector rectangles and text glyphs.
#pragma once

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
