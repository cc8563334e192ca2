// The effector system's records the host reads through the renderer
// (operations 76-78): the sky and lightning settings, the orients, the
// flare groups and the current flare group.
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/Render3D.h"

CEffector* gpLevelSkyEffector;
void* gpProcTextureRegistry;

namespace
{
void* SkyRecord(int index)
{
  SEfSky& sky = CEffector::mSky;
  switch (index)
  {
    case 1: return sky.mTessPoint;
    case 2: return &sky.mfSmoothZone0;
    case 3: return &sky.mfSmoothZone1;
    case 4: return sky.mBorderColor;
    case 5: return &sky.mnSmoothLayersMask;
    case 6: return sky.mpBox;
    case 8: return sky.mPointColor;
    case 9: return sky.mCornerColor;
    case 10: return sky.mSmoothCornerColor0;
    case 11: return sky.mSmoothCornerColor1;
    default: return nullptr;
  }
}
}  // namespace

void* CRender3D::mfGetEffectorData(int index)
{
  switch (index)
  {
    case 7: return &CEffector::mLightning;
    case 12: return gpProcTextureRegistry;
    case 13: return gOrients;
    case 14: return &gnOrients;
    case 15: return &gpLevelSkyEffector;
    default: return SkyRecord(index);
  }
}

void* CRender3D::mfGetEffectorData2()
{
  return &gFlareGroups;
}

void* CRender3D::mfGetEffectorData3()
{
  return &gpCurFlare;
}
