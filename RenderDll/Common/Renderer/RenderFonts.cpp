// The four bitmap fonts: an effector for each font image and a glyph table
// read from the font's offset file in the system directory.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Poly2D.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "Shared/Util/Text.h"

namespace
{
const char* const kFontNames[kFonts] = {"Font_medium", "Font_large", "Font_Menu", "Font_BoldMenu"};

constexpr int kEffectorClassPicture = 5;
constexpr int kGlyphBytes = 8;  // four little-endian 16-bit values
constexpr int kFontSpacing = 2;
constexpr int kFontSpaceWidth = 4;

uint16_t ReadLE16(const uint8_t* p)
{
  return (uint16_t)(p[0] | (p[1] << 8));
}

int32_t ReadLE32(const uint8_t* p)
{
  return (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24));
}

// What an offset file holds once it has been checked.
struct SFontOffsets
{
  int mnCount;
  SGlyph mGlyphs[kFontGlyphs];
};

// Checks the count and reads every glyph; the font is skipped (false, with
// the reason logged) for a count outside 1-255 or a file that ends early.
bool ReadOffsets(FILE* file, const char* fontName, const char* path, SFontOffsets& out)
{
  uint8_t head[4];
  if (fread(head, 1, sizeof head, file) != sizeof head)
  {
    HostLog(eLogWarning, "Font '%s': offset file '%s' is too short\n", fontName, path);
    return false;
  }
  int32_t count = ReadLE32(head);
  if (count > kFontGlyphs)
  {
    HostLog(eLogWarning, "Font '%s' has too many symbols (%d)\n", fontName, (int)count);
    return false;
  }
  if (count < 1)
  {
    HostLog(eLogWarning, "Font '%s' has no symbols (%d)\n", fontName, (int)count);
    return false;
  }
  uint8_t data[kFontGlyphs * kGlyphBytes];
  size_t size = (size_t)count * kGlyphBytes;
  if (fread(data, 1, size, file) != size)
  {
    HostLog(eLogWarning, "Font '%s': offset file '%s' is too short\n", fontName, path);
    return false;
  }
  out.mnCount = count;
  for (int i = 0; i < count; i++)
  {
    const uint8_t* p = data + i * kGlyphBytes;
    out.mGlyphs[i] = {ReadLE16(p), ReadLE16(p + 2), ReadLE16(p + 4), ReadLE16(p + 6)};
  }
  return true;
}

bool LoadOffsetFile(const char* fontName, SFontOffsets& out)
{
  char fileName[kFontNameSize + 8];
  snprintf(fileName, sizeof fileName, "%s.ofs", fontName);
  THostPath path;
  if (!HostMakePath(fileName, gHost.mszSystemPath, path))
    return false;
  FILE* file = fopen(path, "rb");
  if (!file)
  {
    HostLog(eLogWarning, "Font '%s': can't open offset file '%s'\n", fontName, path);
    return false;
  }
  bool read = ReadOffsets(file, fontName, path, out);
  fclose(file);
  return read;
}

// Forgets what a previous load put in the font, so a font that is skipped
// now has no glyphs rather than stale ones.
void ResetFont(SFont& font, int index, const char* name)
{
  memset(&font, 0, sizeof font);
  font.mnIndex = index;
  TextCopy(font.mszName, name);
}

void SetGlyphs(SFont& font, const SFontOffsets& offsets)
{
  int width = 0, height = 0;
  EffectorImageSizeOrDefault(font.mpEffector, &width, &height);
  font.mfInvWidth = 1.0f / (float)width;
  font.mfInvHeight = 1.0f / (float)height;
  font.mnGlyphs = offsets.mnCount;
  memcpy(font.mGlyphs, offsets.mGlyphs, sizeof(SGlyph) * offsets.mnCount);
  font.mnLineHeight = font.mGlyphs[0].mnHeight;
  font.mnSpacing = kFontSpacing;
  font.mnSpaceWidth = kFontSpaceWidth;
}
}  // namespace

bool CRender3D::mfLoadFonts()
{
  int loaded = 0;
  for (int i = 0; i < kFonts; i++)
  {
    SFont& font = mFonts[i];
    ResetFont(font, i, kFontNames[i]);
    font.mpEffector = mfForName(kFontNames[i], -1, kEffectorClassPicture, 0);
    if (!EffectorHasScript(font.mpEffector))
      continue;
    SFontOffsets offsets;
    if (!LoadOffsetFile(font.mszName, offsets))
      continue;
    SetGlyphs(font, offsets);
    loaded++;
  }
  return loaded > 0;
}
