// The texture table shared with the host: kMaxTextures pointers, null when free.
#pragma once

#include "Shared/Interface/PackageInterface.h"

extern STexture* gTextures[kMaxTextures];
extern int gnTextures;
