// The life of texture records: releasing and deleting them, the default
// textures, lightmap records, and reloading everything after a display
// reset.
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Textures/TextureNames.h"
#include "RenderDll/Common/Textures/TextureTable.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLConsts.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"
#include "Shared/Util/Text.h"

namespace
{
constexpr const char* kLightmapPrefix = "$lightmap";

struct SDefault
{
  const char* mszName;
  uint32_t mnFlags;
};
// "T00/notex" comes first: on a fresh table it takes slot 0.
const SDefault kDefaults[] = {
    {kTexNotFound, FT_DEFAULT},
    {kTexWhite, FT_DEFAULT},
    {kTexFlareDot, FT_DEFAULT | FT_CLAMP},
};

void FreeRecord(int number)
{
  STexture*& tex = gTextures[number];
  if (!tex)
    return;
  GLTexRelease(tex);
  TexFreeBlocks(tex);
  HostFree(tex);
  tex = nullptr;
}

// What a reload needs of a record; the record itself is filled anew. A
// record that was already free when the display went down stays free.
void ReloadOne(int number)
{
  STexture* tex = gTextures[number];
  const uint32_t flags = tex->mnFlags;
  const int glName = tex->mnGLId;
  GLTexCover(number);
  if (!tex->mbLoaded && !tex->mbReloadPending)
    return;
  GLTexRelease(tex);
  tex->mbReloadPending = 0;
  if (flags & FT_LIGHTMAP)
  {
    tex->mbLoaded = 1;
    tex->mnFlags = FT_LIGHTMAP;
    GLTexCover(number);
    if (GLLightmapHooks().mfnReupload)
      GLLightmapHooks().mfnReupload(tex->mnLightmap, glName);
  }
  else if (flags & FT_PROCEDURE)
    GL_LoadProcTexture(TexKey(tex), tex->mnAskedFlags, glName, number);
  else
    GL_LoadTexture(TexKey(tex), tex->mnAskedFlags, glName, number, tex->mnMode);
}
}  // namespace

void GLTexRelease(STexture* tex)
{
  if (tex->mbLoaded && tex->mnGLId && gGL.glDeleteTextures)
  {
    const GLuint name = GLuint(tex->mnGLId);
    gGL.glDeleteTextures(1, &name);
  }
  if (CRender3DOpenGL* gl = static_cast<CRender3DOpenGL*>(gRenderer))
  {
    GLTexForgetBound(gl, tex);
    if (gl->mpVideoSurface == tex)
      gl->mpVideoSurface = nullptr;
  }
  char* fullName = tex->mszFullName;
  tex->mszFullName = nullptr;
  TexFreeBlocks(tex);
  tex->mszFullName = fullName;
  tex->mbLoaded = 0;
}

void GLTexDestroyAll()
{
  for (int i = 0; i < kMaxTextures; i++)
    FreeRecord(i);
  gnTextures = 0;
  GLTexForgetNotFound();
}

void GLTexForgetAll()
{
  for (STexture*& tex : gTextures)
    tex = nullptr;
  gnTextures = 0;
  GLTexDropNotFound();
}

void CRender3DOpenGL::mfFreeTextures(bool kept)
{
  HostCheckpoint();
  for (int i = 0; i < gnTextures; i++)
  {
    STexture* tex = gTextures[i];
    if (!tex)
      continue;
    tex->mbReloadPending = kept && (tex->mbLoaded || tex->mbReloadPending);
    if (tex->mbLoaded)
      GLTexRelease(tex);
  }
  // The copy of texture 0 goes with it; the next "T00/notex" keeps a new one.
  GLTexForgetNotFound();
}

void CRender3DOpenGL::mfDeleteTexture(STexture* tex)
{
  if (!tex || tex->mnNumber < 0 || tex->mnNumber >= kMaxTextures || gTextures[tex->mnNumber] != tex)
    return;
  FreeRecord(tex->mnNumber);
  while (gnTextures > 0 && !gTextures[gnTextures - 1])
    gnTextures--;
}

// Free default records of the first `count` slots go back into their
// slots; then each default texture is there, loaded or generated.
void GLTexBuildDefaults(int count)
{
  for (int i = 0; i < count && i < kMaxTextures; i++)
  {
    STexture* tex = gTextures[i];
    if (tex && !tex->mbLoaded && (tex->mnFlags & FT_DEFAULT))
      GL_LoadTexture(TexKey(tex), tex->mnAskedFlags, 0, i, tex->mnMode);
  }
  for (const SDefault& made : kDefaults)
    GL_LoadTexture(made.mszName, made.mnFlags, 0, -1, 0);
}

void CRender3DOpenGL::mfReloadTextures()
{
  TGUARD("CRender3DOpenGL::mfReloadTextures")
  const int count = gnTextures;
  gnTextures = 0;
  for (int i = 0; i < count; i++)
    if (gTextures[i])
      ReloadOne(i);
  TUNGUARD
}

STexture* CLight::mfBuildTexImage(const char* name, int width, int height, int glName)
{
  int slot = -1;
  for (int i = 0; i < gnTextures && slot < 0; i++)
    if (gTextures[i] && TextEqualNoCase(TexKey(gTextures[i]), name))
      slot = i;
  if (slot < 0)
    slot = GLTexFreeSlot();
  if (slot < 0)
    HostFatal("CLight::mfBuildTexImage: too many textures");
  STexture* tex = GLTexRecord(slot);
  tex->mbLoaded = 0;  // the uploader owns the OpenGL name: nothing is deleted
  GLTexRelease(tex);
  const bool lightmap = strncmp(name, kLightmapPrefix, strlen(kLightmapPrefix)) == 0;
  TexSetNames(tex, name, name, "");
  tex->mnNumber = slot;
  tex->mnFlags = tex->mnAskedFlags = lightmap ? FT_LIGHTMAP : 0;
  tex->mnMode = 0;
  tex->meKind = eTexKindRGBA;
  tex->mnWidth = tex->mnSrcWidth = width;
  tex->mnHeight = tex->mnSrcHeight = height;
  tex->mnGLId = glName;
  tex->mnLightmap = lightmap ? glName - kGLLightmapNameBase : -1;
  tex->mnLevels = 1;
  tex->mbLoaded = 1;
  GLTexCover(slot);
  return tex;
}
