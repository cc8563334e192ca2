// Text on the screen in the bitmap fonts: splitting, measuring, printing at
// the host's text cursor, and the fonts' glyph sizes.
#include <cstdio>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/TextScan.h"

namespace
{
// The lists handed back are the module's own and live until the next call
// of the same kind. Text beyond them is cut rather than grown into: callers
// keep the list without freeing it, and no screen shows more.
constexpr int kTextListSize = 40;  // 39 lines and the terminator
constexpr int kSplitStoreSize = 4096;
constexpr int kMeasureStoreSize = 1024;

char* gSplitLines[kTextListSize];
char gSplitStore[kSplitStoreSize];
char* gMeasureLines[kTextListSize];
char gMeasureStore[kMeasureStoreSize];

constexpr int kFlagUpwards = 2;
constexpr int kFlagCentre = 4;
constexpr int kFlagCentreLines = 8;

int ValidFont(int index)
{
  return index >= 0 && index < kFonts ? index : 0;
}

int CountLines(char** lines)
{
  int count = 0;
  while (lines && lines[count])
    count++;
  return count;
}

// Draws one line from `x` at `y` in `color`, which escapes change; returns
// the pen's X after it.
int PrintLine(CRender3D& renderer, const SFont& font, const char* line, int x, int y, float* color)
{
  for (const char* p = line;;)
  {
    STextItem item = TextReadItem(p);
    if (item.meKind == eTextEnd)
      return x;
    if (item.meKind == eTextColor)
      TextApplyColor(item, color);
    else if (item.meKind == eTextGlyph)
      x += renderer.mfPrintChar(item.mnChar, x, y, color) + font.mnSpacing;
    else
      x = TextAdvance(font, item, x);
    p += item.mnLength;
  }
}

// The Y the text starts at. Upwards text moves the cursor up by its height
// first; centred text also moves the cursor X. `textWidth` is the widest
// line's own width.
int StartY(const CRender3D& renderer, int flags, int height, int textWidth, int& cursorX, int& cursorY)
{
  if (flags & kFlagUpwards)
  {
    cursorY -= height;
    return cursorY;
  }
  if (flags & kFlagCentre)
  {
    cursorX = (renderer.mnWidth - cursorX) / 2 - textWidth / 2;
    return (renderer.mnHeight - cursorY) / 2 - height / 2;
  }
  return cursorY;
}
}  // namespace

char** CRender3D::mfSplitText(const char* text, int font, int* maxWidth)
{
  STextLines out = {gSplitLines, kTextListSize, gSplitStore, kSplitStoreSize};
  TextSplit(mFonts[ValidFont(font)], text, *gHost.mpTextX, mnWidth, out, maxWidth);
  return gSplitLines;
}

char** CRender3D::mfMeasureText(const char* text, int font, int* width, int* height)
{
  const SFont& info = mFonts[ValidFont(font)];
  STextLines out = {gMeasureLines, kTextListSize, gMeasureStore, kMeasureStoreSize};
  int lines = TextSplit(info, text, 0, mnWidth, out, width);
  if (height)
    *height = lines * info.mnLineHeight;
  return gMeasureLines;
}

int CRender3D::mfPrintText(const char* text, int flags, int flush)
{
  if (flush)
  {
    mfFlushItems(0);
    mfClearItems();
  }
  int& cursorX = *gHost.mpTextX;
  int& cursorY = *gHost.mpTextY;
  int startX = cursorX;
  int maxWidth = 0;
  char** lines = mfSplitText(text, mnCurFont, &maxWidth);
  int count = CountLines(lines);
  if (!count)
    return 0;
  const SFont& font = mFonts[ValidFont(mnCurFont)];
  int y = StartY(*this, flags, font.mnLineHeight * count, maxWidth - startX, cursorX, cursorY);
  float color[4] = {1, 1, 1, 1};
  int x = cursorX;
  for (int i = 0; i < count; i++)
  {
    x = (flags & kFlagCentreLines) ? (mnWidth - TextLineEndX(font, lines[i], 0)) / 2 : cursorX;
    x = PrintLine(*this, font, lines[i], x, y, color);
    y += font.mnLineHeight;
  }

  if (flush)
    mfFlushItems(0);
  if (!(flags & kFlagUpwards))
    cursorY = y;
  cursorX = x;
  return 1;
}

int CRender3D::mfPrintChar(int ch, int x, int y, const float* color)
{
  const SFont& font = mFonts[ValidFont(mnCurFont)];
  const SGlyph& glyph = FontGlyph(font, ch);
  const float source[4] = {(float)glyph.mnX, (float)glyph.mnY, (float)glyph.mnWidth, (float)glyph.mnHeight};
  mfDrawPartialEf(font.mpEffector, (float)x, (float)y, source, color, 1.0f, 1.0f);
  return glyph.mnWidth;
}

int CRender3D::mfSetFont(int index)
{
  mnCurFont = ValidFont(index);
  return mnCurFont;
}

int CRender3D::mfGetFont()
{
  return mnCurFont;
}

SFont* CRender3D::mfGetFontInfo()
{
  return &mFonts[ValidFont(mnCurFont)];
}

int CRender3D::mfGetCharSize(int ch, int* width, int* height)
{
  const SGlyph& glyph = FontGlyph(mFonts[ValidFont(mnCurFont)], ch);
  if (width)
    *width = glyph.mnWidth;
  if (height)
    *height = glyph.mnHeight;
  return glyph.mnHeight;
}

int CRender3D::mfGetCharWidth(int ch)
{
  return FontGlyph(mFonts[ValidFont(mnCurFont)], ch).mnWidth;
}

int CRender3D::mfGetCharHeight(int ch)
{
  return FontGlyph(mFonts[ValidFont(mnCurFont)], ch).mnHeight;
}

// The reply sits at the bottom right in the first font; the caller's font
// and text cursor are given back afterwards.
int CRender3D::mfPrintEchoReply(int value)
{
  char text[64];
  snprintf(text, sizeof text, "echo reply: %lu  ", (unsigned long)(value < 0 ? 0 : value));
  int savedFont = mnCurFont;
  int savedX = *gHost.mpTextX, savedY = *gHost.mpTextY;
  mfSetFont(0);
  int width = 0, height = 0;
  mfMeasureText(text, 0, &width, &height);
  *gHost.mpTextX = mnWidth - width;
  *gHost.mpTextY = mnHeight - height;
  int result = mfPrintText(text, 0, 0);
  mnCurFont = savedFont;
  *gHost.mpTextX = savedX;
  *gHost.mpTextY = savedY;
  return result;
}
