// The level loader's lightmap pages, uploaded under the lightmap names; the
// uploader keeps the level's texels for light-style updates and reloads.
#include "RenderDll/Lumex_dll/GLLight.h"
#include "RenderDll/Lumex_dll/GLRender.h"

void CRender3DOpenGL::mfBeginLightmaps(const uint8_t* texels, int count)
{
  CLightOGL* lights = GLLights();
  if (!lights)
    return;
  if (texels)
    lights->mfResetBlocks();
  lights->mfSetLevelTexels(texels, count);
}

STexture* CRender3DOpenGL::mfUploadLightmap(const uint8_t* pixels)
{
  CLightOGL* lights = GLLights();
  return lights ? lights->mfUploadBlock(pixels) : nullptr;
}
