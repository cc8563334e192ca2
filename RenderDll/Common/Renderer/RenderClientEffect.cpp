// Client-effect elements by kind: 5 poly blends, 6 animated poly blends,
// 8 particle sprays. Those elements arrive with their effects; until then no
// kind makes one and the caller gets null, as for an unknown kind.
#include "RenderDll/Common/Renderer/Render3D.h"

CREBase* CRender3D::mfCreateClientEffect(int)
{
  return nullptr;
}
