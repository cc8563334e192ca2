// Where a texture's pixels come from: pack members, decoded images, the
// not-found texture and the generated default textures.
#include <cmath>
#include <cstring>

#include "RenderDll/Common/Images/ImageFile.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/Textures/TextureConvert.h"
#include "RenderDll/Common/Textures/TextureNames.h"
#include "RenderDll/Common/Textures/TexturePack.h"
#include "RenderDll/Lumex_dll/GLConsts.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"
#include "Shared/Util/Text.h"

namespace
{
// The not-found texture's pixels as they were loaded, before gamma and
// sizing, so every missing texture gets its own copy.
struct SNotFound
{
  // Owned by this record and released with HostFree. Null means nothing has been kept, and
  // GLTexNotFoundSource then draws the checker.
  uint8_t* mpPixels;
  int mnWidth;
  int mnHeight;
  int meKind;
  float mAvgColor[3];
  // Holds FT_HASALPHA or nothing; GLTexKeepNotFound masks out the other flags.
  uint32_t mnFlags;
};
SNotFound gNotFound;

// Tells whether uploads want blue first. The converters and Average must agree on this, or red and
// blue would swap.
bool UploadBGR()
{
  return gnGLTexUploadFormat == GL_BGRA_EXT;
}

// Four bytes per pixel, not cleared. The cast makes the product a size_t, so it is not computed in
// int. GLTexFreeSource releases blocks handed out in a source.
uint8_t* NewPixels(int width, int height)
{
  return static_cast<uint8_t*>(HostAlloc(size_t(width) * height * 4, "STexSource"));
}

uint8_t* CopyPixels(const uint8_t* pixels, int width, int height)
{
  uint8_t* copy = NewPixels(width, height);
  memcpy(copy, pixels, size_t(width) * height * 4);
  return copy;
}

// Sets only size and kind, so the pixels, flags and average must be filled in separately.
void Describe(STexSource& out, int width, int height, int kind)
{
  out.mnWidth = width;
  out.mnHeight = height;
  out.meKind = kind;
}

// The average of 32-bit pixels in upload order, as r, g, b in 0..1.
void Average(const uint8_t* pixels, int count, float* out)
{
  double sum[3] = {0, 0, 0};
  for (int i = 0; i < count; i++)
    for (int c = 0; c < 3; c++)
      sum[c] += pixels[i * 4 + c];
  // In BGR order channel 0 is blue and belongs in out[2]. A blue sum averaging 255 there gives
  // out[2] = 1.0. A count of zero gives black instead of a division by zero.
  const bool bgr = UploadBGR();
  for (int c = 0; c < 3; c++)
    out[bgr ? 2 - c : c] = count ? float(sum[c] / count / 255.0) : 0.0f;
}

// Pixels of a checked member in the upload order.
void Convert(const STexPackMember& member, uint32_t flags, STexSource& out)
{
  const STexPackHeader& h = member.mHeader;
  Describe(out, h.mnWidth, h.mnHeight, h.meKind);
  // The header stores the average on a 0 to 255 scale, so 51 becomes 0.2. It is taken as stored,
  // not computed from the pixels.
  for (int c = 0; c < 3; c++)
    out.mAvgColor[c] = h.mAvgColor[c] / 255.0f;
  if (TexKindCompressed(h.meKind))
  {
    out.mpCompressed = member.mpData;
    out.mnCompressedSize = member.mnDataSize;
    out.mnLevels = member.mnLevels;
    out.mnAddFlags = h.meKind == eTexKindDXT1 ? FT_DXT1 : h.meKind == eTexKindDXT3 ? FT_DXT3 : FT_DXT5;
    return;
  }
  const int count = h.mnWidth * h.mnHeight;
  out.mpPixels = NewPixels(h.mnWidth, h.mnHeight);
  out.mbKeepAlpha = true;
  // Only the palette tells whether such a texture has special pixels, so the converter returns the
  // flags to add.
  if (h.meKind == eTexKindPaletted)
    out.mnAddFlags = TexConvertPaletted(member.mpData, count, member.mpPalette, flags, UploadBGR(), out.mpPixels);
  else if (h.meKind == eTexKindRGB)
    TexConvertRGB(member.mpData, count, UploadBGR(), out.mpPixels);
  else
  {
    TexConvertRGBA(member.mpData, count, UploadBGR(), out.mpPixels);
    out.mnAddFlags = FT_HASALPHA;
  }
}

// The member's bytes, read whole into the pack's buffer; null when missing.
const uint8_t* Member(CResFile& pack, const char* name, int& size)
{
  const int index = pack.mfFileFind(name);
  size = index < 0 ? 0 : pack.mfFileRead(index);
  return size > 0 ? static_cast<const uint8_t*>(pack.mfFileGetBuf(index)) : nullptr;
}

// A member that fails its checks counts as missing.
bool ReadMember(CResFile& pack, const char* name, const char* packPath, uint32_t flags, STexSource& out)
{
  int size = 0;
  const uint8_t* bytes = Member(pack, name, size);
  if (!bytes)
    return false;
  int paletteSize = 0;
  const uint8_t* palette = pack.mfFileFind(kTexPaletteMember) >= 0 ? Member(pack, kTexPaletteMember, paletteSize)
                                                                   : nullptr;
  // A short palette is treated as absent, so no later step reads past its end.
  if (paletteSize < kTexPaletteSize)
    palette = nullptr;
  STexPackMember member;
  const char* why = "";
  if (!TexParseMember(bytes, size, palette, member, &why))
  {
    HostLog(eLogWarning, "Texture '%s' in '%s': bad member (%s)\n", name, packPath, why);
    return false;
  }
  Convert(member, flags, out);
  return true;
}

// A white dot fading to black at its rim, for flares.
void MakeDot(uint8_t* pixels, int size)
{
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++)
    {
      // Samples at texel centres, scaled to -1..1. For size 32, x = 0 gives -0.96875 and x = 31
      // gives 0.96875, so the picture is symmetric.
      const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
      const float d = std::sqrt(dx * dx + dy * dy);
      // The squared falloff gives 63 at half the radius (0.25 * 255, cut to an integer). Corners
      // lie beyond distance 1 and are cut to 0, where the square would otherwise rise again.
      const uint8_t v = uint8_t(d >= 1 ? 0 : (1 - d) * (1 - d) * 255);
      uint8_t* p = pixels + (y * size + x) * 4;
      p[0] = p[1] = p[2] = p[3] = v;
    }
}

// Light falling off in a straight line from the centre to the inscribed
// circle; the passes clamp their coordinates to the square, so the rim must
// be black for a light to end where its square does.
void MakeFallOff(uint8_t* pixels, int size)
{
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++)
    {
      const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
      const float d = std::sqrt(dx * dx + dy * dy);
      uint8_t* p = pixels + (y * size + x) * 4;
      // At half the radius this gives 127, twice the brightness of the dot made by MakeDot. Alpha
      // stays opaque, matching the table's entry without alpha.
      p[0] = p[1] = p[2] = uint8_t(d >= 1 ? 0 : (1 - d) * 255);
      p[3] = 255;
    }
}

// Magenta and black squares of 8 texels: a missing texture shows.
void MakeChecker(uint8_t* pixels, int size)
{
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++)
    {
      // The parities of the square's column and row are compared: (0,0) gives black, (8,0) magenta
      // and (8,8) black again.
      const bool on = ((x / 8) ^ (y / 8)) & 1;
      uint8_t* p = pixels + (y * size + x) * 4;
      p[0] = p[2] = on ? 255 : 0;
      p[1] = 0;
      p[3] = 255;
    }
}

void MakeWhite(uint8_t* pixels, int size)
{
  memset(pixels, 255, size_t(size) * size * 4);
}

// One generated default: its name, the side of its square, the function that draws it and whether
// its alpha counts. The drawing function must fill all size * size * 4 bytes, since the buffer
// arrives uncleared.
struct SGenerated
{
  const char* mszName;
  int mnSize;
  void (*mfnMake)(uint8_t* pixels, int size);
  bool mbAlpha;
};
// The kTexNotFound row must stay, because GLTexNotFoundSource relies on it without checking the
// result. The colours drawn have equal red and blue, so the makers need not care about the upload
// order.
const SGenerated kGenerated[] = {
    {kTexNotFound, 64, MakeChecker, false},
    {kTexWhite, 8, MakeWhite, false},
    {kTexFlareDot, 32, MakeDot, true},
    {kTexDynLight, 64, MakeFallOff, false},
};
}  // namespace

// Clearing the pointer makes a second call harmless.
void GLTexFreeSource(STexSource& source)
{
  if (source.mpPixels)
    HostFree(source.mpPixels);
  source.mpPixels = nullptr;
}

bool GLTexReadPack(const char* packPath, const char* member, bool allowCompressed, uint32_t flags, STexSource& out)
{
  CResFile pack(packPath);
  if (!pack.Open(RA_READ))
    return false;
  if (allowCompressed)
  {
    char name[kTexPathSize];
    TextCopy(name, member);
    // The strict comparison keeps one byte for the terminating zero. A name too long for the
    // suffix skips the compressed try.
    if (strlen(name) + strlen(kTexCompressedSuffix) < sizeof name)
    {
      strcat(name, kTexCompressedSuffix);
      // A compressed member that is missing or fails its checks does not end the load; the plain
      // member is tried next.
      if (pack.mfFileFind(name) >= 0 && ReadMember(pack, name, packPath, flags, out))
        return true;
    }
  }
  return ReadMember(pack, member, packPath, flags, out);
}

// Copies the image into a new buffer in upload order. The image stays the caller's to delete.
bool GLTexFromImage(CImageFile* image, uint32_t flags, STexSource& out)
{
  if (!image || !image->mpPixels || image->mWidth < 1 || image->mHeight < 1)
    return false;
  const int count = image->mWidth * image->mHeight;
  Describe(out, image->mWidth, image->mHeight, eTexKindRGB);
  out.mpPixels = NewPixels(image->mWidth, image->mHeight);
  // Indexed images are converted from palette and indices, so the transparent index can be
  // honoured.
  if (image->mpPalette && image->mpIndices)
  {
    uint8_t palette[kTexPaletteSize];
    for (int i = 0; i < 256; i++)
    {
      // The image palette has three bytes per colour and the converter wants four: entry 2 moves
      // from offset 6 to offset 8.
      memcpy(palette + i * 4, image->mpPalette + i * 3, 3);
      // If mTransIndex lies outside 0..255, no entry matches and the whole palette stays opaque.
      palette[i * 4 + 3] = i == image->mTransIndex ? 0 : 255;
    }
    out.meKind = eTexKindPaletted;
    out.mnAddFlags = TexConvertPaletted(image->mpIndices, count, palette, flags, UploadBGR(), out.mpPixels);
  }
  else
  {
    TexConvertRGBA(image->mpPixels, count, UploadBGR(), out.mpPixels);
    // Describe started the kind as RGB. The first pixel whose alpha is not 255 makes it RGBA and
    // ends the scan.
    for (int i = 0; i < count && out.meKind == eTexKindRGB; i++)
      if (image->mpPixels[i * 4 + 3] != 255)
        out.meKind = eTexKindRGBA;
    out.mnAddFlags = out.meKind == eTexKindRGBA ? FT_HASALPHA : 0;
  }
  // Runs on the converted pixels because Average expects upload order.
  Average(out.mpPixels, count, out.mAvgColor);
  return true;
}

void GLTexKeepNotFound(const STexSource& source, uint32_t flags)
{
  // A source without plain pixels cannot be kept, and the earlier copy stays in use.
  if (!source.mpPixels)
    return;
  // Frees the earlier copy first. The source has its own buffer even when GLTexNotFoundSource
  // filled it, so its pixels survive this.
  GLTexForgetNotFound();
  gNotFound.mpPixels = CopyPixels(source.mpPixels, source.mnWidth, source.mnHeight);
  gNotFound.mnWidth = source.mnWidth;
  gNotFound.mnHeight = source.mnHeight;
  gNotFound.meKind = source.meKind;
  gNotFound.mnFlags = (flags | source.mnAddFlags) & FT_HASALPHA;
  memcpy(gNotFound.mAvgColor, source.mAvgColor, sizeof gNotFound.mAvgColor);
}

void GLTexForgetNotFound()
{
  if (gNotFound.mpPixels)
    HostFree(gNotFound.mpPixels);
  gNotFound = SNotFound{};
}

// Unlike GLTexForgetNotFound, this forgets the pointer without freeing it, so it fits only where
// the block is not to be released from here.
void GLTexDropNotFound()
{
  gNotFound = SNotFound{};
}

// The caller gets its own copy and frees it with GLTexFreeSource, so changing those pixels does
// not touch the kept ones.
void GLTexNotFoundSource(STexSource& out)
{
  if (!gNotFound.mpPixels)
  {
    GLTexGeneratedDefault(kTexNotFound, out);
    return;
  }
  Describe(out, gNotFound.mnWidth, gNotFound.mnHeight, gNotFound.meKind);
  out.mpPixels = CopyPixels(gNotFound.mpPixels, gNotFound.mnWidth, gNotFound.mnHeight);
  out.mnAddFlags = gNotFound.mnFlags;
  memcpy(out.mAvgColor, gNotFound.mAvgColor, sizeof out.mAvgColor);
}

// Returns false for a name outside the table and leaves out untouched, so the caller can try
// something else.
bool GLTexGeneratedDefault(const char* name, STexSource& out)
{
  for (const SGenerated& made : kGenerated)
  {
    if (!TextEqualNoCase(name, made.mszName))
      continue;
    Describe(out, made.mnSize, made.mnSize, made.mbAlpha ? eTexKindRGBA : eTexKindRGB);
    out.mpPixels = NewPixels(made.mnSize, made.mnSize);
    made.mfnMake(out.mpPixels, made.mnSize);
    out.mnAddFlags = made.mbAlpha ? FT_HASALPHA : 0;
    Average(out.mpPixels, made.mnSize * made.mnSize, out.mAvgColor);
    return true;
  }
  return false;
}
