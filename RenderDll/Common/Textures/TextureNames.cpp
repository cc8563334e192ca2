/*
 * Takes texture names apart for file and pack lookup and manages the names and blocks a texture
 * record owns. TexSplitName works on caller storage alone, while TexSetNames gives a record its
 * full name, which TexKey then prefers over the cut one. After TexFreeBlocks, TexKey falls back to
 * mName.
 */
#include "RenderDll/Common/Textures/TextureNames.h"

#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "Shared/Util/Text.h"

namespace
{
bool IsSeparator(char c)
{
  return c == '/' || c == '\\';
}

void FreeBlock(void* block)
{
  if (block)
    HostFree(block);
}
}  // namespace

size_t TexBaseLength(const char* name)
{
  // Skipping these dots keeps relative paths whole: "../a.tga" is cut before ".tga", giving 4.
  for (const char* at = name; *at; at++)
    if (*at == '.' && at[1] != '.' && !IsSeparator(at[1]))
      return size_t(at - name);
  return strlen(name);
}

bool TexSplitName(const char* name, STexNameParts& out)
{
  const size_t length = TexBaseLength(name);
  if (length >= sizeof out.mszBase)
    return false;
  memcpy(out.mszBase, name, length);
  out.mszBase[length] = 0;
  // The value length stands for "no separator", as no index in the loop reaches it.
  size_t lastSep = length;
  for (size_t i = 0; i < length; i++)
  {
    out.mszMember[i] = out.mszBase[i] == '\\' ? '/' : out.mszBase[i];
    if (IsSeparator(out.mszBase[i]))
      lastSep = i;
  }
  out.mszMember[length] = 0;
  // The short name is never longer than the base, so it fits.
  TextCopy(out.mszShort, out.mszBase + (lastSep == length ? 0 : lastSep + 1));
  out.mszPack[0] = 0;
  if (lastSep == length)
    return true;
  size_t packLength = 0;
  // Separators are dropped, not replaced: "Walls/Old/Brick" gives the pack "WallsOld.ttx".
  for (size_t i = 0; i < lastSep; i++)
    if (!IsSeparator(out.mszBase[i]))
      out.mszPack[packLength++] = out.mszBase[i];
  out.mszPack[packLength] = 0;
  return TextCopy(out.mszPack + packLength, sizeof out.mszPack - packLength, ".ttx");
}

void TexSetNames(STexture* tex, const char* name, const char* shortName, const char* packName)
{
  TextCopy(tex->mName, name);
  TextCopy(tex->mShortName, shortName);
  TextCopy(tex->mPackName, packName);
  // Returning here also protects a caller that passes the record's own mszFullName, which would
  // otherwise be freed before it is copied.
  if (tex->mszFullName && strcmp(tex->mszFullName, name) == 0)
    return;
  FreeBlock(tex->mszFullName);
  const size_t size = strlen(name) + 1;
  tex->mszFullName = static_cast<char*>(HostAlloc(size, "STexture name"));
  memcpy(tex->mszFullName, name, size);
}

const char* TexKey(const STexture* tex)
{
  return tex->mszFullName ? tex->mszFullName : tex->mName;
}

void TexFreeBlocks(STexture* tex)
{
  FreeBlock(tex->mszFullName);
  FreeBlock(tex->mpPalette);
  FreeBlock(tex->Data);
  FreeBlock(tex->mpAlpha);
  // Cleared pointers make a second call harmless; the record itself is not freed.
  tex->mszFullName = nullptr;
  tex->mpPalette = nullptr;
  tex->Data = nullptr;
  tex->mpAlpha = nullptr;
}
