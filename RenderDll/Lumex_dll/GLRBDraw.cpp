// The draw routines of the effector kinds: each draws one layer of the
// running batch from the output arrays its evaluation filled.
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "Shared/Interface/ViewRecords.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

namespace
{
// How a kind's routine differs from the layer routine.
struct SLayerRoutine
{
  bool mbColorOps;  // the layer's colour operation sets the environment
  bool mbPortal;    // the portal state, lightmap slots skipped
  bool mbStrips;    // the strip list instead of the triangles
};

constexpr SLayerRoutine kLayer = {true, false, false};
constexpr SLayerRoutine kPortal = {false, true, false};
constexpr SLayerRoutine kStrips = {true, false, true};
constexpr SLayerRoutine kPlain = {false, false, false};

// Fog layers carry the fog flag and one of the fog colour sources.
bool IsFogLayer(const SEfLayer& layer)
{
  return layer.mfCloudsSpeed == 1.0f && layer.meRgbGen >= 7 && layer.meRgbGen <= 9;
}

bool SkipLayer(const SEfLayer& layer, const SRenderBuffer& rb)
{
  if (rb.mbFogDone && IsFogLayer(layer))
    return true;
  const SRenderObject* object = GLR()->mpCurObject;
  return rb.mpEffector->mpClientEffect && object && object->mbSeqFinished == 1;
}

bool ArraysOnce(const SRenderBuffer& rb)
{
  return (rb.mpEffector->mFlags & kEfArraysOnce) != 0;
}

void DrawGeometry(const SRenderBuffer& rb, const SLayerRoutine& routine, bool twoUnits)
{
  if (routine.mbStrips && rb.mpStrips)
    GLRBDrawStrips(rb.mpStrips);
  else
    GLRBDrawTriangles(rb, twoUnits);
}

// Slot 0 on unit 1 with coordinates 0, slot 1 (a merged lightmap) on unit 0
// with coordinates 1, both in one draw. Selecting a unit selects its
// texture-coordinate array too.
void DrawTwoUnits(CRender3DOpenGL* gl, SEfLayer& layer, const SRenderBuffer& rb, const SLayerRoutine& routine)
{
  gl->mfState(kStateDepthWrite);
  GLTexSelectUnit(gl, 1);
  gGL.glEnable(GL_TEXTURE_2D);
  gGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  GLRBPointTexCoords(rb, 0);
  layer.mSlots[0].mfSet(1);
  GLTexSelectUnit(gl, 0);
  GLRBPointTexCoords(rb, 1);
  layer.mSlots[1].mfSet(0);
  DrawGeometry(rb, routine, true);
  GLTexSelectUnit(gl, 1);
  gGL.glDisable(GL_TEXTURE_2D);
  gGL.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  GLTexSelectUnit(gl, 0);
}

void DrawWith(SEfLayer* layer, const SLayerRoutine& routine)
{
  CRender3DOpenGL* gl = GLR();
  const SRenderBuffer& rb = gl->mpGLRB->mRB;
  if (SkipLayer(*layer, rb))
    return;
  if (routine.mbPortal && layer->mSlots[0].mbLightmap)
    return;
  const bool once = ArraysOnce(rb);
  if (!once)
    GLRBPointColors(rb);
  // Layers with a bump texture belong to the bump pass, which draws them.
  if (layer->mSlots[2].mpTexture)
  {
    gl->mfBumpPass(layer);
    return;
  }
  if (layer->mSlots[1].mpTexture)
  {
    DrawTwoUnits(gl, *layer, rb, routine);
    return;
  }
  if (!once)
    GLRBPointTexCoords(rb, 0);
  if (!layer->mSlots[0].mfSet(-1))
    return;
  gl->mfState(int(routine.mbPortal ? layer->mPortalState : layer->mState));
  if (routine.mbColorOps)
    GLRBSetColorOp(gl, layer->mSlots[0].meColorOp);
  DrawGeometry(rb, routine, false);
}

void DrawLayer(SEfLayer* layer) { DrawWith(layer, kLayer); }
void DrawPortalLayer(SEfLayer* layer) { DrawWith(layer, kPortal); }
void DrawStripLayer(SEfLayer* layer) { DrawWith(layer, kStrips); }
void DrawNothing(SEfLayer*) {}

// Sequence batches draw each run with its own frame texture.
void DrawSequenceRuns(CRender3DOpenGL* gl, const SEfLayer& layer, const SRenderBuffer& rb)
{
  if (!ArraysOnce(rb))
  {
    GLRBPointColors(rb);
    GLRBPointTexCoords(rb, 0);
  }
  gl->mfState(int(layer.mState));
  const auto index = &layer - rb.mpLayers;
  if (index < 0 || index >= kRBLayerCopies)
    return;
  const int runs = rb.mnSeqRuns[index] < kRBSeqRuns ? rb.mnSeqRuns[index] : kRBSeqRuns;
  for (int i = 0; i < runs; i++)
  {
    const SRBSeqRun& run = rb.mSeqRuns[index][i];
    if (!run.mpTexture || run.mnFirstIndex < 0 || run.mnIndices <= 0 ||
        run.mnFirstIndex + run.mnIndices > rb.mnIndices)
      continue;
    GLTexBind(gl, run.mpTexture);
    gGL.glDrawElements(GL_TRIANGLES, run.mnIndices, GL_UNSIGNED_INT, rb.mpIndices + run.mnFirstIndex);
  }
}

void DrawSequenceLayer(SEfLayer* layer)
{
  CRender3DOpenGL* gl = GLR();
  const SRenderBuffer& rb = gl->mpGLRB->mRB;
  if (!(layer->mState & eES_ClientSequence))
  {
    DrawWith(layer, kPlain);
    return;
  }
  if (!SkipLayer(*layer, rb))
    DrawSequenceRuns(gl, *layer, rb);
}
}  // namespace

TfnDrawLayer GLRBDrawFunc(int kind)
{
  switch (kind)
  {
  case 0:
  case 4:
    return DrawLayer;
  case 1:
    return DrawPortalLayer;
  case 2:
    return DrawStripLayer;
  case 3:
    return DrawNothing;  // the sky draws itself
  case 5:
    return DrawSequenceLayer;
  default:
    return nullptr;
  }
}

TfnDrawLayer CRender3DOpenGL::mfGetDrawFunc(int kind)
{
  return GLRBDrawFunc(kind);
}

void GLRBPointTexCoords(const SRenderBuffer& rb, int set)
{
  gGL.glTexCoordPointer(2, GL_FLOAT, 0, rb.mpOutTexCoords[set]);
}

void GLRBPointColors(const SRenderBuffer& rb)
{
  gGL.glColorPointer(4, GL_UNSIGNED_BYTE, 0, rb.mpOutColors);
}
