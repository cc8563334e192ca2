// Starting a batch: the effector, the fog layers of a fogged batch, and the
// arrays the batch writes into (the next fast chunk or the system block);
// and the overflow check elements call before they append.
#include <cstring>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/LevelFog.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

namespace
{
// A fog layer's values: colour and alpha sources and draw state.
struct SFogLayerKind
{
  int meRgbGen;
  int meAlphaGen;
  uint32_t mState;
};
// One layer that blends the fog colour in by the fog factor.
constexpr SFogLayerKind kSingleFog = {7, 8, eSRC_SRC_ALPHA | eDST_ONE_MINUS_SRC_ALPHA};
// Two layers: darken what is there, then add the fog colour.
constexpr SFogLayerKind kTwoPartFog[2] = {{8, 9, eSRC_DST_COLOR | eDST_ZERO}, {9, 10, eSRC_ONE | eDST_ONE}};

// Layer records are copied as bytes: a copy shares what its layer owns
// (sequence names) and never frees it.
void CopyLayer(SEfLayer& to, const SEfLayer& from)
{
  memcpy(static_cast<void*>(&to), &from, sizeof to);
}

void MakeFogLayer(SEfLayer& layer, const SFogLayerKind& kind)
{
  memset(static_cast<void*>(&layer), 0, sizeof layer);
  layer.mSlots[0].mpTexture = GLRBWhite();
  layer.mSlots[0].meColorOp = eCO_Modulate;
  layer.mSlots[0].meTexGen = eTG_Unset;
  layer.mfCloudsSpeed = 1.0f;  // marks a fog layer
  layer.meRgbGen = kind.meRgbGen;
  layer.meAlphaGen = kind.meAlphaGen;
  layer.mState = kind.mState;
}

// The fog layers a batch gets after `used` layers of its own; none (with a
// warning) when they would not fit the copies.
int AppendFogLayers(SEfLayer* copies, int used, const CEffector* ef)
{
  const bool twoPart = CV_r_TwoPartFog.mnValue != 0;
  const int wanted = twoPart ? 2 : 1;
  if (used + wanted > kRBLayerCopies - 1)
  {
    HostLog(eLogWarning, "overflowed Effector layer in Effector '%s'\n", ef->mName);
    return used;
  }
  for (int i = 0; i < wanted; i++)
    MakeFogLayer(copies[used + i], twoPart ? kTwoPartFog[i] : kSingleFog);
  return used + wanted;
}

// The effector's layers and the fog layers, as copies the batch may change.
// Layers past what the copies hold are not drawn in fog (and leave no room
// for fog layers, which says so).
void StartFogged(SRenderBuffer& rb, CEffector* ef, SLevelFog* fog)
{
  int used = ef->mLayers.Num();
  if (used > kRBLayerCopies)
    used = kRBLayerCopies;
  for (int i = 0; i < used; i++)
    CopyLayer(rb.mLayerCopies[i], ef->mLayers[i]);
  used = AppendFogLayers(rb.mLayerCopies, used, ef);
  rb.mpLayers = rb.mLayerCopies;
  rb.mnPasses = used;
  const SEfLayer& first = rb.mLayerCopies[0];
  if (!(ef->mFlags & EF_FOGONLY) && used > 0 && EfLayerBlends(first) && first.mnBlendClass)
    rb.mnPasses--;
  // The working copy of the blend class the colour evaluation reads.
  for (int i = 0; i < used; i++)
    memcpy(&rb.mLayerCopies[i].mfCloudsDepth, &rb.mLayerCopies[i].mnBlendClass, sizeof(int));
  rb.mnFog = fog->mnIndex;
}
}  // namespace

CRender3DOpenGL* GLR()
{
  return static_cast<CRender3DOpenGL*>(gRenderer);
}

SGLRenderBuffer& GLRB()
{
  return *GLR()->mpGLRB;
}

STexture* GLRBWhite()
{
  SGLRenderBuffer& glrb = GLRB();
  if (!glrb.mpWhite)
    glrb.mpWhite = GLR()->mfLoadTexture(kTexWhite, int(FT_DEFAULT), 0);
  return glrb.mpWhite;
}

void GLRBBindWhite()
{
  GLTexBind(GLR(), GLRBWhite());
}

void CRender3DOpenGL::mfRB_Start(CEffector* ef, SLevelFog* fog)
{
  SRenderBuffer& rb = mpGLRB->mRB;
  rb.mpEffector = ef;
  rb.mnIndices = rb.mnVerts = 0;
  rb.mpFog = fog;
  rb.mnLightMask = 0;
  rb.mpStrips = nullptr;
  rb.mpDirect = nullptr;
  for (int& runs : rb.mnSeqRuns)
    runs = 0;
  if (fog && fog->mpEffector)
    StartFogged(rb, ef, fog);
  else
  {
    rb.mnFog = 0;
    rb.mnPasses = ef->mLayers.Num();
    rb.mpLayers = ef->mLayers.mpData;
  }
  if (mpGLRB->mnFences)
    GLRBChooseArrays(this, *mpGLRB, ef);
}

// A chunk that comes round again may still be read by the card: its fence
// says when it is free.
void GLRBChooseArrays(CRender3DOpenGL* gl, SGLRenderBuffer& glrb, const CEffector* ef)
{
  if (ef->mFlags2 & EF2_SIMPLELAYER)
  {
    if (glrb.mnCurFence < 0)
      gGL.glEnableClientState(GL_VERTEX_ARRAY_RANGE_NV);
    gl->mRBStats.mnFences++;
    const uint64_t fences = uint64_t(glrb.mnFences);
    const int chunk = int(glrb.mnFenceCounter % fences);
    if (glrb.mnFenceCounter >= fences && !gGL.glTestFenceNV(glrb.mFences[chunk]))
    {
      gl->mRBStats.mnFenceWaits++;
      gGL.glFinishFenceNV(glrb.mFences[chunk]);
    }
    GLRBUseArrays(glrb.mRB, glrb.mChunks[chunk]);
    glrb.mnCurFence = chunk;
    glrb.mnFenceCounter++;
    return;
  }
  if (glrb.mnCurFence >= 0)
  {
    gGL.glDisableClientState(GL_VERTEX_ARRAY_RANGE_NV);
    GLRBUseArrays(glrb.mRB, glrb.mSystem);
  }
  glrb.mnCurFence = -1;
}

// The test is strict, so the last vertex and index slots stay free for the
// sentinels mfRB_End checks.
void CRender3DOpenGL::mfRB_CheckOverflow(int verts, int tris)
{
  SRenderBuffer& rb = mpGLRB->mRB;
  if (rb.mnVerts + verts < rb.mnMaxVerts && rb.mnIndices + 3 * tris < 3 * rb.mnMaxTris)
    return;
  mfRB_End();
  if (verts >= rb.mnMaxVerts)
    HostFatal("CRender3D::mfRB_CheckOverflow: verts > MAX (%d > %d)\n", verts, rb.mnMaxVerts);
  if (3 * tris >= 3 * rb.mnMaxTris)
    HostFatal("CRender3D::mfRB_CheckOverflow: indices > MAX (%d > %d)\n", 3 * tris, 3 * rb.mnMaxTris);
  mfRB_Start(rb.mpEffector, rb.mpFog);
}
