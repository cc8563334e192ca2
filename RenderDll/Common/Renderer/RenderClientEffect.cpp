// Client-effect elements the host makes for itself, by kind. Each is a
// zero-filled block of the host allocator under its class's tag.
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "RenderDll/Common/rendelements/CREParticleSpray.h"

namespace
{
CREPolyBlend* ClientBlend(CREPolyBlend* blend)
{
  blend->mfSetClientDefaults();
  return blend;
}
}  // namespace

CREBase* CRender3D::mfCreateClientEffect(int kind)
{
  switch (kind)
  {
    case kREPolyBlend: return ClientBlend(new CREPolyBlend);
    case kREAnimPolyBlend: return ClientBlend(new CREAnimPolyBlend);
    case kREParticleSpray: return new CREParticleSpray;
    default: return nullptr;
  }
}
