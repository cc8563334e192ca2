// World occlusion: the level's visible leaves are marked for the view, and
// the marked part of its tree is walked with the frustum and the view's
// lights, queuing the faces of the leaves reached.
#include <cstring>

#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderLog.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/RendElement.h"

namespace
{
constexpr float kWorldBoundsStart = 1e30f;
// One bit for each of the four side planes, 1 + 2 + 4 + 8; a set bit means the plane still has to
// be tested.
constexpr int kAllFrustumPlanes = 15;

// The surface's texture is sky: drawn by the sky pass, never as a face.
constexpr int kSurfSky = 4;

// With r_Curves off a curve is no surface, and mfQueueFace then queues nothing for it because its
// last branch leaves curves out.
bool IsSurface(const CREBase& face)
{
  return face.mnType == eREType_FlatSurf || (face.mnType == eREType_Curve && CV_r_Curves.mnValue);
}

// Rounds the area count up to whole bytes, so 9 areas give (9 + 7) >> 3 = 2, and stops at the size
// of mVisAreas, which also sizes the local copy of the mask.
int AreaMaskBytes(const CModelBsp& level)
{
  const int bytes = (level.mnAreas + 7) >> 3;
  return bytes < (int)sizeof SPipeState::mVisAreas ? bytes : (int)sizeof SPipeState::mVisAreas;
}

float PlaneDistance(const SPlane& plane, const float* p)
{
  return plane.mNormal.x * p[0] + plane.mNormal.y * p[1] + plane.mNormal.z * p[2] - plane.mfDist;
}
}  // namespace

void CRender3D::mfOccludeBspWorld()
{
  const CRenderTimer timer(this);
  const int before = RendItemCount();
  // The bounds start inside out, so the first leaf reached replaces both ends; if no leaf is
  // reached they stay that way.
  mPipe.mWorldMins = {kWorldBoundsStart, kWorldBoundsStart, kWorldBoundsStart};
  mPipe.mWorldMaxs = {-kWorldBoundsStart, -kWorldBoundsStart, -kWorldBoundsStart};
  CModel* world = mPipe.mpWorldModel;
  CModelBsp* level = world && world->meKind == eMK_Level ? static_cast<CModelBsp*>(world) : nullptr;
  if (level && level->mNodes.Num())
    mfMarkWorldLeaves(*level);
  if (CV_r_DetailTextures.mnValue && mfHasCombine4() && mPipe.mnLights < kMaxPipeLights)
  {
    // The detail light takes the next free slot, centred on the eye. Its bit has to be in
    // mnAllLights before the walk below hands that mask to the root.
    SDynLight& detail = mPipe.mLights[mPipe.mnLights];
    detail = {};
    for (int a = 0; a < 3; a++)
      detail.mOrigin[a] = mView.mEye[a];
    detail.mfRadius = CV_r_DetailDistance.mfValue;
    detail.mnFlags = kLightNoObjects;
    mPipe.mnAllLights |= 1ull << mPipe.mnLights;
    mPipe.mnDetailLight = mPipe.mnLights++;
  }
  if (level && level->mNodes.Num())
    mfWalkWorld(&level->mNodes[0], kAllFrustumPlanes, mPipe.mnAllLights);
  RenderLogPrintf(this, " Time 'OccludeBspWorld': %d ms (%d RendItems)\n", timer.mfMilliseconds(),
                  RendItemCount() - before);
}

// The marks are made again when the eye's cluster, the level, the area mask
// or r_NoVis changed since they were made, or when the view asks; r_LockPVS
// keeps the level's last marks whatever changed.
void CRender3D::mfMarkWorldLeaves(CModelBsp& level)
{
  if (CV_r_LockPVS.mnValue && mPipe.mpVisWorld == &level)
    return;
  const SLevelLeaf* leaf = level.mfPointInLeaf(&mView.mVisOrigin.x);
  const int cluster = leaf ? leaf->mnCluster : -1;
  const int all = CV_r_NoVis.mnValue || !level.mpVis;
  const uint8_t* areas = mPipe.mHostView.mpAreaMask;
  const int areaBytes = AreaMaskBytes(level);
  uint8_t areaCopy[sizeof mPipe.mVisAreas];
  memset(areaCopy, 0xFF, sizeof areaCopy);
  if (areas)
    memcpy(areaCopy, areas, size_t(areaBytes));
  const bool same = mPipe.mpVisWorld == &level && mPipe.mnVisCluster == cluster && mPipe.mbVisAll == all &&
                    !memcmp(areaCopy, mPipe.mVisAreas, size_t(areaBytes));
  if (same && !(mPipe.mHostView.mnFlags & kViewRecomputeVis))
    return;
  // A new stamp makes the older marks stale at once, since mfWalkWorld follows just the items that
  // carry the current one.
  mPipe.mnVisSet++;
  mPipe.mpVisWorld = &level;
  mPipe.mnVisCluster = cluster;
  mPipe.mbVisAll = all;
  memcpy(mPipe.mVisAreas, areaCopy, sizeof areaCopy);
  if (all)
    level.mfMarkLeaves(nullptr, nullptr, mPipe.mnVisSet);
  else
    level.mfMarkLeaves(level.mfClusterPVS(cluster), areas ? areaCopy : nullptr, mPipe.mnVisSet);
}

// Recurses into the first child and loops on for the second, so the stack grows only with
// first-child steps. The clip bits and light mask go by value, so what the first subtree drops
// does not affect its sibling.
void CRender3D::mfWalkWorld(SLevelTreeItem* item, int clip, uint64_t lightMask)
{
  while (item && item->mnVisFrame == mPipe.mnVisSet)
  {
    if (clip && !CV_r_NoCull.mnValue)
      for (int p = 0; p < 4; p++)
      {
        if (!(clip & (1 << p)))
          continue;
        // Bit 1 means part of the box is in front of the plane, bit 2 that part is behind. A box
        // wholly in front needs no more tests against that plane further down: with p = 1, clip
        // goes from 15 to 13.
        const int side = MathBoxPlaneSide(item->mMins, item->mMaxs, mView.mFrustum[p]);
        if (!(side & 1))
          return;
        if (!(side & 2))
          clip &= ~(1 << p);
      }
    // Contents of -1 mark an inner node and other values a leaf; both casts depend on this.
    if (item->mnContents != -1)
    {
      const SLevelLeaf& leaf = *static_cast<SLevelLeaf*>(item);
      for (int a = 0; a < 3; a++)
      {
        mPipe.mWorldMins[a] = leaf.mMins[a] < mPipe.mWorldMins[a] ? leaf.mMins[a] : mPipe.mWorldMins[a];
        mPipe.mWorldMaxs[a] = leaf.mMaxs[a] > mPipe.mWorldMaxs[a] ? leaf.mMaxs[a] : mPipe.mWorldMaxs[a];
      }
      mfQueueLeafFaces(leaf.mpFirstFace, leaf.mnFaces, lightMask);
      return;
    }
    const SLevelNode& node = *static_cast<SLevelNode*>(item);
    // A light goes to each side its sphere can touch. With radius 200, a distance of 50 sets both
    // bits, 300 sets front alone and -300 back alone.
    uint64_t front = 0, back = 0;
    for (int i = 0; i < mPipe.mnLights; i++)
    {
      const uint64_t bit = 1ull << i;
      if (!(lightMask & bit))
        continue;
      const SDynLight& light = mPipe.mLights[i];
      const float d = PlaneDistance(*node.mpPlane, light.mOrigin);
      if (d >= -light.mfRadius)
        front |= bit;
      if (d < light.mfRadius)
        back |= bit;
    }
    mfWalkWorld(node.mpChildren[0], clip, front);
    item = node.mpChildren[1];
    lightMask = back;
  }
}

void CRender3D::mfQueueLeafFaces(SLevelSurface* const* faces, int count, uint64_t lightMask)
{
  for (int i = 0; i < count; i++)
    if (faces[i])
      mfQueueFace(faces[i]->mpElement, lightMask);
}

void CRender3D::mfQueueLeafFaces(CREBase* const* faces, int count, uint64_t lightMask)
{
  for (int i = 0; i < count; i++)
    mfQueueFace(faces[i], lightMask);
}

void CRender3D::mfQueueFace(CREBase* face, uint64_t lightMask)
{
  // The view number grows with each mfRenderView call, so a face listed by several leaves passes
  // once per view, with the light mask of the first leaf that reaches it.
  if (!face || face->mnViewStamp == mPipe.mnViewNum)
    return;
  face->mnViewStamp = mPipe.mnViewNum;
  if (face->mnSurfFlags & kSurfSky)
  {
    mPipe.mnSkyFrame = mPipe.mnRenderFrame;
    return;
  }
  if (IsSurface(*face))
  {
    // The lights that reached the element are gathered over one frame.
    if (face->mnFrame != mPipe.mnRenderFrame)
      face->mnLightMask = 0;
    face->mnFrame = mPipe.mnRenderFrame;
    face->mnLightMask |= lightMask;
    // The mask is stored before this test, so a culled face still records the lights that reached
    // it.
    if (face->mfCullTest(nullptr))
      return;
    const uint64_t lit = face->mfApplyDynLights(lightMask);
    mfAddItemAs(-1, face, face->mpEffector, face->mnLightmap, lit != 0);
  }
  else if (face->mnType == eREType_ClientEffect)
  {
    if (!face->mfCullTest(nullptr))
      mfAddItemAs(-1, face, face->mpEffector, 0, 0);
  }
  else if (face->mnType != eREType_Curve)
    face->mfAddToList();
}
