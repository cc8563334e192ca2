// The light an object is drawn with, found when its first item is drawn:
// the level's light grid (or a fixed light without one) plus the view's
// dynamic lights, as an ambient and a directed colour and a direction.
#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderVars.h"

namespace
{
constexpr float kNoGridLight = 150.0f;
constexpr float kAmbientFloor = 32.0f;
constexpr float kMinLightDistance = 16.0f;

SVec3 Vec(const float* v)
{
  return {v[0], v[1], v[2]};
}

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
  // The level's light grid, blended trilinearly around the origin, takes
  // the place of the fixed light once levels carry one.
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

// The object's lights and light direction in its own axes, for the
// back-end's lighting and shadows; then the back-end's matrix.
void CRender3D::mfSetDrawObject(SRenderObject* object)
{
  mpCurObject = object;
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
