// Procedural textures: palette indices kept in memory, uploaded through
// their palette, re-uploaded whenever a procedure has rewritten them.
#include <cstring>

#include "RenderDll/Common/Images/ImageProcess.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/Textures/TextureConvert.h"
#include "RenderDll/Common/Textures/TextureNames.h"
#include "RenderDll/Common/Textures/TexturePack.h"
#include "RenderDll/Common/Textures/TextureTable.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLConsts.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

namespace
{
// Indices and a 256-colour palette (r, g, b, a entries) of a pack member.
struct SIndexed
{
  // Owned here until Fill hands the block to the texture and sets this to null.
  uint8_t* mpIndices;
  // Stays in r, g, b, a order; Fill makes the copy in upload order.
  uint8_t mPalette[kTexPaletteSize];
  STexPackHeader mHeader;
};

const uint8_t* Member(CResFile& pack, const char* name, int& size)
{
  const int index = pack.mfFileFind(name);
  size = index < 0 ? 0 : pack.mfFileRead(index);
  return size > 0 ? static_cast<const uint8_t*>(pack.mfFileGetBuf(index)) : nullptr;
}

// Opaque black, then the member's palette; colour sources are reduced to
// 256 colours first.
bool ReadIndexed(const char* packPath, const char* name, SIndexed& out)
{
  CResFile pack(packPath);
  if (!pack.Open(RA_READ))
    return false;
  int size = 0, paletteSize = 0;
  const uint8_t* bytes = Member(pack, name, size);
  const uint8_t* palette = Member(pack, kTexPaletteMember, paletteSize);
  STexPackMember member;
  const char* why = "";
  // Compressed members are refused because they hold neither indices nor plain colours to reduce.
  if (!bytes || !TexParseMember(bytes, size, paletteSize >= kTexPaletteSize ? palette : nullptr, member, &why) ||
      TexKindCompressed(member.mHeader.meKind))
    return false;
  out.mHeader = member.mHeader;
  const int count = member.mHeader.mnWidth * member.mHeader.mnHeight;
  for (int i = 0; i < 256; i++)
    memcpy(out.mPalette + i * 4, "\0\0\0\xff", 4);
  // One byte per pixel. If a later check refuses the texture, GL_LoadProcTexture frees this block.
  out.mpIndices = static_cast<uint8_t*>(HostAlloc(size_t(count), "STexture Data"));
  if (member.mHeader.meKind == eTexKindPaletted)
  {
    memcpy(out.mpIndices, member.mpData, size_t(count));
    memcpy(out.mPalette, member.mpPalette, kTexPaletteSize);
    return true;
  }
  // Colour sources are first widened to 32 bits for the quantizer, in red-first order to match
  // mPalette.
  uint8_t* pixels = static_cast<uint8_t*>(HostAlloc(size_t(count) * 4, "STexture quantize"));
  (member.mHeader.meKind == eTexKindRGB ? TexConvertRGB : TexConvertRGBA)(member.mpData, count, false, pixels);
  int colours = 256;
  uint8_t* palettePtr = out.mPalette;
  txImgQuantize(pixels, count, member.mHeader.mnWidth, &out.mpIndices, &palettePtr, colours,
                CV_r_QuantizeDither.mnValue);
  HostFree(pixels);
  return true;
}

// The indices through the palette, as 32-bit pixels.
uint8_t* Expand(const STexture* tex)
{
  const int count = tex->mnWidth * tex->mnHeight;
  uint32_t* pixels = static_cast<uint32_t*>(HostAlloc(size_t(count) * 4, "STexture procedure"));
  // A one-byte index cannot pass the end of the 256 entries. The palette already has upload order
  // and gamma, so the pixels need no further conversion.
  for (int i = 0; i < count; i++)
    pixels[i] = tex->mpPalette[tex->Data[i]];
  return reinterpret_cast<uint8_t*>(pixels);
}

bool Pow2(int n)
{
  // A power of two shares no bits with the number below it: 64 & 63 is 0, while 96 & 95 is 64. The
  // first test is needed because 0 would pass the second.
  return n > 0 && (n & (n - 1)) == 0;
}

bool SizeUsable(const STexPackHeader& h, const char* name)
{
  const int limit = gRenderer->mnMaxTextureSize;
  // A limit of zero or less means no limit is known, and only the power-of-two rule applies.
  if (Pow2(h.mnWidth) && Pow2(h.mnHeight) && (limit <= 0 || (h.mnWidth <= limit && h.mnHeight <= limit)))
    return true;
  HostLog(eLogWarning, "GL_LoadProcTexture: '%s' is %d x %d, not a power of two within the limit\n", name,
          h.mnWidth, h.mnHeight);
  return false;
}

// Moves the indices into the record and builds its palette. The record must come fresh from
// GLTexPrepare, since old Data and mpPalette pointers are overwritten without being freed.
void Fill(STexture* tex, SIndexed& indexed)
{
  const STexPackHeader& h = indexed.mHeader;
  tex->mnWidth = tex->mnSrcWidth = h.mnWidth;
  tex->mnHeight = tex->mnSrcHeight = h.mnHeight;
  tex->meKind = h.meKind;
  for (int c = 0; c < 3; c++)
    tex->mAvgColor[c] = h.mAvgColor[c] / 255.0f;
  tex->Data = indexed.mpIndices;
  // Ownership has moved to the texture; without this, the cleanup in GL_LoadProcTexture would free
  // the indices in use.
  indexed.mpIndices = nullptr;
  tex->mpPalette = static_cast<uint32_t*>(HostAlloc(kTexPaletteSize, "STexture palette"));
  const bool bgr = gnGLTexUploadFormat == GL_BGRA_EXT;
  TexConvertRGBA(indexed.mPalette, 256, bgr, reinterpret_cast<uint8_t*>(tex->mpPalette));
  // Gamma is applied to the 256 colours as an image of 256 x 1. Doing it once here means Expand
  // yields corrected pixels on later uploads too, and applying it there would correct them twice.
  static_cast<CRender3DOpenGL*>(gRenderer)->mfApplyGamma(256, 1, reinterpret_cast<uint8_t*>(tex->mpPalette), 1);
  tex->mnLevels = TexFullChainLevels(h.mnWidth, h.mnHeight);
}

// Once from the palette colours, with the texture's own storage.
void UploadFirst(STexture* tex)
{
  // Without a display or driver the record is still complete in memory; only the GL side is left
  // out.
  if (gHost.mbNoDisplay || !GLDriverBound())
    return;
  GLTexBind(gRenderer, tex);
  uint8_t* pixels = Expand(tex);
  GLTexUploadChain(pixels, tex->mnWidth, tex->mnHeight, GLTexInternalFormat(tex->mnFlags), tex->mnLevels);
  HostFree(pixels);
  // Comes after mnLevels is set, since the filter depends on it, and while the texture is still
  // bound.
  GLTexApplyFilters(tex);
}
}  // namespace

// Finds or loads a texture whose indices stay in memory. Returns null for a null name, a name
// without a pack, an unreadable member or an unusable size; there is no not-found picture as in
// GL_LoadTexture.
STexture* GL_LoadProcTexture(const char* name, uint32_t flags, int oldGLName, int number)
{
  TGUARD("GL_LoadProcTexture")
  if (!name)
    return nullptr;
  int slot;
  STexture* found = GLTexResolve(name, 0, true, "GL_LoadProcTexture: too many textures", number, slot);
  if (found)
    return found;
  STexNameParts* parts = static_cast<STexNameParts*>(HostAlloc(sizeof(STexNameParts), "GL_LoadProcTexture"));
  THostPath& path = *static_cast<THostPath*>(HostAlloc(sizeof(THostPath), "GL_LoadProcTexture"));
  SIndexed* indexed = static_cast<SIndexed*>(HostAlloc(sizeof(SIndexed), "GL_LoadProcTexture"));
  // The cleanup below tests this pointer, so it must be null even when ReadIndexed is never
  // reached.
  indexed->mpIndices = nullptr;
  STexture* tex = nullptr;
  // The order matters: the path needs the split name, and the size check needs the header that
  // ReadIndexed fills. The slot's record is reset only after all have passed, so a failed load
  // leaves it as it was.
  if (TexSplitName(name, *parts) && parts->mszPack[0] &&
      HostMakePath(parts->mszPack, gHost.mszTexturesPath, path) &&
      ReadIndexed(path, parts->mszMember, *indexed) && SizeUsable(indexed->mHeader, name))
  {
    tex = GLTexPrepare(slot, name, parts->mszShort, parts->mszPack, flags | FT_PROCEDURE, 0);
    // GLTexPrepare stored the flags with FT_PROCEDURE added; this puts back what the caller asked
    // for.
    tex->mnAskedFlags = flags;
    tex->mnGLId = oldGLName ? oldGLName : slot + kGLTexNameBase;
    Fill(tex, *indexed);
    UploadFirst(tex);
    GLTexCover(slot);
  }
  // Still set only if the indices were read but the size was refused.
  if (indexed->mpIndices)
    HostFree(indexed->mpIndices);
  HostFree(indexed);
  HostFree(path);
  HostFree(parts);
  return tex;
  TUNGUARD
}

// Call this after changing tex->Data; the texture on the GL side stays as it was until then.
// Textures without indices or palette are ignored.
void GLTexUpdateProcedure(STexture* tex)
{
  if (!tex || !tex->Data || !tex->mpPalette || gHost.mbNoDisplay || !GLDriverBound())
    return;
  uint8_t* pixels = Expand(tex);
  GLTexUpdateProcedurePixels(tex, pixels);
  HostFree(pixels);
}

// Takes pixels in upload order, width * height * 4 bytes. It replaces the contents of existing
// storage, so the texture must have been uploaded before at this size and with this many levels.
void GLTexUpdateProcedurePixels(STexture* tex, const uint8_t* pixels)
{
  if (!tex || !pixels || gHost.mbNoDisplay || !GLDriverBound())
    return;
  GLTexBind(gRenderer, tex);
  const GLenum format = gnGLTexUploadFormat;
  int width = tex->mnWidth, height = tex->mnHeight;
  gGL.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
  if (tex->mnLevels <= 1)
    return;
  // Each level is made from the one above; the chain starts from a copy so
  // the caller's pixels stay as they are.
  const size_t bytes = size_t(width) * height * 4;
  uint8_t* level = static_cast<uint8_t*>(HostAlloc(bytes, "STexture procedure"));
  // As large as the base level, which is enough for the smaller ones, so both buffers serve the
  // whole chain.
  uint8_t* next = static_cast<uint8_t*>(HostAlloc(bytes, "STexture procedure"));
  memcpy(level, pixels, bytes);
  for (int i = 1; i < tex->mnLevels; i++)
  {
    // Reads the level above at its own size, so width and height are halved only afterwards. A 64
    // x 32 base gives 32 x 16 for level 1.
    TexMip2x2(level, width, height, next);
    width = TexHalf(width);
    height = TexHalf(height);
    gGL.glTexSubImage2D(GL_TEXTURE_2D, i, 0, 0, width, height, format, GL_UNSIGNED_BYTE, next);
    // The new level becomes the source of the next round; only its own, smaller size is copied.
    memcpy(level, next, size_t(width) * height * 4);
  }
  HostFree(next);
  HostFree(level);
}
