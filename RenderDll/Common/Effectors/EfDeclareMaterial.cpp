// Host materials and light styles: declarations the host keeps.
#include <cstring>

#include "RenderDll/Common/Effectors/EfDeclareInternal.h"
#include "Shared/Interface/HostMaterial.h"

namespace
{
// Turns the statements of a material block or a light style block into values the host holds.
// EfCompileMaterial asks the host for its material record by name, and MaterialStatement writes
// each argument straight into that record. EfCompileLightStyle keeps nothing itself and hands each
// string to a host callback under the style's number. Both set a flag on the effector, and both do
// without host callbacks that are null.
enum EMaterialKw { eMK_Type = 1, eMK_Friction, eMK_FootSound, eMK_RFootSound, eMK_HitSound, eMK_ExplodeSound,
                   eMK_AmbientSound };
const SScrKeyword gMaterialKeywords[] = {
    {eMK_Type, "Type"},           {eMK_Friction, "Friction"},         {eMK_FootSound, "FootSound"},
    {eMK_RFootSound, "RFootSound"}, {eMK_HitSound, "HitSound"},       {eMK_ExplodeSound, "ExplodeSound"},
    {eMK_AmbientSound, "AmbientSound"}, {0, nullptr}};
// Indexed by keyword number for the warning about a missing argument. Keywords start at 1, so
// entry 0 is a filler, and the order must follow EMaterialKw.
const char* const gMaterialArgNames[] = {"", "Type", "Friction", "FootSound", "RFootSound", "HitSound",
                                         "ExplodeSound", "AmbientSound"};

// The position plus one is the type number written to the host's record, so reordering or
// inserting names changes what the host reads. "Stone" is 1, "Wood" is 3 and "Mud" is 10.
const char* const gMaterialTypes[] = {"Stone", "Glass", "Wood", "Water", "HotLava",
                                      "Metal", "Poison", "Soft", "Sand", "Mud"};

// Returns 0 for a name that is not in the table, which EfCompileMaterial treats as having no type.
int MaterialType(const CEffector* ef, const SHostMaterial* mat, const char* text)
{
  for (int i = 0; i < (int)(sizeof(gMaterialTypes) / sizeof(gMaterialTypes[0])); i++)
    if (EfIs(text, gMaterialTypes[i]))
      return i + 1;
  HostLog(eLogWarning, "Unknown material type '%s' for material '%s' in Materials Effector '%s'\n", text,
          mat->mszName, ef->mName);
  return 0;
}

int FindSound(const char* name)
{
  return gHost.mfnFindSound ? gHost.mfnFindSound(name, 0) : 0;
}

void MaterialStatement(CEffector* ef, SHostMaterial* mat, int keyword, const char* arg)
{
  switch (keyword)
  {
    case eMK_Type: mat->mnType = MaterialType(ef, mat, arg); break;
    case eMK_Friction: mat->mfFriction = ScrGetFloat(arg); break;
    case eMK_FootSound: mat->mnFootSound = FindSound(arg); break;
    case eMK_RFootSound: mat->mnFootSound2 = FindSound(arg); break;
    case eMK_HitSound: mat->mnHitSound = FindSound(arg); break;
    case eMK_ExplodeSound: mat->mnExplodeSound = FindSound(arg); break;
    case eMK_AmbientSound: mat->mnAmbientSound = FindSound(arg); break;
  }
}

enum ELightStyleKw { eSK_ValueString = 1 };
const SScrKeyword gLightStyleKeywords[] = {{eSK_ValueString, "ValueString"}, {0, nullptr}};
}  // namespace

void EfCompileMaterial(CEffector* ef, const char* name, char* block)
{
  // A material the host does not know is left out silently: its block is not read and the effector
  // is not flagged.
  SHostMaterial* mat =
      gHost.mfnFindMaterial ? static_cast<SHostMaterial*>(gHost.mfnFindMaterial(name, 0)) : nullptr;
  if (!mat)
    return;
  ef->mFlags |= EF_MATERIALS;
  char *stName, *data;
  int keyword;
  while (block && (keyword = ScrNextStatement(&block, gMaterialKeywords, &stName, &data)) > 0)
  {
    const char* arg = EfArg(stName, data);
    if (!arg)
      HostLog(eLogWarning, "missing %s argument for material '%s' in Materials Effector '%s'\n",
              gMaterialArgNames[keyword], name, ef->mName);
    else
      MaterialStatement(ef, mat, keyword, arg);
  }
  // A typed material may not keep zero friction. "Type Wood" alone ends as type 3 with friction 1,
  // and an explicit "Friction 0" beside it becomes 1 as well. This waits until the loop is done
  // because the two statements can come in either order.
  if (mat->mnType != 0 && mat->mfFriction == 0.0f)
    mat->mfFriction = 1.0f;
}

void EfCompileLightStyle(CEffector* ef, int number, char* block)
{
  ef->mFlags |= EF_LIGHTSTYLE;
  char *name, *data;
  // Each ValueString goes to the host as it is read, so with several in one block the last is the
  // last one the host receives.
  while (block && ScrNextStatement(&block, gLightStyleKeywords, &name, &data) > 0)
  {
    const char* arg = EfArg(name, data);
    if (!arg)
      HostLog(eLogWarning, "missing ValueString argument for LightStyle %i in Effector '%s'\n", number, ef->mName);
    else if (gHost.mfnSetLightStyle)
      gHost.mfnSetLightStyle(number, arg);
  }
}
