// From pixels to the driver: software gamma, the upload size, resampling,
// internal formats, the mip chain, compressed chains and normal maps.
#include <cstring>

#include "RenderDll/Common/Images/ImageProcess.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Textures/TextureConvert.h"
#include "RenderDll/Common/Textures/TextureNames.h"
#include "RenderDll/Common/Textures/TexturePack.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLConsts.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"
#include "RenderDll/Lumex_dll/GLVars.h"

namespace
{
constexpr float kBumpStrength = 4.0f;
// Either flag limits a texture to level 0, for compressed data and for plain pixels alike.
constexpr uint32_t kSingleLevelFlags = FT_NOMIPLEVELS | FT_GENERIC4;

CRender3DOpenGL* GL()
{
  return static_cast<CRender3DOpenGL*>(gRenderer);
}

// When this is false, the upload functions still fill in size and level count, and only the driver
// calls are left out.
bool Uploads()
{
  return !gHost.mbNoDisplay && GLDriverBound();
}

// An empty request becomes one byte, so the host is never asked for zero.
uint8_t* Alloc(size_t bytes, const char* tag)
{
  return static_cast<uint8_t*>(HostAlloc(bytes ? bytes : 1, tag));
}

// Copies byte 3 of every pixel. The plane has the size of the source image, not the upload size,
// since it is taken before resampling.
void KeepAlpha(STexture* tex, const STexSource& source)
{
  const int count = source.mnWidth * source.mnHeight;
  tex->mpAlpha = Alloc(size_t(count), "STexture alpha");
  for (int i = 0; i < count; i++)
    tex->mpAlpha[i] = source.mpPixels[i * 4 + 3];
}

// Any kind other than DXT1 and DXT3 is treated as DXT5.
GLenum DxtFormat(int kind)
{
  return kind == eTexKindDXT1 ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
         : kind == eTexKindDXT3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
}

// The compressed chain from its first level within the size limit; false
// when no level fits or the driver takes no compressed data.
bool UploadCompressed(STexture* tex, const STexSource& source)
{
  const int limit = GL()->mnMaxTextureSize;
  const uint8_t* at = source.mpCompressed;
  int width = source.mnWidth, height = source.mnHeight, first = 0;
  // Skips the large levels, moving the data pointer along with the size. With a limit of 512, a
  // 2048 x 1024 chain of 12 levels starts at 512 x 256 with first = 2. The last level is never
  // skipped, so the size is tested again below. A limit of 0 means no limit.
  while (limit > 0 && (width > limit || height > limit) && first + 1 < source.mnLevels)
  {
    at += TexDxtLevelSize(source.meKind, width, height);
    width = TexHalf(width);
    height = TexHalf(height);
    first++;
  }
  if (limit > 0 && (width > limit || height > limit))
    return false;
  const int left = source.mnLevels - first;
  // OpenGL treats a texture with a mipmap filter as incomplete if levels are missing, so a partial
  // chain is cut to its first level. In the example above 10 levels are left, which is the full
  // chain for 512 x 256.
  const bool complete = left == TexFullChainLevels(width, height);
  const int levels = (tex->mnFlags & kSingleLevelFlags) || !complete ? 1 : left;
  tex->mnWidth = width;
  tex->mnHeight = height;
  tex->mnLevels = levels;
  // Without a driver this counts as success, so the caller does not fall back to the not-found
  // image.
  if (!Uploads())
    return true;
  if (!gGL.glCompressedTexImage2DARB)
    return false;
  GLTexBind(gRenderer, tex);
  for (int level = 0; level < levels; level++)
  {
    const int64_t size = TexDxtLevelSize(source.meKind, width, height);
    gGL.glCompressedTexImage2DARB(GL_TEXTURE_2D, level, DxtFormat(source.meKind), width, height, 0, GLsizei(size),
                                  at);
    at += size;
    width = TexHalf(width);
    height = TexHalf(height);
  }
  GLTexApplyFilters(tex);
  return true;
}

// Expects the upload size already in the record and the pixels in upload order. The pixels may be
// overwritten while the mip chain is built.
void UploadPixels(STexture* tex, uint8_t* pixels, int mode)
{
  const int width = tex->mnWidth, height = tex->mnHeight;
  const bool single = (tex->mnFlags & kSingleLevelFlags) != 0;
  tex->mnLevels = single ? 1 : TexFullChainLevels(width, height);
  if (!Uploads())
    return;
  GLTexBind(gRenderer, tex);
  if (mode == kTexModeBump)
  {
    uint8_t* heights = Alloc(size_t(width) * height, "STexture heights");
    TexHeightChannel(pixels, width * height, tex->mnFlags, gnGLTexUploadFormat == GL_BGRA_EXT, heights);
    // The value 2 tells mfMakeNormalMap to stop after level 0, in step with the mnLevels set
    // above.
    GL()->mfMakeNormalMap(heights, width, height, kBumpStrength, single ? 2 : 0);
    HostFree(heights);
  }
  else
    GLTexUploadChain(pixels, width, height, GLTexInternalFormat(tex->mnFlags), tex->mnLevels);
  GLTexApplyFilters(tex);
}

// Has to run before the size and format are chosen, because the flags added here, such as alpha,
// decide both.
void Describe(STexture* tex, const STexSource& source)
{
  tex->mnSrcWidth = source.mnWidth;
  tex->mnSrcHeight = source.mnHeight;
  tex->meKind = source.meKind;
  memcpy(tex->mAvgColor, source.mAvgColor, sizeof tex->mAvgColor);
  tex->mnFlags |= source.mnAddFlags;
}
}  // namespace

GLint GLTexInternalFormat(uint32_t flags)
{
  // This flag overrides r_TextureBits. The plain 3 and 4 are component counts, which leave the bit
  // depth to the driver.
  if (flags & FT_GENERIC4)
    return 4;
  const int bits = CV_r_TextureBits.mnValue;
  if (!(flags & FT_HASALPHA))
    return bits == 16 ? GL_RGB5 : bits == 32 ? GL_RGB8 : 3;
  return bits == 16 ? GL_RGBA4 : bits == 32 ? GL_RGBA8 : 4;
}

void GLTexUploadSize(int srcWidth, int srcHeight, uint32_t flags, bool halve, int& width, int& height)
{
  // The order matters: power of two, limit, square, then half. With a limit of 256, 512 x 128
  // becomes 256 x 128, then 256 x 256 when squared, and 128 x 128 when halved. Squaring after the
  // clamp cannot exceed the limit again.
  const bool down = CV_gl_Round_Down.mnValue != 0;
  width = TexPow2(srcWidth, down);
  height = TexPow2(srcHeight, down);
  const int limit = gRenderer->mnMaxTextureSize;
  if (limit > 0)
  {
    width = width < limit ? width : limit;
    height = height < limit ? height : limit;
  }
  if (CV_gl_SquareTextures.mnValue)
    width = height = width > height ? width : height;
  const bool sky = (flags & FT_SKY) != 0;
  // Sky textures follow r_SkyQuality alone; others follow r_TexResolution unless they carry
  // FT_DEFAULT.
  if (halve && ((!sky && !(flags & FT_DEFAULT) && CV_r_TexResolution.mnValue == 0) ||
                (sky && CV_r_SkyQuality.mnValue == 0)))
  {
    width = TexHalf(width);
    height = TexHalf(height);
  }
}

void GLTexUploadChain(uint8_t* pixels, int width, int height, GLint internalFormat, int levels)
{
  const GLenum format = gnGLTexUploadFormat;
  gGL.glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
  if (levels <= 1)
    return;
  // Sized for level 1, the largest image it has to hold.
  uint8_t* scratch = Alloc(size_t(TexHalf(width)) * TexHalf(height) * 4, "STexture mipmap");
  uint8_t* src = pixels;
  uint8_t* dst = scratch;
  const bool simple = CV_r_SimpleMipmaps.mnValue != 0;
  for (int level = 1; level < levels; level++)
  {
    (simple ? TexMip2x2 : TexMip3x3)(src, width, height, dst);
    width = TexHalf(width);
    height = TexHalf(height);
    gGL.glTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, dst);
    // The two buffers trade roles: level 1 is made from pixels into scratch, level 2 from scratch
    // back into pixels. The caller's image is therefore lost once there are three levels or more.
    uint8_t* swap = src;
    src = dst;
    dst = swap;
  }
  HostFree(scratch);
}

void GLTexUpload(STexture* tex, STexSource& source, int mode, bool halve)
{
  Describe(tex, source);
  if (source.mpCompressed)
  {
    if (UploadCompressed(tex, source))
      return;
    HostLog(eLogWarning, "Texture '%s': compressed data the driver cannot take\n", TexKey(tex));
    // The record keeps its name but gets the not-found image, so it no longer counts as
    // compressed. Only the substitute source is freed here; the caller still owns the original.
    tex->mnFlags &= ~FT_COMPRESSED;
    STexSource missing{};
    GLTexNotFoundSource(missing);
    GLTexUpload(tex, missing, 0, false);
    GLTexFreeSource(missing);
    return;
  }
  if (source.mbKeepAlpha && (tex->mnFlags & FT_HASALPHA))
    KeepAlpha(tex, source);
  // Gamma works on the source's own pixels, before resampling, so the source is no longer the
  // original image afterwards.
  GL()->mfApplyGamma(source.mnWidth, source.mnHeight, source.mpPixels, 1);
  GLTexUploadSize(source.mnWidth, source.mnHeight, tex->mnFlags, halve, tex->mnWidth, tex->mnHeight);
  // A source that already has the upload size goes up directly, without a second buffer.
  if (tex->mnWidth == source.mnWidth && tex->mnHeight == source.mnHeight)
  {
    UploadPixels(tex, source.mpPixels, mode);
    return;
  }
  uint8_t* sized = Alloc(size_t(tex->mnWidth) * tex->mnHeight * 4, "STexture resample");
  txImgResample(sized, tex->mnWidth, tex->mnHeight, source.mpPixels, source.mnWidth, source.mnHeight);
  UploadPixels(tex, sized, mode);
  HostFree(sized);
}

void CRender3DOpenGL::mfMakeNormalMap(const uint8_t* heights, int width, int height, float strength, int flags)
{
  uint8_t* normals = Alloc(size_t(width) * height * 4, "NormalMap");
  TexNormalMap(heights, width, height, strength, normals);
  const GLenum format = gnGLTexUploadFormat;
  // Writes to whichever texture is bound, so the caller must bind it first, as UploadPixels does.
  gGL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE, normals);
  if (!(flags & 2))
  {
    uint8_t* next = Alloc(size_t(TexHalf(width)) * TexHalf(height) * 4, "NormalMap");
    // Runs until both sides are 1: a 4 x 4 map adds level 1 at 2 x 2 and level 2 at 1 x 1.
    for (int level = 1; width > 1 || height > 1; level++)
    {
      TexNormalMip(normals, width, height, next);
      width = TexHalf(width);
      height = TexHalf(height);
      gGL.glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE, next);
      // The finished level becomes the source of the next one.
      memcpy(normals, next, size_t(width) * height * 4);
    }
    HostFree(next);
  }
  HostFree(normals);
}
