/*
 * Loads a level through the plug-in's package table, fills it with objects and lights from its
 * entity text, and draws it from a moving camera. mfInit does the loading and placing once; after
 * that the object list must not grow, because the view uses pointers into it. Each mfDraw takes
 * the pose from the path until the first mfFly call, then keeps the pose that mfFly changes. The
 * pose goes into a fresh view record for rendering, and the info line reads results back from that
 * record.
 */
#include "host/viewer/ViewerLevel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/Host.h"

namespace
{
constexpr float kDegToRad = 0.01745329252f;
constexpr float kFovX = 90.0f;
constexpr int kClearColourAndDepth = 3;

// Cuts after the last slash of either kind: "maps/a.bsp" gives "a.bsp", and a path without a slash
// is returned whole.
std::string NameOf(const std::string& path)
{
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The level record the plug-in published in its model list; the entity text
// is the level's own copy, as the loader kept it.
const CModelBsp* LevelRecord(const CHost& host, int number)
{
  const SPackageInterface& table = host.mTable;
  if (number <= 0 || !table.mppModels || !table.mpnModels || number >= *table.mpnModels)
    return nullptr;
  CModel* model = (*table.mppModels)[number];
  return model && model->meKind == eMK_Level && model->mbValid ? static_cast<const CModelBsp*>(model) : nullptr;
}
}  // namespace

// The counterpart of NameOf: "maps/a.bsp" gives "maps", and a bare file name gives the current
// folder.
std::string ViewerLevelFolder(const std::string& file)
{
  const size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

bool CViewerLevel::mfInit(CHost& host, CRender3D* renderer)
{
  mpHost = &host;
  mpRenderer = renderer;
  const std::string name = NameOf(mFile);
  // The plug-in is asked for the bare name, because the folder part reaches it separately through
  // the host's maps folder.
  const CModelBsp* level = LevelRecord(host, host.mTable.mfnModelNumber(name.c_str()));
  if (!level)
  {
    fprintf(stderr, "tavroview: cannot load the level %s\n", mFile.c_str());
    return false;
  }
  const std::vector<SViewerEntity> entities = ViewerParseEntities(level->mpObjects);
  mfPlaceModels(entities);
  mLights = ViewerFindLights(entities);
  // A missing path is reported but does not fail the start; only a missing level does.
  if (!mPath.mfBuild(entities))
    fprintf(stderr, "tavroview: %s has no path_point or info_player_start: the camera stays at the origin\n",
            mFile.c_str());
  printf("level %s: %d surfaces, %d leaves, %d clusters, %d lightmaps, %zu models placed, %zu dynamic lights; "
         "camera path of %d points\n",
         name.c_str(), level->mSurfaces.Num(), level->mLeaves.Num(), level->mnClusters, level->mnLightmaps,
         mObjects.size(), mLights.size(), mPath.mfPoints());
  return true;
}

void CViewerLevel::mfPlaceModels(const std::vector<SViewerEntity>& entities)
{
  mObjects.clear();
  for (const SViewerEntity& entity : entities)
  {
    if (entity.mfValue("classname") == "misc_tree")
    {
      mfPlaceTree(entity);
      continue;
    }
    const std::string& model = entity.mfValue("model");
    // A name starting with '*' needs at least one more character and has no file to look for.
    // Other names must open under the models folder before the plug-in is asked for them.
    if (model.empty() || (model[0] == '*' ? model.size() < 2 : !std::ifstream(mpHost->mModelsPath + "/" + model)))
    {
      if (!model.empty())
        fprintf(stderr, "tavroview: no model '%s' in %s: left out\n", model.c_str(), mpHost->mModelsPath.c_str());
      continue;
    }
    const int number = mpHost->mTable.mfnModelNumber(model.c_str());
    if (number <= 0)
      continue;
    // An inline model is placed once; a later entity naming it (a camera)
    // adds its keys to that object.
    SRenderObject* placed = nullptr;
    // Only inline models are shared: two entities naming "*3" end up in one object, while two
    // naming the same mesh file get one each.
    for (SRenderObject& other : mObjects)
      if (model[0] == '*' && other.mnModel == number)
        placed = &other;
    if (!placed)
    {
      // The pointer into the vector is good only until the next insertion, so it is used within
      // this pass and not kept.
      placed = &mObjects.emplace_back();
      placed->mnModel = number;
      for (int a = 0; a < 3; a++)
        placed->mAxes[a][a] = 1.0f;
    }
    // Without an origin key the object keeps the position it has: that of a new object, or the one
    // an earlier entity gave it.
    entity.mfVector("origin", placed->mOrigin);
    // A screen showing what a camera elsewhere sees: the view from the
    // camera's origin, turned "camera_speed" degrees a second.
    if (entity.mfVector("camera_origin", placed->mCamOrigin))
    {
      placed->mnFlags |= kObjCamera;
      entity.mfVector("camera_angles", placed->mCamAngles);
      placed->mnRotateSpeed = atoi(entity.mfValue("camera_speed").c_str());
    }
  }
  // Pointers are collected in a second pass because growing mObjects moves its elements. Code that
  // adds objects later must rebuild this list.
  mObjectPointers.clear();
  for (SRenderObject& object : mObjects)
    mObjectPointers.push_back(&object);
}

// A tree is an object without a model whose effector grows the tree.
void CViewerLevel::mfPlaceTree(const SViewerEntity& entity)
{
  const std::string& name = entity.mfValue("effector");
  CEffector* ef = name.empty() ? nullptr : mpRenderer->mfForName(name.c_str(), -1, eEfWorldEffect, 0);
  // An effector that exists but carries no client effect is turned away as well, since there would
  // be nothing to grow a tree from.
  if (!ef || !ef->mpClientEffect)
  {
    fprintf(stderr, "tavroview: misc_tree without a tree effector ('%s'): left out\n", name.c_str());
    return;
  }
  SRenderObject object{};
  entity.mfVector("origin", object.mOrigin);
  for (int a = 0; a < 3; a++)
    object.mAxes[a][a] = 1.0f;
  object.mpEffector = ef;
  mObjects.push_back(object);
}

// Takes the camera off the path for good, as nothing here clears mbFree. The turn is applied
// first, so the move already follows the new direction.
void CViewerLevel::mfFly(float forward, float side, float up, float yaw, float pitch)
{
  mbFree = true;
  mPose.mAngles[1] += yaw;
  // The limit keeps the view short of straight up or down, where the forward direction would lose
  // its horizontal part. A pitch of 80 turned by 20 stops at 89.
  mPose.mAngles[0] = fmaxf(-89.0f, fminf(89.0f, mPose.mAngles[0] + pitch));
  const float y = mPose.mAngles[1] * kDegToRad, p = mPose.mAngles[0] * kDegToRad;
  // Positive pitch looks down: 30 degrees gives a z of -0.5. With both angles 0, forward is +x and
  // left is +y.
  const float dir[3] = {cosf(p) * cosf(y), cosf(p) * sinf(y), -sinf(p)};
  const float left[3] = {-sinf(y), cosf(y), 0.0f};
  for (int a = 0; a < 3; a++)
    mPose.mEye[a] += dir[a] * forward + left[a] * side;
  // Up is along the world's z axis whatever the pitch, unlike forward.
  mPose.mEye[2] += up;
}

void CViewerLevel::mfDrawView(float time)
{
  CRender3D* r = mpRenderer;
  mView = SRenderView{};
  mView.mnWidth = r->mnWidth;
  mView.mnHeight = r->mnHeight;
  mView.mfFovX = kFovX;
  // Derives the vertical angle from the horizontal 90 degrees and the screen's shape: 640 by 480
  // gives 2 * atan(0.75), about 73.7 degrees.
  mView.mfFovY = 2.0f * atanf(tanf(kFovX * 0.5f * kDegToRad) * (float)r->mnHeight / (float)r->mnWidth) / kDegToRad;
  for (int a = 0; a < 3; a++)
  {
    mView.mEye[a] = mPose.mEye[a];
    mView.mAngles[a] = mPose.mAngles[a];
  }
  mView.mnObjects = (int32_t)mObjectPointers.size();
  mView.mpObjects = mObjectPointers.data();
  // The lights for this time are worked out before their count and address are taken, since the
  // call may resize the vector.
  ViewerLightsAt(mLights, time, mViewLights);
  mView.mnLights = (int32_t)mViewLights.size();
  mView.mpLights = mViewLights.data();
  r->mfRenderFrame(&mView);
}

// Must follow mfDrawView, which resets the view record and renders with it; called earlier, it
// would show the previous frame's visible set. Text beyond 127 characters is cut off.
void CViewerLevel::mfDrawInfo(float time)
{
  char line[128];
  // The curves' vertices show their level of detail changing with distance.
  snprintf(line, sizeof line, "t = %.2f s  eye %.0f %.0f %.0f  yaw %.0f  visible set %d  curve verts %d", time,
           mPose.mEye[0], mPose.mEye[1], mPose.mEye[2], mPose.mAngles[1], mView.mnVisSet,
           mpRenderer->mRBStats.mnCurveVerts);
  mpRenderer->mfSetFont(0);
  mpHost->mnTextX = 8;
  mpHost->mnTextY = 8;
  mpRenderer->mfPrintText(line, 0, 1);
}

void CViewerLevel::mfDraw(float time)
{
  // While on the path mPose is replaced every frame, so the first mfFly starts from where the path
  // camera last stood.
  if (!mbFree)
    mPose = mPath.mfPose(time);
  mpRenderer->mfClearScreen(0.0f, 0.0f, 0.0f, 1.0f, kClearColourAndDepth);
  mfDrawView(time);
  mfDrawInfo(time);
  mpRenderer->mfFlushItems(0);
}
