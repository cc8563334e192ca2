// Curved patches: tessellation of rolling grids of 3 x 3 to 65 x 65 control
// points in output vertices per second, against a plain uniform evaluation
// of the same pieces into a grid of the same size (the floor: no error
// tables, no normals); and the collision facets of the demo-sized patch
// against the planes of its grid's triangles alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Tess/Tess.h"
#include "RenderDll/Common/rendelements/CRECurve.h"
#include "TavroDll/engine/CurvWorld.h"

namespace
{
// Rolling hills 64 units apart, every control point lifted a little
// differently, so every piece needs some splitting.
std::vector<SCurveVert> Hills(int side)
{
  std::vector<SCurveVert> points;
  for (int r = 0; r < side; r++)
    for (int c = 0; c < side; c++)
    {
      const float z = 24.0f * std::sin(0.9f * float(c)) * std::cos(0.7f * float(r));
      points.push_back({{64.0f * float(c), 64.0f * float(r), z}, {float(c), float(r)}, {0, 0}, {0, 0, 1}});
    }
  return points;
}

// Position x, y, z, then texture s, t.
float Field(const SCurveVert& v, int k)
{
  return k < 3 ? v.mPos[k] : v.mST[k - 3];
}

float Bezier(float a, float b, float c, float t)
{
  return (1 - t) * (1 - t) * a + 2 * t * (1 - t) * b + t * t * c;
}

template <int Side>
void TessOurs(benchmark::State& state)
{
  const int side = Side;
  const std::vector<SCurveVert> points = Hills(side);
  CV_r_CurveSubdivisions.mfValue = 4;
  int verts = 0;
  for (auto _ : state)
  {
    CRECurve* curve = CTess::mfTessCurve(side, side, points.data());
    verts = curve ? curve->mnWidth * curve->mnHeight : 0;
    delete curve;
  }
  if (!verts)
    state.SkipWithError("no element");
  state.SetItemsProcessed(state.iterations() * verts);
}

// The same number of output vertices, each piece evaluated at even steps.
template <int Side>
void TessAnchor(benchmark::State& state)
{
  const int side = Side;
  const std::vector<SCurveVert> points = Hills(side);
  CV_r_CurveSubdivisions.mfValue = 4;
  CRECurve* sized = CTess::mfTessCurve(side, side, points.data());
  const int width = sized ? sized->mnWidth : side, height = sized ? sized->mnHeight : side;
  delete sized;
  const int pieces = (side - 1) / 2;
  std::vector<float> out(size_t(width) * size_t(height) * 5);
  for (auto _ : state)
  {
    float* o = out.data();
    for (int y = 0; y < height; y++)
    {
      const float fv = float(y) / float(height - 1) * float(pieces);
      const int pv = std::min(int(fv), pieces - 1);
      const float t = fv - float(pv);
      for (int x = 0; x < width; x++)
      {
        const float fu = float(x) / float(width - 1) * float(pieces);
        const int pu = std::min(int(fu), pieces - 1);
        const float s = fu - float(pu);
        for (int k = 0; k < 5; k++)
        {
          float column[3];
          for (int j = 0; j < 3; j++)
          {
            const SCurveVert* row = &points[size_t((2 * pv + j) * side + 2 * pu)];
            column[j] = Bezier(Field(row[0], k), Field(row[1], k), Field(row[2], k), s);
          }
          *o++ = Bezier(column[0], column[1], column[2], t);
        }
      }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}

std::vector<SVec3> Positions(const std::vector<SCurveVert>& points)
{
  std::vector<SVec3> out;
  for (const SCurveVert& p : points)
    out.push_back({p.mPos[0], p.mPos[1], p.mPos[2]});
  return out;
}

template <int Side>
void FacetsOurs(benchmark::State& state)
{
  const std::vector<SVec3> points = Positions(Hills(Side));
  int facets = 0;
  for (auto _ : state)
  {
    SPatchCollide* collide = CCurvWorld().mfCreatePatchFacets(Side, Side, points.data());
    facets = collide->mnFacets;
    PatchCollideFree(collide);
  }
  state.counters["facets"] = facets;
  state.SetItemsProcessed(state.iterations());
}

// The planes of both triangles of every square of the control grid.
template <int Side>
void FacetsAnchor(benchmark::State& state)
{
  const int side = Side;
  const std::vector<SVec3> points = Positions(Hills(side));
  std::vector<SVec3> normals(size_t(side) * size_t(side) * 2);
  for (auto _ : state)
  {
    for (int r = 0; r + 1 < side; r++)
      for (int c = 0; c + 1 < side; c++)
      {
        const SVec3 &a = points[size_t(r * side + c)], &b = points[size_t(r * side + c + 1)],
                    &d = points[size_t((r + 1) * side + c)], &e = points[size_t((r + 1) * side + c + 1)];
        SVec3 n0 = Cross(e - a, b - a), n1 = Cross(a - e, d - e);
        MathNormalize(n0);
        MathNormalize(n1);
        normals[size_t(r * side + c) * 2] = n0;
        normals[size_t(r * side + c) * 2 + 1] = n1;
      }
    benchmark::DoNotOptimize(normals.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(TessOurs<3>)->Name("CurveTess3/ours");
BENCHMARK(TessAnchor<3>)->Name("CurveTess3/anchor");
BENCHMARK(TessOurs<9>)->Name("CurveTess9/ours");
BENCHMARK(TessAnchor<9>)->Name("CurveTess9/anchor");
BENCHMARK(TessOurs<33>)->Name("CurveTess33/ours");
BENCHMARK(TessAnchor<33>)->Name("CurveTess33/anchor");
BENCHMARK(TessOurs<65>)->Name("CurveTess65/ours");
BENCHMARK(TessAnchor<65>)->Name("CurveTess65/anchor");
BENCHMARK(FacetsOurs<9>)->Name("PatchFacets9/ours");
BENCHMARK(FacetsAnchor<9>)->Name("PatchFacets9/anchor");
}  // namespace
