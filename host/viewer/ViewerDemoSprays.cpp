// The demo's particle sprays: each is an object without a model whose
// effector carries a ParticleSpray block (host/viewer/data/demo.tes). The
// objects stay in place from frame to frame, so each spray keeps its
// particles and moves them on once a frame.
#include <cstring>
#include <vector>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/viewer/ViewerDemo.h"

namespace
{
struct SSprayPlace
{
  const char* mEffector;
  float mOrigin[3];  // on the sprites' side of the view: +y left, +z up
};

// A fountain low on the left, streaks falling on the right onto a floor
// below them, embers rising in the middle.
const SSprayPlace kSprays[] = {
    {"demo_fountain", {300.0f, 190.0f, -150.0f}},
    {"demo_rain", {300.0f, -190.0f, 110.0f}},
    {"demo_embers", {300.0f, 0.0f, -170.0f}},
};
constexpr int kSprayCount = sizeof kSprays / sizeof kSprays[0];

SRenderObject gObjects[kSprayCount];
}  // namespace

void ViewerPlaceSprays(CRender3D* renderer, float time, std::vector<SRenderObject*>& objects)
{
  for (int i = 0; i < kSprayCount; i++)
  {
    SRenderObject& object = gObjects[i];
    CEffector* ef = renderer->mfForName(kSprays[i].mEffector, -1, eEfWorldEffect, 0);
    if (object.mpEffector != ef)
    {
      object = SRenderObject{};
      memcpy(object.mOrigin, kSprays[i].mOrigin, sizeof object.mOrigin);
      for (int a = 0; a < 3; a++)
        object.mAxes[a][a] = 1.0f;
      object.mpEffector = ef;
      object.mfStartTime = time;
    }
    objects.push_back(&object);
  }
}
