// The chain of a mesh's levels of detail: "<name>_1.tmm", "<name>_2.tmm"...
// beside the base file, each a mesh model of its own in the registry.
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Resources/ResFile.h"

namespace
{
// The level's members are copied; its pack leaves the cache however the
// load ends.
struct SReleaseSlot
{
  int mnSlot;
  ~SReleaseSlot() { CResFile::mfReleaseSlot(mnSlot); }
};

// `name` without its extension, then "_<n>.tmm"; false when it does not fit.
bool LodName(const char* name, int n, char* out, size_t size)
{
  const char* dot = strrchr(name, '.');
  const int stem = int(dot ? dot - name : strlen(name));
  const int written = snprintf(out, size, "%.*s_%d.tmm", stem, name, n);
  return written > 0 && size_t(written) < size;
}

// The level read from `pack`: found in the registry, else made and loaded.
CRModelMesh* LoadLevel(const char* name, CResFile& pack)
{
  CModel* model = CModel::mfFindName(name);
  if (!model || model->meKind != eMK_Mesh)
    return nullptr;
  CRModelMesh* level = static_cast<CRModelMesh*>(model);
  if (level->mbLoadPending)
  {
    level->mbLoadPending = 0;
    CResFile* saved = gpCurResFile;
    gpCurResFile = &pack;
    level->mfLoadModel();
    gpCurResFile = saved;
  }
  return level->mbValid ? level : nullptr;
}
}  // namespace

void MeshLoadLods(CRModelMesh& base, const char* path)
{
  TGUARD("CRModelMesh::mfLoadLods")
  CRModelMesh* previous = &base;
  for (int n = 1; n <= kMeshMaxLods; n++)
  {
    THostPath file;
    char name[kModelNameSize];
    if (!LodName(path, n, file, sizeof file) || !LodName(base.mszName, n, name, sizeof name))
      return;
    CRModelMesh* level;
    {
      CResFile pack(file);
      if (!pack.Open(RA_READ))
      {
        CResFile::mfReleaseSlot(pack.mfGetSlot());
        return;
      }
      SReleaseSlot release{pack.mfGetSlot()};
      level = LoadLevel(name, pack);
    }
    if (!level)
    {
      HostLog(eLogWarning, "Can't load LOD level %d for Mesh model '%s' (skipping)\n", n, base.mszName);
      return;
    }
    previous->mpNextLod = level;
    previous = level;
  }
  TUNGUARD
}
