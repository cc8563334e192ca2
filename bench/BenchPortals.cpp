// The cost of one portal view: a frame of the demo level on a back-end that
// does not draw, from the gallery facing its mirror, whose view is walked,
// queued and filled a second time (ours), against the same eye facing away
// from it (anchor). Figures in frames per second.
#include <benchmark/benchmark.h>

#include <cstring>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/RendElement.h"
#include "bench/BenchFiles.h"
#include "bench/BenchFillRender.h"

namespace
{
constexpr int kWallSlot = 1;
constexpr int kMirrorSlot = 2;

struct SPortalBench
{
  CRender3DFill* mpRender = nullptr;
  CEffector mWall{}, mMirror{};
  CEffector* mTable[kEffectorSlots] = {};
  CEffector** mpSavedTable = gpEffectors;
  CModelBsp* mpLevel = nullptr;
  SRenderObject mObject{};
  SRenderObject* mpObjects[1] = {&mObject};
  int mnSavedDrawObjects = CV_r_DrawObjects.mnValue;

  SPortalBench()
  {
    mpRender = CRender3DFill::mfCreate();
    mpRender->mbPortalsShow = 1;
    mfEffector(mWall, kWallSlot, eS_Opaque);
    mfEffector(mMirror, kMirrorSlot, eS_Portal);
    gpEffectors = mTable;
    mpRender->mpEffector = &mWall;
    CV_r_DrawObjects.mnValue = 1;
    const SBenchFile& demo = BenchDemoLevel();
    gHost.mszMapsPath = demo.mDir.c_str();
    mpLevel = static_cast<CModelBsp*>(CModel::mfForName(demo.mName.c_str(), 0));
    CModel* mirror = mpLevel ? CModel::mfForName("*2", 0) : nullptr;
    if (!mirror)
    {
      mpLevel = nullptr;
      return;
    }
    // The mirror's faces (the sub-model's side named so) draw as a portal.
    for (int i = 0; i < mpLevel->mSurfaces.Num(); i++)
    {
      SLevelSurface& surface = mpLevel->mSurfaces[i];
      if (surface.mpElement && surface.mpTexInfo && !strcmp(surface.mpTexInfo->mpName, "Demo/mirror"))
        surface.mpElement->mpEffector = &mMirror;
    }
    mObject.mnModel = mirror->mnNumber;
    for (int a = 0; a < 3; a++)
      mObject.mAxes[a][a] = 1.0f;
  }
  void mfEffector(CEffector& ef, int slot, int sort)
  {
    ef.mnSort = sort;
    ef.mnSlot = slot;
    ef.mnPassFlags = kRBLayoutLmCoords;
    ef.meCull = 2;
    mTable[slot] = &ef;
  }

  ~SPortalBench()
  {
    CModel::mfClearAll();
    mpRender->mfDestroy(1);
    gpEffectors = mpSavedTable;
    CV_r_DrawObjects.mnValue = mnSavedDrawObjects;
  }

  // One frame from the gallery's middle, facing `yaw`.
  void mfFrame(float yaw)
  {
    SRenderView view{};
    view.mnWidth = 640;
    view.mnHeight = 480;
    view.mfFovX = 90.0f;
    view.mfFovY = 73.74f;
    view.mEye[0] = 200, view.mEye[1] = 768, view.mEye[2] = 96;
    view.mAngles[1] = yaw;
    view.mnObjects = 1;
    view.mpObjects = mpObjects;
    mpRender->mfRenderFrame(&view);
  }
};

void Frame(benchmark::State& state, float yaw, int views)
{
  SPortalBench bench;
  if (!bench.mpLevel)
  {
    state.SkipWithError("the demo level or its mirror did not load");
    return;
  }
  bench.mfFrame(yaw);
  if (bench.mpRender->mPipe.mnPortalViews != views)
  {
    state.SkipWithError("the frame did not draw the portal views expected");
    return;
  }
  for (auto _ : state)
    bench.mfFrame(yaw);
  state.SetItemsProcessed(state.iterations());
}

void FacingMirror(benchmark::State& state)
{
  Frame(state, 180.0f, 1);
}

void FacingAway(benchmark::State& state)
{
  Frame(state, 0.0f, 0);
}

BENCHMARK(FacingMirror)->Name("PortalViewDemoLevel/ours");
BENCHMARK(FacingAway)->Name("PortalViewDemoLevel/anchor");
}  // namespace
