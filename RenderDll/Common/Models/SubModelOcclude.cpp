// A level's inline model ("*n") drawn as an object: the host places a door
// or a lift by the object's matrix; its faces are stored where the level was
// built, so an object at the origin draws it in place.
#include <cstdlib>

#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelKinds.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/rendelements/RendElement.h"

namespace
{
constexpr int kSurfSky = 4;

bool IsIdentity(const SRenderObject& object)
{
  for (int a = 0; a < 3; a++)
    for (int b = 0; b < 3; b++)
      if (object.mAxes[a][b] != (a == b ? 1.0f : 0.0f))
        return false;
  return true;
}

// The sub-model's box where the object puts it: moved by the origin, or,
// for a turned object, the cube its radius sweeps around the origin.
bool InView(const SViewState& view, const SLevelModel& model, const SRenderObject& object)
{
  SVec3 mins, maxs;
  const bool turned = !IsIdentity(object);
  for (int a = 0; a < 3; a++)
  {
    mins[a] = object.mOrigin[a] + (turned ? -model.mfRadius : model.mMins[a]);
    maxs[a] = object.mOrigin[a] + (turned ? model.mfRadius : model.mMaxs[a]);
  }
  return RenderBoxInView(view, mins, maxs);
}
}  // namespace

void CModelSub::mfOcclude()
{
  const CModelBsp* world = gpCurWorld;
  CRender3D* r = gRenderer;
  const int number = atoi(mszName + 1);
  if (!world || !r || !r->mPipe.mpCurObject || number <= 0 || number >= world->mSubModels.Num())
    return;
  const SLevelModel& model = world->mSubModels[number];
  if (!InView(r->mView, model, *r->mPipe.mpCurObject))
    return;
  for (int i = 0; i < model.mnSurfaces; i++)
  {
    CREBase* face = world->mSurfaces[model.mnFirstSurface + i].mpElement;
    if (face && !(face->mnSurfFlags & kSurfSky))
      r->mfAddRendItem(face, face->mpEffector, face->mnLightmap, 0);
  }
}
