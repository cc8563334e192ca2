// The one export of Quarn.
#include <new>

#include "RenderDll/Common/Package/PackageEntry.h"
#include "RenderDll/Quarn_dll/D3DRender.h"

#ifdef _WIN32
#include <windows.h>
#define TAVRO_EXPORT __declspec(dllexport)

CD3DLayer* D3DSystemLayer();

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH)
    DisableThreadLibraryCalls(instance);
  return TRUE;
}
#else
#define TAVRO_EXPORT __attribute__((visibility("default")))
#endif

namespace
{
CRender3D* ConstructD3D(void* block, int32_t a, int32_t b)
{
#ifdef _WIN32
  // A layer that is already set is kept; otherwise the system layer is installed before the
  // renderer is constructed.
  if (!D3DLayer())
    D3DSetLayer(D3DSystemLayer());
#endif
  return new (block) CRender3DD3D(a, b);
}

// Lightmaps come with the drawing side; until then there is no uploader.
void* CreateLightUploader()
{
  return nullptr;
}

// The size must stay that of the class ConstructD3D builds, because the object is constructed in a
// block it is handed.
const SBackEnd kQuarn = {
    "new CRender3DD3D", sizeof(CRender3DD3D), ConstructD3D, kRendererKindD3D, 1, CreateLightUploader, nullptr,
};
}  // namespace

// C linkage keeps the parameter types out of the symbol, so it can match kPackageExportName.
extern "C" TAVRO_EXPORT CRender3D* PackageRenderConstructor(int32_t a, int32_t b, SPackageInterface* table)
{
  return PackageConstruct(a, b, table, kQuarn);
}
