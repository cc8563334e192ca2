// The one export of Lumex.
#include <new>

#include "RenderDll/Common/Package/PackageEntry.h"
#include "RenderDll/Lumex_dll/GLLight.h"
#include "RenderDll/Lumex_dll/GLRender.h"

#ifdef _WIN32
#include <windows.h>
#define TAVRO_EXPORT __declspec(dllexport)

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  // Lumex does nothing on thread start or exit, so Windows is told to skip those calls.
  if (reason == DLL_PROCESS_ATTACH)
    DisableThreadLibraryCalls(instance);
  return TRUE;
}
#else
#define TAVRO_EXPORT __attribute__((visibility("default")))
#endif

namespace
{
CRender3D* ConstructOpenGL(void* block, int32_t a, int32_t b)
{
  // Builds in memory the caller provides, which must hold the sizeof(CRender3DOpenGL) bytes stated
  // in kLumex.
  return new (block) CRender3DOpenGL(a, b);
}

void* CreateLightUploader()
{
  return new CLightOGL;
}

void FreeLightUploader(void* uploader)
{
  // The cast restores the type made by CreateLightUploader; deleting through void* would run no
  // destructor.
  delete static_cast<CLightOGL*>(uploader);
}

const SBackEnd kLumex = {
    "new CRender3DOpenGL", sizeof(CRender3DOpenGL), ConstructOpenGL, kRendererKindOpenGL, 0, CreateLightUploader,
    FreeLightUploader,
};
}  // namespace

// C linkage keeps the exported name unmangled for lookup by name.
extern "C" TAVRO_EXPORT CRender3D* PackageRenderConstructor(int32_t a, int32_t b, SPackageInterface* table)
{
  return PackageConstruct(a, b, table, kLumex);
}
