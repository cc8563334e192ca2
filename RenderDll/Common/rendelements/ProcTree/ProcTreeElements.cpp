// The tree in the frame: the object pass that tests it against the view and
// queues its two elements, the elements' fill (they draw the batch
// themselves), and the counters of the status report.
#include <cstring>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBoxSide.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "RenderDll/Common/Renderer/RenderPipe.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "RenderDll/Common/rendelements/ProcTree/ProcTree.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
// A null object gives the zero vector, so the tree is then tested where its own space puts it.
SVec3 OriginOf(const SRenderObject* object)
{
  return object ? SVec3{object->mOrigin[0], object->mOrigin[1], object->mOrigin[2]} : SVec3{};
}
}  // namespace

void* CRETreePart::operator new(size_t size, const char* tag)
{
  return REClientAlloc(size, tag);
}

void CRETreePart::operator delete(void* block)
{
  REClientFree(block);
}

// By the time this base destructor runs the derived part is gone and mfVertCount and mfIndexCount
// are pure virtual again, so mfFreeTreePart must not call them on this element.
CRETreePart::~CRETreePart()
{
  if (mnPrebuilt && gRenderer)
    gRenderer->mfFreeTreePart(this);
}

// A batch holds one drawer: anything already in it is drawn first.
void CRETreePart::mfFillRB()
{
  CRender3D* r = gRenderer;
  if (!r || !r->mpRB)
    return;
  SRenderBuffer& rb = *r->mpRB;
  // Being the drawer already is no reason to flush, but ordinary indices in the buffer are, since
  // mpDirect stands for the whole batch.
  if ((rb.mpDirect && rb.mpDirect != this) || rb.mnIndices)
  {
    // Effector and fog are read before the batch is ended, so that the new one starts with the
    // same pair.
    CEffector* ef = rb.mpEffector;
    SLevelFog* fog = rb.mpFog;
    r->mfRB_End();
    r->mfRB_Start(ef, fog);
  }
  // Only the pointer goes into the buffer, so the element has to outlive the batch.
  rb.mpDirect = this;
  r->mRBStats.mnVerts += mfVertCount();
  r->mRBStats.mnIndices += mfIndexCount();
  gTreeStats.mnVerts += mfVertCount();
  gTreeStats.mnIndices += mfIndexCount();
}

void CRETreePart::mfDraw(CEffector*, SEfLayer* layer)
{
  if (gRenderer)
    gRenderer->mfDrawTreePart(this, layer);
}

void* CProcTree::operator new(size_t size)
{
  return REClientAlloc(size, "new CProcTree");
}

void CProcTree::operator delete(void* block)
{
  REClientFree(block);
}

// The root node draws its value at once, so constructing a tree moves the process-wide generator
// one step on.
CProcTree::CProcTree() : CREBase(kREProcTree)
{
  mpRandom = STreeRandom::mfNew();
}

CProcTree::~CProcTree()
{
  // Deleting the elements also hands back their prebuilt geometry through ~CRETreePart; the
  // effectors they point to are left alone.
  delete mpLeaves;
  delete mpBranches;
  STreeRandom::mfFree(mpRandom);
}

// Tests the bounding sphere first and the box only when the sphere crosses the edge of the view.
// The counters therefore add up: of 10 calls with 3 spheres outside, 5 inside and 2 crossing, one
// of whose boxes is outside, 6 trees are rendered.
int CProcTree::mfObjectPass(SRenderObject* object, int)
{
  CRender3D* r = gRenderer;
  if (!CV_r_Trees.mnValue || !r || !mpLeaves || !mpBranches)
    return 1;
  gTreeStats.mnOccludeCalls++;
  const SVec3 origin = OriginOf(object);
  // Bounds are only shifted by the origin: a centre of (0, 0, 50) with the object at (100, 0, 0)
  // is tested at (100, 0, 50). An object's rotation or scale has no effect here.
  const int sphere = RenderSphereInView(r->mView, mCentre + origin, mfRadius);
  if (sphere == eSphere_Outside)
  {
    gTreeStats.mnSphereOut++;
    return 1;
  }
  if (sphere == eSphere_Crossing)
  {
    gTreeStats.mnSphereClip++;
    const int box = RenderBoxSide(r->mView, mMins + origin, mMaxs + origin);
    if (box == eSphere_Outside)
    {
      gTreeStats.mnBoxOut++;
      return 1;
    }
    (box == eSphere_Inside ? gTreeStats.mnBoxIn : gTreeStats.mnBoxClip)++;
  }
  else
    gTreeStats.mnSphereIn++;
  gTreeStats.mnRenderTrees++;
  // Leaves and bark are queued as separate items because each has an effector of its own.
  r->mfAddRendItem(mpLeaves, mpLeaves->mpEffector, 0, 0);
  r->mfAddRendItem(mpBranches, mpBranches->mpEffector, 0, 0);
  return 0;
}

void TreeStatusLines(TfnStatusLine print, void* context)
{
  const STreeStats& s = gTreeStats;
  const SStatusLine lines[] = {{"Num Indices: %i\n", s.mnIndices},
                               {"Num Verts: %i\n", s.mnVerts},
                               {"BBox Clip: %i\n", s.mnBoxClip},
                               {"BBox In: %i\n", s.mnBoxIn},
                               {"BBox Out: %i\n", s.mnBoxOut},
                               {"Sphere Clip: %i\n", s.mnSphereClip},
                               {"Sphere In: %i\n", s.mnSphereIn},
                               {"Sphere Out: %i\n", s.mnSphereOut},
                               {"Num Render Trees: %i\n", s.mnRenderTrees},
                               {"Num BSP Occlude Trees: %i\n", s.mnOccludeCalls}};
  PrintStatusLines(lines, "\nTrees status info:\n", print, context);
}
