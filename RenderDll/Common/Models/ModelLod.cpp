// The chains of levels of detail of mesh and motion models.
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Models/ModelLod.h"
#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Models/ModelMotion.h"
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

// `name` without its extension, then "_<n>" and the extension; false when
// it does not fit.
bool LodName(const char* name, int n, const char* extension, char* out, size_t size)
{
  const char* dot = strrchr(name, '.');
  const int stem = int(dot ? dot - name : strlen(name));
  const int written = snprintf(out, size, "%.*s_%d%s", stem, name, n, extension);
  return written > 0 && size_t(written) < size;
}

// The level read from `pack`: found in the registry, else made and loaded;
// a name of another kind is no level.
CModel* LoadLevel(const char* name, CResFile& pack, int kind)
{
  CModel* level = CModel::mfFindName(name);
  if (!level || level->meKind != kind)
    return nullptr;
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

void ModelLoadLods(CModel& base, const char* path, const char* extension, int maxLods, const char* message,
                   void (*link)(CModel& previous, CModel& level))
{
  TGUARD("CModel::mfLoadLods")
  CModel* previous = &base;
  for (int n = 1; n <= maxLods; n++)
  {
    THostPath file;
    char name[kModelNameSize];
    if (!LodName(path, n, extension, file, sizeof file) || !LodName(base.mszName, n, extension, name, sizeof name))
      return;
    CModel* level;
    {
      CResFile pack(file);
      if (!pack.Open(RA_READ))
      {
        CResFile::mfReleaseSlot(pack.mfGetSlot());
        return;
      }
      SReleaseSlot release{pack.mfGetSlot()};
      level = LoadLevel(name, pack, base.meKind);
    }
    if (!level)
    {
      HostLog(eLogWarning, message, n, base.mszName);
      return;
    }
    link(*previous, *level);
    previous = level;
  }
  TUNGUARD
}

void MeshLoadLods(CRModelMesh& base, const char* path)
{
  ModelLoadLods(base, path, ".tmm", kMeshMaxLods, "Can't load LOD level %d for Mesh model '%s' (skipping)\n",
                [](CModel& previous, CModel& level) {
                  static_cast<CRModelMesh&>(previous).mpNextLod = static_cast<CRModelMesh*>(&level);
                });
}

void MotionLoadLods(CRModelMotion& base, const char* path)
{
  ModelLoadLods(base, path, ".tmd", kMotionMaxLods, "Can't load LOD level %d for Motion model '%s' (skipping)\n",
                [](CModel& previous, CModel& level) {
                  static_cast<CRModelMotion&>(previous).mpNextLod = static_cast<CRModelMotion*>(&level);
                });
}
