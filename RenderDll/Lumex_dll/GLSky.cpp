// The sky of a view: the cloud layers, the six faces of the sky box around
// the eye and the lightning bolt, drawn on the far plane before anything
// else, so every other surface covers it and it shows where the level's sky
// surfaces leave a hole.
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLSky.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

extern CEffector* gpLevelSkyEffector;

namespace
{
constexpr float kBoxSide = 16384.0f;
constexpr float kBoxTop = 12288.0f;
constexpr float kBoxBottom = 4096.0f;
constexpr float kTexEdge = 0.0125f;
// The state after the sky: blending as it was, depth writes on.
constexpr int kStateAfterSky = 0x1FF;

// The faces in drawing order (rt, lf, bk, ft, up, dn), their slots among
// the box's textures, and for each axis of a corner's direction which
// corner value it takes: 1 s, 2 t, 3 the constant 1; negative negated.
constexpr int kFaceSlots[kEfSkySides] = {0, 2, 1, 3, 4, 5};
constexpr int kUpFace = 4;
constexpr int kFaceAxes[kEfSkySides][3] = {{3, -1, 2}, {-3, 1, 2}, {1, 3, 2}, {-1, -3, 2}, {-2, -1, 3}, {2, -1, -3}};
constexpr float kCorners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

float AxisValue(int code, float s, float t)
{
  const int which = code < 0 ? -code : code;
  const float value = which == 1 ? s : (which == 2 ? t : 1.0f);
  return code < 0 ? -value : value;
}

float ClampTex(float v)
{
  return v < kTexEdge ? kTexEdge : (v > 1.0f - kTexEdge ? 1.0f - kTexEdge : v);
}

struct SSkyFace
{
  SVec3 mCorners[4];
  float mTexCoords[4][2];
};

// The face's corners as sent: pulled in towards the eye.
SSkyFace MakeFace(int face, const SVec3& eye)
{
  SSkyFace out;
  for (int c = 0; c < 4; c++)
  {
    const float s = kCorners[c][0], t = kCorners[c][1];
    const SVec3 dir = {AxisValue(kFaceAxes[face][0], s, t), AxisValue(kFaceAxes[face][1], s, t),
                       AxisValue(kFaceAxes[face][2], s, t)};
    const SVec3 at = {dir.x * kBoxSide + eye.x, dir.y * kBoxSide + eye.y,
                      eye.z + (dir.z >= 0.0f ? kBoxTop : -kBoxBottom)};
    out.mCorners[c] = GLSkyPulledIn(eye, at);
    out.mTexCoords[c][0] = ClampTex((s + 1.0f) * 0.5f);
    out.mTexCoords[c][1] = ClampTex(1.0f - (t + 1.0f) * 0.5f);
  }
  return out;
}

// A face all of whose corners are outside one plane of the frustum cannot
// be seen.
bool FaceInView(const SViewState& view, const SSkyFace& face)
{
  for (const SPlane& plane : view.mFrustum)
  {
    int outside = 0;
    for (const SVec3& corner : face.mCorners)
      outside += Dot(plane.mNormal, corner) - plane.mfDist < 0.0f;
    if (outside == 4)
      return false;
  }
  return true;
}

// The box's colour: the border colour, which a script that leaves it black
// (alpha too) turns white for good.
void BorderColor(SEfSky& sky, float flash, float out[4])
{
  float* border = sky.mBorderColor;
  if (border[0] == 0.0f && border[1] == 0.0f && border[2] == 0.0f && border[3] == 0.0f)
    border[0] = border[1] = border[2] = border[3] = 1.0f;
  for (int c = 0; c < 3; c++)
    out[c] = border[c] * flash;
  out[3] = border[3];
}

bool SkyTextureUsable(const STexture* tex)
{
  return tex && tex != EfNotFoundTexture();
}
}  // namespace

bool CRender3DOpenGL::mfSkyWanted() const
{
  if (CV_r_SkyFlat.mnValue || !gpLevelSkyEffector || !CEffector::mSky.mpBox[0])
    return false;
  return CV_r_SkyAlways.mnValue || mPipe.mnSkyFrame == mPipe.mnRenderFrame;
}

void CRender3DOpenGL::mfDrawSky()
{
  if (!GLDriverBound() || !mfSkyWanted())
    return;
  SEfSky& sky = CEffector::mSky;
  mfSetObjectMatrix(nullptr);
  double nearZ, farZ;
  GLDepthSlice(1, mView, &nearZ, &farZ);
  gGL.glDepthRange(1.0, 1.0);
  mfSetCull(kCullNone);
  if ((gpLevelSkyEffector->mFlags & EF_LIGHTNING) && !(mLightning.mnFlags & kLightningLit))
    mfUpdateLightning();
  mfEndFlash();
  const float flash = (mLightning.mnFlags & kLightningLit) ? kSkyFlashFactor : 1.0f;
  const bool clouds = mfDrawClouds(gpLevelSkyEffector, flash);
  mfState(0);
  GLTexSelectUnit(this, 0);
  float color[4];
  BorderColor(sky, flash, color);
  gGL.glColor4fv(color);
  for (int face = 0; face < kEfSkySides; face++)
  {
    STexture* tex = sky.mpBox[kFaceSlots[face]];
    if (!SkyTextureUsable(tex) || (face == kUpFace && clouds))
      continue;
    const SSkyFace quad = MakeFace(face, mView.mEye);
    if (!FaceInView(mView, quad))
      continue;
    GLTexBind(this, tex);
    gGL.glBegin(GL_QUADS);
    for (int c = 0; c < 4; c++)
    {
      gGL.glTexCoord2fv(quad.mTexCoords[c]);
      gGL.glVertex3f(quad.mCorners[c].x, quad.mCorners[c].y, quad.mCorners[c].z);
    }
    gGL.glEnd();
  }
  if (mLightning.mnFlags & kLightningLit)
    mfDrawBolt();
  gGL.glDepthRange(nearZ, farZ);
  mfState(kStateAfterSky);
}
