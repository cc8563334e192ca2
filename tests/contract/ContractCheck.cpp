// Compiling this file checks the layout of every record shared with the
// host; the checks live beside the declarations.
#include <type_traits>

#include "Shared/Interface/ConsoleVar.h"
#include "Shared/Interface/HostMaterial.h"
#include "Shared/Interface/PackageInterface.h"
#include "Shared/Interface/RenderRecords.h"
#include "Shared/Interface/ViewRecords.h"
#include "RenderDll/Common/Textures/Texture.h"

static_assert(sizeof(void*) != 4 || sizeof(double) == 8, "the table's one 64-bit entry");

// 64-bit targets: the same declarations with pointer-width entries.
static_assert(sizeof(void*) != 8 || sizeof(SPackageInterface) == 376);
static_assert(sizeof(void*) != 8 || offsetof(SPackageInterface, mdSecondsPerCycle) == 160);
static_assert(sizeof(void*) != 8 || sizeof(SConsoleVar) == 72);
static_assert(sizeof(void*) != 8 || offsetof(STexture, mpNextFrame) == 184);
static_assert(sizeof(void*) != 8 || sizeof(SRenderView) == 224);
static_assert(sizeof(void*) != 8 || offsetof(SRenderObject, mLightDir) == 1000);

// The one host file operation the renderer calls: three arguments and no
// result. On 32-bit Windows the callee removes the arguments, so any other
// signature unbalances the caller's stack.
static_assert(std::is_same_v<decltype(&CHostFiles::mfMakePath), void (CHostFiles::*)(const char*, const char*, char*)>,
              "CHostFiles::mfMakePath(name, dir, out) returns nothing");
