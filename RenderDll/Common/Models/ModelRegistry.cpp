/*
 * Finds model records by name and loads their packs on demand. A lookup scans gModels and appends
 * a pending record for a new name; the load then opens the pack, points gpCurResFile at it while
 * the kind's own mfLoadModel() runs, and builds the chain of levels for meshes and motions. Those
 * levels are looked up here too, so the registry can grow during a load.
 */
#include "RenderDll/Common/Models/ModelRegistry.h"

#include <cstring>

#include "RenderDll/Common/Models/Model.h"
#include "RenderDll/Common/Models/ModelKinds.h"
#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "Shared/Util/Text.h"

TArray<CModel*> gModels;
CResFile* gpCurResFile;

namespace
{
struct SCurrentPack
{
  CResFile& mPack;
  bool mbRelease;
  SCurrentPack(CResFile& pack, bool release) : mPack(pack), mbRelease(release) { gpCurResFile = &pack; }
  ~SCurrentPack()
  {
    gpCurResFile = nullptr;
    if (mbRelease)
      CResFile::mfReleaseSlot(mPack.mfGetSlot());
  }
};
}  // namespace

CModel* CModel::mfFindName(const char* name)
{
  TGUARD("CModel::mfFindName")
  if (!name || !name[0])
    HostFatal("CModel::mfFindName: NULL name\n");
  // A name the record cannot hold would never be found again.
  if (strlen(name) >= sizeof(((CModel*)nullptr)->mszName))
  {
    HostLog(eLogWarning, "CModel::mfFindName: model name '%.64s...' is too long\n", name);
    return nullptr;
  }
  // The null model must come first: ModelNumber() also answers 0 for a pointer it does not find.
  if (gModels.Num() == 0)
    ModelAppend(ModelCreateNull());
  for (int i = 0; i < gModels.Num(); i++)
    if (gModels[i] && TextEqualNoCase(gModels[i]->mszName, name))
      return gModels[i];
  CModel* model = ModelCreateForName(name);
  if (!model)
    return nullptr;
  TextCopy(model->mszName, name);
  model->mbLoadPending = 1;
  ModelAppend(model);
  return model;
  TUNGUARD
}

CModel* CModel::mfForName(const char* name, int fatal)
{
  TGUARD("CModel::mfForName")
  CModel* model = mfFindName(name);
  return model && model->mfLoadModel(fatal) ? model : nullptr;
  TUNGUARD
}

// A record whose pack could not be opened stays pending, so a later lookup
// tries the file again and a fatal caller still gets its error.
int CModel::mfLoadModel(int fatal)
{
  TGUARD("CModel::mfLoadModel")
  if (!mbLoadPending)
    return mbValid;
  // A sub-model has no pack of its own, so its first load only marks it valid.
  if (meKind == eMK_SubModel)
  {
    mbLoadPending = 0;
    mbValid = 1;
    return 1;
  }
  if (meKind < eMK_Mesh || meKind > eMK_Level)
  {
    mbLoadPending = 0;
    return 0;
  }
  THostPath path;
  HostMakePath(mszName, meKind == eMK_Level ? gHost.mszMapsPath : gHost.mszModelsPath, path);
  CResFile pack(path);
  if (!pack.Open(RA_READ))
  {
    if (fatal)
      HostFatal("CModel::mfLoadModel: <%s> not found", path);
    HostLog(eLogWarning, ModelMissingMessage(meKind), path);
    return 0;
  }
  // Cleared before the load, so a pack that opens but turns out bad is not read again: later calls
  // return mbValid at once.
  mbLoadPending = 0;
  {
    // No model keeps its members cached, whatever way the load ends: each
    // copies what it needs.
    const SCurrentPack current(pack, true);
    mfLoadModel();
    HostCheckpoint();
  }
  if (meKind != eMK_Level && !mbValid)
    HostLog(eLogWarning, ModelMissingMessage(meKind), path);
  // By now the base's pack is released and gpCurResFile is null; LoadLevel() sets the pointer for
  // each level and calls the kind's mfLoadModel() directly, so a level does not come back through
  // here.
  if (meKind == eMK_Mesh && mbValid)
    MeshLoadLods(*static_cast<CRModelMesh*>(this), path);
  if (meKind == eMK_Motion && mbValid)
    MotionLoadLods(*static_cast<CRModelMotion*>(this), path);
  return mbValid;
  TUNGUARD
}

SLevelLeaf* CModel::mfPointInLeaf(const float*)
{
  HostFatal("CModelBsp::mfPointInLeaf: bad object");
}

CModel* ModelForName(const char* name, int fatal)
{
  return CModel::mfForName(name, fatal);
}

int ModelNumber(const CModel* model)
{
  for (int i = 0; i < gModels.Num(); i++)
    if (gModels[i] == model)
      return i;
  return 0;
}

// Levels of detail are registry records as well, so this loop destroys them along with their
// bases.
void CModel::mfClearAll()
{
  TGUARD("CModel::mfClearAll")
  for (int i = 0; i < gModels.Num(); i++)
    if (gModels[i])
      gModels[i]->mfDestroy(1);
  gModels.Free();
  TUNGUARD
}
