// Where a portal falls on screen: its surfaces drawn in feedback mode, the
// window positions the driver hands back bounding them.
#include <cmath>

#include "RenderDll/Common/Renderer/RenderGuard.h"
#include "RenderDll/Common/Renderer/RenderPortals.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLRender.h"

namespace
{
// One portal's feedback at a time: the views behind it are drawn only once
// its bounds are known.
float gFeedback[kGLFeedbackFloats];

// Window positions this close to the left or bottom edge are on it.
constexpr float kEdge = 0.001f;

void DrawSurfaces(const SPortal& portal)
{
  for (int s = 0; s < portal.mnSurfaces; s++)
  {
    const CREFlatSurf& face = *portal.mpSurfaces[s];
    gGL.glBegin(GL_TRIANGLES);
    for (int i = 0; i < face.mIndices.Num(); i++)
    {
      const int v = face.mIndices[i];
      if (v >= 0 && v < face.mVerts.Num())
        gGL.glVertex3fv(face.mVerts[v].mPos);
    }
    gGL.glEnd();
  }
}
}  // namespace

int GLFeedbackBounds(const float* values, int count, float bounds[4])
{
  int vertices = 0;
  bounds[0] = bounds[1] = 1e30f;
  bounds[2] = bounds[3] = -1e30f;
  int at = 0;
  while (at + 1 < count && int(values[at]) == GL_POLYGON_TOKEN)
  {
    const int n = int(values[at + 1]);
    at += 2;
    // A 3D feedback vertex is window x, y and depth.
    for (int k = 0; k < n && at + 3 <= count; k++, at += 3)
    {
      bounds[0] = std::fmin(bounds[0], values[at]);
      bounds[1] = std::fmin(bounds[1], values[at + 1]);
      bounds[2] = std::fmax(bounds[2], values[at]);
      bounds[3] = std::fmax(bounds[3], values[at + 1]);
      vertices++;
    }
  }
  for (int i = 0; i < 2 && vertices; i++)
    if (bounds[i] < kEdge)
      bounds[i] = 0.0f;
  return vertices;
}

int CRender3DOpenGL::mfProjectBounds(SPortal* portal, int* rect, float* bounds)
{
  TGUARD("CRender3DOpenGL::mfProjectBounds")
  if (!portal || !rect || !bounds || !GLDriverBound())
    return 0;
  mfSetupView(1);
  mfSetObjectMatrix(portal->mnObject >= 0 ? mfObjectByNumber(portal->mnObject) : nullptr);
  mfSetCull(kCullNone);
  gGL.glFeedbackBuffer(kGLFeedbackFloats, GL_3D, gFeedback);
  gGL.glRenderMode(GL_FEEDBACK);
  DrawSurfaces(*portal);
  const int written = gGL.glRenderMode(GL_RENDER);
  if (written < 0)
  {
    // More than the buffer holds: the portal may be anywhere in the view.
    const int* s = mView.mScissor;
    bounds[0] = float(s[0]);
    bounds[1] = float(s[1]);
    bounds[2] = float(s[0] + s[2]);
    bounds[3] = float(s[1] + s[3]);
  }
  else if (!GLFeedbackBounds(gFeedback, written < kGLFeedbackFloats ? written : kGLFeedbackFloats, bounds))
    return 0;
  rect[0] = int(std::floor(bounds[0]));
  rect[1] = int(std::floor(bounds[1]));
  rect[2] = int(std::ceil(bounds[2])) - rect[0];
  rect[3] = int(std::ceil(bounds[3])) - rect[1];
  return 1;
  TUNGUARD
}
