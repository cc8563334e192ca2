// Drawing the procedural-tree elements: bark as triangle strips over
// vertex, normal and coordinate arrays, leaves as quads with one normal
// each. With gl_PreBuildGeometry the drawing is compiled once into a
// display list. A list belongs to the context it was made in: after the
// context is made again (a display reset) the list is compiled afresh.
#include "RenderDll/Common/Effectors/EfLayer.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/rendelements/ProcTree/ProcTree.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLTextures.h"
#include "RenderDll/Lumex_dll/GLVars.h"

int gnGLContext;

namespace
{
void DrawBranches(const CREBranches& bark)
{
  const int stride = bark.mfStripLength();
  const int size = bark.mIndices.Num();
  TASSERT((size%stride)==0);
  gGL.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  gGL.glEnableClientState(GL_VERTEX_ARRAY);
  gGL.glEnableClientState(GL_NORMAL_ARRAY);
  gGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  gGL.glVertexPointer(3, GL_FLOAT, sizeof(SVec3), bark.mPositions.mpData);
  gGL.glNormalPointer(GL_FLOAT, sizeof(SVec3), bark.mNormals.mpData);
  gGL.glTexCoordPointer(2, GL_FLOAT, sizeof(STreeUV), bark.mTexCoords.mpData);
  for (int first = 0; first < size; first += stride)
    gGL.glDrawElements(GL_TRIANGLE_STRIP, stride, GL_UNSIGNED_INT, bark.mIndices.mpData + first);
  gGL.glDisableClientState(GL_NORMAL_ARRAY);
  gGL.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void DrawLeaves(const CRELeaves& leaves)
{
  gGL.glBegin(GL_QUADS);
  for (int leaf = 0; leaf < leaves.mnLeaves; leaf++)
  {
    gGL.glNormal3fv(&leaves.mNormals[leaf].x);
    for (int k = leaf * 4; k < leaf * 4 + 4; k++)
    {
      gGL.glColor4ubv(reinterpret_cast<const GLubyte*>(&leaves.mColors[k]));
      gGL.glTexCoord2fv(&leaves.mTexCoords[k].u);
      gGL.glVertex3fv(&leaves.mPositions[k].x);
    }
  }
  gGL.glEnd();
}

void DrawGeometry(const CRETreePart& part)
{
  if (part.mnType == kREBranches)
    DrawBranches(static_cast<const CREBranches&>(part));
  else
    DrawLeaves(static_cast<const CRELeaves&>(part));
}

bool ListIsCurrent(const CRETreePart& part)
{
  return part.mnPrebuilt && part.mnPrebuiltContext == gnGLContext;
}
}  // namespace

void CRender3DOpenGL::mfBuildTreePart(CRETreePart* part)
{
  if (!CV_gl_PreBuildGeometry.mnValue || !mGLC.mhRC)
    return;
  mfFreeTreePart(part);
  const GLuint list = gGL.glGenLists(1);
  if (!list)
    return;
  gGL.glNewList(list, GL_COMPILE);
  DrawGeometry(*part);
  gGL.glEndList();
  part->mnPrebuilt = list;
  part->mnPrebuiltContext = gnGLContext;
}

void CRender3DOpenGL::mfFreeTreePart(CRETreePart* part)
{
  // A list of an earlier context went with it.
  if (ListIsCurrent(*part) && mGLC.mhRC)
    gGL.glDeleteLists(part->mnPrebuilt, 1);
  part->mnPrebuilt = 0;
}

void CRender3DOpenGL::mfDrawTreePart(CRETreePart* part, SEfLayer* layer)
{
  if (!layer->mSlots[0].mfSet(-1))
    return;
  mfState(int(layer->mState));
  GLRBSetColorOp(this, eCO_Modulate);
  if (CV_gl_PreBuildGeometry.mnValue)
  {
    if (!ListIsCurrent(*part))
      mfBuildTreePart(part);
    if (part->mnPrebuilt)
    {
      gGL.glCallList(part->mnPrebuilt);
      return;
    }
  }
  DrawGeometry(*part);
}
