// Splitting, measuring and printing text through the null back-end: every
// glyph drawn is a partial draw of the font's effector that the test reads
// back. Expected positions come from the glyph tables set up here.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "NullRender.h"
#include "RenderDll/Common/Renderer/Poly2D.h"

namespace
{
// Placing glyphs on a regular grid lets a draw be traced back to its character from the source
// corner alone. "A" is glyph 65 - 33 = 32, so its corner is (0, 32).
constexpr int kCell = 16;  // glyph i sits in cell (i % 16, i / 16) of the image
constexpr int kGlyphs0 = 94;  // font 0: "!" to "~"
constexpr int kLineHeight0 = 12;
constexpr int kLineHeight1 = 30;
constexpr int kSpacing = 2;
constexpr int kSpaceWidth = 4;

// Codes below "!" or past "~" measure as glyph 0. A space gives 32 - 33 = -1 and code 200 gives
// 167, which is past the 94 glyphs, so both return 0.
int GlyphIndex0(unsigned char c)
{
  int i = c - 33;
  return i >= 0 && i < kGlyphs0 ? i : 0;
}
// The widths cycle through 5 to 8 and the heights through 12 to 10, so neighbouring characters
// differ and a mixed-up glyph shifts the expected positions. "A" (glyph 32) is 5 wide and 10 high,
// "b" (glyph 65) is 6 wide.
int Width0(unsigned char c) { return 5 + GlyphIndex0(c) % 4; }
int Height0(unsigned char c) { return kLineHeight0 - GlyphIndex0(c) % 3; }

// The width of plain text (no escapes; "\r" takes no room) in font 0.
int Advance0(const std::string& text)
{
  int x = 0;
  // Each glyph adds its width plus the spacing, even the last one, while a space adds 4 and no
  // spacing: "Ab " is 7 + 8 + 4 = 19. A "\n" would count as glyph 0, so callers pass single lines.
  for (char c : text)
    if (c != '\r')
      x += c == ' ' ? kSpaceWidth : Width0((unsigned char)c) + kSpacing;
  return x;
}

// One partial draw turned back into the character it shows, with its pen position and its colour
// in the order red, green, blue, alpha.
struct SGlyphDraw
{
  char mcChar;
  float mfX, mfY;
  std::array<float, 4> mColor;
};

// Copies a null-terminated list of C strings so that whole results can be compared at once; a null
// list gives an empty vector.
std::vector<std::string> Lines(char** list)
{
  std::vector<std::string> lines;
  for (int i = 0; list && list[i]; i++)
    lines.push_back(list[i]);
  return lines;
}

// The fixture gives fonts 0 and 1 known glyph tables. Text then goes in through mpRender, the
// cursor is read and written in mHost, and the glyphs come back from the calls recorded in mCalls.
// These pile up, so a test that prints several times clears them before looking at the next print.
class TextTest : public CNullRenderTest
{
protected:
  CEffector* mpFont0 = nullptr;
  CEffector* mpFont1 = nullptr;

  void SetUp() override
  {
    CNullRenderTest::SetUp();
    mpFont0 = mpRender->mfAddEffector("Font_medium", 20, 256, 128);
    mpFont1 = mpRender->mfAddEffector("Font_large", 21, 256, 256);
    // These two lambdas repeat Width0 and Height0 by glyph index instead of by character. They
    // have to change together, or the expected positions no longer match the table.
    SetFont(mpRender->mFonts[0], mpFont0, kGlyphs0, kLineHeight0, [](int i) { return 5 + i % 4; },
            [](int i) { return kLineHeight0 - i % 3; });
    SetFont(mpRender->mFonts[1], mpFont1, kFontGlyphs, kLineHeight1, [](int i) { return 3 + i % 7; },
            [](int) { return kLineHeight1; });
  }

  // Fills the whole record the text code reads: effector, spacing and a table whose first entries
  // lie on the kCell grid. Width and height are callables taking the glyph index, so each font can
  // have its own pattern.
  template <class W, class H>
  static void SetFont(SFont& font, CEffector* ef, int glyphs, int lineHeight, W width, H height)
  {
    font.mpEffector = ef;
    font.mnGlyphs = glyphs;
    font.mnLineHeight = lineHeight;
    font.mnSpacing = kSpacing;
    font.mnSpaceWidth = kSpaceWidth;
    for (int i = 0; i < glyphs; i++)
      font.mGlyphs[i] = {(uint16_t)(i % 16 * kCell), (uint16_t)(i / 16 * kCell), (uint16_t)width(i),
                         (uint16_t)height(i)};
  }

  // The glyphs drawn in font 0, read back from the partial draws.
  std::vector<SGlyphDraw> Drawn() const
  {
    std::vector<SGlyphDraw> drawn;
    for (const SNullCall& call : mpRender->mfCallsOf("mfDrawPartialEf"))
    {
      EXPECT_EQ(call.mpEffector, mpFont0);
      EXPECT_EQ(call.mArgs.size(), 12u);
      // The twelve arguments are pen x and y, source x and y, source width and height, four colour
      // parts and two scales.
      const float* a = call.mArgs.data();
      // Undoes the grid layout of SetFont: source corner (0, 32) gives 32 / 16 * 16 + 0 / 16 = 32,
      // and 33 + 32 is "A". The division comes first, so the row is a whole number before it is
      // multiplied by 16.
      int index = (int)a[3] / kCell * 16 + (int)a[2] / kCell;
      drawn.push_back({(char)(33 + index), a[0], a[1], {a[6], a[7], a[8], a[9]}});
    }
    return drawn;
  }

  // Characters appear in the order they were drawn. Spaces are missing because they only move the
  // pen: "Ab c" comes back as "Abc".
  std::string DrawnText() const
  {
    std::string text;
    for (const SGlyphDraw& glyph : Drawn())
      text += glyph.mcChar;
    return text;
  }

  void SetCursor(int x, int y)
  {
    mHost.mnTextX = x;
    mHost.mnTextY = y;
  }
};

TEST_F(TextTest, FontNumbersOutsideZeroToThreeSelectFontZero)
{
  // 4 and 7 tell the rule from its near relatives: clamping would turn both into 3, and keeping
  // the low two bits would turn 7 into 3.
  const int cases[][2] = {{0, 0}, {3, 3}, {1, 1}, {4, 0}, {7, 0}, {12, 0}, {-1, 0}};
  for (const auto& c : cases)
  {
    // Font 2 is not among the expected results, so a call that leaves the old selection in place
    // fails in every case.
    mpRender->mfSetFont(2);
    EXPECT_EQ(mpRender->mfSetFont(c[0]), c[1]) << c[0];
    EXPECT_EQ(mpRender->mfGetFont(), c[1]) << c[0];
    EXPECT_EQ(mpRender->mfGetFontInfo(), &mpRender->mFonts[c[1]]) << c[0];
  }
}

TEST_F(TextTest, GlyphSizesUseUnsignedCodesAndGlyphZeroOutsideTheFont)
{
  struct SCase
  {
    int mnFont, mnChar, mnGlyph;
  };
  // -56 is the byte 200 read as a signed char, so both must find the same glyph. In font 1 that is
  // 200 - 33 = 167, while font 0 ends at 93 and falls back to glyph 0.
  const SCase cases[] = {
      {0, 'A', 'A' - 33}, {0, '~', kGlyphs0 - 1}, {0, '!', 0}, {0, ' ', 0}, {0, '\n', 0},
      {0, 127, 0},        // past font 0's 94 glyphs
      {0, 200, 0},        {0, -56, 0},  // the same byte, sign-extended
      {1, 200, 200 - 33}, {1, -56, 200 - 33}, {1, 255, 255 - 33},
  };
  for (const SCase& c : cases)
  {
    mpRender->mfSetFont(c.mnFont);
    const SGlyph& glyph = mpRender->mFonts[c.mnFont].mGlyphs[c.mnGlyph];
    // Starting at -1 shows an output that was never written, since no glyph has a negative size.
    int width = -1, height = -1;
    EXPECT_EQ(mpRender->mfGetCharSize(c.mnChar, &width, &height), glyph.mnHeight) << c.mnChar;
    EXPECT_EQ(width, glyph.mnWidth) << c.mnChar;
    EXPECT_EQ(height, glyph.mnHeight) << c.mnChar;
    EXPECT_EQ(mpRender->mfGetCharWidth(c.mnChar), glyph.mnWidth) << c.mnChar;
    EXPECT_EQ(mpRender->mfGetCharHeight(c.mnChar), glyph.mnHeight) << c.mnChar;
    EXPECT_EQ(mpRender->mfGetCharSize(c.mnChar, nullptr, nullptr), glyph.mnHeight) << c.mnChar;
  }
}

TEST_F(TextTest, PrintDrawsEachGlyphAtThePenAndMovesTheCursor)
{
  SetCursor(10, 20);
  EXPECT_EQ(mpRender->mfPrintText("Ab c\nxy", 0, 0), 1);

  std::vector<SGlyphDraw> drawn = Drawn();
  ASSERT_EQ(DrawnText(), "Abcxy");
  // In numbers: "A" at 10, "b" at 10 + 7 = 17, "c" at 17 + 8 + 4 = 29. The second line returns to
  // the cursor's x of 10, twelve lower, and "y" follows at 10 + 10 = 20.
  const float expected[][2] = {{10.0f, 20.0f},
                               {10.0f + Advance0("A"), 20.0f},
                               {10.0f + Advance0("Ab "), 20.0f},
                               {10.0f, 20.0f + kLineHeight0},
                               {10.0f + Advance0("x"), 20.0f + kLineHeight0}};
  for (size_t i = 0; i < drawn.size(); i++)
  {
    EXPECT_EQ(drawn[i].mfX, expected[i][0]) << i;
    EXPECT_EQ(drawn[i].mfY, expected[i][1]) << i;
    EXPECT_EQ(drawn[i].mColor, (std::array<float, 4>{1, 1, 1, 1})) << "white and opaque at the start";
  }
  // The source rectangle is the glyph's and the scale is 1.
  const SNullCall first = mpRender->mfCallsOf("mfDrawPartialEf")[0];
  const SGlyph& a = mpRender->mFonts[0].mGlyphs['A' - 33];
  EXPECT_EQ(std::vector<float>(first.mArgs.begin() + 2, first.mArgs.begin() + 6),
            (std::vector<float>{(float)a.mnX, (float)a.mnY, (float)Width0('A'), (float)Height0('A')}));
  EXPECT_EQ(first.mArgs[10], 1.0f);
  EXPECT_EQ(first.mArgs[11], 1.0f);
  EXPECT_EQ(Poly2DCount(), 5) << "each glyph is queued as a 2D polygon";

  // The cursor ends behind the last glyph in x but one line below the last line in y: 10 + 17 = 27
  // and 20 + 24 = 44.
  EXPECT_EQ(mHost.mnTextX, 10 + Advance0("xy"));
  EXPECT_EQ(mHost.mnTextY, 20 + 2 * kLineHeight0);
}

TEST_F(TextTest, UpwardsFlagMovesTheCursorUpBeforeEachText)
{
  SetCursor(0, 400);
  // The cursor first rises by the height of the whole text, 400 - 24 = 376, and the lines then run
  // downwards from there, "A" at 376 and "B" at 388. It stays at 376, so the next one-line text
  // goes to 364.
  mpRender->mfPrintText("A\nB", 2, 0);
  EXPECT_EQ(mHost.mnTextY, 400 - 2 * kLineHeight0);
  EXPECT_EQ(mHost.mnTextX, Advance0("B"));
  mpRender->mfPrintText("C", 2, 0);
  EXPECT_EQ(mHost.mnTextY, 400 - 3 * kLineHeight0);

  std::vector<SGlyphDraw> drawn = Drawn();
  ASSERT_EQ(DrawnText(), "ABC");
  EXPECT_EQ(drawn[0].mfY, 400 - 2 * kLineHeight0);
  EXPECT_EQ(drawn[1].mfY, 400 - kLineHeight0);
  EXPECT_EQ(drawn[2].mfY, 400 - 3 * kLineHeight0) << "the second text sits above the first";
  EXPECT_EQ(drawn[2].mfX, Advance0("B")) << "the X cursor is kept";
}

TEST_F(TextTest, LinesWrapAtTheLastSpaceOrAtTheCharacterPassingTheEdge)
{
  struct SCase
  {
    int mnScreenWidth, mnCursorX;
    std::string mText;
    std::vector<std::string> mLines;
  };
  const std::string word(12, 'A');
  // Works out the break of a word without spaces: as many whole advances of 7 as fit between the
  // start and the edge. 60 / 7 gives lines of 8 and 4; starting at 20, 40 / 7 gives 5, 5 and 2.
  auto cut = [&](int width, int startX) {
    size_t perLine = (size_t)((width - startX) / Advance0("A"));
    std::vector<std::string> lines;
    for (size_t i = 0; i < word.size(); i += perLine)
      lines.push_back(word.substr(i, perLine));
    return lines;
  };
  // "AAA BBB" is 49 wide. At 50 the following space would reach 53 and breaks the line; at 54 the
  // space fits but "C" would reach 62, so the break goes back to that space. The space at the
  // break is dropped from both lines. In the last case an empty line is kept, "\r" stays in its
  // line, and the closing "\n" starts no further line.
  const SCase cases[] = {
      {60, 0, word, cut(60, 0)},
      {60, 20, word, cut(60, 20)},  // every line starts at the cursor again
      {Advance0("AAA BBB") + 1, 0, "AAA BBB CCC", {"AAA BBB", "CCC"}},   // the space passes the edge
      {Advance0("AAA BBB ") + 1, 0, "AAA BBB CCC", {"AAA BBB", "CCC"}},  // a glyph passes the edge
      {Advance0("AAA BBB CCC"), 0, "AAA BBB CCC", {"AAA BBB CCC"}},       // reaching the edge is no break
      {640, 0, "one\n\ntwo\r\n", {"one", "", "two\r"}},
  };
  for (const SCase& c : cases)
  {
    mpRender->mnWidth = c.mnScreenWidth;
    SetCursor(c.mnCursorX, 0);
    int maxWidth = -1;
    std::vector<std::string> lines = Lines(mpRender->mfSplitText(c.mText.c_str(), 0, &maxWidth));
    EXPECT_EQ(lines, c.mLines) << c.mText << " in " << c.mnScreenWidth;
    int widest = 0;
    // The reported width is a right edge on the screen, not a length, so it includes the cursor's
    // x: for the second case 20 + 5 * 7 = 55.
    for (const std::string& line : c.mLines)
      widest = std::max(widest, c.mnCursorX + Advance0(line));
    EXPECT_EQ(maxWidth, widest) << c.mText;
    EXPECT_LE(maxWidth, c.mnScreenWidth) << c.mText;
  }
}

TEST_F(TextTest, AGlyphWiderThanTheScreenStillTakesALine)
{
  // Even "A" alone needs 7. A line has to take at least one character all the same, or the split
  // would never get past it.
  mpRender->mnWidth = 3;
  EXPECT_EQ(Lines(mpRender->mfSplitText("AB", 0, nullptr)), (std::vector<std::string>{"A", "B"}));
}

TEST_F(TextTest, TabEscapesMoveThePenAndMeasureAlike)
{
  struct SCase
  {
    const char* mszText;
    const char* mszDrawn;
    float mfFirstX;  // with the cursor at 30
    int mnEndX;      // the same
    int mnWidth;     // measured from 0
  };
  const int a = Advance0("A");
  // The number is an absolute pen position, not a step, so 15 moves the pen back from 30. Without
  // digits after the "t" nothing is an escape, which keeps a path such as "C:\temp" readable.
  const SCase cases[] = {
      {"\\t200A", "A", 200, 200 + a, 200 + a},
      {"\t200A", "A", 200, 200 + a, 200 + a},  // a tab character reads the same
      {"\\t0A", "A", 30, 30 + a, a},           // 0 is ignored
      {"\\t15A", "A", 15, 15 + a, 15 + a},
      {"\\tA", "\\tA", 30, 30 + Advance0("\\tA"), Advance0("\\tA")},  // no number: ordinary characters
      {"C:\\temp", "C:\\temp", 30, 30 + Advance0("C:\\temp"), Advance0("C:\\temp")},
  };
  for (const SCase& c : cases)
  {
    mpRender->mCalls.clear();
    SetCursor(30, 0);
    mpRender->mfPrintText(c.mszText, 0, 0);
    std::vector<SGlyphDraw> drawn = Drawn();
    EXPECT_EQ(DrawnText(), c.mszDrawn) << c.mszText;
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].mfX, c.mfFirstX) << c.mszText;
    int width = -1;
    // Measuring starts from 0 and not from the cursor, which is why the plain cases come out 30
    // less than the printed end. The cursor is compared after this call, so the test also shows
    // that measuring leaves it alone.
    mpRender->mfMeasureText(c.mszText, 0, &width, nullptr);
    EXPECT_EQ(width, c.mnWidth) << c.mszText;
    EXPECT_EQ(mHost.mnTextX, c.mnEndX) << c.mszText;
  }
}

TEST_F(TextTest, ColourEscapesChangeTheColourAndTakeNoRoom)
{
  struct SCase
  {
    const char* mszText;
    const char* mszDrawn;
    std::array<float, 4> mLastColor;
  };
  // Parts after "\c" run from 0 to 7 and after "\b" from 0 to 255; both become 0 to 1. The case
  // without "|" follows one that ends in red and still expects white, so a colour must not carry
  // over from one text to the next.
  const SCase cases[] = {
      {"\\c7/0/0/7|A", "A", {1, 0, 0, 1}},
      {"\\b255/0/0/255|A", "A", {1, 0, 0, 1}},
      {"\\b0/255/0|A", "A", {0, 1, 0, 1}},  // alpha not given: kept
      {"\\c0/0/7/0|A", "A", {0, 0, 1, 0}},
      {"B\\c7/0/0/7|A", "BA", {1, 0, 0, 1}},
      {"\\c7/0/0/7A\nB", "B", {1, 1, 1, 1}},  // no "|": skipped to the line's end
      {"\\c7/0/0/7|A\nB", "AB", {1, 0, 0, 1}},  // the colour lasts to the end of the text
  };
  for (const SCase& c : cases)
  {
    mpRender->mCalls.clear();
    SetCursor(0, 0);
    mpRender->mfPrintText(c.mszText, 0, 0);
    std::vector<SGlyphDraw> drawn = Drawn();
    EXPECT_EQ(DrawnText(), c.mszDrawn) << c.mszText;
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().mColor, c.mLastColor) << c.mszText;
    EXPECT_EQ(drawn[0].mfX, 0.0f) << c.mszText;
    // Texts of two lines are left out because mszDrawn joins their glyphs: "AB" would add up to 15
    // while the wider line measures only 8.
    if (strchr(c.mszText, '\n') == nullptr)
    {
      int width = -1;
      mpRender->mfMeasureText(c.mszText, 0, &width, nullptr);
      EXPECT_EQ(width, Advance0(c.mszDrawn)) << c.mszText;
    }
  }
}

TEST_F(TextTest, CentringFlags)
{
  // Flag 8: each line in the middle of the screen.
  SetCursor(100, 80);
  mpRender->mfPrintText("A\nBBB", 8, 0);
  std::vector<SGlyphDraw> drawn = Drawn();
  ASSERT_EQ(DrawnText(), "ABBB");
  // Only x is centred under flag 8: the cursor's 100 has no part in it, while y still starts from
  // the cursor's 80.
  EXPECT_EQ(drawn[0].mfX, (kScreenWidth - Advance0("A")) / 2);
  EXPECT_EQ(drawn[1].mfX, (kScreenWidth - Advance0("BBB")) / 2);
  EXPECT_EQ(drawn[1].mfY, 80 + kLineHeight0);

  // Flag 4: the block placed from the cursor, the screen and its size.
  mpRender->mCalls.clear();
  SetCursor(100, 80);
  mpRender->mfPrintText("A\nBBB", 4, 0);
  drawn = Drawn();
  // Under flag 4 both lines share one left edge. It is half of the room beyond the cursor less
  // half of the widest line (24 / 2 = 12), and y is found the same way from the two lines' height.
  int x = (kScreenWidth - 100) / 2 - Advance0("BBB") / 2;
  int y = (kScreenHeight - 80) / 2 - 2 * kLineHeight0 / 2;
  ASSERT_EQ(DrawnText(), "ABBB");
  EXPECT_EQ(drawn[0].mfX, x);
  EXPECT_EQ(drawn[0].mfY, y);
  EXPECT_EQ(drawn[1].mfX, x);
  EXPECT_EQ(drawn[1].mfY, y + kLineHeight0);
  EXPECT_EQ(mHost.mnTextX, x + Advance0("BBB"));
  EXPECT_EQ(mHost.mnTextY, y + 2 * kLineHeight0);
}

TEST_F(TextTest, EmptyTextDrawsNothingButAFlushIsStillDone)
{
  for (const char* text : {"", (const char*)nullptr})
  {
    mpRender->mCalls.clear();
    SetCursor(7, 9);
    // The third argument asks for the flush. With no text there is one flush instead of the two
    // around drawn glyphs, and the return value is 0 instead of 1.
    EXPECT_EQ(mpRender->mfPrintText(text, 0, 1), 0);
    EXPECT_TRUE(mpRender->mfCallsOf("mfDrawPartialEf").empty());
    EXPECT_EQ(mpRender->mfCallsOf("mfFlushItems").size(), 1u);
    EXPECT_EQ(mHost.mnTextX, 7);
    EXPECT_EQ(mHost.mnTextY, 9);
    int width = -1, height = -1;
    // Empty and null text still return a list, whose first entry is the null end mark, so callers
    // can walk it without testing the pointer.
    EXPECT_EQ(mpRender->mfMeasureText(text, 0, &width, &height)[0], nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
  }
}

TEST_F(TextTest, FlushDrawsQueuedItemsFirstAndTheGlyphsLast)
{
  mpRender->mfPrintText("AB", 0, 1);
  // The first flush and the clears empty the queue before the glyphs go in, and the second flush
  // then draws the glyphs alone. The whole sequence is compared, so one extra or missing call
  // fails.
  const std::vector<std::string> expected = {"mfFlushItems",    "mfClearItems",    "mfClearItems",
                                             "mfDrawPartialEf", "mfDrawPartialEf", "mfFlushItems",
                                             "mfClearItems"};
  EXPECT_EQ(mpRender->mfKinds(), expected) << "41 ends with 40 in the null back-end as in the real one";
  for (const SNullCall& flush : mpRender->mfCallsOf("mfFlushItems"))
    EXPECT_EQ(flush.mArgs, (std::vector<float>{0}));

  mpRender->mCalls.clear();
  mpRender->mfPrintText("AB", 0, 0);
  EXPECT_TRUE(mpRender->mfCallsOf("mfFlushItems").empty());
  EXPECT_TRUE(mpRender->mfCallsOf("mfClearItems").empty());
}

TEST_F(TextTest, ManyLinesStopAtThirtyNine)
{
  std::string text;
  for (int i = 0; i < 100; i++)
    text += "A" + std::to_string(i) + "\n";
  std::vector<std::string> lines = Lines(mpRender->mfSplitText(text.c_str(), 0, nullptr));
  ASSERT_EQ(lines.size(), 39u);
  // The numbering starts at 0, so the 39th line is "A38": the first lines are kept and the rest
  // dropped.
  EXPECT_EQ(lines.back(), "A38");
  int width = -1, height = -1;
  EXPECT_EQ(Lines(mpRender->mfMeasureText(text.c_str(), 0, &width, &height)).size(), 39u);
  EXPECT_EQ(height, 39 * kLineHeight0);

  mpRender->mfPrintText(text.c_str(), 0, 0);
  // No cursor is set in this test, so the expected end of 39 * 12 = 468 counts on y starting at 0.
  EXPECT_EQ(mHost.mnTextY, 39 * kLineHeight0);
}

TEST_F(TextTest, LongTextIsCutToTheCharacterStores)
{
  mpRender->mnWidth = 1 << 30;  // nothing wraps
  const std::string line(10000, 'A');
  std::vector<std::string> split = Lines(mpRender->mfSplitText(line.c_str(), 0, nullptr));
  ASSERT_EQ(split.size(), 1u);
  // One place of the store goes to the terminator: splitting keeps 4096 - 1 characters, and
  // measuring, which has a smaller store, 1024 - 1.
  EXPECT_EQ(split[0].size(), 4095u);
  int width = -1;
  std::vector<std::string> measured = Lines(mpRender->mfMeasureText(line.c_str(), 0, &width, nullptr));
  ASSERT_EQ(measured.size(), 1u);
  EXPECT_EQ(measured[0].size(), 1023u);
  EXPECT_EQ(width, 1023 * Advance0("A"));

  // Lines of 200 fill the store after 20; the 21st keeps what fits.
  std::string many;
  for (int i = 0; i < 30; i++)
    many += std::string(200, 'B') + "\n";
  split = Lines(mpRender->mfSplitText(many.c_str(), 0, nullptr));
  ASSERT_EQ(split.size(), 21u);
  EXPECT_EQ(split[19].size(), 200u);
  // Each full line takes 200 characters and a terminator, so 20 lines use 4020 of 4096. Of the 76
  // left one is the terminator, and the 21st line keeps 75.
  EXPECT_EQ(split[20].size(), 4096u - 20 * 201 - 1);
}

TEST_F(TextTest, AStoreCutFallsBetweenEscapesNotInside)
{
  mpRender->mnWidth = 1 << 30;
  const std::string escape = "\\c7/0/0/7|";
  std::string text;
  // 1023 characters would end inside the 86th escape.
  const std::string unitText = escape + "AB";
  while (text.size() < 2000)
    text += unitText;
  std::vector<std::string> measured = Lines(mpRender->mfMeasureText(text.c_str(), 0, nullptr, nullptr));
  ASSERT_EQ(measured.size(), 1u);
  size_t kept = measured[0].size();
  EXPECT_LE(kept, 1023u);
  // A unit is 10 characters of escape and 2 of text, and 1023 = 85 * 12 + 3. A remainder of 0 ends
  // before an escape, and 10 or 11 ends after a complete one; 1 to 9 would leave half an escape
  // behind.
  EXPECT_TRUE(kept % unitText.size() == 0 || kept % unitText.size() >= escape.size()) << kept;
  EXPECT_EQ(measured[0], text.substr(0, kept));
}

TEST_F(TextTest, PrintingLongTextKeepsToThePolygonLimit)
{
  mpRender->mnWidth = 1 << 30;
  const std::string line(3000, 'A');
  mpRender->mfPrintText(line.c_str(), 0, 0);
  // 3000 is beyond the 1023 characters measuring keeps but within the 4095 of splitting, so every
  // glyph is drawn. Only the polygon queue stops early, at its own limit.
  EXPECT_EQ(mpRender->mfCallsOf("mfDrawPartialEf").size(), 3000u);
  EXPECT_EQ(Poly2DCount(), kPoly2DMax);
}

TEST_F(TextTest, EchoReplyAtTheBottomRightInFontZero)
{
  struct SCase
  {
    int mnValue;
    const char* mszText;
  };
  const SCase cases[] = {{42, "echo reply: 42  "}, {-5, "echo reply: 0  "}, {0, "echo reply: 0  "}};
  for (const SCase& c : cases)
  {
    mpRender->mCalls.clear();
    // Another font is selected first, so the test sees both that the reply uses font 0, which
    // Drawn checks by effector, and that the selection is put back.
    mpRender->mfSetFont(1);
    SetCursor(5, 6);
    mpRender->mfPrintEchoReply(c.mnValue);
    std::string expected;
    for (const char* p = c.mszText; *p; p++)
      if (*p != ' ')
        expected += *p;
    EXPECT_EQ(DrawnText(), expected) << c.mnValue;
    std::vector<SGlyphDraw> drawn = Drawn();
    ASSERT_FALSE(drawn.empty());
    // The two closing spaces count in the width, so the last digit stays clear of the right edge.
    // A negative value is shown as 0.
    EXPECT_EQ(drawn[0].mfX, kScreenWidth - Advance0(c.mszText));
    EXPECT_EQ(drawn[0].mfY, kScreenHeight - kLineHeight0);
    EXPECT_EQ(mpRender->mfGetFont(), 1) << "the caller's font comes back";
    EXPECT_EQ(mHost.mnTextX, 5);
    EXPECT_EQ(mHost.mnTextY, 6);
  }
}
}  // namespace
