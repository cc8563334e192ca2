#include "RenderDll/Common/Textures/TextureTable.h"

STexture* gTextures[kMaxTextures];
int gnTextures;
