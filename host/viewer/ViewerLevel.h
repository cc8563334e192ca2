// A level flown through: loaded through the plug-in by name as the game
// loads its map, its camera path read from the level's entity text.
#pragma once

#include <string>
#include <vector>

#include "Shared/Interface/ViewRecords.h"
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
  // An object for every entity that names an inline model ("*n"): doors,
  // lifts, whatever the level built apart from its world.
  void mfPlaceInlineModels(const std::vector<SViewerEntity>& entities);
  void mfDrawView();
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
};
