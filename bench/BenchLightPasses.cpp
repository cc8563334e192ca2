// The lighting passes of the OpenGL back-end on the test driver in its
// no-op mode (it records nothing and draws nothing), so the figures are the
// renderer's own processor time. One batch is a grid of quads nearly filling
// a render buffer of the default size (16 x 15 quads, 960 vertices) drawn
// with one layer. Dynamic light: the batch with one light over a quarter of
// it; the anchor is the same batch without lights, so the difference is what
// one light adds. Detail: the same with the detail pseudo-light's two layers.
// Sky and four lights: the sky (box and a cloud layer) and the batch lit by
// four lights, against the bare batch: the share the lighting takes of such
// a frame's renderer time. Figures in batches per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "tests/fakegl/FakeGL.h"

extern CEffector* gpLevelSkyEffector;

namespace
{
// 16 x 15 quads: 960 vertices, short of the buffer's last (sentinel) entry.
constexpr int kGrid = 16;
constexpr int kRows = 15;
constexpr float kCell = 16.0f;
constexpr const char* kExtensions =
    "GL_EXT_compiled_vertex_array GL_ARB_multitexture GL_NV_texture_env_combine4";

void* FindInLibrary(void* library, const char* name)
{
  return PlatGetProc(library, name);
}

// The driver must be told before it loads that it is not to record.
struct SNoRecord
{
  SNoRecord() { setenv("FAKEGL_RECORD", "0", 1); }
};

class CLightBench : SNoRecord
{
public:
  CFakeGL mFake;
  CRender3DOpenGL* mpGL = nullptr;
  CEffector mEffector{};
  CEffector mSky{};
  STexture mTexture{}, mDetail{};
  STexture mBox[kEfSkySides]{};
  SEfSky mSavedSky{};

  CLightBench()
  {
    if (!mFake.mfLoaded())
      return;
    mFake.mfConfigure("GL_EXTENSIONS", kExtensions);
    const SGLLookup lookup = {FindInLibrary, mFake.mfLibrary()};
    if (!GLFindProcs(lookup, 0, nullptr) || !GLFindProcs(lookup, 1, kExtensions))
      return;
    memset(mStorage, 0, sizeof mStorage);
    mpGL = new (mStorage) CRender3DOpenGL(0, 0);
    mpGL->mnWidth = 640;
    mpGL->mnHeight = 480;
    mpGL->mGLC.mgl_Multitexture = mpGL->mbMultitexture = 1;
    mpGL->mGLC.mgl_Combine4 = 1;
    gGL.glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &mpGL->mGLC.mnMaxActiveTextures);
    mpGL->mfRB_Init();
    mfMakeEffectors();
    mfMakeSky();
    SRenderView view{};
    view.mnWidth = 640;
    view.mnHeight = 480;
    view.mfFovX = 90.0f;
    view.mfFovY = 73.739795f;
    view.mAngles[0] = -30.0f;
    mpGL->mfBuildView(view);
  }

  ~CLightBench()
  {
    CEffector::mSky = mSavedSky;
    gpLevelSkyEffector = nullptr;
    CV_r_SkyAlways.mnValue = 0;
    mSky.mLayers.Free();
    mEffector.mLayers.Free();
    if (mpGL)
    {
      mpGL->mfRB_Free();
      mpGL->mfDestroy(0);
    }
    GLUnbindAll();
  }

  bool mfReady() const { return mpGL && mpGL->mpRB; }

  // The lights of the view: `count` ordinary ones over the grid's quarters,
  // then, with `detail`, the detail light at the grid's centre.
  void mfSetLights(int count, bool detail)
  {
    SPipeState& pipe = mpGL->mPipe;
    pipe.mnLights = 0;
    pipe.mnDetailLight = -1;
    for (int i = 0; i < count + (detail ? 1 : 0); i++)
    {
      SDynLight& light = pipe.mLights[i];
      light = {};
      const float half = kGrid * kCell / 2;
      const bool isDetail = i == count;
      light.mObjOrigin[0] = isDetail ? half : (i % 2 ? 3 : 1) * half / 2;
      light.mObjOrigin[1] = isDetail ? half : (i / 2 % 2 ? 3 : 1) * half / 2;
      light.mObjOrigin[2] = 32.0f;
      light.mColor[0] = light.mColor[1] = light.mColor[2] = 1.0f;
      light.mfRadius = isDetail ? 256.0f : half;
      if (isDetail)
        pipe.mnDetailLight = i;
      pipe.mnLights++;
    }
  }

  // One batch of the grid through the layer and the passes its mask asks for.
  void mfDrawBatch()
  {
    mpGL->mfRB_Start(&mEffector, nullptr);
    SRenderBuffer& rb = mpGL->mpGLRB->mRB;
    for (int q = 0; q < kGrid * kRows; q++)
    {
      const float x = float(q % kGrid) * kCell, y = float(q / kGrid) * kCell;
      const float corners[4][2] = {{x, y}, {x + kCell, y}, {x + kCell, y + kCell}, {x, y + kCell}};
      for (int c = 0; c < 4; c++)
      {
        float* p = rb.mpPositions[rb.mnVerts + c];
        p[0] = corners[c][0];
        p[1] = corners[c][1];
        p[2] = p[3] = 0.0f;
        rb.mpBaseTexCoords[rb.mnVerts + c][0] = corners[c][0] / 64.0f;
        rb.mpBaseTexCoords[rb.mnVerts + c][1] = corners[c][1] / 64.0f;
        memset(rb.mpClientColors[rb.mnVerts + c], 255, 4);
      }
      static const uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
      for (int i = 0; i < 6; i++)
        rb.mpIndices[rb.mnIndices + i] = uint32_t(rb.mnVerts) + kQuad[i];
      rb.mnVerts += 4;
      rb.mnIndices += 6;
    }
    rb.mnLightMask = mpGL->mPipe.mnLights ? (~0ull >> (64 - mpGL->mPipe.mnLights)) : 0;
    mpGL->mfRB_End();
  }

  void mfDrawSky() { mpGL->mfDrawSky(); }

private:
  alignas(CRender3DOpenGL) unsigned char mStorage[sizeof(CRender3DOpenGL)];

  static void MakeLayer(CEffector& ef, STexture* texture)
  {
    ef.mLayers.Add(1);
    SEfLayer& layer = ef.mLayers[0];
    memset(static_cast<void*>(&layer), 0, sizeof layer);
    layer.mSlots[0].mpTexture = texture;
    layer.mSlots[0].meTexGen = eTG_Texture;
    layer.mSlots[0].meColorOp = eCO_Modulate;
    layer.mState = 0x100;
  }

  void mfMakeEffectors()
  {
    mTexture.mnGLId = 300;
    mTexture.mnWidth = mTexture.mnHeight = 64;
    mTexture.mbLoaded = 1;
    mDetail = mTexture;
    mDetail.mnGLId = 301;
    strcpy(mEffector.mName, "bench/lit");
    MakeLayer(mEffector, &mTexture);
    mEffector.mpfnDraw = mpGL->mfGetDrawFunc(0);
    mEffector.mpDetail = &mDetail;
    strcpy(mSky.mName, "bench/sky");
    MakeLayer(mSky, &mTexture);
    mSky.mLayers[0].mfCloudsDepth = 3200.0f;
    mSky.mLayers[0].mfCloudsSize = 2.0f;
    mSky.mLayers[0].mfCloudsSpeed = 0.5f;
  }

  void mfMakeSky()
  {
    mSavedSky = CEffector::mSky;
    SEfSky& sky = CEffector::mSky;
    for (int i = 0; i < kEfSkySides; i++)
    {
      mBox[i] = mTexture;
      mBox[i].mnGLId = 310 + i;
      sky.mpBox[i] = &mBox[i];
    }
    sky.mBorderColor[0] = sky.mBorderColor[1] = sky.mBorderColor[2] = sky.mBorderColor[3] = 1.0f;
    sky.mnSmoothLayersMask = 1;
    sky.mfSmoothZone0 = 2048.0f;
    sky.mfSmoothZone1 = 16384.0f;
    gpLevelSkyEffector = &mSky;
    CV_r_SkyAlways.mnValue = 1;
  }
};

template <int Lights, bool Detail, bool Sky>
void Batch(benchmark::State& state)
{
  CLightBench bench;
  if (!bench.mfReady())
  {
    state.SkipWithError("the test driver did not load");
    return;
  }
  bench.mfSetLights(Lights, Detail);
  for (auto _ : state)
  {
    if (Sky)
      bench.mfDrawSky();
    bench.mfDrawBatch();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Batch<1, false, false>)->Name("DynLightPassOneLight/ours");
BENCHMARK(Batch<0, false, false>)->Name("DynLightPassOneLight/anchor");
BENCHMARK(Batch<0, true, false>)->Name("DetailPass/ours");
BENCHMARK(Batch<0, false, false>)->Name("DetailPass/anchor");
BENCHMARK(Batch<4, false, true>)->Name("SkyAndFourLights/ours");
BENCHMARK(Batch<0, false, false>)->Name("SkyAndFourLights/anchor");
}  // namespace
