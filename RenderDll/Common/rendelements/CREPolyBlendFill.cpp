// Filling the render buffer with a poly blend's quads: where the blend
// stands, what colour it takes, and one quad per orient around it.
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfEvalInternal.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "RenderDll/Common/Renderer/RenderColors.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "RenderDll/Common/rendelements/REQuad.h"

namespace
{
constexpr float kSkyHeight = 2000.0f;
constexpr float kRampTop = 252.0f / 255.0f;
constexpr float kUnscaledHalfSize = 10.0f;
constexpr float kScreenSizeFactor = -0.1f;
constexpr float kAlphaRampSlack = 0.001f;
constexpr int kCoronaValue = 128;

// A quad's corners, in the order of its texture coordinates, and its normal.
struct SBlendQuad
{
  SVec3 mCorners[4];
  SVec3 mNormal;
};

// The axes a quad is spread along.
struct SBlendAxes
{
  SVec3 mRight, mUp, mNormal;
};

SVec3 BlendCentre(const SRenderObject& object, const SViewState& view)
{
  SVec3 centre = Vec(object.mOrigin);
  if (object.mnFlags & kObjSunLit)
    centre = {view.mEye.x + centre.x, view.mEye.y + centre.y, view.mEye.z + kSkyHeight};
  else if (object.mnFlags & kObjOverEye)
    centre = {view.mEye.x + centre.x, view.mEye.y + centre.y, kSkyHeight};
  // A portal view sees the blend's mirror image.
  if (view.mbPortal)
  {
    const SVec3 n = Vec(view.mPortalPlane);
    centre -= n * (2.0f * (Dot(centre, n) - view.mPortalPlane[3]));
  }
  return centre;
}

// Camera-facing orients take the view's axes. An orient never declared has
// no axes at all: it faces the camera too, as the default orient should.
SBlendAxes OrientAxes(const SOrient& orient, const SViewState& view)
{
  const SVec3 right = Vec(orient.mX);
  SBlendAxes axes;
  if ((orient.mnFlags & kOrientZeroX) || LengthSq(right) == 0.0f)
    axes = {-view.mLeft, view.mUp, -view.mForward};
  else
    axes = {right, Vec(orient.mY), -Vec(orient.mZ)};
  if (view.mbMirror)
    axes.mUp = -axes.mUp;
  return axes;
}

void QuadHalfSize(const CREPolyBlend& blend, const SVec3& at, const SVec3& eye, float& sx, float& sy)
{
  if (blend.mfScaleX > 0.0f)
  {
    sx = blend.mfScaleX;
    sy = blend.mfScaleY;
  }
  else if (blend.mfScaleX < 0.0f)
  {
    // Proportional to the distance: the quad keeps its size on the screen.
    const float distance = FastSqrt(LengthSq(at - eye));
    sx = distance * blend.mfScaleX * kScreenSizeFactor;
    sy = distance * blend.mfScaleY * kScreenSizeFactor;
  }
  else
    sx = sy = kUnscaledHalfSize;
}

// A beam runs from the object's start position to its position, as wide as
// the view's up axis is across it.
void BeamCorners(const SRenderObject& object, const SVec3& up, float sx, float sy, SBlendQuad& quad)
{
  const SVec3 a = Vec(object.mCamOrigin), b = Vec(object.mOrigin);
  SVec3 dir = b - a;
  if (!MathNormalize(dir))
    dir = {0.0f, 0.0f, 0.0f};
  const SVec3 w = Cross(dir, up);
  quad.mCorners[0] = a + w * sx;
  quad.mCorners[1] = a - w * sx;
  quad.mCorners[2] = b - w * sy;
  quad.mCorners[3] = b + w * sy;
}

void MakeQuad(const CREPolyBlend& blend, const SOrient& orient, const SRenderObject& object, const SVec3& centre,
              const SViewState& view, SBlendQuad& quad)
{
  const SVec3 at = centre + Vec(orient.mOrigin);
  const SBlendAxes axes = OrientAxes(orient, view);
  float sx, sy;
  QuadHalfSize(blend, at, view.mEye, sx, sy);
  quad.mNormal = axes.mNormal;
  if (blend.mbBeam)
  {
    BeamCorners(object, view.mUp, sx, sy, quad);
    return;
  }
  const SVec3 r = axes.mRight * sx, u = axes.mUp * sy;
  quad.mCorners[0] = at + r + u;
  quad.mCorners[1] = at - r + u;
  quad.mCorners[2] = at - r - u;
  quad.mCorners[3] = at + r - u;
}

// The fraction of a ramp of length `span` reached after `elapsed`; a ramp of
// no length is over at once.
float RampFraction(float elapsed, float span)
{
  return span > 0.0f ? elapsed / span : 1.0f;
}

// Corona visibility supplies the alpha; false when it is hidden.
bool CoronaColor(SRenderObject& object, float* rgba)
{
  if (EvalVarFloat(CV_r_Coronas) == 0.0f)
    return false;
  float seen[4] = {rgba[0], rgba[1], rgba[2], 1.0f};
  gRenderer->mfCoronaVisibility(seen, &object);
  if (!(seen[3] > 0.0f))
    return false;
  for (int c = 0; c < 3; c++)
    rgba[c] *= seen[3];
  rgba[3] = 1.0f;
  return true;
}

// The blend's colour for `object` at `time`; false when nothing is drawn.
bool BlendColor(const CREPolyBlend& blend, SRenderObject& object, float time, float* rgba)
{
  for (int c = 0; c < 4; c++)
    rgba[c] = object.mColor[c] / 255.0f;
  if (object.mColor[0] + object.mColor[1] + object.mColor[2] == 0)
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
  if (object.mnCorona >= kCoronaValue)
  {
    if (!CoronaColor(object, rgba))
      return false;
  }
  else if (!blend.mbRgbDecay && !blend.mbAlphaDecay)
  {
    const uint8_t* entry = RenderDefaultColor(object.mnPalette);
    for (int c = 0; c < 4; c++)
      rgba[c] = entry[c] / 255.0f;
  }
  const float elapsed = time - object.mfStartTime;
  if (blend.mbRgbDecay)
  {
    rgba[0] = rgba[1] = rgba[2] = kRampTop * RampFraction(elapsed, blend.mRgbDecay[2]);
    rgba[3] = 1.0f;
  }
  if (blend.mbAlphaDecay)
  {
    const float span = blend.mAlphaDecay[2];
    const float t = time - kAlphaRampSlack < object.mfStartTime + span ? RampFraction(elapsed, span) : 1.0f;
    rgba[3] = blend.mAlphaDecay[0] + (blend.mAlphaDecay[1] - blend.mAlphaDecay[0]) * t;
  }
  return true;
}

// The batch is drawn with its object's matrix, so world points go into the
// object's own axes (directions too, without the origin).
SVec3 ToObject(const SRenderObject& object, const SVec3& v, bool point)
{
  const SVec3 d = point ? v - Vec(object.mOrigin) : v;
  return {Dot(d, Vec(object.mAxes[0])), Dot(d, Vec(object.mAxes[1])), Dot(d, Vec(object.mAxes[2]))};
}

void WriteQuad(SRenderBuffer& rb, const SRenderObject& object, const SBlendQuad& quad, const uint8_t* color)
{
  SVec3 corners[4];
  for (int i = 0; i < 4; i++)
    corners[i] = ToObject(object, quad.mCorners[i], true);
  REWriteQuad(rb, corners, ToObject(object, quad.mNormal, false), color);
}
}  // namespace

void CREPolyBlend::mfReserveQuad()
{
  gRenderer->mfRB_CheckOverflow(4, 2);
}

// A blend is drawn for an object; without one (or a buffer) there is nothing
// to place it by. A blend given no orient list, or made for the host and not
// given its orient, draws with orient 0.
void CREPolyBlend::mfFillQuads()
{
  CRender3D* renderer = gRenderer;
  SRenderObject* object = renderer ? renderer->mpCurObject : nullptr;
  float rgba[4];
  if (!object || !renderer->mpRB || !BlendColor(*this, *object, renderer->mfFrameTime, rgba))
    return;
  uint8_t color[4];
  for (int c = 0; c < 4; c++)
    color[c] = ToByte(rgba[c] * 255.0f);
  const SViewState& view = renderer->mView;
  const SVec3 centre = BlendCentre(*object, view);
  const int count = mnOrients < 1 ? 1 : mnOrients > kREPolyBlendOrients ? kREPolyBlendOrients : mnOrients;
  for (int i = 0; i < count; i++)
  {
    SBlendQuad quad;
    const SOrient* orient = i < mnOrients ? mpOrients[i] : nullptr;
    MakeQuad(*this, orient ? *orient : gOrients[0], *object, centre, view, quad);
    mfReserveQuad();
    SRenderBuffer& rb = *renderer->mpRB;
    const int first = rb.mnIndices;
    WriteQuad(rb, *object, quad, color);
    gPolyBlendStats.mnVerts += 4;
    gPolyBlendStats.mnIndices += 6;
    mfQuadWritten(first);
  }
}
