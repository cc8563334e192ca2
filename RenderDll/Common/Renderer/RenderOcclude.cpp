// Occlusion: what of the view's objects and polygons is queued as render
// items for the view, and the frustum tests the world walk shares.
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "RenderDll/Common/Models/Model.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Poly2D.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBoxSide.h"
#include "RenderDll/Common/Renderer/RenderLog.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/REPoly.h"
#include "RenderDll/Common/rendelements/RendElement.h"

namespace
{
constexpr float kSunHeight = 2000.0f;

// Vertex 0 seeds both corners and the loop widens them from vertex 1, so the polygon must have at
// least one vertex.
void PolyBounds(const SPoly2D& poly, SVec3& mins, SVec3& maxs)
{
  mins = maxs = {poly.mVerts[0].mfX, poly.mVerts[0].mfY, poly.mVerts[0].mfZ};
  for (int i = 1; i < poly.mnVerts; i++)
  {
    const SVec3 p = {poly.mVerts[i].mfX, poly.mVerts[i].mfY, poly.mVerts[i].mfZ};
    for (int a = 0; a < 3; a++)
    {
      mins[a] = p[a] < mins[a] ? p[a] : mins[a];
      maxs[a] = p[a] > maxs[a] ? p[a] : maxs[a];
    }
  }
}
}  // namespace

// Bit 1 of MathBoxPlaneSide: some of the box is on the inner side.
bool ViewModelHidden(const SRenderObject& object, const SViewState& view)
{
  if (!(object.mnFlags & kObjViewModel))
    return false;
  return !CV_r_Hand.mnValue || view.mbPortal || view.mbMirror;
}

// One plane with the whole box behind it is enough to reject. A box that passes each plane
// separately counts as in view even if it lies just outside a corner of the frustum, so the test
// may keep too much.
bool RenderBoxInView(const SViewState& view, const SVec3& mins, const SVec3& maxs)
{
  for (const SPlane& plane : view.mFrustum)
    if (!(MathBoxPlaneSide(mins, maxs, plane) & 1))
      return false;
  return true;
}

// Same walk as RenderBoxInView, but it also tells a box wholly inside from one that is cut, using
// the ERenderSphereSide values.
int RenderBoxSide(const SViewState& view, const SVec3& mins, const SVec3& maxs)
{
  int side = eSphere_Inside;
  for (const SPlane& plane : view.mFrustum)
  {
    const int s = MathBoxPlaneSide(mins, maxs, plane);
    if (!(s & 1))
      return eSphere_Outside;
    // No early return here: a later plane may still put the box outside.
    if (s & 2)
      side = eSphere_Crossing;
  }
  return side;
}

int RenderSphereInView(const SViewState& view, const SVec3& centre, float radius)
{
  int side = eSphere_Inside;
  for (const SPlane& plane : view.mFrustum)
  {
    // Signed distance of the centre from the plane, positive inside. With radius 10, a distance of
    // -12 is outside, 4 is crossing and 10 is inside.
    const float d = Dot(plane.mNormal, centre) - plane.mfDist;
    if (d < -radius)
      return eSphere_Outside;
    if (d < radius)
      side = eSphere_Crossing;
  }
  return side;
}

// Takes the object number from mnCurObject, so that must be set before a model or effect queues
// its items.
bool CRender3D::mfAddRendItem(CREBase* element, CEffector* ef, int lightmap, int dynLight)
{
  return mfAddItemAs(mPipe.mnCurObject, element, ef, lightmap, dynLight);
}

bool CRender3D::mfAddItemAs(int object, CREBase* element, CEffector* ef, int lightmap, int dynLight)
{
  if (!element || !ef)
    return false;
  // The effector supplies the sort class and slot. False means the item was not queued, either for
  // a null argument or because RendItemAdd refused it.
  return RendItemAdd(element, ef->mnSort, ef->mnSlot, object, lightmap, dynLight) == eRIR_None;
}

void CRender3D::mfTakeViewLights(const SRenderView& view)
{
  int count = view.mpLights ? view.mnLights : 0;
  // Clamped to 0..32, which leaves the last slot of mLights free for the detail pass's light.
  count = count < 0 ? 0 : (count > kMaxViewLights ? kMaxViewLights : count);
  for (int i = 0; i < count; i++)
    mPipe.mLights[i] = view.mpLights[i];
  mPipe.mnLights = count;
  mPipe.mnDetailLight = -1;
  // One bit per light: 3 lights give ~0 >> 61 = 7. Zero lights are handled apart because shifting
  // a 64-bit value by 64 is undefined.
  mPipe.mnAllLights = count ? (~0ull >> (64 - count)) : 0;
}

void CRender3D::mfOccludeObjects()
{
  if (!CV_r_DrawObjects.mnValue)
    return;
  const CRenderTimer timer(this);
  const int before = RendItemCount();
  SRenderObject* const saved = mPipe.mpCurObject;
  const SRenderView& view = mPipe.mHostView;
  const int hostObjects = view.mpObjects && view.mnObjects > 0 ? view.mnObjects : 0;
  // Models may add objects while they occlude; they follow the view's.
  for (int i = 0; i < hostObjects + mPipe.mFrameObjects.Num(); i++)
  {
    SRenderObject* object = i < hostObjects ? view.mpObjects[i] : mPipe.mFrameObjects[i - hostObjects];
    if (!object)
      continue;
    // Host objects take the first numbers and frame objects follow: with 10 host objects, the
    // first frame object is number 10. Null entries still use up their number.
    mPipe.mnCurObject = i;
    mfOccludeObject(object);
  }
  mPipe.mpCurObject = saved;
  // Back to the world's number, so items queued after this are not credited to the last object.
  mPipe.mnCurObject = -1;
  RenderLogPrintf(this, " Time 'OccludeObjects': %d ms (%d RendItems)\n", timer.mfMilliseconds(),
                  RendItemCount() - before);
}

void CRender3D::mfOccludeObject(SRenderObject* object)
{
  CEffector* ef = object->mpEffector;
  CREBase* effect = ef ? ef->mpClientEffect : nullptr;
  // The viewer object is recorded and its model is not queued. Its client effect is prepared and
  // queued without a cull test, and not at all in portal views.
  if (object->mnFlags & kObjViewer)
  {
    mPipe.mpViewer = object;
    if (effect && !mView.mbPortal)
    {
      effect->mfPrepare(object);
      mfAddRendItem(effect, ef, 0, 0);
    }
    return;
  }
  if (object->mnFlags & kObjSunLit)
  {
    // The object's x and y are offsets from the eye and its z is ignored: eye (100, 50, 30) and
    // origin (500, 0, 0) give (600, 50, 2030).
    mPipe.mSunPoint = {object->mOrigin[0] + mView.mEye.x, object->mOrigin[1] + mView.mEye.y,
                       mView.mEye.z + kSunHeight};
    MathNormalizeTo(mPipe.mSunPoint, mPipe.mLightDir);
  }
  mPipe.mpCurObject = object;
  // A negative number is past the list as much as one at its end. Model 0
  // is never drawn, so an object without a model (one that only carries a
  // client effect) is not warned about when no level fills that slot.
  const int model = object->mnModel;
  if (model >= 0 && model < gModels.Num())
  {
    if (model != 0 && gModels[model])
    {
      // Set before mfOcclude, as mpCurObject is above, so the pipe state names this model and
      // object while items are queued.
      mPipe.mpCurModel = gModels[model];
      mPipe.mpCurModel->mfOcclude();
    }
  }
  else if (model != 0)
    HostLog(eLogWarning, "Model number: %d (> %d\n", model, gModels.Num());
  // Reached whatever the model number was, so an effect is still queued for an object with model 0
  // or a number out of range.
  if (effect && !effect->mfCullTest(object))
    mfAddRendItem(effect, ef, 0, 0);
}

void CRender3D::mfOccludePolys()
{
  for (int i = 0; i < Poly2DCount(); i++)
  {
    const SPoly2D* poly = Poly2DGet(i);
    SVec3 mins, maxs;
    PolyBounds(*poly, mins, maxs);
    gPolyListStats.mnCullTests++;
    // Polygons belong to no object, hence -1. One whose effector number finds no effector is
    // dropped by mfAddItemAs.
    if (RenderBoxInView(mView, mins, maxs))
      mfAddItemAs(-1, REPolyElement(i), EffectorForNum(poly->mnEffector), 0, 0);
  }
}
