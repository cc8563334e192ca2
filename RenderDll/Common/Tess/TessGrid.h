// The tessellator's work grid and the steps its files share.
#pragma once

#include "RenderDll/Common/Tess/Tess.h"

struct STessGrid
{
  SCurveVert mVerts[kTessMaxSide][kTessMaxSide];  // [row][column]
  int mnWidth, mnHeight;
  float mColErrors[kTessMaxSide];
  float mRowErrors[kTessMaxSide];
};

// The average of every field of two vertices.
SCurveVert TessMid(const SCurveVert& a, const SCurveVert& b);
// Rows become columns; width and height change places.
void TessTranspose(STessGrid& g);
// Every vertex's normal from its neighbours in eight directions, across the
// seam of a patch that closes on itself.
void TessNormals(STessGrid& g);
