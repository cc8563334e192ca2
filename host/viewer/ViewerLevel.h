// A level flown through: loaded through the plug-in by name as the game
// loads its map, its camera path read from the level's entity text.
#pragma once

#include <string>
#include <vector>

#include "Shared/Interface/ViewRecords.h"
#include "host/viewer/ViewerLights.h"
#include "host/viewer/ViewerPath.h"
#include "host/viewer/ViewerScene.h"

// The maps folder the host must give the plug-in for `file` (set before the
// plug-in is loaded: the package table points at the host's string).
std::string ViewerLevelFolder(const std::string& file);

class CViewerLevel final : public CViewerScene
{
public:
  explicit CViewerLevel(std::string file) : mFile(std::move(file)) {}
  bool mfInit(CHost& host, CRender3D* renderer) override;
  void mfDraw(float time) override;

  // The camera leaves the path for the keyboard and mouse (a window's
  // input): moves along its own axes and turns.
  void mfFly(float forward, float side, float up, float yaw, float pitch);

private:
  // An object for every entity that names a model: an inline model ("*n":
  // doors, lifts) or a model file in the models folder (a mesh), standing
  // at the entity's origin. Files that are not there are left out.
  void mfPlaceModels(const std::vector<SViewerEntity>& entities);
  void mfPlaceTree(const SViewerEntity& entity);
  void mfDrawView(float time);
  void mfDrawInfo(float time);

  std::string mFile;
  CHost* mpHost = nullptr;
  CRender3D* mpRenderer = nullptr;
  CViewerPath mPath;
  SViewerPose mPose{};
  bool mbFree = false;
  SRenderView mView{};
  std::vector<SRenderObject> mObjects;
  std::vector<SRenderObject*> mObjectPointers;
  std::vector<SViewerLight> mLights;
  std::vector<SDynLight> mViewLights;
};
