// The shadow volume of a caster's batch: its silhouette edges extruded away
// from the light and counted into the stencil buffer (front faces up, back
// faces down); then one grey quad darkens every pixel left non-zero.
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVarReactions.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLShadows.h"
#include "RenderDll/Platform/Platform.h"
#include "Shared/Interface/ViewRecords.h"
#include "TavroDll/Geometry/MathLib.h"

namespace
{
// How far the volume reaches away from the light.
constexpr float kExtrusion = 512.0f;

bool ShadowsOn(const CRender3D* gl)
{
  return CV_r_Shadows.mnValue && gl->mnStencilBits >= kShadowMinStencilBits;
}

void AddEdge(SGLShadowState& state, uint32_t from, uint32_t to, bool lit)
{
  uint8_t& count = state.mnEdges[from];
  if (count >= kShadowEdgesPerVert)
    return;
  state.mEdges[from][count++] = {uint16_t(to), uint16_t(lit)};
}

// Edges of the triangles among the first m indices whose vertices are all
// among the first n, each marked lit when its triangle faces the light.
void BuildEdges(SGLShadowState& state, const SRenderBuffer& rb, int n, int m, const SVec3& light)
{
  memset(state.mnEdges, 0, size_t(n));
  for (int i = 0; i + 2 < m; i += 3)
  {
    const uint32_t* t = rb.mpIndices + i;
    if (t[0] >= uint32_t(n) || t[1] >= uint32_t(n) || t[2] >= uint32_t(n))
      continue;
    const SVec3 p0 = Vec(rb.mpPositions[t[0]]);
    const bool lit = Dot(Cross(Vec(rb.mpPositions[t[1]]) - p0, Vec(rb.mpPositions[t[2]]) - p0), light) > 0.0f;
    AddEdge(state, t[0], t[1], lit);
    AddEdge(state, t[1], t[2], lit);
    AddEdge(state, t[2], t[0], lit);
  }
}

bool HasLitTwin(const SGLShadowState& state, uint32_t w, uint32_t v)
{
  for (int k = 0; k < state.mnEdges[w]; k++)
    if (state.mEdges[w][k].mnOther == v && state.mEdges[w][k].mbLit)
      return true;
  return false;
}

double Now()
{
  return double(PlatCycles()) * gHost.mdSecondsPerCycle;
}

// A test volume stops once it has drawn enough to be timed.
bool TestStops(SGLShadowState& state)
{
  if (!state.mbTestPending || state.mbTestTimed || state.mnQuads <= kShadowTestQuads)
    return false;
  state.mbTestTimed = true;
  state.mdTestTime = Now();
  return true;
}

// One quad per lit edge without a lit twin: the edge and its extrusion.
// False when a hardware test stopped the volume.
bool DrawSilhouette(SGLShadowState& state, const SRenderBuffer& rb, int n)
{
  for (int v = 0; v < n; v++)
    for (int k = 0; k < state.mnEdges[v]; k++)
    {
      const SShadowEdge& edge = state.mEdges[v][k];
      if (!edge.mbLit || HasLitTwin(state, edge.mnOther, uint32_t(v)))
        continue;
      gGL.glBegin(GL_TRIANGLE_STRIP);
      gGL.glVertex3fv(rb.mpPositions[v]);
      gGL.glVertex3fv(rb.mpNormals[v]);
      gGL.glVertex3fv(rb.mpPositions[edge.mnOther]);
      gGL.glVertex3fv(rb.mpNormals[edge.mnOther]);
      gGL.glEnd();
      state.mnQuads++;
      if (TestStops(state))
        return false;
    }
  return true;
}

// The cull side is set here directly; the cache follows it.
void CullSide(CRender3DOpenGL* gl, int mode)
{
  gGL.glCullFace(mode == kCullFront ? GL_FRONT : GL_BACK);
  gl->mnCurCull = mode;
}

void VolumeState(CRender3DOpenGL* gl)
{
  GLRBBindWhite();
  gGL.glEnable(GL_CULL_FACE);
  gl->mfState(eSRC_ONE | eDST_ZERO);
  gGL.glColor4f(0.2f, 0.2f, 0.2f, 1.0f);
  gGL.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  gGL.glEnable(GL_STENCIL_TEST);
  gGL.glStencilFunc(GL_ALWAYS, 1, 0xFF);
}
}  // namespace

void CRender3DOpenGL::mfDrawShadowVolume()
{
  SGLShadowState* state = mpShadows;
  if (!state || !ShadowsOn(this) || !mpCurObject)
    return;
  const SRenderBuffer& rb = mpGLRB->mRB;
  const int n = rb.mnVerts < kShadowMaxVerts ? rb.mnVerts : kShadowMaxVerts;
  const int m = rb.mnIndices < kShadowMaxIndices ? rb.mnIndices : kShadowMaxIndices;
  const SVec3 light = Vec(mpCurObject->mObjLightDir);
  const SVec3 reach = light * kExtrusion;
  for (int v = 0; v < n; v++)
  {
    float* out = rb.mpNormals[v];
    const float* p = rb.mpPositions[v];
    out[0] = p[0] - reach.x;
    out[1] = p[1] - reach.y;
    out[2] = p[2] - reach.z;
  }
  BuildEdges(*state, rb, n, m, light);
  VolumeState(this);
  // Through a portal the view is mirrored, so the sides exchange.
  const bool portal = mView.mbPortal != 0;
  const int incrSide = portal ? kCullFront : kCullBack;
  const int decrSide = portal ? kCullBack : kCullFront;
  state->mnQuads = 0;
  CullSide(this, incrSide);
  gGL.glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  if (DrawSilhouette(*state, rb, n))
  {
    CullSide(this, decrSide);
    gGL.glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    DrawSilhouette(*state, rb, n);
  }
  gGL.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Later batches keep the marks as they are.
  gGL.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void CRender3DOpenGL::mfDarkenShadows()
{
  if (!ShadowsOn(this) || !GLDriverBound())
    return;
  // A view that drew no volume left the test off; without it the quad would
  // darken the whole view.
  gGL.glEnable(GL_STENCIL_TEST);
  gGL.glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
  gGL.glDisable(GL_CLIP_PLANE0);
  mfSetCull(kCullNone);
  GLRBBindWhite();
  gGL.glLoadIdentity();
  gGL.glColor4f(0.6f, 0.6f, 0.6f, 1.0f);
  mfState(eSRC_DST_COLOR | eDST_ZERO | kStateDepthWrite);
  gGL.glBegin(GL_QUADS);
  gGL.glVertex3f(-100.0f, 100.0f, -10.0f);
  gGL.glVertex3f(100.0f, 100.0f, -10.0f);
  gGL.glVertex3f(100.0f, -100.0f, -10.0f);
  gGL.glVertex3f(-100.0f, -100.0f, -10.0f);
  gGL.glEnd();
  gGL.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  gGL.glDisable(GL_STENCIL_TEST);
}

// The view's volumes have all been counted once its items are drawn.
void CRender3DOpenGL::mfDrawViewShadows()
{
  mfDarkenShadows();
}

namespace
{
void ReactShadows(CRender3D* renderer)
{
  static_cast<CRender3DOpenGL*>(renderer)->mfCheckShadows(true);
}
}  // namespace

void GLShadowsCreate(CRender3DOpenGL* gl)
{
  gl->mpShadows = new SGLShadowState{};
  RenderSetReaction(eReactShadows, ReactShadows);
}

void GLShadowsFree(CRender3DOpenGL* gl)
{
  RenderSetReaction(eReactShadows, nullptr);
  delete gl->mpShadows;
  gl->mpShadows = nullptr;
}

namespace
{
// A timed test gives its verdict, whatever else happens in the frame.
void JudgeTimedTest(SGLShadowState& state)
{
  if (!state.mbTestTimed)
    return;
  state.mbTestPending = state.mbTestTimed = false;
  if (Now() - state.mdTestTime <= kShadowTestSeconds)
  {
    state.meVerdict = eStencilHardware;
    return;
  }
  state.meVerdict = eStencilSoftware;
  HostVarSet("r_shadows", "0");
  CV_r_Shadows.mnFlags &= ~kVarModified;
  HostLog(eLogWarning, "Stencil shadows is disabled (Stencil buffer isn't hardware)\n");
}
}  // namespace

// Every frame begin, and when r_Shadows changed: first the verdict of a
// timed test, so that a change in the same frame cannot drop it; then the
// change asks for a test or refuses shadows the display cannot do. A verdict
// lasts until the plug-in is closed, so a display found to be hardware is
// not tested again.
void CRender3DOpenGL::mfCheckShadows(bool changed)
{
  SGLShadowState* state = mpShadows;
  if (!state)
    return;
  JudgeTimedTest(*state);
  if (!changed)
    return;
  if (!CV_r_Shadows.mnValue)
  {
    state->mbTestPending = false;
    return;
  }
  if (mnStencilBits < kShadowMinStencilBits || state->meVerdict == eStencilSoftware)
  {
    HostVarSet("r_shadows", "0");
    CV_r_Shadows.mnFlags &= ~kVarModified;
    HostLog(eLogWarning, "Stencil shadows is disabled (No Stencil buffer)\n");
    return;
  }
  if (state->meVerdict == eStencilUnknown)
    state->mbTestPending = true;
}
