// The effector table: allocation of ordinary slots and copy slots, lookup
// by name with lightmap templates, copies, deletion and clearing.
#include <cstring>
#include <new>

#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "Shared/Util/Text.h"

namespace
{
// Keeps the table gpEffectors, in which ordinary effectors are counted by gnEffectors and copies
// take slots from mnFirstCopy on. A lookup returns a matching record, or else allocates one and
// fills it from a same-named record with another lightmap, from its script, or from a plain
// texture. EfAlloc enters a record in the table before its caller fills it in. Deleting leaves a
// hole that a later lookup can reuse, while clearing empties the whole table.
int DrawKind(int efClass)
{
  if (efClass == eEfPicture)
    return 4;
  if (efClass == eEfMotion)
    return CV_r_MotModelRenderType.mnValue ? 0 : 2;
  return 0;
}

// Returns -1 when nothing is left. Copies search for a hole on each call; an ordinary effector
// uses the hole it is given, or with a negative slot extends gnEffectors by one.
int TakeSlot(int efClass, int slot)
{
  if (efClass == eEfCopy)
  {
    for (int i = CEffector::mnFirstCopy; i < kEffectorSlots; i++)
      if (!gpEffectors[i])
        return i;
    HostLog(eLogWarning, "MAX_COPY_EFFECTORS hit\n");
    return -1;
  }
  if (gnEffectors >= CEffector::mnMaxEffectors)
  {
    HostLog(eLogWarning, "MAX_EFFECTORS hit\n");
    return -1;
  }
  if (slot >= 0)
    return slot;
  return gnEffectors++;
}

}  // namespace

// A new record in the table, a copy of the template; null when no slot is
// left.
CEffector* EfAlloc(int efClass, int slot)
{
  slot = TakeSlot(efClass, slot);
  if (slot < 0)
    return nullptr;
  void* block = HostAlloc(sizeof(CEffector), "new CEffector");
  if (!block)
    HostFatal("CEffector::mfAlloc: Can't allocate effector %d\n", slot);
  // mfCopyFrom frees what its target already holds, so the arrays and pointers must be empty
  // before the template is copied in.
  memset(block, 0, sizeof(CEffector));
  CEffector* ef = new (block) CEffector;
  if (CEffector::mpTemplate)
    ef->mfCopyFrom(*CEffector::mpTemplate);
  // Written after the copy, because mfCopyFrom restores the target's own slot and class, which are
  // not set until here.
  ef->mnSlot = slot;
  ef->meClass = efClass;
  ef->mpfnDraw = gRenderer ? gRenderer->mfGetDrawFunc(DrawKind(efClass)) : nullptr;
  gpEffectors[slot] = ef;
  return ef;
}

namespace
{
// Result of one pass over the table: an exact match, a same-named record of another lightmap to
// copy from, and a hole to reuse, or -1.
struct SFound
{
  CEffector* mpFound = nullptr;
  CEffector* mpTemplate = nullptr;
  int mnFree = -1;
};

SFound Search(const char* name, int lightmap, int efClass)
{
  SFound found;
  // In these modes the name alone decides; class and lightmap are ignored.
  const bool anyKind = gHost.mbEditMode || gHost.mbNoDisplay;
  for (int i = 0; i < gnEffectors && i < kEffectorSlots; i++)
  {
    CEffector* ef = gpEffectors[i];
    if (!ef)
    {
      // Later holes overwrite earlier ones: with slots 3 and 7 empty and no match, 7 is returned.
      found.mnFree = i;
      continue;
    }
    if (!TextEqualNoCase(ef->mName, name))
      continue;
    if (anyKind)
    {
      found.mpFound = ef;
      return found;
    }
    if (ef->meClass != efClass)
      continue;
    if (ef->mnLightmap == lightmap || ef->mnLightmap == kEfLightmapAny)
    {
      found.mpFound = ef;
      return found;
    }
    // The first candidate is kept while the scan goes on for an exact match. A record with
    // lightmap 0 is not taken as a template.
    if (!found.mpTemplate && ef->mnLightmap != 0)
      found.mpTemplate = ef;
  }
  return found;
}

// The lightmap texture goes into the first slot that draws the lightmap.
void PutLightmap(CEffector* ef, STexture* tex)
{
  for (int i = 0; i < ef->mLayers.Num(); i++)
    for (SEfTexSlot& slot : ef->mLayers[i].mSlots)
      if (slot.mbLightmap)
      {
        slot.mpTexture = tex;
        return;
      }
}

CEffector* FromTemplate(CEffector* ef, const CEffector* tmpl, int lightmap)
{
  ef->mfCopyFrom(*tmpl);
  // Must follow the copy, which brings in the template's number. A request for lightmap 5 when
  // only 3 exists thus gets the compiled layers of 3 under number 5, without reading the script
  // again.
  ef->mnLightmap = lightmap;
  if (tmpl->mpLightmap)
  {
    STexture* tex = EfLightmapTexture(ef, lightmap);
    if (!tex)
      tex = EfMissingLightmap(ef);
    ef->mpLightmap = tex;
    PutLightmap(ef, tex);
  }
  return ef;
}

// No body of that name: one layer with the texture of the same name.
void FromTexture(CEffector* ef)
{
  ef->mFlags |= EF_NOSCRIPT;
  SEfLayer* layer = EfAddLayer(ef);
  if (ef->meClass == eEfSkin && !ef->mpLightmap)
  {
    layer->meRgbGen = eRGB_LightingDiffuse;
    ef->mFlags |= EF_LIGHTDIFFUSE;
  }
  // Comes after the skin case, so a translucent skin ends with the fixed colour. Alpha 127 of 255
  // blends at about half, and the new state replaces the depth write set by EfAddLayer.
  if (ef->mnCreateFlags & EFC_TRANSLUCENT)
  {
    layer->mState = eSRC_SRC_ALPHA | eDST_ONE_MINUS_SRC_ALPHA;
    layer->mPortalState = layer->mState;
    layer->meRgbGen = eRGB_Fixed;
    layer->mColor[0] = layer->mColor[1] = layer->mColor[2] = 255;
    layer->mColor[3] = 127;
  }
  const int flags = ef->meClass == eEfWorld ? 0 : kEfLoadNoMips;
  layer->mSlots[0].mpTexture = EfLoadTexture(ef->mName, flags, (int)layer->mState);
  CEffector::mfPrepare(ef);
}
}  // namespace

CEffector* CEffector::mfForName(const char* name, int lightmap, int efClass, int createFlags)
{
  TGUARD("CEffector::mfForName")
  if (!gpEffectors)
    return gpDefaultEffector;
  // With four level lightmaps, 0 to 3 are valid and 4 becomes kEfLightmapNone. This precedes the
  // search so that the stored and requested numbers agree.
  if (lightmap >= gnEfLevelLightmaps)
    lightmap = kEfLightmapNone;
  char key[kEffectorNameSize];
  TextCopy(key, name ? name : "");
  SFound found = Search(key, lightmap, efClass);
  if (found.mpFound)
    return found.mpFound;
  CEffector* ef = EfAlloc(efClass, found.mpTemplate ? -1 : found.mnFree);
  if (!ef)
    return gpDefaultEffector;
  if (found.mpTemplate)
    return FromTemplate(ef, found.mpTemplate, lightmap);
  TextCopy(ef->mName, key);
  // The lightmap and creation flags must be in place before the fallback, as FromTexture reads
  // them to choose lighting and blending.
  ef->mnLightmap = lightmap;
  ef->mpLightmap = EfLightmapTexture(ef, lightmap);
  ef->mnCreateFlags = createFlags;
  if (!EfCompileByName(ef, key))
    FromTexture(ef);
  return ef;
  TUNGUARD
}

CEffector* CEffector::mfCopyEffector(CEffector* src)
{
  TGUARD("CEffector::mfCopyEffector")
  if (!src || !gpEffectors)
    return nullptr;
  CEffector* ef = EfAlloc(eEfCopy, -1);
  if (!ef)
    return nullptr;
  ef->mfCopyFrom(*src);
  return ef;
  TUNGUARD
}

void CEffector::mfDeleteEffector(CEffector* ef)
{
  TGUARD("CEffector::mfDeleteEffector")
  if (!ef)
    return;
  // The slot is cleared only if it still holds this very record, so another effector's entry is
  // not lost.
  if (gpEffectors && ef->mnSlot >= 0 && ef->mnSlot < kEffectorSlots && gpEffectors[ef->mnSlot] == ef)
    gpEffectors[ef->mnSlot] = nullptr;
  if (ef == gpDefaultEffector)
    gpDefaultEffector = nullptr;
  mfFree(ef);
  TUNGUARD
}

void CEffector::mfClearAll()
{
  TGUARD("CEffector::mfClearAll")
  if (!gpEffectors)
    return;
  // Runs over every slot and not just gnEffectors, since copies are not included in that count;
  // mfFree accepts the empty ones.
  for (int i = 0; i < kEffectorSlots; i++)
  {
    mfFree(gpEffectors[i]);
    gpEffectors[i] = nullptr;
  }
  gnEffectors = 0;
  gpDefaultEffector = gpDefaultModelEffector = gpStencilShadowEffector = nullptr;
  // Both name effectors that are gone; the next level's sky and flares set
  // them again.
  gpCurFlare = nullptr;
  gpLevelSkyEffector = nullptr;
  TUNGUARD
}
