/*
 * Defines the shared texture table and looks textures up by number, treating one not yet loaded as
 * absent.
 */
#include "RenderDll/Common/Textures/TextureTable.h"

#include "RenderDll/Common/Textures/Texture.h"

STexture* gTextures[kMaxTextures];
int gnTextures;

STexture* TextureForNum(int num)
{
  if (num < 0 || num >= gnTextures || num >= kMaxTextures)
    return nullptr;
  STexture* tex = gTextures[num];
  return tex && tex->mbLoaded ? tex : nullptr;
}
