// The OpenGL side of the frame pipeline: the guard names of its stages, the
// view's viewport and projection, and the matrix each object is drawn with.
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLRender.h"

namespace
{
// View models sit in front of the world: the nearest part of the range.
constexpr double kViewModelFar = 0.3;

// object to world: columns the three axes, translation the origin.
void ObjectMatrix(const SRenderObject& object, SMatrix44& out)
{
  out = SMatrix44::mfIdentity();
  for (int axis = 0; axis < 3; axis++)
    for (int r = 0; r < 3; r++)
      out.mElem[axis * 4 + r] = object.mAxes[axis][r];
  for (int r = 0; r < 3; r++)
    out.mElem[12 + r] = object.mOrigin[r];
}
}  // namespace

const SPipeNames& CRender3DOpenGL::mfPipeNames() const
{
  static const SPipeNames kNames = {"CRender3DOpenGL::mfRenderFrame", "CRender3DOpenGL::mfStartRenderFrame",
                                    "CRender3DOpenGL::mfRenderView", "CRender3DOpenGL::mfEndRenderFrame",
                                    "CRender3DOpenGL::mfFillEffector"};
  return kNames;
}

void CRender3DOpenGL::mfSetProjection()
{
  if (!GLDriverBound())
    return;
  gGL.glViewport(mView.mViewport[0], mView.mViewport[1], mView.mViewport[2], mView.mViewport[3]);
  gGL.glMatrixMode(GL_PROJECTION);
  gGL.glLoadMatrixf(mView.mProjMatrix);
  gGL.glMatrixMode(GL_MODELVIEW);
}

void CRender3DOpenGL::mfSetObjectMatrix(SRenderObject* object)
{
  if (!GLDriverBound())
    return;
  double nearZ, farZ;
  GLDepthSlice(1, mView, &nearZ, &farZ);
  if (!object)
  {
    gGL.glDepthRange(nearZ, farZ);
    gGL.glLoadMatrixf(mView.mViewMatrix);
    return;
  }
  if (object->mnFlags & kObjViewModel)
    farZ = nearZ + (farZ - nearZ) * kViewModelFar;
  gGL.glDepthRange(nearZ, farZ);
  SMatrix44 view, model, modelView;
  for (int i = 0; i < 16; i++)
    view.mElem[i] = mView.mViewMatrix[i];
  ObjectMatrix(*object, model);
  MathMatMul44(view, model, modelView);
  gGL.glLoadMatrixf(modelView.mElem);
}

int CRender3DOpenGL::mfHasCombine4()
{
  return mGLC.mgl_Combine4;
}
