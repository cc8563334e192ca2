#include "RenderDll/Common/Models/ModelRegistry.h"

#include <cctype>
#include <cstring>

#include "RenderDll/Common/Models/Model.h"
#include "RenderDll/Common/Package/HostServices.h"

TArray<CModel*> gModels;

namespace
{
struct SModelKind
{
  const char* mszEnding;
  const char* mszMissing;
  bool mbLevel;
};
const SModelKind kKinds[] = {
    {".tlv", "Can't load BSP model '%s'\n", true},
    {".tmd", "Can't load Motion model '%s'\n", false},
    {".tmm", "Can't load Mesh model '%s'\n", false},
};

// The kind a name's ending asks for; null for an ending no kind reads.
const SModelKind* KindOf(const char* name)
{
  const size_t length = strlen(name);
  if (length < 4)
    return nullptr;
  char ending[5];
  for (int i = 0; i < 4; i++)
    ending[i] = (char)tolower((unsigned char)name[length - 4 + i]);
  ending[4] = 0;
  for (const SModelKind& kind : kKinds)
    if (strcmp(ending, kind.mszEnding) == 0)
      return &kind;
  return nullptr;
}
}  // namespace

// No model kind has a loader in this build yet, so every name a kind reads
// is a missing file; the messages are those the loaders give for one.
CModel* ModelForName(const char* name, int fatal)
{
  TGUARD("CModel::mfLoadModel")
  const SModelKind* kind = KindOf(name);
  if (!kind)
    return nullptr;
  THostPath path;
  HostMakePath(name, kind->mbLevel ? gHost.mszMapsPath : gHost.mszModelsPath, path);
  if (fatal)
    HostFatal("CModel::mfLoadModel: <%s> not found", path);
  HostLog(eLogWarning, kind->mszMissing, path);
  return nullptr;
  TUNGUARD
}

int ModelNumber(const CModel* model)
{
  for (int i = 0; i < gModels.Num(); i++)
    if (gModels[i] == model)
      return i;
  return 0;
}

void CModel::mfClearAll()
{
  TGUARD("CModel::mfClearAll")
  for (int i = 0; i < gModels.Num(); i++)
    if (gModels[i])
      gModels[i]->mfDestroy(1);
  gModels.Free();
  TUNGUARD
}
