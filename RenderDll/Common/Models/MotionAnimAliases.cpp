// The `Aliases` block of an animation script: `Alias` entries name a set of
// bones with a damage factor and a body part (the object keeps a state byte
// for each), `Group` entries give bones one more name. Every name is looked
// up in the model; what is missing is reported and left out.
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Models/MotionAnim.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Parser/Script.h"
#include "Shared/Util/Text.h"

namespace
{
enum
{
  eAl_Alias = 1,
  eAl_Bone,
  eAl_TakeDamage,
  eAl_Type
};
enum
{
  eAls_Alias = 1,
  eAls_Group
};
// Ids start at 1 because the zero entry ends each table.
const SScrKeyword kAliases[] = {{eAls_Alias, "Alias"}, {eAls_Group, "Group"}, {0, nullptr}};
const SScrKeyword kAlias[] = {
    {eAl_Alias, "Alias"}, {eAl_Bone, "Bone"}, {eAl_TakeDamage, "TakeDamage"}, {eAl_Type, "Type"}, {0, nullptr}};

// Keeps the set free of duplicates; once 31 bones are held, further ones are dropped without a
// message.
void AddBone(SMAliasGroup& group, int bone)
{
  for (int i = 0; i < group.mnBones; i++)
    if (group.mnBone[i] == bone)
      return;
  // The object's state arrays hold no more.
  if (group.mnBones < kAnimMaxAliasBones)
    group.mnBone[group.mnBones++] = int16_t(bone);
}

// Groups are appended in script order, so the first of two with the same name is the one found.
const SMAliasGroup* FindGroup(const CMAnimation& anim, const char* name)
{
  for (int i = 0; i < anim.mAliasGroups.Num(); i++)
    if (TextEqualNoCase(anim.mAliasGroups[i].mszName, name))
      return &anim.mAliasGroups[i];
  return nullptr;
}

// The group is built locally and appended at the end, so a nested `Alias` entry can only bring in
// groups finished earlier in the script, not this one.
void ParseAlias(CMAnimation& anim, const char* aliasName, char* text)
{
  const char* model = anim.mpModel->mszName;
  SMAliasGroup group = {};
  TextCopy(group.mszName, aliasName);
  // Zero filling would leave eAT_Body, so an alias without a `Type` needs this set explicitly.
  group.meType = eAT_Other;
  char *name, *data;
  for (int id; (id = ScrNextStatement(&text, kAlias, &name, &data)) != kScrEnd;)
  {
    if (id == eAl_Bone || id == eAl_Alias)
    {
      if (!name || !*name)
      {
        HostLog(eLogWarning, "Missing 'bone name' parameters in script for model <%s>\n", model);
        continue;
      }
      // The bone is looked up in both cases, but for an `Alias` entry a group of that name wins
      // over a bone. With bones 3 and 4 already held, naming a group of 4 and 5 gives 3, 4, 5.
      const int bone = AnimFindBone(*anim.mpModel, name);
      // An alias named inside another brings its bones along.
      const SMAliasGroup* other = id == eAl_Alias ? FindGroup(anim, name) : nullptr;
      if (other)
        for (int i = 0; i < other->mnBones; i++)
          AddBone(group, other->mnBone[i]);
      else if (bone >= 0)
        AddBone(group, bone);
      else
        HostLog(eLogWarning, "Can't find bone '%s'(Model: '%s')\n", name, model);
    }
    else if (id == eAl_TakeDamage)
    {
      // Without a usable value the factor keeps what it had, 0 if no earlier statement set it.
      if (!data || !*data)
        HostLog(eLogWarning, "Missing 'TakeDamage' parameters in script for model <%s>\n", model);
      else
        group.mfDamage = ScrGetFloat(data);
    }
    else if (id == eAl_Type)
    {
      if (!data || !*data)
        HostLog(eLogWarning, "Missing 'Type' parameters in script for model <%s>\n", model);
      else
        group.meType = AnimAliasType(data);
    }
  }
  // Appended even when no bone was found, so the group's index depends only on the order of the
  // entries parsed.
  anim.mAliasGroups.AddElem(group);
}

// Shares the kAlias table but acts on `Alias` entries alone. Each bone found adds its own record
// under the group's name, so a group listing two known bones yields two SMBoneAlias records with
// the same mszName.
void ParseGroup(CMAnimation& anim, const char* groupName, char* text)
{
  char *name, *data;
  for (int id; (id = ScrNextStatement(&text, kAlias, &name, &data)) != kScrEnd;)
  {
    if (id != eAl_Alias || !name)
      continue;
    const int bone = AnimFindBone(*anim.mpModel, name);
    if (bone < 0)
    {
      HostLog(eLogWarning, "Can't find bone '%s' for alias '%s' (Model: '%s')\n", name, groupName,
              anim.mpModel->mszName);
      continue;
    }
    SMBoneAlias alias = {};
    alias.mnBone = bone;
    TextCopy(alias.mszName, groupName);
    anim.mBoneAliases.AddElem(alias);
  }
}
}  // namespace

// Entries are handled in script order, each entry's `data` being the nested text its parser walks.
// An entry lacking a name or a body is reported and skipped, and the rest of the block is still
// read.
void AnimParseAliases(CMAnimation& anim, char* text)
{
  const char* model = anim.mpModel->mszName;
  char *name, *data;
  for (int id; (id = ScrNextStatement(&text, kAliases, &name, &data)) != kScrEnd;)
  {
    if (id == eAls_Alias)
    {
      if (!name || !*name)
        HostLog(eLogWarning, "Missing 'alias name' parameters in script for model <%s>\n", model);
      else if (!data)
        HostLog(eLogWarning, "Missing alias parameters in script for model <%s>\n", model);
      else
        ParseAlias(anim, name, data);
    }
    else if (id == eAls_Group)
    {
      if (!name || !*name || !data)
        HostLog(eLogWarning, "Missing Group parameters in script for model <%s>\n", model);
      else
        ParseGroup(anim, name, data);
    }
  }
}
