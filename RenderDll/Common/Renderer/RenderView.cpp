// The view of a frame: the internal view built from the host's record (axes,
// frustum, matrices) and the stages of drawing it.
#include <cmath>
#include <cstring>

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

// A window point (x, y from the bottom of the screen, depth 0 to 1) carried
// back into the world through the inverse of projection x view, as the
// driver's un-projection does.
SVec3 UnProject(const SMatrix44& inverse, const int viewport[4], float x, float y, float depth)
{
  const float in[4] = {(x - viewport[0]) / viewport[2] * 2.0f - 1.0f, (y - viewport[1]) / viewport[3] * 2.0f - 1.0f,
                       depth * 2.0f - 1.0f, 1.0f};
  float out[4];
  for (int r = 0; r < 4; r++)
    out[r] = inverse[r] * in[0] + inverse[4 + r] * in[1] + inverse[8 + r] * in[2] + inverse[12 + r] * in[3];
  return SVec3{out[0], out[1], out[2]} / out[3];
}

// The plane through a, b and c, turned so that `inside` is in front of it.
void PlaneThrough(SPlane& plane, const SVec3& a, const SVec3& b, const SVec3& c, const SVec3& inside)
{
  SVec3 normal;
  MathNormalizeTo(Cross(b - a, c - a), normal);
  if (Dot(normal, inside) < Dot(normal, a))
    normal = -normal;
  SetPlane(plane, normal, a);
}
}  // namespace

// Slot 0: the side planes of the screen rectangle of `view` (its x, y, width
// and height, y from the top), from the current view's matrices and viewport.
// A portal view narrows its frustum to the portal's screen bounds this way.
void CRender3D::mfCalcFrustum(SRenderView* view)
{
  if (!view || view->mnWidth <= 0 || view->mnHeight <= 0 || mView.mViewport[2] <= 0 || mView.mViewport[3] <= 0)
    return;
  SMatrix44 proj, model, both, inverse;
  memcpy(proj.mElem, mView.mProjMatrix, sizeof proj.mElem);
  memcpy(model.mElem, mView.mViewMatrix, sizeof model.mElem);
  MathMatMul44(proj, model, both);
  MathMatInverse44(both, inverse);
  const float x0 = (float)view->mnX, x1 = (float)(view->mnX + view->mnWidth);
  const float y0 = (float)(mnHeight - view->mnY - view->mnHeight), y1 = y0 + (float)view->mnHeight;
  // Corners bottom-left, bottom-right, top-right, top-left, near and far.
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  SVec3 nearPts[4], farPts[4];
  for (int i = 0; i < 4; i++)
  {
    nearPts[i] = UnProject(inverse, mView.mViewport, corners[i][0], corners[i][1], 0.0f);
    farPts[i] = UnProject(inverse, mView.mViewport, corners[i][0], corners[i][1], 1.0f);
  }
  const SVec3 inside = (nearPts[0] + nearPts[2] + farPts[0] + farPts[2]) * 0.25f;
  // Left, right, bottom, top, as the field-of-view frustum orders them.
  const int edges[4][2] = {{0, 3}, {1, 2}, {0, 1}, {3, 2}};
  for (int k = 0; k < 4; k++)
    PlaneThrough(mView.mFrustum[k], nearPts[edges[k][0]], nearPts[edges[k][1]], farPts[edges[k][0]], inside);
}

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
  v.mnPortalViews = v.mnPortalIndex = 0;
  mPipe.mnPortalViews = mPipe.mnPortalIndex = mPipe.mnPortalDepth = 0;
  mPipe.mpCurPortal = nullptr;
  BuildProjection(v, CV_r_ZNear.mfValue, CV_r_ZFar.mfValue);
  mfFinishView();
}

void CRender3D::mfFinishView()
{
  BuildFrustum(mView);
  BuildViewMatrix(mView);
  if (!mView.mbPortal || !CV_r_PortalsClip.mnValue)
    return;
  // The scissor rectangle counts y from the bottom, the frustum's from the top.
  SRenderView bounds{};
  bounds.mnX = mView.mScissor[0];
  bounds.mnY = mnHeight - mView.mScissor[1] - mView.mScissor[3];
  bounds.mnWidth = mView.mScissor[2];
  bounds.mnHeight = mView.mScissor[3];
  mfCalcFrustum(&bounds);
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
  if (!noWorld)
    mfOccludeBspWorld();
  mfOccludeObjects();
  mfOccludeSprites();
  mfOccludePolys();
  mfRB_DrawAll(mPipe.mnViewFirstItem, RendItemCount());
  mfDrawViewShadows();
  TUNGUARD
}
