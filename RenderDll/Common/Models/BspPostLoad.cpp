// After the members: lightmaps to the back-end, effectors for the surfaces
// and the sky, texture coordinates normalised to the effectors' textures.
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Models/BspReader.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/CRECurve.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"

namespace
{
constexpr int kDefaultImageSize = 64;

// Gives null when there is no renderer, so callers have to test the result.
CEffector* ForName(const char* name, int lightmap, int efClass, int flags)
{
  return gRenderer ? gRenderer->mfForName(name, lightmap, efClass, flags) : nullptr;
}

// Divides in place, so it must run just once on a vertex array.
template <typename TVert>
void ScaleST(TVert* verts, int count, float width, float height)
{
  for (int i = 0; i < count; i++)
  {
    verts[i].mST[0] /= width;
    verts[i].mST[1] /= height;
  }
}

// Texel coordinates of the file become coordinates of the effector's
// first texture.
void NormaliseST(SLevelSurface& surface)
{
  int width = kDefaultImageSize, height = kDefaultImageSize;
  // A missing effector image or a size that is not positive falls back to the default, which keeps
  // the divisors above zero. On a texture 128 wide, an S of 32 becomes 0.25.
  if (!EffectorImageSize(surface.mpEffector, &width, &height) || width <= 0 || height <= 0)
    width = height = kDefaultImageSize;
  if (surface.mpElement && surface.meType == eLST_Patch)
  {
    // The control points are gone by now, so the tessellated grid is scaled.
    CRECurve* curve = static_cast<CRECurve*>(surface.mpElement);
    ScaleST(curve->mpVerts, curve->mnWidth * curve->mnHeight, float(width), float(height));
  }
  else if (surface.mpElement && (surface.meType == eLST_Planar || surface.meType == eLST_TriSoup))
  {
    CRELevelSurf* element = static_cast<CRELevelSurf*>(surface.mpElement);
    ScaleST(element->mVerts.mpData, element->mVerts.Num(), float(width), float(height));
  }
}
}  // namespace

// The order matters: surfaces ask for their effectors after the lightmaps are uploaded, and the
// normals need to know which effector each surface got.
void CModelBsp::mfPostLoad()
{
  TGUARD("CModelBsp::mfPostLoad")
  mfBuildLightmaps();
  mfPrepareWorld();
  if (!gHost.mbNoDisplay)
    mfCalcNormals();
  TUNGUARD
}

void CModelBsp::mfBuildLightmaps()
{
  TGUARD("CModelBsp::mfBuildLightmaps")
  if (!mnLightmaps || !gRenderer)
    return;
  HostLog(eLogLoading, "\n  Upload static lightmaps (%i lightmaps)...\n", mnLightmaps);
  gRenderer->mfBeginLightmaps(mpLightmaps, mnLightmaps);
  BspAlloc(mLightmapTextures, mnLightmaps, 0);
  for (int i = 0; i < mnLightmaps; i++)
    mLightmapTextures[i] = gRenderer->mfUploadLightmap(mpLightmaps + size_t(i) * kLightmapBlockBytes);
  gRenderer->mfEndLightmaps();
  // The effectors' global table points into this level's own array, so the array must not be
  // resized or freed while the table is in use.
  gpEfLevelLightmaps = mLightmapTextures.mpData;
  gnEfLevelLightmaps = mnLightmaps;
  TUNGUARD
}

// Only the level whose lightmaps are in use takes them back.
void CModelBsp::mfReleaseLightmaps()
{
  // Compares addresses, so releasing an older level leaves the table of a newer one alone. The
  // globals are cleared before the array is freed, so they never point at freed memory.
  if (gpEfLevelLightmaps && gpEfLevelLightmaps == mLightmapTextures.mpData)
  {
    gpEfLevelLightmaps = nullptr;
    gnEfLevelLightmaps = 0;
    if (gRenderer)
      gRenderer->mfBeginLightmaps(nullptr, 0);
  }
  mLightmapTextures.Free();
}

void CModelBsp::mfPrepareWorld()
{
  TGUARD("CModelBsp::mfPrepareWorld")
  HostLog(eLogLoading, "\n  Creating World Effectors (%i surfaces)...\n", mSurfaces.Num());
  bool skySeen = false;
  // Without lightmaps, or in full-bright mode, each surface that is not sky loses its lightmap
  // number before its effector is looked up.
  const bool unlit = !mnLightmaps || CV_r_FullBright.mnValue;
  for (int i = 0; i < mSurfaces.Num(); i++)
  {
    SLevelSurface& surface = mSurfaces[i];
    SLevelTexInfo& tex = *surface.mpTexInfo;
    if (tex.mnFlags & kLevelTexSky)
    {
      // Only the first sky surface looks up an effector; later ones share it, whatever name their
      // texinfo has. The result can be null.
      if (!skySeen)
        mpSkyEffector = gpLevelSkyEffector = ForName(tex.mpName, -1, eEfWorld, 0);
      skySeen = true;
      // Compiling the sky box leaves its mark on the effector (the manager's
      // own flag is cleared at the end of every compile).
      if (mpSkyEffector && (mpSkyEffector->mFlags & EF_SKY))
      {
        tex.mpEffector = mpSkyEffector;
        if (surface.mpElement)
          surface.mpElement->mnSurfFlags = tex.mnFlags;  // the world walk leaves it to the sky pass
        // Skips the effector lookup, the coordinate scaling and the element's effector link below.
        continue;
      }
      // The effector turned out to be no sky, so the surface goes on as an ordinary one. The
      // texinfo is shared, so other surfaces using it no longer count as sky either.
      tex.mnFlags &= ~kLevelTexSky;
    }
    if (unlit)
      surface.mnLightmap = kLevelNoLightmap;
    if (!surface.mpEffector)
    {
      // The lightmap number is part of the lookup, so surfaces sharing a texinfo can get different
      // effectors; the texinfo keeps the one found last.
      surface.mpEffector = tex.mpEffector = ForName(tex.mpName, surface.mnLightmap, eEfWorld, tex.mnFlags);
      if (surface.mpEffector)
        mnEffectorsCreated++;
    }
    // Follows the lookup because the divisor is the size of that effector's texture.
    if (!(surface.mnFlags & kLevelSurfNoTexNormalise))
      NormaliseST(surface);
    if (surface.mpElement)
    {
      surface.mpElement->mpEffector = surface.mpEffector;
      // The element gets 0 for a negative number, while the surface keeps its own value.
      surface.mpElement->mnLightmap = surface.mnLightmap > 0 ? surface.mnLightmap : 0;
      surface.mpElement->mnSurfFlags = tex.mnFlags;
    }
  }
  // The lightning effector is looked up only for a level with a sky surface and a map name that is
  // not empty; otherwise it is reset to null.
  CEffector::mLightning.mpEffector =
      skySeen && CEffector::mLightning.mMap[0] ? ForName(CEffector::mLightning.mMap, -1, eEfWorld, 0) : nullptr;
  for (int i = 0; i < mBrushes.Num(); i++)
  {
    SLevelBrush& brush = mBrushes[i];
    // The sign test comes before the array access, since brushes may carry a negative texinfo.
    // Only brushes that have sides and fog contents get a fog volume effector.
    if (brush.mnSides && brush.mnTexInfo >= 0 && (uint32_t(mTexInfos[brush.mnTexInfo].mnFlags) & kLevelFogContents))
      brush.mpEffector = ForName(mTexInfos[brush.mnTexInfo].mpName, -1, eEfWorld, EFC_FOGVOLUME);
  }
  HostLog(eLogLoading, "  Created %d Effectors!\n\n", mnEffectorsCreated);
  TUNGUARD
}
