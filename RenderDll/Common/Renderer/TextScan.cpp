#include "RenderDll/Common/Renderer/TextScan.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Tab positions beyond this are kept at it; no screen is that wide and the
// digits cannot overflow.
constexpr int kMaxTabX = 99999999;

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool IsControl(char c)
{
  return (unsigned char)c < ' ';
}

STextItem MakeItem(ETextItem kind, int length)
{
  STextItem item{};
  item.meKind = kind;
  item.mnLength = length;
  return item;
}

// A tab escape whose digits start at text[prefix].
STextItem ReadTab(const char* text, int prefix)
{
  STextItem item = MakeItem(eTextTab, prefix);
  for (; IsDigit(text[item.mnLength]); item.mnLength++)
    if (item.mnTabX <= kMaxTabX / 10)
      item.mnTabX = item.mnTabX * 10 + (text[item.mnLength] - '0');
  return item;
}

// The numbers of a colour body, read as "%i/%i/%i/%i" would read them. The
// body is followed by "|", which ends every number.
void ReadColorNumbers(const char* body, float scale, STextItem& item)
{
  const char* p = body;
  while (item.mnComponents < 4)
  {
    char* end = nullptr;
    long value = strtol(p, &end, 0);
    if (end == p)
      return;
    item.mColor[item.mnComponents++] = (float)value / scale;
    if (*end != '/')
      return;
    p = end + 1;
  }
}

// "\b" or "\c": the body runs to "|" or to a control character.
STextItem ReadColor(const char* text)
{
  const char* body = text + 2;
  int length = 0;
  while (!IsControl(body[length]) && body[length] != '|')
    length++;
  if (body[length] != '|')
    return MakeItem(eTextSkip, 2 + length);
  STextItem item = MakeItem(eTextColor, 3 + length);
  ReadColorNumbers(body, text[1] == 'b' ? 255.0f : 7.0f, item);
  return item;
}

struct SLineEnd
{
  const char* mpEnd;   // the line is [start, mpEnd)
  const char* mpNext;  // where the next line starts
  bool mbFull;         // the store is full: no further lines
};

bool TakesRoom(const STextItem& item)
{
  return item.meKind == eTextGlyph || item.meKind == eTextSpace;
}

// Finds the end of the line starting at `text`: a newline, the end of the
// text, a break where the pen passes the screen edge, or the store's room.
// A line always keeps its first item that takes room, so a glyph wider than
// the screen cannot stall the split.
SLineEnd FindLineEnd(const SFont& font, const char* text, int startX, int screenWidth, int room)
{
  int x = startX;
  const char* lastSpace = nullptr;
  bool placed = false;
  for (const char* p = text;;)
  {
    STextItem item = TextReadItem(p);
    if (item.meKind == eTextEnd)
      return {p, p, false};
    if (item.meKind == eTextNewline)
      return {p, p + 1, false};
    if ((p - text) + item.mnLength > room)
      return {p, p, true};
    int next = TextAdvance(font, item, x);
    if (placed && TakesRoom(item) && next > screenWidth)
    {
      if (item.meKind == eTextSpace)
        return {p, p + 1, false};
      if (lastSpace)
        return {lastSpace, lastSpace + 1, false};
      return {p, p, false};
    }
    if (item.meKind == eTextSpace)
      lastSpace = p;
    placed = placed || TakesRoom(item);
    x = next;
    p += item.mnLength;
  }
}
}  // namespace

STextItem TextReadItem(const char* text)
{
  switch (text[0])
  {
  case 0:
    return MakeItem(eTextEnd, 0);
  case '\n':
    return MakeItem(eTextNewline, 1);
  case '\r':
    return MakeItem(eTextSkip, 1);
  case ' ':
    return MakeItem(eTextSpace, 1);
  case '\t':
    if (IsDigit(text[1]))
      return ReadTab(text, 1);
    break;
  case '\\':
    if (text[1] == 'b' || text[1] == 'c')
      return ReadColor(text);
    if (text[1] == 't' && IsDigit(text[2]))
      return ReadTab(text, 2);
    break;
  default:
    break;
  }
  STextItem item = MakeItem(eTextGlyph, 1);
  item.mnChar = (unsigned char)text[0];
  return item;
}

void TextApplyColor(const STextItem& item, float* color)
{
  for (int i = 0; i < item.mnComponents; i++)
    color[i] = item.mColor[i];
}

const SGlyph& FontGlyph(const SFont& font, int ch)
{
  // A character that arrives sign-extended is still the same byte.
  int code = ch < 0 ? (ch & 0xFF) : ch;
  int glyphs = font.mnGlyphs < kFontGlyphs ? font.mnGlyphs : kFontGlyphs;
  int index = code - kFontFirstChar;
  if (index < 0 || index >= glyphs)
    index = 0;
  return font.mGlyphs[index];
}

int TextAdvance(const SFont& font, const STextItem& item, int x)
{
  switch (item.meKind)
  {
  case eTextTab:
    return item.mnTabX >= 1 ? item.mnTabX : x;
  case eTextSpace:
    return x + font.mnSpaceWidth;
  case eTextGlyph:
    return x + FontGlyph(font, item.mnChar).mnWidth + font.mnSpacing;
  default:
    return x;
  }
}

int TextLineEndX(const SFont& font, const char* line, int x)
{
  for (const char* p = line;;)
  {
    STextItem item = TextReadItem(p);
    if (item.meKind == eTextEnd)
      return x;
    x = TextAdvance(font, item, x);
    p += item.mnLength;
  }
}

int TextSplit(const SFont& font, const char* text, int startX, int screenWidth, const STextLines& out,
              int* maxWidth)
{
  int lines = 0, used = 0, widest = 0;
  const char* s = text ? text : "";
  while (*s && lines < out.mnMaxLines - 1 && used < out.mnStoreSize)
  {
    SLineEnd end = FindLineEnd(font, s, startX, screenWidth, out.mnStoreSize - used - 1);
    int length = (int)(end.mpEnd - s);
    if (end.mbFull && length == 0)
      break;
    char* line = out.mpStore + used;
    memcpy(line, s, length);
    line[length] = 0;
    used += length + 1;
    out.mppLines[lines++] = line;
    int lineX = TextLineEndX(font, line, startX);
    if (lineX > widest)
      widest = lineX;
    if (end.mbFull)
      break;
    s = end.mpNext;
  }
  out.mppLines[lines] = nullptr;
  if (maxWidth)
    *maxWidth = widest;
  return lines;
}
