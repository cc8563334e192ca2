// The renderer's texture operations: loading by name, pictures, reading a
// texture back, replacing images, the video surface, touching every
// texture and the statistics.
#include <cstdio>
#include <cstring>
#include <utility>

#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Textures/TextureConvert.h"
#include "RenderDll/Common/Textures/TextureTable.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLConsts.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

namespace
{
// Name of the one record that mfCreateVideoSurface loads and then fills.
constexpr const char* kVideoSurface = "$videoSurf";
// First effector slot that the statistics count as a copy.
constexpr int kFirstCopyEffector = 1536;

// The test that the read-back and the in-place updates make before they touch the driver. The null
// check has to come first, since the other tests read the record.
bool Usable(const STexture* tex)
{
  return tex && tex->mbLoaded && tex->mnWidth > 0 && tex->mnHeight > 0 && GLDriverBound() && !gHost.mbNoDisplay;
}

// The image of `pixels` (RGBA, width x height) as the texture's new image:
// converted to the upload order and sized like any image.
void Replace(STexture* tex, const uint8_t* pixels, int width, int height)
{
  // The caller's pixels stay untouched: the upload may change its source in place, so it gets a
  // converted copy, freed at the end.
  STexSource source{};
  source.mnWidth = width;
  source.mnHeight = height;
  source.meKind = eTexKindRGBA;
  source.mpPixels = static_cast<uint8_t*>(HostAlloc(size_t(width) * height * 4, "STexSource"));
  TexConvertRGBA(pixels, width * height, gnGLTexUploadFormat == GL_BGRA_EXT, source.mpPixels);
  // GLTexUpload copies the source's average colour onto the record, so handing over the record's
  // own value keeps it unchanged.
  memcpy(source.mAvgColor, tex->mAvgColor, sizeof source.mAvgColor);
  // The kept alpha plane belongs to the old image. The source leaves mbKeepAlpha at zero, so the
  // upload makes no new plane and the pointer must not stay behind.
  if (tex->mpAlpha)
    HostFree(tex->mpAlpha);
  tex->mpAlpha = nullptr;
  GLTexUpload(tex, source, tex->mnMode, false);
  GLTexFreeSource(source);
}

// One video pixel of 16 (5-6-5), 24 (b, g, r) or 32 (b, g, r, a) bits as
// r, g, b, a.
void VideoPixel(const uint8_t* at, int bits, uint8_t* out)
{
  if (bits == 16)
  {
    // The low byte comes first. Each field is stretched to 0..255 with the fraction cut off: a
    // green of 32 gives 32 * 255 / 63 = 129, and 63 gives 255.
    const int v = at[0] | at[1] << 8;
    out[0] = uint8_t((v >> 11 & 31) * 255 / 31);
    out[1] = uint8_t((v >> 5 & 63) * 255 / 63);
    out[2] = uint8_t((v & 31) * 255 / 31);
  }
  else
  {
    // A fourth source byte, if there is one, is ignored; alpha is set to 255 for every depth.
    out[0] = at[2];
    out[1] = at[1];
    out[2] = at[0];
  }
  out[3] = 255;
}
}  // namespace

STexture* CRender3DOpenGL::mfLoadTexture(const char* name, int flags, int param)
{
  // Passes neither an OpenGL name nor a slot (0 and -1), where a reload passes both to refill the
  // same record.
  return GL_LoadTexture(name, uint32_t(flags), 0, -1, param);
}

STexture* CRender3DOpenGL::mfLoadProcTexture(const char* name, int flags, int oldName, int number)
{
  return GL_LoadProcTexture(name, uint32_t(flags), oldName, number);
}

int CRender3DOpenGL::mfGetTexNumForName(const char* name, int)
{
  if (!name)
    return 0;
  // A null name or a failed load gives 0, which can also be the number of a real record in slot 0.
  STexture* tex = GL_LoadTexture(name, kTexPictureFlags, 0, -1, 0);
  return tex ? tex->mnNumber : 0;
}

int CRender3DOpenGL::mfGetPicForNum(int num, uint8_t** pixels, int* width, int* height, int* texId)
{
  STexture* tex = TextureForNum(num);
  // All checks come before the first write, so a return of 0 leaves the caller's outputs as they
  // were.
  if (!pixels || !Usable(tex) || !gGL.glGetTexImage)
    return 0;
  GLTexBind(this, tex);
  // Four bytes a pixel: 256 x 128 needs 131072. The buffer is not freed here; it passes to the
  // caller.
  const size_t bytes = size_t(tex->mnWidth) * tex->mnHeight * 4;
  *pixels = static_cast<uint8_t*>(HostAlloc(bytes, "malloc"));
  gGL.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, *pixels);
  if (width)
    *width = tex->mnWidth;
  if (height)
    *height = tex->mnHeight;
  if (texId)
    *texId = tex->mnGLId;
  return 1;
}

int CRender3DOpenGL::mfUpdateTexture(STexture* tex, const uint8_t* pixels, int width, int height)
{
  // No test for a driver here: without one the upload still records the new size and levels.
  if (!tex || !tex->mbLoaded || !pixels || width < 1 || height < 1)
    return 0;
  Replace(tex, pixels, width, height);
  return 1;
}

// Pixels already in the upload order and of the texture's size: level 0
// only, in place.
int CRender3DOpenGL::mfUpdateTexture2(STexture* tex, const uint8_t* pixels, int width, int height)
{
  // The size must match exactly, because the pixels go into the existing level 0 without
  // resampling.
  if (!Usable(tex) || !pixels || width != tex->mnWidth || height != tex->mnHeight)
    return 0;
  // A procedural texture keeps its whole mip chain in step with level 0.
  if (tex->mnFlags & FT_PROCEDURE)
  {
    GLTexUpdateProcedurePixels(tex, pixels);
    return 1;
  }
  GLTexBind(this, tex);
  gGL.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, gnGLTexUploadFormat, GL_UNSIGNED_BYTE, pixels);
  return 1;
}

int CRender3DOpenGL::mfCreateVideoSurface(int width, int height, int bits, int)
{
  if (width < 1 || height < 1 || (bits != 16 && bits != 24 && bits != 32))
    return 0;
  int w = TexPow2(width, false), h = TexPow2(height, false);
  if (mnMaxTextureSize > 0 && (w > mnMaxTextureSize || h > mnMaxTextureSize))
    return 0;
  uint8_t* black = static_cast<uint8_t*>(HostAlloc(size_t(w) * h * 4, "malloc"));
  // Parts of the surface that no frame covers stay black.
  memset(black, 0, size_t(w) * h * 4);
  STexture* tex = GL_LoadTexture(kVideoSurface, FT_DEFAULT | FT_NOMIPS | FT_NOMIPLEVELS | FT_CLAMP, 0, -1, 0);
  Replace(tex, black, w, h);
  HostFree(black);
  // GLTexRelease clears this pointer along with the record's image; updates then return 0 until a
  // surface is created again.
  mpVideoSurface = tex;
  mnVideoWidth = width;
  mnVideoHeight = height;
  return tex->mnNumber;
}

int CRender3DOpenGL::mfUpdateVideoSurface(const void* pixels, int width, int bits)
{
  STexture* tex = mpVideoSurface;
  if (!Usable(tex) || !pixels || width < 1 || (bits != 16 && bits != 24 && bits != 32))
    return 0;
  // A wider frame is cropped, but its rows are still stepped by the full width. With 800 pixels a
  // row and a surface of 640, row 2 starts at pixel 1600 and 640 are copied. The caller must
  // supply mnVideoHeight rows.
  const int w = width < mnVideoWidth ? width : mnVideoWidth, h = mnVideoHeight;
  const int step = bits / 8;
  uint8_t* rgba = static_cast<uint8_t*>(HostAlloc(size_t(w) * h * 4, "malloc"));
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  const bool bgr = gnGLTexUploadFormat == GL_BGRA_EXT;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
    {
      uint8_t* out = rgba + (size_t(y) * w + x) * 4;
      VideoPixel(src + (size_t(y) * width + x) * step, bits, out);
      if (bgr)
        std::swap(out[0], out[2]);
    }
  GLTexBind(this, tex);
  gGL.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, gnGLTexUploadFormat, GL_UNSIGNED_BYTE, rgba);
  HostFree(rgba);
  return 1;
}

void CRender3DOpenGL::mfTouchTextures()
{
  if (!GLDriverBound())
    return;
  // Empty slots and released records have no image to bind and are skipped.
  for (int i = 0; i < gnTextures; i++)
    if (gTextures[i] && gTextures[i]->mbLoaded)
      GLTexBind(this, gTextures[i]);
}

void CRender3DOpenGL::mfTextureStatusLines(TfnStatusLine print, void* context)
{
  int copies = 0;
  // Counts up to the first empty slot, so copies behind a gap are not included. Without an
  // effector table the count is 0.
  while (gpEffectors && kFirstCopyEffector + copies < kEffectorSlots && gpEffectors[kFirstCopyEffector + copies])
    copies++;
  const SStatusLine lines[] = {{"Used %d Total Textures\n", gnTextures},
                               {"Used %d Total Effectors\n", gnEffectors},
                               {"Used %d Total Copy Effectors\n\n", copies}};
  PrintStatusLines(lines, nullptr, print, context);
}

void CRender3DOpenGL::mfPrintTextureStats()
{
  // The renderer travels as the context pointer, so the lambda needs no capture.
  mfTextureStatusLines([](void* renderer, const char* line) { static_cast<CRender3D*>(renderer)->mfPrintText(line, 0, 0); },
                       this);
}
