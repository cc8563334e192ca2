// Lightmaps: uploaded once per level under names of their own, and updated
// rectangle by rectangle when a light style changes them.
#include "RenderDll/Lumex_dll/GLLight.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

namespace
{
// Uploads 128 x 128 lightmaps as textures and later rewrites just the rectangle that a chain of
// changes covers. An upload takes the next name, binds it, sends the texels and registers a
// texture record. An update clips and unites the changes' rectangles, sums stored texels and
// scaled samples as floats, and sends the result to whichever texture is bound. The hooks pass the
// texture manager's requests to the uploader and do nothing when there is none. The level's texels
// are borrowed, so they must stay alive while updates or reloads can read them.
constexpr size_t kBlockTexels = size_t(kLightmapSize) * kLightmapSize;

// A change's rectangle within the lightmap; false when nothing is left.
bool ClipRect(const SLightChange& change, SLightRect& rect)
{
  // A negative width or height counts as 0. With mnX -4 and mnWidth 10, x0 is 0 and x1 is 6, so
  // columns 0 to 5 remain.
  const int x0 = std::max(change.mnX, 0);
  const int y0 = std::max(change.mnY, 0);
  const int x1 = std::min(change.mnX + std::max(change.mnWidth, 0), kLightmapSize);
  const int y1 = std::min(change.mnY + std::max(change.mnHeight, 0), kLightmapSize);
  if (x1 <= x0 || y1 <= y0)
    return false;
  rect = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

// Lightmaps are bound by name (an upload has no record yet), so the bind
// cache is told.
void BindFilters(GLuint name)
{
  // The parameters below, and the caller's glTexImage2D, act on the bound texture, so the bind
  // comes first and is left in place.
  GLTexBindName(gRenderer, name);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

// Negative channels are 0; a channel past 255 scales all three down alike.
void StoreTexel(const float* sum, uint8_t* out)
{
  float c[3];
  for (int k = 0; k < 3; k++)
    c[k] = std::max(sum[k], 0.0f);
  const float top = std::max({c[0], c[1], c[2]});
  // Sums of 510, 255, 0 give scale 0.5 and bytes 255, 127, 0. The largest channel is written as
  // 255 outright, so float rounding cannot leave it at 254.
  const float scale = top > 255.0f ? 255.0f / top : 1.0f;
  for (int k = 0; k < 3; k++)
    out[k] = c[k] == top && scale < 1.0f ? 255 : uint8_t(c[k] * scale);
  out[3] = 255;
}

// --- What the texture manager asks of the uploader ---
void* HookPending(int lightmap)
{
  CLightOGL* lights = GLLights();
  return lights ? lights->mfPending(lightmap) : nullptr;
}

int HookUpdate(int lightmap, int glName, void* change)
{
  CLightOGL* lights = GLLights();
  if (!lights)
    return 0;
  // mfUpdateBlock writes into the bound texture and takes no name itself, so this bind decides
  // where the texels go.
  GLTexBindName(gRenderer, GLuint(glName));
  lights->mfUpdateBlock(lightmap, static_cast<const SLightChange*>(change));
  return 1;
}

void HookClearPending(int lightmap)
{
  if (CLightOGL* lights = GLLights())
    lights->mfSetPending(lightmap, nullptr);
}

void HookReupload(int lightmap, int glName)
{
  CLightOGL* lights = GLLights();
  // mnLevelTexels is 0 whenever the texel pointer is null, so the range check covers that case
  // too.
  if (!lights || lightmap < 0 || lightmap >= lights->mnLevelTexels)
    return;
  BindFilters(GLuint(glName));
  gGL.glTexImage2D(GL_TEXTURE_2D, 0, lights->mnInternalFormat, kLightmapSize, kLightmapSize, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, lights->mpLevelTexels + size_t(lightmap) * kBlockTexels * 4);
}

constexpr SGLLightmapHooks kHooks = {HookPending, HookUpdate, HookClearPending, HookReupload};
}  // namespace

CLightOGL* GLLights()
{
  // The cast is unchecked: gRenderer must be null or the OpenGL renderer.
  CRender3DOpenGL* gl = static_cast<CRender3DOpenGL*>(gRenderer);
  return gl ? gl->mpLights : nullptr;
}

void GLLightsCreate(CRender3DOpenGL* gl)
{
  gl->mpLights = new CLightOGL;
  gl->mpLights->mfResetBlocks();
  // The hooks go in last, when the uploader is ready to answer them.
  GLSetLightmapHooks(&kHooks);
}

void GLLightsFree(CRender3DOpenGL* gl)
{
  // The hooks come out before the uploader is deleted. A second call finds a null pointer and
  // changes nothing.
  if (gl->mpLights)
    GLSetLightmapHooks(nullptr);
  delete gl->mpLights;
  gl->mpLights = nullptr;
}

void CLightOGL::mfResetBlocks()
{
  // Starting again from the base name makes a new level's uploads replace the images of the old
  // one. mpTextures is not cleared, so just its first mnUploaded entries are current.
  mnNextName = kGLLightmapNameBase;
  mnUploaded = 0;
  mnInternalFormat = kLightmapInternalFormat;
  std::fill(std::begin(mpPending), std::end(mpPending), nullptr);
}

STexture* CLightOGL::mfUploadBlock(const uint8_t* pixels)
{
  // Checked before a name or slot is taken; the last valid index is kLightmapMax - 1, or 511.
  if (mnUploaded >= kLightmapMax)
    HostFatal("CLightOGL::mfUploadBlock() - MAX_LIGHTSURFS exceeded\n");
  const int name = mnNextName++;
  BindFilters(GLuint(name));
  gGL.glTexImage2D(GL_TEXTURE_2D, 0, mnInternalFormat, kLightmapSize, kLightmapSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   pixels);
  char texName[32];
  snprintf(texName, sizeof texName, "$lightmap%d", mnUploaded);
  STexture* tex = CLight::mfBuildTexImage(texName, kLightmapSize, kLightmapSize, name);
  mpTextures[mnUploaded++] = tex;
  return tex;
}

bool CLightOGL::mfChangedRect(const SLightChange* changes, SLightRect& rect)
{
  // The bounds start inverted, so an empty chain, or one wholly outside the lightmap, ends with x1
  // <= x0 and returns false. Rectangles {10, 10, 20, 20} and {50, 0, 10, 10} unite to {10, 0, 50,
  // 30}, which includes texels neither one touches.
  int x0 = kLightmapSize, y0 = kLightmapSize, x1 = 0, y1 = 0;
  for (const SLightChange* change = changes; change; change = change->mpNext)
  {
    SLightRect r;
    if (!ClipRect(*change, r))
      continue;
    x0 = std::min(x0, r.mnX);
    y0 = std::min(y0, r.mnY);
    x1 = std::max(x1, r.mnX + r.mnWidth);
    y1 = std::max(y1, r.mnY + r.mnHeight);
  }
  if (x1 <= x0 || y1 <= y0)
    return false;
  rect = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

void CLightOGL::mfCompose(const uint8_t* stored, const SLightChange* changes, const SLightRect& rect, uint8_t* out)
{
  // Sums stay in float until every change is added, so the order of the chain does not decide
  // where a channel saturates.
  std::vector<float> sums(size_t(rect.mnWidth) * size_t(rect.mnHeight) * 3);
  for (int y = 0; y < rect.mnHeight; y++)
    for (int x = 0; x < rect.mnWidth; x++)
      for (int k = 0; k < 3; k++)
        sums[(size_t(y) * size_t(rect.mnWidth) + size_t(x)) * 3 + size_t(k)] =
            stored ? float(stored[((size_t(rect.mnY + y) * kLightmapSize) + size_t(rect.mnX + x)) * 4 + size_t(k)])
                   : 0.0f;
  for (const SLightChange* change = changes; change; change = change->mpNext)
  {
    SLightRect r;
    // Clipping here is to the lightmap, not to `rect`, so `rect` must contain every clipped change
    // or the sums are indexed out of range; mfChangedRect yields such a rectangle. A change
    // without samples adds nothing, yet its area is still rewritten from the stored texels.
    if (!change->mpSamples || !ClipRect(*change, r))
      continue;
    // Samples keep the change's own rows; the clipped part starts inside them.
    for (int y = r.mnY; y < r.mnY + r.mnHeight; y++)
      for (int x = r.mnX; x < r.mnX + r.mnWidth; x++)
      {
        // For a change at mnX -4, lightmap column 0 reads sample column 4.
        const uint8_t* s = change->mpSamples + (size_t(y - change->mnY) * size_t(change->mnWidth) +
                                                size_t(x - change->mnX)) * 3;
        float* sum = &sums[(size_t(y - rect.mnY) * size_t(rect.mnWidth) + size_t(x - rect.mnX)) * 3];
        for (int k = 0; k < 3; k++)
          sum[k] += float(s[k]) * change->mScale[k];
      }
  }
  for (size_t i = 0; i < size_t(rect.mnWidth) * size_t(rect.mnHeight); i++)
    StoreTexel(&sums[i * 3], out + i * 4);
}

void CLightOGL::mfUpdateBlock(int lightmap, const SLightChange* changes)
{
  SLightRect rect;
  if (!mfChangedRect(changes, rect))
    return;
  // Each update starts from the level's texels, not from the last result, so changes do not pile
  // up. A lightmap without stored texels starts from black.
  const uint8_t* stored = lightmap >= 0 && lightmap < mnLevelTexels && mpLevelTexels
                              ? mpLevelTexels + size_t(lightmap) * kBlockTexels * 4
                              : nullptr;
  std::vector<uint8_t> pixels(size_t(rect.mnWidth) * size_t(rect.mnHeight) * 4);
  mfCompose(stored, changes, rect, pixels.data());
  gGL.glTexSubImage2D(GL_TEXTURE_2D, 0, rect.mnX, rect.mnY, rect.mnWidth, rect.mnHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixels.data());
}

void CLightOGL::mfSetLevelTexels(const uint8_t* texels, int count)
{
  mpLevelTexels = texels;
  // A null pointer forces the count to 0, which the range checks elsewhere rely on.
  mnLevelTexels = texels ? count : 0;
}

void CLightOGL::mfSetPending(int lightmap, SLightChange* changes)
{
  // An index out of range is ignored. The pointer alone is kept, so the records must live until it
  // is cleared or replaced.
  if (lightmap >= 0 && lightmap < kLightmapMax)
    mpPending[lightmap] = changes;
}

SLightChange* CLightOGL::mfPending(int lightmap) const
{
  return lightmap >= 0 && lightmap < kLightmapMax ? mpPending[lightmap] : nullptr;
}
