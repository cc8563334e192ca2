// The common half of the renderer's resource life: what a level leaves
// behind (models, procedures, effectors), the steps that close a release,
// and what the renderer gives back to the host at its end. The back-end
// frees and reloads the textures around these.
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Models/Model.h"
#include "RenderDll/Common/Package/PackageEntry.h"
#include "RenderDll/Common/ProcTextures/TexProcs.h"
#include "RenderDll/Common/Renderer/Poly2D.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Resources/ResFile.h"

void CRender3D::mfStartEffectors()
{
  // After a release the table, the files and their index are still there;
  // only the system effectors are built again.
  const bool again = CEffector::mbInitialized;
  CEffector::mfInit();
  if (again)
    CEffector::mfInitSystem();
}

// The procedures go with the effectors whose layers point at them;
// compiling the system effectors again declares them anew.
void CRender3D::mfClearLevelResources()
{
  mfClearItems();
  CModel::mfClearAll();
  CTexProcedure::mfClearAll();
  CEffector::mfClearAll();
  mPipe.mpWorldModel = nullptr;
  mPipe.mpCurModel = nullptr;
  for (SFont& font : mFonts)
    font.mpEffector = nullptr;
  // The groups outlive the effectors; compiling "SunFlares" again fills them.
  EfFlaresFreeTextures();
}

void CRender3D::mfEndFreeResources(int flags)
{
  // A closing display loads nothing: the next open loads the fonts.
  if ((flags & 1) && mbOpened)
    mfLoadFonts();
  if (gHost.mppHitSurface)
    *gHost.mppHitSurface = nullptr;
  ResCloseAll();
}

void CRender3D::mfFreeCommon()
{
  mfClearItems();
  CModel::mfClearAll();
  EfRelease();
  EfFreeDeclarations();
  for (SFont& font : mFonts)
    font.mpEffector = nullptr;
  Poly2DFree();
  RendItemsFree();
  // The export made these with this renderer.
  if (gRenderer == this)
    PackageRelease();
}
