// Sun-flare groups: the flares drawn along the line from the sun through the
// centre of the screen, and the group the pipeline draws now.
#include <cstring>

#include "RenderDll/Common/Effectors/EfDeclareInternal.h"
#include "Shared/Util/Text.h"

TArray<SFlareGroup*> gFlareGroups;
SFlareGroup* gpCurFlare;

namespace
{
enum ESunFlaresKw { eSF_Flare = 1 };
const SScrKeyword gSunFlaresKeywords[] = {{eSF_Flare, "Flare"}, {0, nullptr}};

enum EFlareKw { eFL_Name = 1, eFL_Location, eFL_Scale, eFL_Color };
const SScrKeyword gFlareKeywords[] = {
    {eFL_Name, "Name"}, {eFL_Location, "Location"}, {eFL_Scale, "Scale"}, {eFL_Color, "Color"}, {0, nullptr}};
const char* const gFlareMissing[] = {
    "", "Missing flare name in system Effector '%s'\n", "Missing Location arg in system Effector '%s'\n",
    "Missing Scale arg in system Effector '%s'\n", "Missing Color arg in system Effector '%s'\n"};

// The flares being read, before they get an array of their own.
struct SFlareDraft
{
  SFlare mFlares[kMaxFlares];
  int mnFlares;
};

// One Flare block; false when a value is missing and the flare is dropped.
bool CompileFlare(CEffector* ef, char* block, SFlare* flare)
{
  memset(flare, 0, sizeof(*flare));
  char texName[kFlareTexNameSize] = "";
  char *name, *data;
  int keyword;
  while (block && (keyword = ScrNextStatement(&block, gFlareKeywords, &name, &data)) > 0)
  {
    char* arg = EfArg(name, data);
    if (!arg)
    {
      HostLog(eLogWarning, gFlareMissing[keyword], ef->mName);
      return false;
    }
    switch (keyword)
    {
      case eFL_Name: TextCopy(texName, arg); break;
      case eFL_Location: flare->mfLocation = ScrGetFloat(arg); break;
      case eFL_Scale: flare->mfScale = ScrGetFloat(arg); break;
      case eFL_Color: EfGetColor(arg, flare->mColor); break;
    }
  }
  flare->mpTexture = texName[0] ? EfLoadTexture(texName, kEfLoadNoMips, 0) : nullptr;
  return true;
}

void ReadFlares(CEffector* ef, char* block, SFlareDraft& draft)
{
  char *name, *data;
  while (block && ScrNextStatement(&block, gSunFlaresKeywords, &name, &data) > 0)
  {
    char* arg = EfArg(name, data);
    if (!arg || !CompileFlare(ef, arg, &draft.mFlares[draft.mnFlares]))
      continue;
    if (++draft.mnFlares == kMaxFlares)
    {
      HostLog(eLogWarning, "Too many flares in system Effector '%s'\n", ef->mName);
      return;
    }
  }
}

// A group as the list holds it (the host sees the group record alone),
// with whether its declaration has been read since its textures were last
// released.
struct SFlareGroupRec
{
  SFlareGroup mGroup;
  bool mbDeclared;
};

SFlareGroupRec* Rec(SFlareGroup* group)
{
  return reinterpret_cast<SFlareGroupRec*>(group);
}

void FreeFlares(SFlareGroup* group)
{
  if (group->mpFlares)
    HostFree(group->mpFlares);
  group->mpFlares = nullptr;
  group->mnFlares = 0;
}

// The group of that name ready for its flares: a new one appended to the
// list, or the existing one, emptied, when its declaration is being read
// again after a release of the textures. Null when the name is declared
// already: the first declaration stays, as the lookup finds the first.
SFlareGroup* TakeGroup(CEffector* ef, const char* name)
{
  char kept[kFlareGroupNameSize];
  TextCopy(kept, name);
  if (SFlareGroup* group = EfFindFlareGroup(kept))
  {
    if (Rec(group)->mbDeclared)
    {
      HostLog(eLogWarning, "SunFlares '%s' is duplicated in Effector '%s' (skipping)\n", kept, ef->mName);
      return nullptr;
    }
    FreeFlares(group);
    Rec(group)->mbDeclared = true;
    return group;
  }
  SFlareGroupRec* rec = static_cast<SFlareGroupRec*>(HostAlloc(sizeof(SFlareGroupRec), "SFlareGroup"));
  memset(rec, 0, sizeof(*rec));
  TextCopy(rec->mGroup.mName, kept);
  rec->mbDeclared = true;
  gFlareGroups.AddElem(&rec->mGroup);
  return &rec->mGroup;
}

template <class T>
T* CopyArray(const T* source, int count, const char* tag)
{
  T* out = static_cast<T*>(HostAlloc(sizeof(T) * (size_t)count, tag));
  memcpy(out, source, sizeof(T) * (size_t)count);
  return out;
}
}  // namespace

SFlareGroup* EfFindFlareGroup(const char* name)
{
  for (int i = 0; i < gFlareGroups.Num(); i++)
    if (TextEqualNoCase(gFlareGroups[i]->mName, name))
      return gFlareGroups[i];
  return nullptr;
}

// A name declared again is skipped, unless the textures were released since
// its declaration was read: then the system effectors are being compiled
// again, and the group takes its flares anew in its place (so `CurFlare`
// stays valid and the list does not grow).
void EfCompileSunFlares(CEffector* ef, const char* name, char* block)
{
  SFlareGroup* group = TakeGroup(ef, name);
  if (!group)
    return;
  SFlareDraft* draft = static_cast<SFlareDraft*>(HostAlloc(sizeof(SFlareDraft), "SFlareDraft"));
  draft->mnFlares = 0;
  ReadFlares(ef, block, *draft);
  if (draft->mnFlares > 0)
  {
    group->mnFlares = draft->mnFlares;
    group->mpFlares = CopyArray(draft->mFlares, draft->mnFlares, "SFlare");
    ef->mFlags |= EF_SUNFLARES;
  }
  HostFree(draft);
}

void EfCompileCurFlare(CEffector* ef, const char* name)
{
  SFlareGroup* group = EfFindFlareGroup(name);
  if (!group)
  {
    HostLog(eLogWarning, "Can't find Global Flare '%s' in Effector '%s' (skipping)!\n", name, ef->mName);
    return;
  }
  gpCurFlare = group;
}

void EfFlaresFreeTextures()
{
  for (int g = 0; g < gFlareGroups.Num(); g++)
  {
    for (int i = 0; i < gFlareGroups[g]->mnFlares; i++)
      gFlareGroups[g]->mpFlares[i].mpTexture = nullptr;
    Rec(gFlareGroups[g])->mbDeclared = false;
  }
}

void EfFreeFlareGroups()
{
  for (int g = 0; g < gFlareGroups.Num(); g++)
  {
    FreeFlares(gFlareGroups[g]);
    HostFree(Rec(gFlareGroups[g]));
  }
  gFlareGroups.Free();
  gpCurFlare = nullptr;
}
