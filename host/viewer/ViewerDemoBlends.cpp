// The demo's poly blends: objects of the 3D view whose effectors carry a
// PolyBlend or AnimPolyBlend client effect (host/viewer/data/demo.tes). The
// blends that ramp or play once are started again every few seconds.
#include <cmath>
#include <cstring>
#include <vector>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/viewer/ViewerDemo.h"

namespace
{
constexpr float kDepth = 300.0f;  // the plane of the sprites, ahead of the eye
constexpr float kTwoPi = 6.28318530718f;

struct SBlendPlace
{
  const char* mszEffector;
  float mLeft, mUp;      // on the sprites' plane, from the middle of the view
  int mnPalette;
  float mfPeriod;        // seconds between restarts, 0 for none
  bool mbBeam;           // a beam from its start mirrored through the middle
};

const SBlendPlace kPlaces[] = {
    {"demo_blend_glow", 200, 30, 7, 0, false},    {"demo_blend_glow", -200, 30, 11, 0, false},
    {"demo_blend_tilt", 120, -100, 12, 0, false}, {"demo_blend_flash", -240, -150, 0, 2.0f, false},
    {"demo_blend_dawn", 0, -175, 0, 4.0f, false}, {"demo_blend_beam", 150, 190, 9, 0, true},
    {"demo_blend_anim", 0, 150, 0, 1.2f, false},
};
constexpr int kPlaceCount = sizeof(kPlaces) / sizeof(kPlaces[0]);

struct SBlendObjects
{
  CRender3D* mpRenderer = nullptr;
  SRenderObject mObjects[kPlaceCount]{};
};

SBlendObjects gBlends;

void Place(SRenderObject& object, float left, float up)
{
  object.mOrigin[0] = kDepth, object.mOrigin[1] = left, object.mOrigin[2] = up;
}

// Found once per renderer; every object keeps the world's axes, since the
// pipeline draws an object's items with its matrix.
void FindEffectors(CRender3D* renderer)
{
  gBlends.mpRenderer = renderer;
  for (int i = 0; i < kPlaceCount; i++)
  {
    SRenderObject& object = gBlends.mObjects[i];
    object = SRenderObject{};
    object.mpEffector = renderer->mfForName(kPlaces[i].mszEffector, -1, eEfWorldEffect, 0);
    object.mnPalette = (uint8_t)kPlaces[i].mnPalette;
    memset(object.mColor, 255, sizeof(object.mColor));
    for (int a = 0; a < 3; a++)
      object.mAxes[a][a] = 1.0f;
  }
}
}  // namespace

void ViewerPlaceBlends(CRender3D* renderer, float time, std::vector<SRenderObject*>& objects)
{
  if (gBlends.mpRenderer != renderer)
    FindEffectors(renderer);
  for (int i = 0; i < kPlaceCount; i++)
  {
    const SBlendPlace& place = kPlaces[i];
    SRenderObject& object = gBlends.mObjects[i];
    // The glows and the tilted quad bob gently; the beam swings about its
    // middle, its start mirrored through it.
    const float bob = 12.0f * sinf(kTwoPi * (time * 0.3f + (float)i * 0.17f));
    Place(object, place.mLeft, place.mUp + bob);
    if (place.mbBeam)
    {
      const float swing = 40.0f * sinf(kTwoPi * time * 0.2f);
      Place(object, place.mLeft, place.mUp + swing);
      const float start[3] = {kDepth, -place.mLeft, place.mUp - swing};
      memcpy(object.mCamOrigin, start, sizeof(start));
    }
    object.mfStartTime = place.mfPeriod > 0 ? floorf(time / place.mfPeriod) * place.mfPeriod : 0.0f;
    object.mbSeqFinished = 0;
    if (object.mpEffector)
      objects.push_back(&object);
  }
}
