// What the host knows of its world as the renderer asks for it: materials,
// light styles, sounds, client-object notices and traces. No level is loaded
// by this host yet, so traces hit nothing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Interface/HostMaterial.h"
#include "Shared/Interface/PackageInterface.h"

class CHostWorld
{
public:
  CHostWorld();

  // Materials: the first is the default material; the list pointer moves
  // when the list grows, as the renderer expects.
  SHostMaterial* mfFindMaterial(const char* name, int create);
  std::vector<std::unique_ptr<SHostMaterial>> mMaterialStore;
  std::vector<void*> mMaterials;
  void** mpMaterialList = nullptr;
  int mnMaterials = 0;

  void mfSetLightStyle(int style, const char* pattern);
  std::map<int, std::string> mLightStyles;

  int mfFindSound(const char* name, int flag);
  std::vector<std::string> mSounds;  // handle = index + 1

  void mfObjectNotify(int previous, int value);
  std::vector<std::pair<int, int>> mNotices;

  STraceResult* mfTrace(STraceResult* result, const float* start, const float* end);
  int mfBoxHull(const float* mins, const float* maxs);
  int mnTraces = 0;

private:
  void mfSyncMaterialList();
};
