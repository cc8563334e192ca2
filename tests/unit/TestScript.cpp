// The script tokenizer: statements, names, values and blocks, comments,
// unknown words, value readers, named colours, and the keyword lists.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "CoreTest.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "RenderDll/Common/Parser/Script.h"

namespace
{
enum
{
  kVersion = 1,
  kMap,
  kSizeX,
  kSize,
  kColor,
};

const SScrKeyword kList[] = {
    {kVersion, "Version"}, {kMap, "Map"}, {kSizeX, "SizeX"}, {kSize, "Size"}, {kColor, "Color"}, {0, nullptr},
};

struct SStatement
{
  int mnId;
  std::string mName;  // "(null)" when none
  std::string mData;
};

class ScriptTest : public CCoreTest
{
protected:
  std::vector<char> mBuffer;

  // Reads every statement of `text` until the end or an unknown word.
  std::vector<SStatement> Read(const std::string& text, const SScrKeyword* list = kList)
  {
    mBuffer.assign(text.begin(), text.end());
    mBuffer.push_back(0);
    char* buf = mBuffer.data();
    std::vector<SStatement> out;
    for (int guard = 0; guard < 100; guard++)
    {
      char *name, *data;
      int id = ScrNextStatement(&buf, list, &name, &data);
      out.push_back({id, name ? name : "(null)", data ? data : "(null)"});
      if (id <= 0)
        break;
    }
    return out;
  }
};

TEST_F(ScriptTest, StatementShapes)
{
  struct SCase
  {
    const char* mszText;
    std::vector<SStatement> mExpected;
  } cases[] = {
      {"Version = 1.0", {{kVersion, "(null)", "1.0"}, {kScrEnd, "(null)", "(null)"}}},
      // Without "=" the value is read as the next statement, an unknown word.
      {"Version 1.0", {{kVersion, "(null)", "(null)"}, {kScrUnknown, "(null)", "(null)"}}},
      {"Map 'x' (a (b) c)", {{kMap, "x", "a (b) c"}, {kScrEnd, "(null)", "(null)"}}},
      {"Map { a { b } c }", {{kMap, "(null)", " a { b } c "}, {kScrEnd, "(null)", "(null)"}}},
      // Only the block's own bracket kind nests.
      {"Map ( a { b ) c }", {{kMap, "(null)", " a { b "}, {kScrUnknown, "(null)", "(null)"}}},
      {"/* a /* b */ c */ Map = m", {{kMap, "(null)", "m"}, {kScrEnd, "(null)", "(null)"}}},
      {"; one\n// two\nMap = m ;three", {{kMap, "(null)", "m"}, {kScrEnd, "(null)", "(null)"}}},
      // A lone slash is no comment: the statement reader stops at it.
      {"/ Map = m", {{kScrUnknown, "(null)", "(null)"}}},
      // The keyword is only a prefix of the word: "Colorful" reads as Color
      // and leaves "ful" to be read next.
      {"Colorful = red", {{kColor, "(null)", "(null)"}, {kScrUnknown, "(null)", "(null)"}}},
      {"SizeX 4", {{kSizeX, "(null)", "(null)"}, {kScrUnknown, "(null)", "(null)"}}},
      // A byte of 0xA0 is a separator; case is ignored.
      {"MAP = a\xA0version = 2", {{kMap, "(null)", "a"}, {kVersion, "(null)", "2"}, {kScrEnd, "(null)", "(null)"}}},
      // Unterminated: the block, the name and the comment run to the end.
      {"Map ( a b", {{kMap, "(null)", " a b"}, {kScrEnd, "(null)", "(null)"}}},
      {"Map 'abc", {{kMap, "abc", "(null)"}, {kScrEnd, "(null)", "(null)"}}},
      {"/* open /* deeper */", {{kScrEnd, "(null)", "(null)"}}},
      {"// last line", {{kScrEnd, "(null)", "(null)"}}},
      {"", {{kScrEnd, "(null)", "(null)"}}},
      // A value after "=" is one word; control and high bytes end it.
      {"Map = a b", {{kMap, "(null)", "a"}, {kScrUnknown, "(null)", "(null)"}}},
      {"Map =", {{kMap, "(null)", ""}, {kScrEnd, "(null)", "(null)"}}},
  };
  for (const SCase& c : cases)
  {
    std::vector<SStatement> got = Read(c.mszText);
    ASSERT_EQ(got.size(), c.mExpected.size()) << c.mszText;
    for (size_t i = 0; i < got.size(); i++)
    {
      EXPECT_EQ(got[i].mnId, c.mExpected[i].mnId) << c.mszText << " #" << i;
      EXPECT_EQ(got[i].mName, c.mExpected[i].mName) << c.mszText << " #" << i;
      EXPECT_EQ(got[i].mData, c.mExpected[i].mData) << c.mszText << " #" << i;
    }
  }
}

TEST_F(ScriptTest, ALongerKeywordAfterItsPrefixIsNeverMatched)
{
  const SScrKeyword shortFirst[] = {{kSize, "Size"}, {kSizeX, "SizeX"}, {0, nullptr}};
  std::vector<SStatement> got = Read("SizeX 4", shortFirst);
  EXPECT_EQ(got[0].mnId, kSize);
  EXPECT_EQ(got[0].mData, "(null)");
}

TEST_F(ScriptTest, UnknownWordIsReportedWithItsLineAndTheList)
{
  ScrErrorHeader = "Effector 'x' script error!\n";
  std::vector<SStatement> got = Read("  Bogus thing here\nMap = m");
  ScrErrorHeader = nullptr;
  EXPECT_EQ(got[0].mnId, kScrUnknown);
  EXPECT_TRUE(mHost.mLog.mfContains("Effector 'x' script error!\n", eLogContext));
  EXPECT_TRUE(mHost.mLog.mfContains("Found token 'Bogus thing here' which was not one of the list (Skipping).\n",
                                    eLogWarning));
  std::vector<std::string> listed;
  for (const SLogEntry& e : mHost.mLog.mfEntries())
    if (e.mnLevel == eLogKeyword)
      listed.push_back(e.mText);
  EXPECT_EQ(listed, (std::vector<std::string>{"    Version\n", "    Map\n", "    SizeX\n", "    Size\n", "    Color\n"}));

  // The cursor is left at the line feed: the next call reads the next line.
  mBuffer.assign({'Z', 'z', '\n', 'M', 'a', 'p', 0});
  char* buf = mBuffer.data();
  char *name, *data;
  EXPECT_EQ(ScrNextStatement(&buf, kList, &name, &data), kScrUnknown);
  EXPECT_EQ(ScrNextStatement(&buf, kList, &name, &data), kMap);
}

TEST_F(ScriptTest, UnknownLineIsQuotedUpTo67Characters)
{
  const std::string word(100, 'q');
  Read(word);
  EXPECT_TRUE(mHost.mLog.mfContains(("Found token '" + std::string(67, 'q') + "' which").c_str(), eLogWarning));
  EXPECT_FALSE(mHost.mLog.mfContains(std::string(68, 'q').c_str()));
}

TEST_F(ScriptTest, NestedCommentRulesStepFromStarToStar)
{
  // The comment ends where its depth returns to 0; what follows is text.
  std::vector<SStatement> got = Read("/* a */* b */ */ Map = m");
  EXPECT_EQ(got[0].mnId, kScrUnknown);
  // Inside a nested comment "*/*" closes one level and opens another.
  got = Read("/* a /* b */* c */ */ Map = m");
  EXPECT_EQ(got[0].mnId, kMap);
}

TEST_F(ScriptTest, ValueReaders)
{
  EXPECT_TRUE(ScrGetBool("True"));
  EXPECT_TRUE(ScrGetBool("YES"));
  EXPECT_TRUE(ScrGetBool("on"));
  EXPECT_TRUE(ScrGetBool("1"));
  EXPECT_FALSE(ScrGetBool("2"));
  EXPECT_FALSE(ScrGetBool("01"));
  EXPECT_FALSE(ScrGetBool(nullptr));
  EXPECT_FLOAT_EQ(ScrGetFloat("  2.5 3"), 2.5f);
  EXPECT_FLOAT_EQ(ScrGetFloat("none"), 0.0f);
  EXPECT_EQ(ScrGetInt("0x10"), 16);
  EXPECT_EQ(ScrGetInt("010"), 8);
  EXPECT_EQ(ScrGetInt(" -12"), -12);
  EXPECT_EQ(ScrGetInt("99999999999"), 2147483647) << "held at the limit, not wrapped";

  float v[4] = {7, 7, 7, 7};
  EXPECT_EQ(ScrGetVec3("1 2", v), 2);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], 7) << "components not given keep the caller's value";
  EXPECT_EQ(ScrGetVec3("", v), 0);
  EXPECT_EQ(ScrGetVec4("1 2 3 4 5", v), 4);
  EXPECT_EQ(v[3], 4);
}

TEST_F(ScriptTest, Colours)
{
  struct SCase
  {
    const char* mszText;
    float mIn[4];
    float mOut[4];
  } cases[] = {
      {"Red*0.5", {9, 9, 9, 9}, {0.5f, 0, 0, 1}},
      {"Red * 2", {9, 9, 9, 9}, {2, 0, 0, 1}},  // named colours are not clamped
      {"red", {9, 9, 9, 9}, {1, 0, 0, 1}},
      {"0.5", {9, 9, 9, 9}, {0.5f, 1, 1, 1}},
      {"0.1 0.2", {9, 9, 9, 9}, {0.1f, 0.2f, 1, 1}},
      {"2 -1 0.5", {9, 9, 9, 9}, {1, 0, 0.5f, 1}},
      {"0.1 0.2 0.3 0.4", {9, 9, 9, 9}, {0.1f, 0.2f, 0.3f, 0.4f}},
      {"NoSuchColour", {0.2f, 0.2f, 0.2f, 0.2f}, {1, 1, 1, 1}},
      {"", {0.2f, 0.3f, 0.4f, 0.5f}, {0.2f, 0.3f, 0.4f, 0.5f}},  // nothing converted, nothing changed
      {"Navy", {0, 0, 0, 0}, {0.137255f, 0.137255f, 0.556863f, 1}},
      {"YellowGreen", {0, 0, 0, 0}, {0.6f, 0.8f, 0.196078f, 1}},
  };
  for (const SCase& c : cases)
  {
    float color[4] = {c.mIn[0], c.mIn[1], c.mIn[2], c.mIn[3]};
    ScrGetColor(c.mszText, color);
    for (int i = 0; i < 4; i++)
      EXPECT_FLOAT_EQ(color[i], c.mOut[i]) << c.mszText << " component " << i;
  }
  float color[4] = {0, 0, 0, 0};
  ScrGetColor(nullptr, color);
  EXPECT_FLOAT_EQ(color[0], 0.988235f);
  EXPECT_FLOAT_EQ(color[3], 1.0f);
}

TEST_F(ScriptTest, ColourTableHoldsItsNamesInSearchOrder)
{
  ASSERT_EQ(gnScrColors, 74);
  EXPECT_STREQ(gScrColors[0].mName, "Aquamarine");
  EXPECT_STREQ(gScrColors[73].mName, "YellowGreen");
  EXPECT_EQ(gScrColors[74].mName, nullptr);
  EXPECT_EQ(gScrColors[74].r, 1.0f);
  for (int i = 0; i < gnScrColors; i++)
    EXPECT_EQ(gScrColors[i].a, 1.0f) << gScrColors[i].mName;
}

// A keyword that follows its own prefix in a list could never be matched.
TEST_F(ScriptTest, NoKeywordIsAPrefixOfALaterOne)
{
  int tables = 0;
  for (const SEfKeywordTable* t = gEfKeywordTables; t->mpKeywords; t++, tables++)
    for (const SScrKeyword* a = t->mpKeywords; a->mnId; a++)
      for (const SScrKeyword* b = a + 1; b->mnId; b++)
      {
        size_t n = 0;
        while (a->mName[n] && tolower((unsigned char)a->mName[n]) == tolower((unsigned char)b->mName[n]))
          n++;
        EXPECT_NE(a->mName[n], 0)
            << t->mszName << ": '" << a->mName << "' hides '" << b->mName << "'";
      }
  EXPECT_GE(tables, 17);
}
}  // namespace
