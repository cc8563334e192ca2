// The renderer's operations on effectors.
#include <cstring>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "Shared/Util/Text.h"

void CRender3D::mfPrepareEffector(CEffector* ef)
{
  CEffector::mfPrepare(ef);
}

CEffector* CRender3D::mfForName(const char* name, int lightmap, int efClass, int createFlags)
{
  return CEffector::mfForName(name, lightmap, efClass, createFlags);
}

CEffector* CRender3D::mfCopyEffector(CEffector* ef)
{
  return CEffector::mfCopyEffector(ef);
}

void CRender3D::mfDeleteEffector(CEffector* ef)
{
  CEffector::mfDeleteEffector(ef);
}

void* CRender3D::mfGetScriptNames()
{
  return CEffector::mpScriptNames;
}

// The effectors of one script file, by its name relative to the effectors
// folder (case ignored); null for an unknown script or a refused version.
void* CRender3D::mfListScript(const char* scriptName)
{
  for (int i = 0; i < CEffector::mnScripts; i++)
  {
    const SEfScriptFile& file = CEffector::mScripts[i];
    if (!scriptName || !TextEqualNoCase(file.mpName, scriptName))
      continue;
    char* copy = static_cast<char*>(HostAlloc((size_t)file.mnSize + 1, "malloc"));
    memcpy(copy, file.mpText, (size_t)file.mnSize + 1);
    char** names = CEffector::mfListInScript(copy);
    HostFree(copy);
    return names;
  }
  return nullptr;
}
