// The batch's triangles as gl_Primitives asks: indexed arrays, or strips
// built on the fly and sent vertex by vertex for drivers whose indexed path
// is slow or broken.
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLVars.h"

namespace
{
enum EPrimitives
{
  ePrimAuto = 0,       // indexed with compiled vertex arrays, else immediate
  ePrimImmediate = 1,  // immediate strips through glArrayElement
  ePrimIndexed = 2,    // always indexed
  ePrimExplicit = 3,   // immediate strips with explicit vertex calls
};

// Both sets while two units draw: unit 0 holds slot 1 with coordinates 1,
// unit 1 slot 0 with coordinates 0 (as the arrays of the two-unit routine).
void SendVertex(const SRenderBuffer& rb, uint32_t v, bool explicitVertex, bool twoUnits)
{
  if (!explicitVertex)
  {
    gGL.glArrayElement(GLint(v));
    return;
  }
  gGL.glColor4ubv(rb.mpOutColors[v]);
  if (twoUnits)
  {
    gGL.glMultiTexCoord2fARB(GL_TEXTURE0_ARB, rb.mpOutTexCoords[1][v][0], rb.mpOutTexCoords[1][v][1]);
    gGL.glMultiTexCoord2fARB(GL_TEXTURE1_ARB, rb.mpOutTexCoords[0][v][0], rb.mpOutTexCoords[0][v][1]);
  }
  else
    gGL.glTexCoord2fv(rb.mpOutTexCoords[0][v]);
  gGL.glVertex3fv(rb.mpPositions[v]);
}

// Whether (a, b, c) continues a strip whose last triangle was (p, q, r),
// drawn in even or odd position.
bool ContinuesStrip(const uint32_t* prev, const uint32_t* tri, bool odd)
{
  if (odd)
    return tri[1] == prev[2] && tri[0] == prev[0];
  return tri[0] == prev[2] && tri[1] == prev[1];
}
}  // namespace

void GLRBDrawImmediate(const SRenderBuffer& rb, const uint32_t* indices, int count, bool explicitVertex,
                       bool twoUnits)
{
  const bool multi = twoUnits && gGL.glMultiTexCoord2fARB;
  const uint32_t* prev = nullptr;
  bool odd = false;
  for (int i = 0; i + 2 < count; i += 3)
  {
    const uint32_t* tri = indices + i;
    if (prev && ContinuesStrip(prev, tri, odd))
    {
      SendVertex(rb, tri[2], explicitVertex, multi);
      odd = !odd;
    }
    else
    {
      if (prev)
        gGL.glEnd();
      gGL.glBegin(GL_TRIANGLE_STRIP);
      for (int k = 0; k < 3; k++)
        SendVertex(rb, tri[k], explicitVertex, multi);
      odd = false;
    }
    prev = tri;
  }
  if (prev)
    gGL.glEnd();
}

void GLRBDrawTriangles(const SRenderBuffer& rb, bool twoUnits)
{
  GLRBDrawIndexed(rb, rb.mpIndices, rb.mnIndices, twoUnits);
}

void GLRBDrawIndexed(const SRenderBuffer& rb, const uint32_t* indices, int count, bool twoUnits)
{
  switch (CV_gl_Primitives.mnValue)
  {
  case ePrimAuto:
    if (gGL.glLockArraysEXT)
      gGL.glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, indices);
    else
      GLRBDrawImmediate(rb, indices, count, false, twoUnits);
    break;
  case ePrimImmediate:
    GLRBDrawImmediate(rb, indices, count, false, twoUnits);
    break;
  case ePrimIndexed:
    gGL.glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, indices);
    break;
  case ePrimExplicit:
    GLRBDrawImmediate(rb, indices, count, true, twoUnits);
    break;
  default:  // nothing is drawn
    break;
  }
}

// A positive count is a strip, a negative one a fan; 0 ends the list.
void GLRBDrawStrips(const int16_t* strips)
{
  while (*strips)
  {
    const int count = *strips++;
    const GLenum mode = count > 0 ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN;
    const int n = count > 0 ? count : -count;
    gGL.glDrawElements(mode, n, GL_UNSIGNED_SHORT, strips);
    strips += n;
  }
}
