// The level loader's lightmap pages, uploaded under the lightmap names.
#include "RenderDll/Lumex_dll/GLLight.h"
#include "RenderDll/Lumex_dll/GLRender.h"

void CRender3DOpenGL::mfBeginLightmaps(const uint8_t*, int)
{
  if (CLightOGL* lights = GLLights())
    lights->mfResetBlocks();
}

STexture* CRender3DOpenGL::mfUploadLightmap(const uint8_t* pixels)
{
  CLightOGL* lights = GLLights();
  return lights ? lights->mfUploadBlock(pixels) : nullptr;
}
