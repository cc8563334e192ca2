/*
 * Brings the plug-in up for the host and releases its helper objects at the end. PackageConstruct
 * fills gHost from the host's table first, because allocation and logging go through that copy. It
 * then builds the renderer in a host block and writes the plug-in's own entries back into the same
 * table. PackageRelease frees the light uploader and the tree initialiser but leaves the renderer
 * itself alone.
 */
#include "RenderDll/Common/Package/PackageEntry.h"

#include <cstdlib>
#include <cstring>

#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Package/ProcTreeInit.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderRandom.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/Textures/TextureTable.h"
#include "RenderDll/Platform/Platform.h"
#include "TavroDll/Geometry/MathLib.h"

void* gpLightUploader;
CProcTreeInit* gpProcTreeInit;

namespace
{
void (*gfnFreeLightUploader)(void*);

void CopyInEntries(const SPackageInterface& table)
{
  gHost = table;
  // Out entries are the plug-in's to write, never read back from the copy.
  gHost.mfnModelNumber = nullptr;
  gHost.mppModels = nullptr;
  gHost.mpnModels = nullptr;
  gHost.mpTextures = nullptr;
  gHost.mppEffectors = nullptr;
  gHost.mpnEffectors = nullptr;
}

int ModelNumberForHost(const char* name)
{
  // The host gets 0 both when no renderer exists and when the model does not load.
  if (!gRenderer)
    return 0;
  CModel* model = gRenderer->mfLoadModel(name, 1);
  return model ? ModelNumber(model) : 0;
}

CRender3D* CreateRenderer(int32_t a, int32_t b, const SBackEnd& backEnd)
{
  void* block = HostAlloc(backEnd.mnRendererSize, backEnd.mszAllocTag);
  if (!block)
    return nullptr;
  memset(block, 0, backEnd.mnRendererSize);
  // The constructor registers console variables through the host, so the
  // globals and the square-root table are in place by now.
  return backEnd.mfnConstruct(block, a, b);
}

void WriteOutEntries(SPackageInterface* table)
{
  table->mfnModelNumber = ModelNumberForHost;
  // These are addresses of the array's pointer and count, not their values, so the host still
  // finds the models after the array grows and moves.
  table->mppModels = &gModels.mpData;
  table->mpnModels = &gModels.mnUse;
  table->mpTextures = gTextures;
  table->mppEffectors = &gpEffectors;
  table->mpnEffectors = &gnEffectors;
}
}  // namespace

CRender3D* PackageConstruct(int32_t a, int32_t b, SPackageInterface* table, const SBackEnd& backEnd)
{
  CopyInEntries(*table);
  FastSqrtBuildTable();
  gpProcTreeInit = new CProcTreeInit;
  ResSetDataDir("../Data");
  // Drops a pointer left by an earlier call, so code run during construction cannot pick up the
  // old renderer.
  gRenderer = nullptr;
  gRenderer = CreateRenderer(a, b, backEnd);
  gRendererKind = backEnd.mnRendererKind;
  gpLightUploader = backEnd.mfnCreateLightUploader();
  gfnFreeLightUploader = backEnd.mfnFreeLightUploader;
  gnTextures = 0;
  gTextures[0] = nullptr;
  WriteOutEntries(table);
  gColorsBGR = backEnd.mbColorsBGR;
  RenderSeedAllRandom(PlatMilliseconds());
  return gRenderer;
}

void PackageRelease()
{
  delete gpProcTreeInit;
  gpProcTreeInit = nullptr;
  if (gpLightUploader && gfnFreeLightUploader)
    gfnFreeLightUploader(gpLightUploader);
  // With both pointers null, a second call does nothing.
  gpLightUploader = nullptr;
}
