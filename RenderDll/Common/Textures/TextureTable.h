// The texture table shared with the host: kMaxTextures pointers, null when free.
#pragma once

#include "Shared/Interface/PackageInterface.h"

extern STexture* gTextures[kMaxTextures];
extern int gnTextures;

// The loaded texture of number `num`; null for a number out of range or a
// free slot.
STexture* TextureForNum(int num);
