// The sky's cloud layers: each cloud layer of the sky effector on a plane
// above the eye, scrolling with time. A layer in the smooth layers mask is
// tessellated into zones around the tessellation point, so its colour can
// fade from the point through two squares to the plane's edges.
#include <cmath>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLSky.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

namespace
{
constexpr float kPlaneHalf = 16384.0f;
constexpr float kZoneUnit = 32768.0f;
constexpr int kStateOutline = 0x11000;
constexpr float kOutlineGrey = 0.988235f;

// The values a fan vertex takes on one axis: the plane's edges, the outer
// (smooth zone 1) and inner (smooth zone 0) squares, the tessellation point.
enum EZoneValue
{
  eZ_EdgeMinus, eZ_EdgePlus, eZ_OuterMinus, eZ_OuterPlus, eZ_InnerMinus, eZ_InnerPlus, eZ_Point,
};

// The source of a vertex's colour by rank: the outermost of its two values.
int Rank(int value)
{
  switch (value)
  {
  case eZ_EdgeMinus:
  case eZ_EdgePlus: return 3;
  case eZ_OuterMinus:
  case eZ_OuterPlus: return 2;
  case eZ_InnerMinus:
  case eZ_InnerPlus: return 1;
  default: return 0;
  }
}

struct SFanVertex
{
  uint8_t mX, mY;
};
constexpr int kMaxFanVerts = 6;
struct SFan
{
  int mnVerts;
  SFanVertex mVerts[kMaxFanVerts];
};

constexpr uint8_t EM = eZ_EdgeMinus, EP = eZ_EdgePlus, OM = eZ_OuterMinus, OP = eZ_OuterPlus, IM = eZ_InnerMinus,
                  IP = eZ_InnerPlus, PT = eZ_Point;
const SFan kFans[kSkySmoothFans] = {
    {4, {{OM, OM}, {OM, EM}, {EM, EM}, {OM, OP}}},
    {4, {{OM, OP}, {EM, EM}, {EM, EP}, {OM, EP}}},
    {4, {{OP, OM}, {OP, EM}, {EP, EM}, {OP, OP}}},
    {4, {{OP, OP}, {EP, EM}, {EP, EP}, {OP, EP}}},
    {4, {{OM, EM}, {OM, OM}, {OP, OM}, {OP, EM}}},
    {4, {{OM, EP}, {OM, OP}, {OP, OP}, {OP, EP}}},
    {4, {{IM, IM}, {IM, OM}, {OM, OM}, {IM, IP}}},
    {4, {{IM, IP}, {OM, OM}, {OM, OP}, {IM, OP}}},
    {4, {{IP, IM}, {IP, OM}, {OP, OM}, {IP, IP}}},
    {4, {{IP, IP}, {OP, OM}, {OP, OP}, {IP, OP}}},
    {4, {{IM, OM}, {IM, IM}, {IP, IM}, {IP, OM}}},
    {4, {{IM, OP}, {IM, IP}, {IP, IP}, {IP, OP}}},
    {6, {{PT, PT}, {IM, IM}, {IM, IP}, {IP, IP}, {IP, IM}, {IM, IM}}},
};

float Limited(float v)
{
  return (v < -kZoneUnit ? -kZoneUnit : (v > kZoneUnit ? kZoneUnit : v)) / kZoneUnit;
}

// One axis's seven values in plane units.
void AxisValues(float point, float zone0, float zone1, float out[7])
{
  out[eZ_EdgeMinus] = -1.0f;
  out[eZ_EdgePlus] = 1.0f;
  out[eZ_OuterMinus] = Limited(point - zone1);
  out[eZ_OuterPlus] = Limited(point + zone1);
  out[eZ_InnerMinus] = Limited(point - zone0);
  out[eZ_InnerPlus] = Limited(point + zone0);
  out[eZ_Point] = point / kZoneUnit;
}

// What every vertex of one layer shares.
struct SCloudLayer
{
  SVec3 mEye;
  float mfDepth, mfSize, mfScroll;
};

void CloudVertex(const SCloudLayer& layer, float u, float v)
{
  const SVec3 at = {layer.mEye.x + u * kPlaneHalf, layer.mEye.y + v * kPlaneHalf, layer.mEye.z + layer.mfDepth};
  const SVec3 sent = GLSkyPulledIn(layer.mEye, at);
  gGL.glTexCoord2f((u + 1.0f) * layer.mfSize + layer.mfScroll, (v + 1.0f) * layer.mfSize - layer.mfScroll);
  gGL.glVertex3f(sent.x, sent.y, sent.z);
}

void PlainFan(const SCloudLayer& layer)
{
  static const float kCorners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  gGL.glBegin(GL_TRIANGLE_FAN);
  for (const auto& c : kCorners)
    CloudVertex(layer, c[0], c[1]);
  gGL.glEnd();
}

void SmoothFans(const SCloudLayer& layer, const float colors[4][4], const float* fixedColor)
{
  const SEfSky& sky = CEffector::mSky;
  float xs[7], ys[7];
  AxisValues(sky.mTessPoint[0], sky.mfSmoothZone0, sky.mfSmoothZone1, xs);
  AxisValues(sky.mTessPoint[1], sky.mfSmoothZone0, sky.mfSmoothZone1, ys);
  for (const SFan& fan : kFans)
  {
    gGL.glBegin(GL_TRIANGLE_FAN);
    for (int i = 0; i < fan.mnVerts; i++)
    {
      const SFanVertex& vert = fan.mVerts[i];
      const int rank = Rank(vert.mX) > Rank(vert.mY) ? Rank(vert.mX) : Rank(vert.mY);
      gGL.glColor4fv(fixedColor ? fixedColor : colors[rank]);
      CloudVertex(layer, xs[vert.mX], ys[vert.mY]);
    }
    gGL.glEnd();
  }
}

// The layer's colours by rank (point, inner, outer, edge), brightened in a
// flash.
void LayerColors(int index, float flash, float out[4][4])
{
  const SEfSky& sky = CEffector::mSky;
  const float* sources[4] = {sky.mPointColor[index], sky.mSmoothCornerColor0[index], sky.mSmoothCornerColor1[index],
                             sky.mCornerColor[index]};
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      out[r][c] = sources[r][c] * (c < 3 ? flash : 1.0f);
}

void DrawShape(const SCloudLayer& layer, bool smooth, const float colors[4][4], const float* fixedColor)
{
  if (smooth)
    SmoothFans(layer, colors, fixedColor);
  else
    PlainFan(layer);
}
}  // namespace

SVec3 GLSkyPulledIn(const SVec3& eye, const SVec3& at)
{
  return eye + (at - eye) * kSkyScale;
}

bool CRender3DOpenGL::mfDrawClouds(CEffector* sky, float flash)
{
  const SVec3 mins = {-kZoneUnit, -kZoneUnit, kCloudPlaneZ}, maxs = {kZoneUnit, kZoneUnit, kCloudPlaneZ};
  if (!sky || !RenderBoxInView(mView, mins, maxs))
    return false;
  const float cloudTime = mfFrameTime * 0.05f;
  const int mask = CEffector::mSky.mnSmoothLayersMask;
  bool drawn = false;
  for (int i = 0; i < sky->mLayers.Num(); i++)
  {
    SEfLayer& layer = sky->mLayers[i];
    if (layer.mfCloudsDepth == 0.0f || !layer.mSlots[0].mpTexture)
      continue;
    const float scroll = layer.mfCloudsSpeed * cloudTime;
    const SCloudLayer shape = {mView.mEye, layer.mfCloudsDepth, layer.mfCloudsSize, scroll - std::floor(scroll)};
    const bool smooth = i < kEfSkyLayers && ((mask >> i) & 1);
    float colors[4][4];
    LayerColors(i < kEfSkyLayers ? i : 0, flash, colors);
    GLTexSelectUnit(this, 0);
    layer.mSlots[0].mfSet(0);
    mfState(int(layer.mState));
    gGL.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawShape(shape, smooth, colors, nullptr);
    if (CV_r_ShowLines.mnValue)
    {
      static const float kOutline[4] = {kOutlineGrey, kOutlineGrey, kOutlineGrey, 1.0f};
      GLTexBind(this, GLRBWhite());
      mfState(kStateOutline);
      gGL.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
      DrawShape(shape, smooth, colors, kOutline);
    }
    drawn = true;
  }
  return drawn;
}
