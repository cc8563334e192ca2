// Drawing the queued items: sorted by key, then walked in batches that end
// whenever the effector, the object or the lightmap changes.
#include <cstdio>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Poly2D.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderLog.h"
#include "RenderDll/Common/rendelements/REPoly.h"
#include "RenderDll/Common/rendelements/RendElement.h"

namespace
{
constexpr int kSortPortal = 1;
constexpr int kSortLast = 15;

// What the running batch was started with; -1 before the first.
struct SBatchKey
{
  int mnEffector = -1;
  int mnObject = -1;
  int mnLightmap = -1;
  SLevelFog* mpFog = nullptr;
};

void CheckSortClass(const CEffector* ef)
{
  if (ef && (ef->mnSort < kSortPortal || ef->mnSort > kSortLast))
    HostFatal("ERROR: bad eSort (%d) in Effector '%s'\n", ef->mnSort, ef->mName);
}

// An error leaving the walk names the guard and the effector being drawn.
void UnwindWithEffector(const char* guard, const CEffector* ef)
{
  HostUnwind(guard);
  char note[128];
  snprintf(note, sizeof note, "(Effector: '%s')", ef ? ef->mName : "");
  HostUnwind(note);
}
}  // namespace

SRenderObject* CRender3D::mfObjectByNumber(int number)
{
  const SRenderView& view = mPipe.mHostView;
  const int hostObjects = view.mpObjects && view.mnObjects > 0 ? view.mnObjects : 0;
  if (number < 0 || number >= kKeyWorldObject)
    return nullptr;
  if (number < hostObjects)
    return view.mpObjects[number];
  number -= hostObjects;
  return number < mPipe.mFrameObjects.Num() ? mPipe.mFrameObjects[number] : nullptr;
}

void CRender3D::mfRB_DrawAll(int first, int last)
{
  SRendItem* items = RendItems();
  // Without a render buffer (no display) nothing can be drawn.
  if (!items || last <= first || !mpRB)
    return;
  RendItemsSort(items + first, last - first);
  const CRenderTimer sky(this);
  mfDrawSky();
  RenderLogPrintf(this, " Time 'RenderSky': %d ms\n", sky.mfMilliseconds());
  const CRenderTimer timer(this);
  int start = first;
  if (KeySort(items[first].mnSortKey) == kSortPortal)
    start += mfRenderPortals(items + first, last - first);
  mfWalkItems(items + start, last - start);
  RenderLogPrintf(this, "  Time 'RenderEffectors': %d ms\n", timer.mfMilliseconds());
}

void CRender3D::mfWalkItems(const SRendItem* items, int count)
{
  mPipe.mpCurEffector = nullptr;
  try
  {
    SBatchKey batch;
    for (int i = 0; i < count; i++)
    {
      const uint32_t key = items[i].mnSortKey;
      // The key has no room for the fog volume: the element brings it.
      const SBatchKey next = {KeyEffector(key), KeyObject(key), KeyLightmap(key), items[i].mpElement->mpFog};
      if (next.mnEffector != batch.mnEffector || next.mnObject != batch.mnObject ||
          next.mnLightmap != batch.mnLightmap || next.mpFog != batch.mpFog)
      {
        if (batch.mnEffector >= 0)
          mfRB_End();
        mPipe.mpCurEffector = EffectorForNum(next.mnEffector);
        CheckSortClass(mPipe.mpCurEffector);
        if (next.mnObject != batch.mnObject)
          mfSetDrawObject(mfObjectByNumber(next.mnObject));
        mPipe.mnCurLightmap = next.mnLightmap;
        mfRB_Start(mPipe.mpCurEffector, next.mpFog);
        batch = next;
      }
      items[i].mpElement->mfFillRB();
      mRBStats.mnElements++;
    }
    if (batch.mnEffector >= 0)
      mfRB_End();
    if (batch.mnObject >= 0 && batch.mnObject != kKeyWorldObject)
      mfSetDrawObject(nullptr);
  }
  catch (const char*)
  {
    throw;
  }
  catch (...)
  {
    UnwindWithEffector(mfPipeNames().mszFillEffector, mPipe.mpCurEffector);
    throw;
  }
}

// 2D items are drawn in the order queued unless asked to sort; a batch ends
// only when the effector changes.
int CRender3D::mfFlushItems(int sort)
{
  TGUARD("CRender3D::mfFlushItems")
  for (int i = 0; i < Poly2DCount(); i++)
    mfAddItemAs(-1, REPolyElement(i), EffectorForNum(Poly2DGet(i)->mnEffector), 0, 0);
  SRendItem* items = RendItems();
  const int count = mpRB ? RendItemCount() : 0;
  if (sort)
    RendItemsSort(items, count);
  int effector = -1;
  for (int i = 0; i < count; i++)
  {
    const int next = KeyEffector(items[i].mnSortKey);
    if (next != effector)
    {
      if (effector >= 0)
        mfRB_End();
      mfRB_Start(EffectorForNum(next), nullptr);
      effector = next;
    }
    items[i].mpElement->mfFillRB();
    mRBStats.mnElements++;
  }
  if (effector >= 0)
    mfRB_End();
  mfClearItems();
  return count;
  TUNGUARD
}
