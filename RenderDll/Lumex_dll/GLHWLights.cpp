// Fixed-function lights and materials: the sun and the current object's
// dynamic lights as OpenGL lights, and the light materials of effectors
// drawn by elements that draw themselves.
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRender.h"

namespace
{
// OpenGL guarantees at least eight lights, GL_LIGHT0 to GL_LIGHT7 with consecutive values, so an
// index below this bound can be added to GL_LIGHT0 without asking the driver for its limit.
constexpr int kMaxHWLights = 8;
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Scene-wide ambient light, twice OpenGL's default of 0.2. With the default material's ambient of
// 0.2 it adds 0.4 * 0.2 = 0.08 to each colour channel.
const float kAmbient[4] = {0.4f, 0.4f, 0.4f, 1.0f};

// OpenGL's own defaults for a material.
const SSideMaterial kDefaultMaterial = {
    {0.2f, 0.2f, 0.2f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f};

// OpenGL accepts a shininess from 0 to 128; a value outside is refused and the face keeps its
// earlier one.
void SetSide(GLenum face, const SSideMaterial& m)
{
  gGL.glMaterialfv(face, GL_AMBIENT, m.mAmbient);
  gGL.glMaterialfv(face, GL_DIFFUSE, m.mDiffuse);
  gGL.glMaterialfv(face, GL_SPECULAR, m.mSpecular);
  gGL.glMaterialfv(face, GL_EMISSION, m.mEmission);
  gGL.glMaterialf(face, GL_SHININESS, m.mfShininess);
}
}  // namespace

// Loads one light and switches it on, but leaves GL_LIGHTING to the caller. OpenGL transforms the
// position by the modelview matrix current at this call, so the matrix has to be in place
// beforehand. A fourth component of 0 makes the light directional, 1 makes it a point. An index
// outside 0 to 7 is ignored.
void CRender3DOpenGL::mfSetHWLight(int index, const float* position, const float* diffuse, const float* specular,
                                   float constant, float linear, float quadratic)
{
  if (index < 0 || index >= kMaxHWLights)
    return;
  const GLenum light = GLenum(GL_LIGHT0 + index);
  // The light model belongs to the context and not to one light, so repeating these two calls for
  // each light sets the same state again.
  gGL.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kAmbient);
  gGL.glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  gGL.glLightfv(light, GL_POSITION, position);
  gGL.glLightfv(light, GL_DIFFUSE, diffuse);
  gGL.glLightfv(light, GL_SPECULAR, specular);
  gGL.glLightf(light, GL_CONSTANT_ATTENUATION, constant);
  gGL.glLightf(light, GL_LINEAR_ATTENUATION, linear);
  gGL.glLightf(light, GL_QUADRATIC_ATTENUATION, quadratic);
  gGL.glEnable(light);
  // Remembers which lights were switched on, so that mfEnableLighting(0) can switch off exactly
  // those.
  mnHWLights |= 1 << index;
}

void CRender3DOpenGL::mfEnableLighting(int flag)
{
  if (!flag)
  {
    if (!mnHWLights)
      return;
    gGL.glDisable(GL_LIGHTING);
    // Only the recorded lights are touched: a mask of 0x05 disables lights 0 and 2.
    for (int i = 0; i < kMaxHWLights; i++)
      if (mnHWLights & (1 << i))
        gGL.glDisable(GLenum(GL_LIGHT0 + i));
    mnHWLights = 0;
    return;
  }
  // Light 0 is the sun's place, whether or not there is a sun.
  if (gpCurFlare)
  {
    // The zero in fourth place makes the sun directional, so its distance does not matter and
    // attenuation does not apply.
    const float sun[4] = {mPipe.mSunPoint.x, mPipe.mSunPoint.y, mPipe.mSunPoint.z, 0.0f};
    mfSetHWLight(0, sun, kWhite, kWhite, 1.0f, 0.0f, 0.0f);
  }
  // Slots 1 to 7 are left for dynamic lights, so those after the seventh usable one are dropped in
  // list order.
  int index = 1;
  for (int i = 0; i < mPipe.mnLights && index < kMaxHWLights; i++)
  {
    // The skipped light uses up no slot: with three lights and the detail light at 1, lights 0 and
    // 2 become OpenGL lights 1 and 2.
    if (i == mPipe.mnDetailLight)
      continue;
    const SDynLight& l = mPipe.mLights[i];
    const float position[4] = {l.mObjOrigin[0], l.mObjOrigin[1], l.mObjOrigin[2], 1.0f};
    const float diffuse[4] = {l.mColor[0], l.mColor[1], l.mColor[2], 1.0f};
    // Intensity falls as 1 / (d + 0.1 * d * d): about 0.91 at distance 1 and 0.05 at distance 10.
    mfSetHWLight(index++, position, diffuse, kWhite, 0.0f, 1.0f, 0.1f);
  }
  gGL.glEnable(GL_LIGHTING);
}

// Null means back to the default material with lighting off; otherwise the sides named by meSide
// are loaded and lighting goes on. The second parameter is ignored.
void CRender3DOpenGL::mfSetMaterial(SLightMaterial* material, int)
{
  if (!material)
  {
    // Comes before the defaults are loaded: while colour material is on, the properties it tracks
    // follow the current colour and would not keep the values set here.
    gGL.glDisable(GL_COLOR_MATERIAL);
    SetSide(GL_FRONT_AND_BACK, kDefaultMaterial);
    gGL.glDisable(GL_LIGHTING);
    return;
  }
  if (material->meSide == eLMS_Front || material->meSide == eLMS_Both)
    SetSide(GL_FRONT, material->mFront);
  if (material->meSide == eLMS_Back || material->meSide == eLMS_Both)
    SetSide(GL_BACK, material->mBack);
  gGL.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  gGL.glEnable(GL_COLOR_MATERIAL);
  gGL.glEnable(GL_LIGHTING);
}
