// Setting up a 3D view (depth slice, scissor, first-view clears, portal clip
// plane, view matrix), the 2D set-up between and after views, and fog.
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLVars.h"
#include "Shared/Util/Text.h"
#include "TavroDll/Geometry/MathLib.h"

namespace
{
// The buffers the first view of a frame starts from.
GLbitfield FirstViewClear(const float* skyColor)
{
  GLbitfield bits = GL_DEPTH_BUFFER_BIT;
  if (CV_r_MeasureOverdraw.mnValue || CV_r_Shadows.mnValue)
    bits |= GL_STENCIL_BUFFER_BIT;
  if (CV_r_SkyFlat.mnValue)
  {
    gGL.glClearColor(skyColor[0], skyColor[1], skyColor[2], skyColor[3]);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  return bits;
}

int FogModeByName(const char* name)
{
  if (!name)
    return eFogNone;
  if (TextEqualNoCase(name, "Linear"))
    return eFogLinear;
  if (TextEqualNoCase(name, "Exp"))
    return eFogExp;
  if (TextEqualNoCase(name, "Exp2"))
    return eFogExp2;
  return eFogNone;
}
}  // namespace

// The view's slice of the depth range. Without clipping a view draws over
// the slices of the portal views (the near half); portal views share the far
// half, one slice each.
void GLDepthSlice(int clip, const SViewState& view, double* nearOut, double* farOut)
{
  *nearOut = 0.0;
  *farOut = 1.0;
  if (!clip || (view.mnPortalViews > 0 && !view.mbPortal))
    *farOut = 0.5;
  else if (view.mnPortalViews > 0)
  {
    const double slice = 0.5 / view.mnPortalViews;
    *nearOut = 0.5 + (view.mnPortalIndex - 1) * slice;
    *farOut = 0.5 + view.mnPortalIndex * slice;
  }
}

// A point x_e = M x_w of the view lies on the plane when p.x_w = 0, that is
// when (p M^-1).x_e = 0.
void GLPlaneToEye(const float plane[4], const float view[16], double out[4])
{
  SMatrix44 matrix;
  memcpy(matrix.mElem, view, sizeof matrix.mElem);
  SMatrix44 inverse;
  MathMatInverse44(matrix, inverse);
  const double world[4] = {plane[0], plane[1], plane[2], -double(plane[3])};
  for (int column = 0; column < 4; column++)
  {
    out[column] = 0.0;
    for (int row = 0; row < 4; row++)
      out[column] += world[row] * inverse.mElem[column * 4 + row];
  }
}

void CRender3DOpenGL::mfSetupView(int clip)
{
  TGUARD("CRender3DOpenGL::mfSetupView")
  if (!GLDriverBound())
    return;
  double nearZ, farZ;
  GLDepthSlice(clip, mView, &nearZ, &farZ);
  gGL.glScissor(mView.mScissor[0], mView.mScissor[1], mView.mScissor[2], mView.mScissor[3]);
  gGL.glDepthRange(nearZ, farZ);
  mfState(kStateDepthWrite);
  if (!mbViewSetThisFrame)
  {
    mbViewSetThisFrame = 1;
    if (CV_gl_Finish.mnValue)
      gGL.glFinish();
    mfSetupFog();
    gGL.glClear(FirstViewClear(mSkyColor));
    gGL.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  }
  if (mView.mbPortal)
  {
    double equation[4];
    GLPlaneToEye(mView.mPortalPlane, mView.mViewMatrix, equation);
    gGL.glLoadIdentity();
    gGL.glClipPlane(GL_CLIP_PLANE0, equation);
    gGL.glEnable(GL_CLIP_PLANE0);
  }
  else
    gGL.glDisable(GL_CLIP_PLANE0);
  gGL.glLoadMatrixf(mView.mViewMatrix);
  if (CV_r_SmoothDlights.mnValue)
    mfDrawGlows();
  TUNGUARD
}

void CRender3DOpenGL::mfSet2D()
{
  gGL.glViewport(0, 0, mnWidth, mnHeight);
  gGL.glScissor(0, 0, mnWidth, mnHeight);
  gGL.glMatrixMode(GL_PROJECTION);
  gGL.glLoadIdentity();
  gGL.glOrtho(0.0, mnWidth, mnHeight, 0.0, -99999.0, 99999.0);
  gGL.glMatrixMode(GL_MODELVIEW);
  gGL.glLoadIdentity();
  mfState(kState2D);
  mfSetCull(kCullNone);
  gGL.glDisable(GL_CLIP_PLANE0);
  gGL.glDepthRange(0.0, 1.0);
  gGL.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Kept for the next first view; the cached fog key of the batches goes stale.
void CRender3DOpenGL::mfSetFog(const SFogParams* fog)
{
  meFogMode = fog ? FogModeByName(fog->mszMode) : eFogNone;
  if (fog)
  {
    memcpy(mFogColor, fog->mColor, sizeof mFogColor);
    mfFogDensity = fog->mfDensity;
  }
  mnFogKey = -1;
}

void CRender3DOpenGL::mfSetupFog()
{
  if (CV_gl_NoHWfog.mnValue || meFogMode == eFogNone)
  {
    gGL.glDisable(GL_FOG);
    return;
  }
  if (meFogMode == eFogLinear)
  {
    gGL.glFogi(GL_FOG_MODE, GL_LINEAR);
    gGL.glFogf(GL_FOG_START, 1.0f);
    gGL.glFogf(GL_FOG_END, mfFogDensity * 10000.0f);
  }
  else
  {
    gGL.glFogi(GL_FOG_MODE, meFogMode == eFogExp ? GL_EXP : GL_EXP2);
    gGL.glFogf(GL_FOG_DENSITY, mfFogDensity * 0.0001f);
  }
  gGL.glEnable(GL_FOG);
  gGL.glHint(GL_FOG_HINT, GL_NICEST);
  const GLfloat color[4] = {mFogColor[0], mFogColor[1], mFogColor[2], 1.0f};
  gGL.glFogfv(GL_FOG_COLOR, color);
}
