// Drawing a batch: the effector's layers evaluated and drawn one after
// another over the same locked vertex arrays.
#include <cstdint>

#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/RendElement.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLLog.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLVars.h"

namespace
{
// An element that draws the batch itself, with the effector's material.
void DrawDirect(CRender3DOpenGL* gl, SRenderBuffer& rb)
{
  CEffector* ef = rb.mpEffector;
  SLightMaterial* material = CV_r_HWLights.mnValue ? ef->mpLightMaterial : nullptr;
  SGLRenderBuffer& glrb = *gl->mpGLRB;
  // mpHWMaterial remembers what the hardware lights hold, so the same material is not handed over
  // twice; it is cleared again below together with the material itself.
  if (material && glrb.mpHWMaterial != material)
  {
    gl->mfSetMaterial(material, 1);
    glrb.mpHWMaterial = material;
  }
  gl->mfSetCull(ef->meCull);
  // The element is called once per pass with that pass's layer, and no texture coordinates or
  // colours are evaluated here.
  for (int i = 0; i < rb.mnPasses; i++)
    rb.mpDirect->mfDraw(ef, &rb.mpLayers[i]);
  if (material)
  {
    gl->mfSetMaterial(nullptr, 0);
    glrb.mpHWMaterial = nullptr;
  }
}

// The slots no checking element writes: anything there means an element
// wrote past what it asked for.
void CheckSentinels(const SRenderBuffer& rb)
{
  // The arrays were zeroed at creation and the strict test in mfRB_CheckOverflow never grants this
  // slot. With 2 triangles it is index 5.
  if (rb.mpIndices[3 * rb.mnMaxTris - 1])
    HostFatal("CRender3DOpenGL::mfRB_End: Effector MAX_RENDTRIS hit\n");
  if (rb.mpPositions[rb.mnMaxVerts - 1][0] != 0.0f)
    HostFatal("CRender3DOpenGL::mRB_End: Effector MAX_RENDVERTS hit\n");
}

void CountBatch(SRenderStats& stats, const SRenderBuffer& rb)
{
  stats.mnEffectors++;
  stats.mnVerts += rb.mnVerts;
  stats.mnIndices += rb.mnIndices;
  // A batch of 300 indices in 2 passes adds 600. Direct batches and shadow volumes return before
  // this count.
  stats.mnIndicesByPass += rb.mnIndices * rb.mnPasses;
}

void SetClientArrays(bool on)
{
  if (on)
  {
    gGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gGL.glEnableClientState(GL_COLOR_ARRAY);
  }
  else
  {
    gGL.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gGL.glDisableClientState(GL_COLOR_ARRAY);
  }
}

// With few passes the arrays are pointed once for the batch; otherwise each
// layer points them itself.
void PrepareArrays(CEffector* ef, const SRenderBuffer& rb)
{
  // The flag lives on the effector and outlasts the batch, so both branches write it; the draw
  // routines read it to decide whether to point the arrays themselves.
  if (rb.mnPasses <= 1 && !(ef->mFlags & EF_MERGED))
  {
    ef->mFlags |= kEfArraysOnce;
    SetClientArrays(true);
    GLRBPointTexCoords(rb, 0);
    GLRBPointColors(rb);
  }
  else
  {
    ef->mFlags &= ~kEfArraysOnce;
    // Colours and coordinates are rewritten for each layer, so they are kept out of the lock,
    // which covers the enabled arrays. mfRB_End enables them again afterwards.
    SetClientArrays(false);
  }
  // Reads three floats of each four-float position; the stride steps over the fourth.
  gGL.glVertexPointer(3, GL_FLOAT, sizeof(TRBVec4), rb.mpPositions);
  if (gGL.glLockArraysEXT)
    gGL.glLockArraysEXT(0, rb.mnVerts);
}

void DrawLayers(CEffector* ef, SRenderBuffer& rb)
{
  const TfnDrawLayer draw = ef->mpfnDraw ? ef->mpfnDraw : GLRBDrawFunc(0);
  // Cleared for each batch, since SkipLayer drops fog layers once it is set.
  rb.mbFogDone = 0;
  for (int i = 0; i < rb.mnPasses; i++)
  {
    SEfLayer* layer = &rb.mpLayers[i];
    // Layers share one set of output arrays, so each must be evaluated and drawn before the next
    // is evaluated.
    EvalTexCoords(layer);
    EvalColors(layer);
    draw(layer);
  }
}

void FinishArrays(const SGLRenderBuffer& glrb)
{
  if (gGL.glUnlockArraysEXT)
    gGL.glUnlockArraysEXT();
  SetClientArrays(false);
  // Marks the chunk as in use by the commands issued so far; GLRBChooseArrays waits on this fence
  // before the chunk is filled again.
  if (glrb.mnCurFence >= 0)
    gGL.glSetFenceNV(glrb.mFences[glrb.mnCurFence], GL_ALL_COMPLETED_NV);
}
}  // namespace

void CRender3DOpenGL::mfRB_End()
{
  if (!mpGLRB)
    return;
  SRenderBuffer& rb = mpGLRB->mRB;
  CEffector* ef = rb.mpEffector;
  if (!ef)
    return;
  // Comes before the index test, because an element that draws itself need not have appended any
  // indices.
  if (rb.mpDirect)
  {
    DrawDirect(this, rb);
    return;
  }
  if (!rb.mnIndices || ((ef->mFlags & EF_FOGONLY) && !rb.mpFog))
    return;
  CheckSentinels(rb);
  if (ef == gpStencilShadowEffector)
  {
    mfDrawShadowVolume();
    return;
  }
  CountBatch(mRBStats, rb);
  // The evaluation functions take no buffer argument and work through gEval, so it must be set
  // before the first of them runs.
  gEval.mpBuffer = &rb;
  gEval.mfTime = mfFrameTime;
  // Deforms run before PrepareArrays locks the positions.
  EvalDeforms();
  EvalFogFactors();
  GLLogPrintf(this, " RendEffector '%s', ID: %d, LM: %d, Obj: 0x%llx, Fog: %d (%d verts, %d inds)\n", ef->mName,
              ef->mnSlot, ef->mnLightmap, (unsigned long long)(uintptr_t)mpCurObject, rb.mnFog, rb.mnVerts,
              rb.mnIndices);
  const bool offset = (ef->mFlags & EF_POLYOFFSET) != 0;
  if (offset)
  {
    gGL.glEnable(GL_POLYGON_OFFSET_FILL);
    gGL.glPolygonOffset(CV_gl_OffsetFactor.mfValue, CV_gl_OffsetUnits.mfValue);
  }
  PrepareArrays(ef, rb);
  mfSetCull(ef->meCull);
  if (!(ef->mFlags & kEfArraysOnce))
    SetClientArrays(true);
  DrawLayers(ef, rb);
  // The light pass runs while the arrays are still enabled and locked; mfRB_Start clears the mask
  // for the next batch.
  if (rb.mnLightMask)
    mfDynLightPass();
  FinishArrays(*mpGLRB);
  if (CV_r_ShowLines.mnValue)
    GLRBDrawOutline(this, rb);
  if (CV_r_ShowNormals.mnValue)
    GLRBDrawNormals(this, rb);
  if (offset)
    gGL.glDisable(GL_POLYGON_OFFSET_FILL);
}
