// How screen text is read. The line splitter and the printer read text
// through the same items, so the width a text is measured at is the width it
// is printed at.
//
// Escapes are written with a backslash: "\b" and "\c" start a colour (red,
// green, blue, alpha as "%i/%i/%i/%i", 0-255 after "\b", 0-7 after "\c")
// ended by "|"; "\t" with a decimal number moves the pen to that X (0 is
// ignored). A tab character followed by digits is read as "\t" too. A
// backslash before anything else, and "\t" without digits, are ordinary
// characters.
#pragma once

#include "Shared/Interface/RenderRecords.h"

enum ETextItem
{
  eTextEnd,      // end of the text
  eTextNewline,  // "\n"
  eTextSkip,     // takes no room, draws nothing: "\r", a colour escape without its "|"
  eTextColor,    // a colour escape ended by "|"
  eTextTab,      // a tab escape
  eTextSpace,
  eTextGlyph,
};

struct STextItem
{
  ETextItem meKind;
  int mnLength;          // characters the item covers
  int mnTabX;            // tab: the X it sets; 0 means no move
  unsigned char mnChar;  // glyph: the character
  int mnComponents;      // colour: how many numbers were given (0-4)
  float mColor[4];       // colour: the numbers, scaled to 0-1
};

// The item at the start of `text` (a NUL-terminated string).
STextItem TextReadItem(const char* text);

// Sets the components a colour escape gives; the others keep their value.
void TextApplyColor(const STextItem& item, float* color);

// The glyph of a character: unsigned character codes; anything outside the
// font's glyphs (below "!", or past its glyph count) is glyph 0.
const SGlyph& FontGlyph(const SFont& font, int ch);

// The pen's X after `item` placed at `x`.
int TextAdvance(const SFont& font, const STextItem& item, int x);

// The pen's X at the end of one line (no breaks) started at `x`.
int TextLineEndX(const SFont& font, const char* line, int x);

// Where split lines go: a list of `mnMaxLines` pointers (the last entry is
// kept for the terminator) and a character store of `mnStoreSize` bytes.
struct STextLines
{
  char** mppLines;
  int mnMaxLines;
  char* mpStore;
  int mnStoreSize;
};

// Breaks `text` into lines that start at `startX` and wrap past
// `screenWidth`; the lines are copied into `out` and the list terminated.
// Text beyond the list or the store is dropped: a line that does not fit is
// cut between items. Writes the widest line's end X to `maxWidth` (when not
// null) and returns the number of lines.
int TextSplit(const SFont& font, const char* text, int startX, int screenWidth, const STextLines& out,
              int* maxWidth);
