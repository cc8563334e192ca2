// The tessellator's grid work: subdividing both directions until every
// piece is flat enough, putting the approximating vertices on the curve,
// dropping flat lines and turning the grid wider than tall.
#include <cmath>
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Tess/TessGrid.h"
#include "RenderDll/Common/rendelements/CRECurve.h"

namespace
{
// Below this the middle of a piece is taken as lying on its chord.
constexpr float kFlatDistance = 0.1f;

// Module-wide working storage: the tessellator runs one call at a time.
STessGrid gGrid;

SVec3 Pos(const SCurveVert& v)
{
  return {v.mPos[0], v.mPos[1], v.mPos[2]};
}

// How far the curve point of the piece a, b, c lies from its chord.
float ChordDistance(const SCurveVert& a, const SCurveVert& b, const SCurveVert& c)
{
  const SVec3 pa = Pos(a), m = (pa + 2.0f * Pos(b) + Pos(c)) * 0.25f;
  SVec3 u = Pos(c) - pa;
  const float length = Length(u);
  u = length > 0 ? u / length : SVec3{0, 0, 0};
  const SVec3 d = m - pa;
  return Length(d - u * Dot(d, u));
}

// Splits every row's piece at column j in two, moving the later columns
// (and their errors) two places right.
void SplitPiece(STessGrid& g, float* errors, int j)
{
  const int moved = g.mnWidth - (j + 2);
  for (int i = 0; i < g.mnHeight; i++)
  {
    SCurveVert* row = g.mVerts[i];
    const SCurveVert a = row[j], b = row[j + 1], c = row[j + 2];
    memmove(&row[j + 4], &row[j + 2], sizeof(SCurveVert) * size_t(moved));
    const SCurveVert prev = TessMid(a, b), next = TessMid(b, c);
    row[j + 1] = prev;
    row[j + 2] = TessMid(prev, next);
    row[j + 3] = next;
  }
  memmove(&errors[j + 4], &errors[j + 2], sizeof(float) * size_t(moved));
  errors[j + 3] = 0;
  g.mnWidth += 2;
}

// One direction: the pieces along every row, columns added until each is
// flat enough or the mesh is as wide as detail goes.
void SubdivideColumns(STessGrid& g, float* errors)
{
  for (int i = 0; i < kTessMaxSide; i++)
    errors[i] = 0;
  const float flatEnough = CV_r_CurveSubdivisions.mfValue;
  int j = 0;
  while (j + 2 < g.mnWidth)
  {
    float maxLen = 0;
    for (int i = 0; i < g.mnHeight; i++)
    {
      const float d = ChordDistance(g.mVerts[i][j], g.mVerts[i][j + 1], g.mVerts[i][j + 2]);
      maxLen = d > maxLen ? d : maxLen;
    }
    if (maxLen < kFlatDistance)
      errors[j + 1] = kTessFlat;
    else if (g.mnWidth + 2 > kTessMaxDetail || !(maxLen > flatEnough))
      errors[j + 1] = 1.0f / maxLen;
    else
    {
      SplitPiece(g, errors, j);
      errors[j + 2] = 1.0f / maxLen;
      continue;
    }
    j += 2;
  }
}

// The vertices of odd lines become the curve points their pieces pass.
void SnapOntoCurve(STessGrid& g)
{
  for (int c = 0; c < g.mnWidth; c++)
    for (int r = 1; r < g.mnHeight - 1; r += 2)
    {
      SCurveVert& v = g.mVerts[r][c];
      v = TessMid(TessMid(v, g.mVerts[r + 1][c]), TessMid(v, g.mVerts[r - 1][c]));
    }
  for (int r = 0; r < g.mnHeight; r++)
    for (int c = 1; c < g.mnWidth - 1; c += 2)
    {
      SCurveVert& v = g.mVerts[r][c];
      v = TessMid(TessMid(v, g.mVerts[r][c + 1]), TessMid(v, g.mVerts[r][c - 1]));
    }
}

// A column that moves into the slot just emptied is not looked at again.
void DropFlatColumns(STessGrid& g, float* errors)
{
  for (int i = 1; i < g.mnWidth - 1; i++)
  {
    if (errors[i] != kTessFlat)
      continue;
    const int moved = g.mnWidth - i - 1;
    for (int r = 0; r < g.mnHeight; r++)
      memmove(&g.mVerts[r][i], &g.mVerts[r][i + 1], sizeof(SCurveVert) * size_t(moved));
    memmove(&errors[i], &errors[i + 1], sizeof(float) * size_t(moved));
    g.mnWidth--;
  }
}

// A grid taller than wide turns a quarter: old rows become columns in
// reverse order, and the tables follow their lines.
void MakeWide(STessGrid& g)
{
  if (g.mnWidth >= g.mnHeight)
    return;
  const int oldWidth = g.mnWidth, oldHeight = g.mnHeight;
  TessTranspose(g);
  float cols[kTessMaxSide], rows[kTessMaxSide];
  for (int i = 0; i < oldHeight; i++)
    cols[i] = g.mRowErrors[oldHeight - 1 - i];
  for (int i = 0; i < oldWidth; i++)
    rows[i] = g.mColErrors[i];
  memcpy(g.mColErrors, cols, sizeof(float) * size_t(oldHeight));
  memcpy(g.mRowErrors, rows, sizeof(float) * size_t(oldWidth));
  for (int r = 0; r < g.mnHeight; r++)
    for (int a = 0, b = g.mnWidth - 1; a < b; a++, b--)
    {
      const SCurveVert t = g.mVerts[r][a];
      g.mVerts[r][a] = g.mVerts[r][b];
      g.mVerts[r][b] = t;
    }
}

bool Refused(int width, int height, const SCurveVert* points)
{
  if (width < 3 || height < 3 || !(width & 1) || !(height & 1) || width > kTessMaxSide || height > kTessMaxSide ||
      !points)
  {
    HostLog(eLogWarning, "Error patch matrix (%d x %d)\n", width, height);
    return true;
  }
  for (int i = 0; i < width * height; i++)
    for (float p : points[i].mPos)
      if (!(std::fabs(p) <= kTessMaxCoord))
      {
        HostLog(eLogWarning, "Error patch points (%d x %d): a control point lies beyond %g or is not a number\n",
                width, height, double(kTessMaxCoord));
        return true;
      }
  return false;
}

CRECurve* MakeElement(const STessGrid& g)
{
  CRECurve* curve = new CRECurve;
  const size_t count = size_t(g.mnWidth) * size_t(g.mnHeight);
  curve->mnWidth = g.mnWidth;
  curve->mnHeight = g.mnHeight;
  curve->mpVerts = static_cast<SCurveVert*>(HostAlloc(sizeof(SCurveVert) * count, "malloc"));
  curve->mpColErrors = static_cast<float*>(HostAlloc(sizeof(float) * size_t(g.mnWidth), "malloc"));
  curve->mpRowErrors = static_cast<float*>(HostAlloc(sizeof(float) * size_t(g.mnHeight), "malloc"));
  for (int r = 0; r < g.mnHeight; r++)
    memcpy(&curve->mpVerts[size_t(r) * size_t(g.mnWidth)], g.mVerts[r], sizeof(SCurveVert) * size_t(g.mnWidth));
  memcpy(curve->mpColErrors, g.mColErrors, sizeof(float) * size_t(g.mnWidth));
  memcpy(curve->mpRowErrors, g.mRowErrors, sizeof(float) * size_t(g.mnHeight));
  SVec3 mins{kTessMaxCoord, kTessMaxCoord, kTessMaxCoord}, maxs = -mins;
  for (size_t i = 0; i < count; i++)
    for (int a = 0; a < 3; a++)
    {
      const float p = curve->mpVerts[i].mPos[a];
      mins[a] = p < mins[a] ? p : mins[a];
      maxs[a] = p > maxs[a] ? p : maxs[a];
    }
  curve->mMins = {mins[0], mins[1], mins[2]};
  curve->mMaxs = {maxs[0], maxs[1], maxs[2]};
  curve->mCullCentre = (curve->mMins + curve->mMaxs) * 0.5f;
  curve->mfCullRadius = Length(curve->mCullCentre - curve->mMins);
  curve->mDetailCentre = curve->mCullCentre;
  curve->mfDetailRadius = curve->mfCullRadius;
  return curve;
}
}  // namespace

// The ten fields as one row of floats.
SCurveVert TessMid(const SCurveVert& a, const SCurveVert& b)
{
  constexpr size_t kFields = sizeof(SCurveVert) / sizeof(float);
  float fa[kFields], fb[kFields];
  memcpy(fa, &a, sizeof fa);
  memcpy(fb, &b, sizeof fb);
  for (size_t i = 0; i < kFields; i++)
    fa[i] = (fa[i] + fb[i]) * 0.5f;
  SCurveVert m;
  memcpy(&m, fa, sizeof fa);
  return m;
}

void TessTranspose(STessGrid& g)
{
  const int side = g.mnWidth > g.mnHeight ? g.mnWidth : g.mnHeight;
  for (int r = 0; r < side; r++)
    for (int c = r + 1; c < side; c++)
    {
      const SCurveVert t = g.mVerts[r][c];
      g.mVerts[r][c] = g.mVerts[c][r];
      g.mVerts[c][r] = t;
    }
  const int w = g.mnWidth;
  g.mnWidth = g.mnHeight;
  g.mnHeight = w;
}

CRECurve* CTess::mfTessCurve(int width, int height, const SCurveVert* points)
{
  CRECurve* curve = nullptr;
  TGUARD("CTess::mfTessCurve")
  if (Refused(width, height, points))
    return nullptr;
  STessGrid& g = gGrid;
  g.mnWidth = width;
  g.mnHeight = height;
  for (int r = 0; r < height; r++)
    memcpy(g.mVerts[r], &points[size_t(r) * size_t(width)], sizeof(SCurveVert) * size_t(width));
  SubdivideColumns(g, g.mColErrors);
  TessTranspose(g);
  SubdivideColumns(g, g.mRowErrors);
  TessTranspose(g);
  SnapOntoCurve(g);
  DropFlatColumns(g, g.mColErrors);
  TessTranspose(g);
  DropFlatColumns(g, g.mRowErrors);
  TessTranspose(g);
  MakeWide(g);
  TessNormals(g);
  curve = MakeElement(g);
  TUNGUARD
  return curve;
}
