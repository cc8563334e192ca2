// The demo level's world per frame on a back-end that does not draw. World
// occlusion: a view at each of a row of eye positions through the rooms
// (the leaf marks kept while the eye stays in its cluster, the frustum walk
// and the queuing of faces); the anchor walks and queues the same views with
// every leaf visible and no frustum test (r_NoVis, r_NoCull), what the walk
// costs without visibility. World fill: the faces one view queues, filled
// into the render buffer with the lightmap layout; the anchor copies the
// same bytes with memcpy. Figures in views per second and vertices per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"
#include "bench/BenchFiles.h"
#include "bench/BenchFillRender.h"

namespace
{
// Eye positions along the demo's rooms, looking along them.
const float kEyes[][4] = {{256, 256, 64, 90},  {128, 700, 64, 90},  {400, 900, 64, 0},
                          {704, 900, 64, -90}, {704, 500, 64, -90}, {256, 100, 64, 45}};

// The demo level loaded on the fill renderer, every surface with one
// opaque lightmapped effector.
struct SWorldBench
{
  CRender3DFill* mpRender = nullptr;
  CEffector mEffector{};
  CModelBsp* mpLevel = nullptr;

  SWorldBench()
  {
    mpRender = CRender3DFill::mfCreate();
    mEffector.mnSort = eS_Opaque;
    mEffector.mnSlot = 1;
    mEffector.mnPassFlags = kRBLayoutLmCoords;
    mEffector.meCull = 2;
    mpRender->mpEffector = &mEffector;
    const SBenchFile& demo = BenchDemoLevel();
    gHost.mszMapsPath = demo.mDir.c_str();
    mpLevel = static_cast<CModelBsp*>(CModel::mfForName(demo.mName.c_str(), 0));
  }
  ~SWorldBench()
  {
    CModel::mfClearAll();
    mpRender->mfDestroy(1);
  }

  static SRenderView View(const float* eye)
  {
    SRenderView view{};
    view.mnWidth = 640;
    view.mnHeight = 480;
    view.mfFovX = 90.0f;
    view.mfFovY = 73.74f;
    memcpy(view.mEye, eye, 3 * sizeof(float));
    view.mAngles[1] = eye[3];
    return view;
  }

  // One view's world occlusion as the frame runs it; the items queued.
  int mfOcclude(const float* eye)
  {
    const SRenderView view = View(eye);
    RendItemsClear();
    mpRender->mPipe.mHostView = view;
    mpRender->mfStartRenderFrame();
    mpRender->mfBuildView(view);
    mpRender->mPipe.mnViewNum++;
    mpRender->mfTakeViewLights(view);
    mpRender->mfOccludeBspWorld();
    return RendItemCount();
  }
};

void Occlude(benchmark::State& state, bool everything)
{
  SWorldBench bench;
  if (!bench.mpLevel)
  {
    state.SkipWithError("the demo level did not load");
    return;
  }
  CV_r_NoVis.mnValue = CV_r_NoCull.mnValue = everything ? 1 : 0;
  int items = 0;
  size_t at = 0;
  for (auto _ : state)
  {
    items += bench.mfOcclude(kEyes[at]);
    at = (at + 1) % (sizeof kEyes / sizeof kEyes[0]);
  }
  CV_r_NoVis.mnValue = CV_r_NoCull.mnValue = 0;
  if (!items)
    state.SkipWithError("nothing was queued");
  state.SetItemsProcessed(state.iterations());
  state.counters["items"] = benchmark::Counter(items, benchmark::Counter::kAvgIterations);
}

void OccludeOurs(benchmark::State& state)
{
  Occlude(state, false);
}

void OccludeAnchor(benchmark::State& state)
{
  Occlude(state, true);
}

void FillOurs(benchmark::State& state)
{
  SWorldBench bench;
  if (!bench.mpLevel || !bench.mfOcclude(kEyes[0]))
  {
    state.SkipWithError("no faces queued");
    return;
  }
  bench.mpRender->mpRB->mpEffector = &bench.mEffector;
  int verts = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < RendItemCount(); i++)
      RendItems()[i].mpElement->mfFillRB();
    verts = bench.mpRender->mpRB->mnVerts;
    bench.mpRender->mpRB->mnVerts = bench.mpRender->mpRB->mnIndices = 0;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * verts);
}

// What a vertex of the lightmap layout costs: position, base and lightmap
// coordinates, and its share of the indices (a quad's six for four).
constexpr size_t kFillBytesPerVertex =
    sizeof(TRBVec4) + 2 * sizeof(TRBVec2) + 6 * sizeof(uint32_t) / 4;

void FillAnchor(benchmark::State& state)
{
  SWorldBench bench;
  int verts = 0;
  if (bench.mpLevel && bench.mfOcclude(kEyes[0]))
    for (int i = 0; i < RendItemCount(); i++)
      verts += static_cast<CRELevelSurf*>(RendItems()[i].mpElement)->mVerts.Num();
  if (!verts)
  {
    state.SkipWithError("no faces queued");
    return;
  }
  std::vector<uint8_t> source(kFillBytesPerVertex * size_t(verts)), target(source.size());
  for (auto _ : state)
  {
    memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * verts);
}

BENCHMARK(OccludeOurs)->Name("WorldOcclusionDemoLevel/ours");
BENCHMARK(OccludeAnchor)->Name("WorldOcclusionDemoLevel/anchor");
BENCHMARK(FillOurs)->Name("WorldFillDemoLevel/ours");
BENCHMARK(FillAnchor)->Name("WorldFillDemoLevel/anchor");
}  // namespace
