// A renderer for benchmarks whose batches end without drawing: elements
// fill a render buffer of the default size, overflow restarts it, and the
// figure is what the core does.
#pragma once

#include <cstring>
#include <new>
#include <vector>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "tests/support/RenderBufferFixture.h"

inline constexpr int kBenchVerts = 1024;
inline constexpr int kBenchTris = 2048;

// A back-end whose batches end without drawing, so the figure is the fill.
class CRender3DFill : public CRender3D
{
public:
  static CRender3DFill* mfCreate()
  {
    void* block = HostAlloc(sizeof(CRender3DFill), "new CRender3DFill");
    memset(block, 0, sizeof(CRender3DFill));
    return new (block) CRender3DFill;
  }
  CRender3D* mfDestroy(int deleteFlag) override
  {
    this->~CRender3DFill();
    if (deleteFlag)
      HostFree(this);
    return this;
  }
  void mfRB_CheckOverflow(int verts, int tris) override
  {
    if (mRB.mnVerts + verts > mRB.mnMaxVerts || mRB.mnIndices + tris * 3 > mRB.mnMaxTris * 3)
    {
      mnBatches++;
      mRB.mnVerts = mRB.mnIndices = 0;
    }
  }
  // With an effector set, every name a loader asks for gets it (no
  // effector system runs in the benchmarks).
  CEffector* mfForName(const char* name, int lightmap, int efClass, int createFlags) override
  {
    return mpEffector ? mpEffector : CRender3D::mfForName(name, lightmap, efClass, createFlags);
  }
  // A frame's batches start empty and end without drawing.
  void mfRB_Start(CEffector* ef, SLevelFog* fog) override
  {
    mRB.mpEffector = ef;
    mRB.mpFog = fog;
    mRB.mnVerts = mRB.mnIndices = 0;
  }
  void mfRB_End() override { mRB.mnVerts = mRB.mnIndices = 0; }
  // No driver finds a portal's bounds: with mbPortalsShow every portal
  // covers the view, so its view is walked as a frame walks it.
  int mfProjectBounds(SPortal*, int* rect, float* bounds) override
  {
    if (!mbPortalsShow)
      return 0;
    for (int i = 0; i < 4; i++)
      rect[i] = mView.mScissor[i];
    bounds[0] = float(rect[0]);
    bounds[1] = float(rect[1]);
    bounds[2] = float(rect[0] + rect[2]);
    bounds[3] = float(rect[1] + rect[3]);
    return 1;
  }
  int mnBatches = 0;
  CEffector* mpEffector = nullptr;
  int mbPortalsShow = 0;

private:
  CRender3DFill() : CRender3D(0, 0), mArrays(kBenchVerts), mIndices(kBenchTris * 3)
  {
    mArrays.mfAttach(mRB);
    mRB.mpIndices = mIndices.data();
    mRB.mnMaxTris = kBenchTris;
    mpRB = &mRB;
    mpSaved = gRenderer;
    gRenderer = this;
  }
  ~CRender3DFill()
  {
    gRenderer = mpSaved;
  }
  SRenderBufferArrays mArrays;
  std::vector<uint32_t> mIndices;
  SRenderBuffer mRB{};
  CRender3D* mpSaved = nullptr;
};

