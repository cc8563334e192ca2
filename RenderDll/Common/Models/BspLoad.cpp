// The level model's reading of its pack and its teardown.
#include "RenderDll/Common/Models/BspLoad.h"

#include "RenderDll/Common/Models/BspReader.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/rendelements/RendElement.h"

// Loads a level in one pass and tears it down again. The header must pass before the level is
// published as the current world; the load steps then fill its arrays, later ones reading what
// earlier ones stored. The destructor frees the hand-allocated blocks and withdraws the level
// wherever it is still published.
CModelBsp* gpCurWorld;

namespace
{
bool HeaderAccepted(CModelBsp& level, CBspReader& reader)
{
  const SBspMember header = reader.mfMember("SHeader");
  // The size test comes first, so the identity and version are read only from a header of full
  // size.
  if (header.mnLength != kBspHeaderSize)
  {
    HostLog(eLogWarning, "<%s> is not a TLV file\n", level.mszName);
    return false;
  }
  if (BspLong(header.mpData) != kBspIdent)
  {
    HostLog(eLogWarning, "LoadBSPModel: <%s> is not a TLV file\n", level.mszName);
    return false;
  }
  const int version = BspLong(header.mpData + 4);
  if (version != kLevelVersion)
  {
    HostLog(eLogWarning, "LoadBSPModel: <%s> has wrong version number (%i should be %i)\n", level.mszName, version,
            kLevelVersion);
    return false;
  }
  return true;
}

void MakeCurrentWorld(CModelBsp* level)
{
  gpCurWorld = level;
  if (gRenderer)
    gRenderer->mPipe.mpWorldModel = level;
}
}  // namespace

void CModelBsp::mfLoadModel()
{
  TGUARD("CModelBsp::mfLoadModel")
  if (!gpCurResFile)
    return;
  CBspReader reader(*gpCurResFile, mszName);
  if (!HeaderAccepted(*this, reader))
    return;
  // Reached only once the header is accepted, so a rejected file leaves the previous world
  // current.
  MakeCurrentWorld(this);
  // Without a display the lightmaps, light styles, fogs and light grid are left out; the other
  // steps still run.
  const bool display = !gHost.mbNoDisplay;
  BspLoadTexInfos(*this, reader);
  if (display)
  {
    BspLoadLighting(*this, reader);
    BspLoadLightStyles(*this, reader);
  }
  // Must run before the fogs, which look up their box sides in the loaded planes.
  BspLoadPlanes(*this, reader);
  BspLoadBrushSides(*this, reader);
  BspLoadBrushes(*this, reader);
  if (display)
    BspLoadFogs(*this, reader);
  BspLoadSurfaces(*this, reader);
  BspLoadLeafFaces(*this, reader);
  BspLoadSubModels(*this, reader);
  BspLoadLeafBrushes(*this, reader);
  BspLoadLeaves(*this, reader);
  BspLoadNodes(*this, reader);
  BspLoadVisibility(*this, reader);
  if (display)
    BspLoadLightGrid(*this, reader);
  BspLoadObjects(*this, reader);
  mfPostLoad();
  mbValid = 1;
  TUNGUARD
}

CModelBsp::~CModelBsp() noexcept(false)
{
  TGUARD("CModelBsp::~CModelBsp()")
  for (int i = 0; i < mSurfaces.Num(); i++)
  {
    SLevelSurface& surface = mSurfaces[i];
    delete surface.mpElement;
  }
  for (int i = 0; i < mTexInfos.Num(); i++)
    HostFree(mTexInfos[i].mpName);
  for (int i = 0; i < mLeaves.Num(); i++)
    HostFree(mLeaves[i].mpPatchCollides);
  mfReleaseLightmaps();
  HostFree(mpLightmaps);
  HostFree(mpVisData);
  HostFree(mpObjects);
  // Another level may have become current since, so each pointer is cleared only while it still
  // names this one.
  if (gpCurWorld == this)
    gpCurWorld = nullptr;
  if (gRenderer && gRenderer->mPipe.mpWorldModel == this)
    gRenderer->mPipe.mpWorldModel = nullptr;
  // A later level at the same address must be marked afresh.
  if (gRenderer && gRenderer->mPipe.mpVisWorld == this)
    gRenderer->mPipe.mpVisWorld = nullptr;
  TUNGUARD
}
