// Additive glows at the view's dynamic lights: a disc facing the eye, bright
// at the centre and black at the rim, added to what is behind it.
#include <cmath>

#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

namespace
{
constexpr int kStateGlow = 0x22;  // ONE, ONE
constexpr float kGlowRadius = 0.35f;
constexpr float kGlowBrightness = 0.2f;
constexpr int kRimSteps = 16;
constexpr float kTwoPi = 6.28318531f;
}  // namespace

void CRender3DOpenGL::mfDrawGlows()
{
  GLTexSelectUnit(this, 0);
  gGL.glDisable(GL_TEXTURE_2D);
  gGL.glShadeModel(GL_SMOOTH);
  mfState(kStateGlow);
  for (int i = 0; i < mPipe.mnLights; i++)
  {
    const SDynLight& light = mPipe.mLights[i];
    // Lights with flags (the detail light, lights that light no objects)
    // have no glow; neither has a light of no size.
    if (light.mnFlags || !(light.mfRadius > 0.0f))
      continue;
    const float r = light.mfRadius * kGlowRadius;
    const SVec3 origin = Vec(light.mOrigin);
    const SVec3 centre = origin - mView.mForward * r;
    gGL.glBegin(GL_TRIANGLE_FAN);
    gGL.glColor3f(light.mColor[0] * kGlowBrightness, light.mColor[1] * kGlowBrightness,
                  light.mColor[2] * kGlowBrightness);
    gGL.glVertex3f(centre.x, centre.y, centre.z);
    gGL.glColor3f(0.0f, 0.0f, 0.0f);
    for (int k = kRimSteps; k >= 0; k--)
    {
      const float a = float(k) * kTwoPi / float(kRimSteps);
      const SVec3 p = origin + (mView.mLeft * -std::cos(a) + mView.mUp * std::sin(a)) * r;
      gGL.glVertex3f(p.x, p.y, p.z);
    }
    gGL.glEnd();
  }
  gGL.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  gGL.glEnable(GL_TEXTURE_2D);
  mfState(kStateDepthWrite);
}
