// Filling the render buffer: a frame's worth of quads (the 2D/3D polygon
// list, 2048 polygons of four vertices) written by their elements into a
// buffer of the default size (1024 vertices, 2048 triangles), overflow
// checks and batch restarts included; drawing is not. The anchor copies the
// same bytes (positions, client colours, texture coordinates, indices) with
// memcpy. Figures in vertices per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <new>
#include <vector>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Poly2D.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "RenderDll/Common/rendelements/REPoly.h"
#include "bench/BenchFillRender.h"

namespace
{
constexpr int kVerts = 1024;
constexpr int kTris = 2048;
constexpr int kQuads = kPoly2DMax;
// What one vertex of a quad costs the buffer: position, client colour,
// texture coordinates, and a quarter of its six indices.
constexpr size_t kBytesPerVertex = sizeof(TRBVec4) + sizeof(TRBColor) + sizeof(TRBVec2) + 6 * sizeof(uint32_t) / 4;

void QueueQuads()
{
  Poly2DClear();
  for (int i = 0; i < kQuads; i++)
  {
    const float x = (float)(i % 64) * 10, y = (float)(i / 64) * 10;
    const SPolyVert quad[4] = {{x, y, 0, {255, 255, 255, 255}, 0, 0},
                               {x + 8, y, 0, {255, 0, 0, 255}, 1, 0},
                               {x + 8, y + 8, 0, {0, 255, 0, 255}, 1, 1},
                               {x, y + 8, 0, {0, 0, 255, 255}, 0, 1}};
    Poly2DAdd(1, 4, quad);
  }
}

void FillOurs(benchmark::State& state)
{
  CRender3DFill* renderer = CRender3DFill::mfCreate();
  QueueQuads();
  for (auto _ : state)
  {
    for (int i = 0; i < kQuads; i++)
      REPolyElement(i)->mfFillRB();
    benchmark::ClobberMemory();
  }
  if (Poly2DCount() != kQuads || renderer->mnBatches == 0)
    state.SkipWithError("the quads did not reach the buffer");
  state.SetItemsProcessed(state.iterations() * kQuads * 4);
  Poly2DFree();
  renderer->mfDestroy(1);
}

void FillAnchor(benchmark::State& state)
{
  std::vector<uint8_t> source(kBytesPerVertex * kVerts), target(kBytesPerVertex * kVerts);
  const int batches = kQuads * 4 / kVerts;
  for (auto _ : state)
  {
    for (int b = 0; b < batches; b++)
      memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kQuads * 4);
}

BENCHMARK(FillOurs)->Name("RenderBufferFillQuads/ours");
BENCHMARK(FillAnchor)->Name("RenderBufferFillQuads/anchor");
}  // namespace
