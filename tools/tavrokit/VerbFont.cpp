// tavrokit font: a bitmap font from an outline font installed on the machine.
//   font <outline-font-file> <pixel-size> <name> <out-dir>
// writes <out-dir>/<name>.png, white glyphs whose alpha is their coverage,
// and <out-dir>/<name>.ofs, the glyph rectangles the renderer reads. Glyph i
// is character 33 + i, up to character 255; every glyph is one cell high, so
// the renderer's line height (that of glyph 0) fits every line.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/common/PngFile.h"
#include "tools/common/ToolFail.h"

namespace
{
constexpr const char* kVerb = "font";

constexpr int kFirstChar = 33;
constexpr int kLastChar = 255;
constexpr int kAtlasWidth = 256;
constexpr int kGap = 1;  // keeps bilinear filtering from bleeding between glyphs

struct SGlyphRect
{
  int mnX, mnY, mnWidth, mnHeight;
};

struct SAtlas
{
  int mnHeight = 0;
  std::vector<uint8_t> mRgba;  // kAtlasWidth x mnHeight
  std::vector<SGlyphRect> mGlyphs;
};

int NextPow2(int n)
{
  int p = 1;
  while (p < n)
    p <<= 1;
  return p;
}

// Places every glyph cell left to right in rows of the atlas width.
void PlaceCells(FT_Face face, int cellHeight, SAtlas& atlas)
{
  int x = 0, y = 0;
  for (int ch = kFirstChar; ch <= kLastChar; ch++)
  {
    int width = 0;
    if (FT_Load_Char(face, (FT_ULong)ch, FT_LOAD_DEFAULT) == 0)
      width = (int)((face->glyph->advance.x + 32) >> 6);
    if (width < 1)
      width = 1;
    if (x + width > kAtlasWidth)
    {
      x = 0;
      y += cellHeight + kGap;
    }
    atlas.mGlyphs.push_back({x, y, width, cellHeight});
    x += width + kGap;
  }
  atlas.mnHeight = NextPow2(y + cellHeight);
  atlas.mRgba.assign((size_t)kAtlasWidth * atlas.mnHeight * 4, 0);
  for (size_t i = 0; i < atlas.mRgba.size(); i += 4)
    atlas.mRgba[i] = atlas.mRgba[i + 1] = atlas.mRgba[i + 2] = 255;
}

// Copies the rendered coverage into the glyph's cell, clipped to the cell.
void DrawGlyph(const FT_GlyphSlot slot, const SGlyphRect& cell, int ascender, SAtlas& atlas)
{
  const FT_Bitmap& bitmap = slot->bitmap;
  for (int row = 0; row < (int)bitmap.rows; row++)
  {
    int y = ascender - slot->bitmap_top + row;
    if (y < 0 || y >= cell.mnHeight)
      continue;
    for (int col = 0; col < (int)bitmap.width; col++)
    {
      int x = slot->bitmap_left + col;
      if (x < 0 || x >= cell.mnWidth)
        continue;
      uint8_t coverage = bitmap.buffer[row * bitmap.pitch + col];
      size_t at = ((size_t)(cell.mnY + y) * kAtlasWidth + cell.mnX + x) * 4;
      atlas.mRgba[at + 3] = coverage;
    }
  }
}

bool WriteOffsets(const std::string& path, const std::vector<SGlyphRect>& glyphs)
{
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    return false;
  auto put16 = [&](int v) { fputc(v & 255, file), fputc((v >> 8) & 255, file); };
  auto count = (uint32_t)glyphs.size();
  for (int i = 0; i < 4; i++)
    fputc((int)(count >> (8 * i)) & 255, file);
  for (const SGlyphRect& g : glyphs)
  {
    put16(g.mnX), put16(g.mnY), put16(g.mnWidth), put16(g.mnHeight);
  }
  return fclose(file) == 0;
}

int MakeFont(FT_Face face, int pixels, const std::string& name, const std::string& outDir)
{
  if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixels) != 0)
    return ToolFail(kVerb, "cannot use the size " + std::to_string(pixels));
  const int ascender = (int)((face->size->metrics.ascender + 63) >> 6);
  const int descender = (int)((-face->size->metrics.descender + 63) >> 6);
  SAtlas atlas;
  PlaceCells(face, ascender + descender, atlas);
  for (int ch = kFirstChar; ch <= kLastChar; ch++)
    if (FT_Load_Char(face, (FT_ULong)ch, FT_LOAD_RENDER) == 0)
      DrawGlyph(face->glyph, atlas.mGlyphs[(size_t)(ch - kFirstChar)], ascender, atlas);
  const std::string base = outDir + "/" + name;
  std::string error;
  if (!PngWriteFile(base + ".png", atlas.mRgba.data(), kAtlasWidth, atlas.mnHeight, 4, error))
    return ToolFail(kVerb, base + ".png: " + error);
  if (!WriteOffsets(base + ".ofs", atlas.mGlyphs))
    return ToolFail(kVerb, base + ".ofs: cannot write");
  printf("%s: %zu glyphs, cells %d high, image %dx%d\n", name.c_str(), atlas.mGlyphs.size(),
         ascender + descender, kAtlasWidth, atlas.mnHeight);
  return 0;
}
}  // namespace

int VerbFont(int argc, char** argv)
{
  if (argc != 4)
    return ToolFail(kVerb, "usage: tavrokit font <outline-font-file> <pixel-size> <name> <out-dir>");
  const int pixels = atoi(argv[1]);
  if (pixels < 4 || pixels > 96)
    return ToolFail(kVerb, "the pixel size must be 4-96");
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0)
    return ToolFail(kVerb, "the font library does not start");
  FT_Face face;
  int result;
  if (FT_New_Face(library, argv[0], 0, &face) != 0)
    result = ToolFail(kVerb, std::string("cannot read the outline font ") + argv[0]);
  else
  {
    result = MakeFont(face, pixels, argv[2], argv[3]);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return result;
}
