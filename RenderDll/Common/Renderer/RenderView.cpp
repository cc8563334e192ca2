// The view of a frame: the internal view built from the host's record (axes,
// frustum, matrices) and the stages of drawing it.
#include <cmath>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderGuard.h"
#include "RenderDll/Common/Renderer/RenderVars.h"

namespace
{
constexpr float kDegToRad = 0.017453292519943295f;

void SetPlane(SPlane& plane, const SVec3& normal, const SVec3& eye)
{
  plane.mNormal = normal;
  plane.mfDist = Dot(normal, eye);
  plane.mnType = (uint8_t)MathPlaneType(normal);
  MathPlaneSignBits(plane);
}

// Side planes through the eye, normals pointing into the view: left, right,
// bottom, top.
void BuildFrustum(SViewState& view)
{
  const float sx = std::sin(view.mfFovX * 0.5f * kDegToRad), cx = std::cos(view.mfFovX * 0.5f * kDegToRad);
  const float sy = std::sin(view.mfFovY * 0.5f * kDegToRad), cy = std::cos(view.mfFovY * 0.5f * kDegToRad);
  SetPlane(view.mFrustum[0], view.mForward * sx + view.mLeft * -cx, view.mEye);
  SetPlane(view.mFrustum[1], view.mForward * sx + view.mLeft * cx, view.mEye);
  SetPlane(view.mFrustum[2], view.mForward * sy + view.mUp * cy, view.mEye);
  SetPlane(view.mFrustum[3], view.mForward * sy + view.mUp * -cy, view.mEye);
}

// World to view (rows forward, left, up; translation minus each axis dotted
// with the eye), then into OpenGL eye space: left becomes -x, up +y,
// forward -z.
void BuildViewMatrix(SViewState& view)
{
  const SVec3 rows[3] = {-view.mLeft, view.mUp, -view.mForward};
  float* m = view.mViewMatrix;
  for (int r = 0; r < 3; r++)
  {
    m[0 * 4 + r] = rows[r].x;
    m[1 * 4 + r] = rows[r].y;
    m[2 * 4 + r] = rows[r].z;
    m[3 * 4 + r] = -Dot(rows[r], view.mEye);
  }
  m[3] = m[7] = m[11] = 0.0f;
  m[15] = 1.0f;
}

// The perspective glFrustum gives for a symmetric view.
void BuildProjection(SViewState& view, float zNear, float zFar)
{
  float* p = view.mProjMatrix;
  for (int i = 0; i < 16; i++)
    p[i] = 0.0f;
  p[0] = 1.0f / std::tan(view.mfFovX * 0.5f * kDegToRad);
  p[5] = 1.0f / std::tan(view.mfFovY * 0.5f * kDegToRad);
  p[10] = -(zFar + zNear) / (zFar - zNear);
  p[11] = -1.0f;
  p[14] = -2.0f * zFar * zNear / (zFar - zNear);
}
}  // namespace

void CRender3D::mfBuildView(const SRenderView& view)
{
  SViewState& v = mView;
  v.mViewport[0] = view.mnX;
  v.mViewport[1] = mnHeight - view.mnY - view.mnHeight;
  v.mViewport[2] = view.mnWidth;
  v.mViewport[3] = view.mnHeight;
  for (int i = 0; i < 4; i++)
    v.mScissor[i] = v.mViewport[i];
  v.mfFovX = view.mfFovX;
  v.mfFovY = view.mfFovY;
  v.mEye = {view.mEye[0], view.mEye[1], view.mEye[2]};
  SVec3 right;
  MathAnglesToAxes({view.mAngles[0], view.mAngles[1], view.mAngles[2]}, &v.mForward, &right, &v.mUp);
  v.mLeft = -right;
  v.mbPortal = v.mbMirror = 0;
  v.mVisOrigin = v.mEye;
  BuildFrustum(v);
  BuildViewMatrix(v);
  BuildProjection(v, CV_r_ZNear.mfValue, CV_r_ZFar.mfValue);
}

void CRender3D::mfRenderView()
{
  TGUARD_AS(mfPipeNames().mszRenderView)
  const bool noWorld = (mPipe.mHostView.mnFlags & kViewNoWorld) != 0;
  if (!mPipe.mpWorldModel && !noWorld)
    HostFatal("%s: NULL world model", mfPipeNames().mszRenderView);
  if (!mView.mbPortal)
    mPipe.mMainView = mView;
  mPipe.mnViewNum++;
  mPipe.mnViewFirstItem = RendItemCount();
  mfTakeViewLights(mPipe.mHostView);
  mfSetProjection();
  mfSetupView(1);
  // A portal view's frustum narrows to the portal here, with portals.
  if (!noWorld)
    mfOccludeBspWorld();
  mfOccludeObjects();
  mfOccludeSprites();
  mfOccludePolys();
  mfRB_DrawAll(mPipe.mnViewFirstItem, RendItemCount());
  TUNGUARD
}
