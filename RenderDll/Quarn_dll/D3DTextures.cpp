// The filler tables the texture code picks from, by display depth and
// binding variant.
#include "RenderDll/Quarn_dll/D3DTextures.h"

#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Package/HostServices.h"

namespace
{
CD3DTexFiller* FirstOf(CD3DTexFiller* const* fillers, std::initializer_list<EPixFormat> order)
{
  for (EPixFormat which : order)
    if (fillers[which])
      return fillers[which];
  return nullptr;
}
}  // namespace

void CRender3DD3D::mfCreateFillers()
{
  mfFreeFillers();
  for (SPixFormat* format = mpPixFormats; format; format = format->mpNext)
  {
    const EPixFormat which = EPixFormat(format - mPixFormats);
    mpFillers[which] = D3DMakeFiller(which, format);
  }
  CD3DTexFiller* color = mpFillers[ePF8888];
  CD3DTexFiller* alpha = mpFillers[ePF8888];
  if (!color)
  {
    alpha = mpFillers[ePF4444];
    if (!alpha)
    {
      HostLog(eLogWarning, "Can't find Pixel formats with alpha components\n");
      alpha = FirstOf(mpFillers, {ePF1555, ePF0565, ePF0555});
      if (!alpha)
        HostFatal("Can't find alpha pixel formats\n");
    }
    color = FirstOf(mpFillers, {ePF0565, ePF0555});
    if (!color)
      HostFatal("Can't find color pixel formats\n");
  }
  // Bump textures hold heights: only a bump format reads them.
  CD3DTexFiller* bump = FirstOf(mpFillers, {ePFBumpU8V8, ePFBumpU5V5L6});
  for (CD3DTexFiller** table : {mpFillers32, mpFillers16})
  {
    table[eVariantColor] = color;
    table[eVariantAlpha] = alpha;
    table[eVariantBump] = bump;
  }
}

void CRender3DD3D::mfFreeFillers()
{
  for (CD3DTexFiller*& filler : mpFillers)
  {
    D3DFreeFiller(filler);
    filler = nullptr;
  }
  for (int v = 0; v < eVariantCount; v++)
    mpFillers32[v] = mpFillers16[v] = nullptr;
}

CD3DTexFiller* CRender3DD3D::mfFillerFor(int variant, bool sixteenBits) const
{
  if (variant < 0 || variant >= eVariantCount)
    return nullptr;
  return sixteenBits ? mpFillers16[variant] : mpFillers32[variant];
}

// Device surfaces of textures come with the texture upload; until a
// texture holds one there is nothing of theirs to release here.
void CRender3DD3D::mfReleaseTexSurfs()
{
  TGUARD("CRender3DD3D::mfReleaseTexSurfs")
  TUNGUARD
}

// A layer's texture slot onto a texture stage: a stage of -1 keeps the
// current one; without multitexture every stage is stage 0. A slot without a
// texture binds nothing.
int SEfTexSlot::mfSet(int unit)
{
  CRender3DD3D* renderer = static_cast<CRender3DD3D*>(gRenderer);
  if (unit >= 0)
    renderer->mnCurUnit = renderer->mbMultitexture ? unit : 0;
  if (!mpTexture)
    return 0;
  renderer->mfBindTexture(mpTexture, renderer->mnCurUnit);
  return 1;
}
