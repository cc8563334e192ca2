// Corona visibility: the depth under a corona's centre says whether
// something stands in front of it, and the corona fades in or out at
// r_CoronaFade per second whenever that answer changes.
#include <cmath>

#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLRender.h"

namespace
{
// A corona is seen unless the nearest surface under its centre stands more
// than this far in front of it (the fixture it glows on may stand a little
// nearer than the corona's own point).
constexpr float kCoronaSlack = 24.0f;
// A record seen for the first time has been hidden for ever.
constexpr float kLongAgo = -1e9f;

// Where a world point lands in the window (OpenGL's window coordinates,
// y from the bottom) and its distance in front of the eye; false when it
// is not in front of the eye.
bool ProjectPoint(const SViewState& view, const SVec3& point, float& x, float& y, float& distance)
{
  distance = Dot(point - view.mEye, view.mForward);
  if (!(distance > 0.0f))
    return false;
  const float* v = view.mViewMatrix;
  const float* p = view.mProjMatrix;
  float eye[4], clip[4];
  for (int r = 0; r < 4; r++)
    eye[r] = v[r] * point.x + v[4 + r] * point.y + v[8 + r] * point.z + v[12 + r];
  for (int r = 0; r < 4; r++)
    clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
  if (!(clip[3] > 0.0f))
    return false;
  x = float(view.mViewport[0]) + (clip[0] / clip[3] + 1.0f) * 0.5f * float(view.mViewport[2]);
  y = float(view.mViewport[1]) + (clip[1] / clip[3] + 1.0f) * 0.5f * float(view.mViewport[3]);
  return true;
}

// The eye distance of a window depth of the view.
float DepthToDistance(const SViewState& view, float depth)
{
  double nearZ, farZ;
  GLDepthSlice(1, view, &nearZ, &farZ);
  const double span = farZ - nearZ;
  const double ndc = span > 0.0 ? (double(depth) - nearZ) / span * 2.0 - 1.0 : 1.0;
  const float* p = view.mProjMatrix;
  const double below = ndc + double(p[10]);
  return below != 0.0 ? float(double(p[14]) / below) : 1e30f;
}

// Whether the surface under window point (x, y) leaves the corona at
// `distance` in sight. Points off the window are never read: hidden.
bool DepthShowsCorona(const CRender3DOpenGL& gl, const SViewState& view, float x, float y, float distance)
{
  const int px = int(std::floor(x)), py = int(std::floor(y));
  if (px < 0 || py < 0 || px >= gl.mnWidth || py >= gl.mnHeight)
    return false;
  if (px < view.mViewport[0] || py < view.mViewport[1] || px >= view.mViewport[0] + view.mViewport[2] ||
      py >= view.mViewport[1] + view.mViewport[3])
    return false;
  float depth = 1.0f;
  gGL.glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return distance - DepthToDistance(view, depth) < kCoronaSlack;
}
}  // namespace

SCoronaRecord& CRender3DOpenGL::mfCoronaRecord(const SRenderObject* object, int level)
{
  SCoronaRecord* oldest = &mCoronas[0];
  for (SCoronaRecord& record : mCoronas)
  {
    if (record.mpObject == object && record.mnLevel == level)
      return record;
    if (record.mnFrame < oldest->mnFrame)
      oldest = &record;
  }
  *oldest = {};
  oldest->mpObject = object;
  oldest->mnLevel = level;
  oldest->mfChangeTime = kLongAgo;
  return *oldest;
}

void CRender3DOpenGL::mfCoronaVisibility(float* color, SRenderObject* object)
{
  if (!color || !object || !GLDriverBound())
    return;
  SCoronaRecord& record = mfCoronaRecord(object, mPipe.mnPortalDepth);
  record.mnFrame = mPipe.mnRenderFrame;
  float x = 0, y = 0, distance = 0;
  const bool seen = ProjectPoint(mView, Vec(object->mOrigin), x, y, distance) &&
                    DepthShowsCorona(*this, mView, x, y, distance);
  const float now = mPipe.mHostView.mfTime;
  if (int(seen) != record.mbVisible)
  {
    record.mbVisible = seen;
    record.mfChangeTime = now - 0.001f;
  }
  const float ramp = (now - record.mfChangeTime) * CV_r_CoronaFade.mfValue;
  float fade = seen ? ramp : 1.0f - ramp;
  fade = fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
  record.mfFade = fade;
  color[3] = fade;
}
