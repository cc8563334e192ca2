#include "RenderDll/Common/Models/ModelRegistry.h"

#include "RenderDll/Common/Package/HostServices.h"

TArray<CModel*> gModels;

// No model kind has a loader in this build yet, so every name is a missing
// file; the messages are those the loaders give for one.
CModel* ModelForName(const char* name, int fatal)
{
  TGUARD("CModel::mfLoadModel")
  THostPath path;
  HostMakePath(name, gHost.mszModelsPath, path);
  if (fatal)
    HostFatal("CModel::mfLoadModel: <%s> not found", path);
  HostLog(eLogWarning, "Can't load model '%s'\n", path);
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
