// Debug drawing: the batch outlined, its normals, and the host's line and
// point lists.
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "Shared/Interface/DebugLine.h"

namespace
{
// White lines over everything, from the current colour.
void OverlayState(CRender3DOpenGL* gl)
{
  GLRBBindWhite();
  gGL.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  gl->mfState(kStateOverlay);
  // With the colour array off, the white set above applies to every vertex.
  gGL.glDisableClientState(GL_COLOR_ARRAY);
  gGL.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
}  // namespace

void GLRBDrawOutline(CRender3DOpenGL* gl, const SRenderBuffer& rb)
{
  // Draws from the vertex pointer PrepareArrays set for this batch, so it has to run before
  // another batch moves that pointer.
  OverlayState(gl);
  if (rb.mpStrips)
    GLRBDrawStrips(rb.mpStrips);
  else
    gGL.glDrawElements(GL_TRIANGLES, rb.mnIndices, GL_UNSIGNED_INT, rb.mpIndices);
}

void GLRBDrawNormals(CRender3DOpenGL* gl, const SRenderBuffer& rb)
{
  OverlayState(gl);
  const float length = CV_r_NormalsLength.mfValue;
  gGL.glBegin(GL_LINES);
  for (int i = 0; i < rb.mnVerts; i++)
  {
    const float* p = rb.mpPositions[i];
    const float* n = rb.mpNormals[i];
    gGL.glVertex3fv(p);
    // The line ends at position plus normal times length: a vertex at (1, 0, 0) with normal (0, 0,
    // 1) and length 2 gives a line to (1, 0, 2).
    gGL.glVertex3f(p[0] + n[0] * length, p[1] + n[1] * length, p[2] + n[2] * length);
  }
  gGL.glEnd();
}

void CRender3DOpenGL::mfDrawLine(SDebugLine* line, int flags)
{
  if (!line || !GLDriverBound())
    return;
  CEffector* ef = line->mpEffector;
  // Without an effector or layers, the list is drawn with whatever texture and state are current.
  if (ef && ef->mLayers.Num() > 0)
  {
    SEfLayer& layer = ef->mLayers[0];
    layer.mSlots[0].mfSet(-1);
    mfState(int(layer.mState));
  }
  const bool points = line->meKind == eDebugPoints;
  const GLenum smooth = points ? GL_POINT_SMOOTH : GL_LINE_SMOOTH;
  if (flags & kDebugLineSmooth)
  {
    gGL.glEnable(smooth);
    gGL.glHint(points ? GL_POINT_SMOOTH_HINT : GL_LINE_SMOOTH_HINT, GL_NICEST);
  }
  const auto size = points ? gGL.glPointSize : gGL.glLineWidth;
  // A size of zero keeps the current width; the reset to 1 at the end stops a size from carrying
  // over into later drawing.
  if (line->mfSize != 0.0f)
    size(line->mfSize);
  gGL.glBegin(points ? GL_POINTS : GL_LINES);
  for (int i = 0; i < line->mnSegments; i++)
  {
    const SDebugSegment& segment = line->mpSegments[i];
    // A point list uses only the end of each segment, so 5 segments give 5 points but 10 line
    // vertices. Each colour is sent before its vertex because OpenGL takes the current colour at
    // the vertex call.
    if (!points)
    {
      gGL.glColor4ubv(segment.mStartColor);
      gGL.glVertex3fv(segment.mStart);
    }
    gGL.glColor4ubv(segment.mEndColor);
    gGL.glVertex3fv(segment.mEnd);
  }
  gGL.glEnd();
  gGL.glDisable(smooth);
  size(1.0f);
}
