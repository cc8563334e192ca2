// Fixture for the render buffer against fakegl: a renderer with its buffer
// created, an effector of plain layers that draw a bound test texture, and
// helpers that append quads as an element does.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "GLRendererTest.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/LevelFog.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Lumex_dll/GLRB.h"

// An effector with `layers` layers, each drawing `texture` with the base
// coordinates, white, with state `state`.
class CTestEffector
{
public:
  CEffector mEf{};

  void mfMake(int layers, STexture* texture, uint32_t state, TfnDrawLayer draw)
  {
    mEf.mLayers.Free();
    strcpy(mEf.mName, "test/effector");
    mEf.mLayers.Add(layers);
    memset(static_cast<void*>(mEf.mLayers.mpData), 0, sizeof(SEfLayer) * size_t(layers));
    for (int i = 0; i < layers; i++)
    {
      SEfLayer& layer = mEf.mLayers[i];
      layer.mSlots[0].mpTexture = texture;
      layer.mSlots[0].meTexGen = eTG_Texture;
      layer.mSlots[0].meColorOp = eCO_Modulate;
      layer.mState = state;
    }
    mEf.mpfnDraw = draw;
    mEf.meCull = eCULL_None;
  }
  SEfLayer& operator[](int i) { return mEf.mLayers[i]; }
};

class CGLRBTest : public CGLRendererTest
{
protected:
  STexture mTexture{};
  CTestEffector mEffector;

  const char* mfExtensions() const override { return "GL_EXT_compiled_vertex_array GL_ARB_multitexture"; }

  void SetUp() override
  {
    CGLRendererTest::SetUp();
    mTexture.mnGLId = 7;
    mTexture.mnWidth = mTexture.mnHeight = 8;
    mTexture.mbLoaded = 1;
    mfCreate();
    mEffector.mfMake(1, &mTexture, kStateDepthWrite, mpGL->mfGetDrawFunc(0));
    mFake.mfClearCalls();
  }

  void TearDown() override
  {
    if (mpGL)
      mpGL->mfRB_Free();
    CGLRendererTest::TearDown();
  }

  virtual void mfCreate() { mpGL->mfRB_Init(); }

  SRenderBuffer& mfRB() { return *mpGL->mpRB; }

  // One quad as an element appends it: 4 vertices, 2 triangles.
  void mfAddQuad(float x, float y, float size)
  {
    mpGL->mfRB_CheckOverflow(4, 2);
    SRenderBuffer& rb = mfRB();
    const float corners[4][2] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const int base = rb.mnVerts;
    for (int i = 0; i < 4; i++)
    {
      float* p = rb.mpPositions[base + i];
      p[0] = corners[i][0];
      p[1] = corners[i][1];
      p[2] = 0.0f;
      p[3] = 0.0f;
      rb.mpBaseTexCoords[base + i][0] = st[i][0];
      rb.mpBaseTexCoords[base + i][1] = st[i][1];
      memset(rb.mpClientColors[base + i], 255, 4);
    }
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i++)
      rb.mpIndices[rb.mnIndices + i] = uint32_t(base + quad[i]);
    rb.mnVerts += 4;
    rb.mnIndices += 6;
  }

  // The recorded calls whose names are among `names`.
  std::vector<std::string> mfCallsNamed(const std::vector<std::string>& names)
  {
    std::vector<std::string> found;
    for (const std::string& call : mfTakeCalls())
      for (const std::string& name : names)
        if (call.rfind(name + " (", 0) == 0)
          found.push_back(call);
    return found;
  }
};
