// The light an object is drawn with, found when its first item is drawn:
// the level's light grid (or a fixed light without one) plus the view's
// dynamic lights, as an ambient and a directed colour and a direction.
#include <cmath>

#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderVars.h"

namespace
{
constexpr float kNoGridLight = 150.0f;
constexpr float kAmbientFloor = 32.0f;
constexpr float kMinLightDistance = 16.0f;

float LightScale()
{
  return gEval.mfLightScale > 0.0f ? gEval.mfLightScale : 1.0f;
}

// Without a light grid every channel of both colours is the same.
void FixedLight(SObjectLight& light, const SVec3& frameDir)
{
  const float level = kNoGridLight * LightScale();
  light.mAmbient = {level, level, level};
  light.mDirected = light.mAmbient;
  light.mDir = frameDir;
}

// The eight grid points around the origin, each weighted by its nearness
// on every axis; an axis whose cell is outside the grid takes its edge
// point alone. Points whose ambient light is black (inside walls) are left
// out, and the rest are divided by their summed weight.
void GridLight(SObjectLight& light, const CModelBsp& level, const SVec3& origin)
{
  const SVec3 at = origin - level.mGridOrigin;
  const int strides[3] = {1, level.mGridBounds[0], level.mGridBounds[0] * level.mGridBounds[1]};
  int base = 0, steps[3];
  float fracs[3];
  for (int a = 0; a < 3; a++)
  {
    const float v = at[a] * level.mGridInverse[a];
    const float cell = std::floor(v);
    const int last = level.mGridBounds[a] - 1;
    steps[a] = 0;
    fracs[a] = 0.0f;
    if (!(cell >= 0.0f))
      continue;
    if (cell >= (float)last)
    {
      base += last * strides[a];
      continue;
    }
    base += (int)cell * strides[a];
    steps[a] = strides[a];
    fracs[a] = v - cell;
  }
  SVec3 ambient = {}, directed = {}, dir = {};
  float total = 0.0f;
  for (int corner = 0; corner < 8; corner++)
  {
    float weight = 1.0f;
    int index = base;
    for (int a = 0; a < 3; a++)
    {
      const bool upper = (corner >> a) & 1;
      weight *= upper ? fracs[a] : 1.0f - fracs[a];
      index += upper ? steps[a] : 0;
    }
    const SLevelGridPoint& p = level.mLightGrid[index];
    if (!(p.mAmbient[0] + p.mAmbient[1] + p.mAmbient[2]))
      continue;
    total += weight;
    ambient += SVec3{(float)p.mAmbient[0], (float)p.mAmbient[1], (float)p.mAmbient[2]} * weight;
    directed += SVec3{(float)p.mDirected[0], (float)p.mDirected[1], (float)p.mDirected[2]} * weight;
    dir += MathByteAnglesToDir(p.mDir[1], p.mDir[0]) * weight;
  }
  if (total > 0.0f && total < 0.99f)
  {
    ambient = ambient / total;
    directed = directed / total;
  }
  light.mAmbient = ambient * CV_r_AmbientLightScale.mfValue;
  light.mDirected = directed * CV_r_DirectLightScale.mfValue;
  MathNormalizeTo(dir, light.mDir);
}

// Each light that lights objects adds to the directed colour and pulls the
// direction towards itself, by radius^2 * 16 / distance^2.
void AddDynLights(SObjectLight& light, const SVec3& origin, const SDynLight* lights, int count)
{
  SVec3 dir = light.mDir * Length(light.mDirected);
  for (int i = 0; i < count; i++)
  {
    const SDynLight& dl = lights[i];
    if (dl.mnFlags & kLightNoObjects)
      continue;
    SVec3 to = Vec(dl.mOrigin) - origin;
    float distance = Length(to);
    if (distance < kMinLightDistance)
      distance = kMinLightDistance;
    const float factor = dl.mfRadius * dl.mfRadius * 16.0f / (distance * distance);
    MathNormalize(to);
    light.mDirected += Vec(dl.mColor) * factor;
    dir += to * factor;
  }
  MathNormalizeTo(dir, light.mDir);
}

int Intensity(const SVec3& color)
{
  return (int)((color.x + color.y + color.z) / 3.0f);
}
}  // namespace

void CRender3D::mfLightObject(SRenderObject* object)
{
  SObjectLight& light = mPipe.mObjLight;
  const SVec3 origin = Vec(object->mOrigin);
  const CModel* world = mPipe.mpWorldModel;
  const CModelBsp* level = world && world->meKind == eMK_Level ? static_cast<const CModelBsp*>(world) : nullptr;
  if (level && level->mLightGrid.Num())
    GridLight(light, *level, origin);
  else
    FixedLight(light, mPipe.mLightDir);
  const float floor = kAmbientFloor * LightScale();
  for (int c = 0; c < 3; c++)
    light.mAmbient[c] += floor;
  AddDynLights(light, origin, mPipe.mLights, mPipe.mnLights);
  for (int a = 0; a < 3; a++)
    object->mLightDir[a] = light.mDir[a];
  if (CV_r_ShowLightInfo.mnValue && (object->mnFlags & kObjViewModel))
    HostLog(eLogLoading, "Ambient: %d, Direct: %d\n", Intensity(light.mAmbient), Intensity(light.mDirected));
}

namespace
{
// The object's matrix and the eye in the object's own space, for the fog
// plane, environment coordinates and specular terms (the world's space is
// the world's).
void SetEvalSpace(const SRenderObject* object, const SVec3& eye)
{
  const SVec3 origin = object ? Vec(object->mOrigin) : SVec3{0, 0, 0};
  for (int a = 0; a < 3; a++)
  {
    gEval.mOrigin[a] = origin[a];
    for (int b = 0; b < 3; b++)
      gEval.mAxes[a][b] = object ? object->mAxes[a][b] : (a == b ? 1.0f : 0.0f);
    gEval.mEye[a] = object ? Dot(eye - origin, Vec(object->mAxes[a])) : eye[a];
  }
}
}  // namespace

// The object's lights and light direction in its own axes, for the
// back-end's lighting and shadows; then the back-end's matrix.
void CRender3D::mfSetDrawObject(SRenderObject* object)
{
  mpCurObject = object;
  SetEvalSpace(object, mView.mEye);
  gEval.mpObject = object;
  gEval.mpLights = mPipe.mLights;
  gEval.mnLights = mPipe.mnLights;
  gEval.mnViewFlags = mPipe.mHostView.mnFlags;
  if (object)
  {
    mfLightObject(object);
    const SVec3 origin = Vec(object->mOrigin);
    for (int a = 0; a < 3; a++)
    {
      const SVec3 axis = Vec(object->mAxes[a]);
      object->mObjLightDir[a] = Dot(mPipe.mObjLight.mDir, axis);
      for (int i = 0; i < mPipe.mnLights; i++)
        mPipe.mLights[i].mObjOrigin[a] = Dot(Vec(mPipe.mLights[i].mOrigin), axis) - Dot(origin, axis);
      gEval.mAmbient[a] = mPipe.mObjLight.mAmbient[a];
      gEval.mDirected[a] = mPipe.mObjLight.mDirected[a];
      gEval.mLightDir[a] = object->mObjLightDir[a];
      gEval.mAmbientByte[a] = (uint8_t)(mPipe.mObjLight.mAmbient[a] > 255.0f ? 255 : mPipe.mObjLight.mAmbient[a]);
    }
    gEval.mAmbientByte[3] = 255;
  }
  else
    for (int i = 0; i < mPipe.mnLights; i++)
      for (int a = 0; a < 3; a++)
        mPipe.mLights[i].mObjOrigin[a] = mPipe.mLights[i].mOrigin[a];
  mfSetObjectMatrix(object);
}
