/*
 * Picks the record class for a model name from a leading '*' or a four-character extension, and
 * stamps the kind that later steers loading and the failure message. A new record has no number
 * and no place in the registry until ModelAppend() gives it both.
 */
#include "RenderDll/Common/Models/ModelKinds.h"

#include <cctype>
#include <cstring>

#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "Shared/Util/Text.h"

namespace
{
template <class T>
CModel* Make(int kind)
{
  T* model = new T;
  model->meKind = kind;
  return model;
}

// `ending` must be four lower-case characters, since only the name is folded: "A.TMD" matches
// ".tmd".
bool EndsWith(const char* name, const char* ending)
{
  const size_t length = strlen(name);
  // The lengths are unsigned, so a shorter name would wrap the index below.
  if (length < 4)
    return false;
  for (int i = 0; i < 4; i++)
    if (tolower((unsigned char)name[length - 4 + size_t(i)]) != ending[i])
      return false;
  return true;
}
}  // namespace

CModel* ModelCreateNull()
{
  CModel* model = Make<CModelNull>(eMK_Null);
  TextCopy(model->mszName, "NULL model");
  return model;
}

CModel* ModelCreateForName(const char* name)
{
  if (name[0] == '*')
    return Make<CModelSub>(eMK_SubModel);
  if (EndsWith(name, ".tlv"))
    return Make<CModelBsp>(eMK_Level);
  if (EndsWith(name, ".tmd"))
    return Make<CRModelMotion>(eMK_Motion);
  if (EndsWith(name, ".tmm"))
    return Make<CRModelMesh>(eMK_Mesh);
  return nullptr;
}

void ModelAppend(CModel* model)
{
  model->mnNumber = gModels.Num();
  gModels.AddElem(model);
}

const char* ModelMissingMessage(int kind)
{
  switch (kind)
  {
    case eMK_Level: return "Can't load BSP model '%s'\n";
    case eMK_Motion: return "Can't load Motion model '%s'\n";
    default: return "Can't load Mesh model '%s'\n";
  }
}
