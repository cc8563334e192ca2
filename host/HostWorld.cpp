#include "host/HostWorld.h"

#include <cstring>

#include "Shared/Util/Text.h"

CHostWorld::CHostWorld()
{
  // Added before any other material, so "default" has index 0.
  mfFindMaterial("default", 1);
}

void CHostWorld::mfSyncMaterialList()
{
  mMaterials.clear();
  for (auto& material : mMaterialStore)
    mMaterials.push_back(material.get());
  // Refilling the vector can move its storage, so the published pointer and count are renewed
  // after every addition.
  mpMaterialList = mMaterials.data();
  mnMaterials = (int)mMaterials.size();
}

SHostMaterial* CHostWorld::mfFindMaterial(const char* name, int create)
{
  if (!name)
    return nullptr;
  for (auto& material : mMaterialStore)
    if (TextEqualNoCase(material->mszName, name))
      return material.get();
  if (!create)
    return nullptr;
  auto material = std::make_unique<SHostMaterial>();
  // The size before the insertion is the new material's position in the store.
  material->mnIndex = (int)mMaterialStore.size();
  TextCopy(material->mszName, name);
  material->mfFriction = 1.0f;
  mMaterialStore.push_back(std::move(material));
  mfSyncMaterialList();
  return mMaterialStore.back().get();
}

void CHostWorld::mfSetLightStyle(int style, const char* pattern)
{
  mLightStyles[style] = pattern ? pattern : "";
}

int CHostWorld::mfFindSound(const char* name, int flag)
{
  if (!name || !*name)
    return 0;
  for (size_t i = 0; i < mSounds.size(); i++)
    if (TextEqualNoCase(mSounds[i].c_str(), name))
      return (int)i + 1;
  mSounds.push_back(name);
  return (int)mSounds.size();
}

void CHostWorld::mfObjectNotify(int previous, int value)
{
  mNotices.emplace_back(previous, value);
}

STraceResult* CHostWorld::mfTrace(STraceResult* result, const float* start, const float* end)
{
  mnTraces++;
  memset(result, 0, sizeof(*result));
  // A fraction of 1 means the whole path is clear; the other fields stay zero.
  result->mfFraction = 1.0f;
  return result;
}

int CHostWorld::mfBoxHull(const float* mins, const float* maxs)
{
  return 0;
}
