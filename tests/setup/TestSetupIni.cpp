/*
 * Checks CSetupIni in memory, together with the Base64 helpers, without touching a file. Text goes
 * in through mfParse, is looked up by section and key, is changed with mfSet and comes out through
 * mfText. The parse and save tables build a fresh document per case, so one case cannot leave keys
 * behind for the next. Written text has DOS line ends, so expected text passes through Dos before
 * it is compared. Generated values then go through a full write and read, which covers mixtures
 * the tables do not spell out.
 */
#include "setup/Core/Base64.h"
#include "setup/Core/SetupIni.h"
#include "tests/setup/SetupTest.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
struct SParseCase
{
  const char* mszName;
  std::string mText;
  const char* mszSection;
  const char* mszKey;
  const char* mszValue;  // nullptr: the key is absent
};

TEST(SetupIniParse, LinesGiveTheseKeys)
{
  // Must outlive the table below, which keeps the bare pointer from c_str() as the expected value.
  const std::string longValue(5000, 'x');
  // In the continuation cases QUJD is "ABC" and REVG is "DEF", so two lines join to "ABCDEF". QUI=
  // is "AB" with padding, which closes the value, so the QUJD after it adds nothing.
  const SParseCase cases[] = {
    {"plain", "[A]\nk=v\n", "A", "k", "v"},
    {"blanks around name and value", "[A]\n \t k \t=  v w \t\r\n", "A", "k", "v w"},
    {"section name trimmed, names blind to case", "  [ Sec One ]  \nKey=1\n", "sEC oNE", "kEY", "1"},
    {"section line without ] is ignored", "[A\nk=v\n", "A", "k", nullptr},
    {"key before any section is ignored", "k=v\n[A]\n", "A", "k", nullptr},
    {"other lines are ignored", "[A]\njunk line\nk=v\n", "A", "k", "v"},
    {"line without a final newline", "[A]\nk=last", "A", "k", "last"},
    {"value after the first =", "[A]\nk = a=b\n", "A", "k", "a=b"},
    {"line longer than 1023 characters read whole", "[A]\nk=" + longValue + "\nj=2\n", "A", "k", longValue.c_str()},
    {"continuation decoded", "[A]\nk =\nQUJD\nREVG\n", "A", "k", "ABCDEF"},
    {"padding ends the continuation", "[A]\nk =\nQUI=\nQUJD\n", "A", "k", "AB"},
    {"a non-Base64 line ends it", "[A]\nk =\nQUJD\nj = 1\n", "A", "j", "1"},
    {"empty value without continuation", "[A]\nk =\nj = 1\n", "A", "k", ""},
    {"high bytes in a value", "[A]\nk=\xe9t\xe9\n", "A", "k", "\xe9t\xe9"},
  };
  for (const SParseCase& test : cases)
  {
    CSetupIni ini;
    ini.mfParse(test.mText);
    const SIniKey* key = ini.mfFind(test.mszSection, test.mszKey);
    // An absent key and a key with empty text are different results: the first gives a null
    // pointer, the second a key whose mValue is "".
    if (!test.mszValue)
      EXPECT_EQ(key, nullptr) << test.mszName;
    else if (!key)
      ADD_FAILURE() << test.mszName << ": key missing";
    else
      EXPECT_EQ(key->mValue, test.mszValue) << test.mszName;
  }
}

TEST(SetupIniParse, OnlyTheWritersMarkerIsDroppedAfterAContinuation)
{
  CSetupIni ini;
  // ";/K" names the key whose continuation it follows, blind to case, so it is dropped and j gets
  // no comment. The note behind m's Base64 line stands in the same place but is an ordinary
  // comment, so it goes to n.
  ini.mfParse("[A]\nk =\nQUJD\n;/K\nj = 1\nm =\nQUJD\n; note about m\nn = 2\n; note about k\no = 3\n");
  EXPECT_EQ(ini.mfFind("A", "k")->mValue, "ABC");
  EXPECT_TRUE(ini.mfFind("A", "j")->mComments.empty());
  EXPECT_EQ(ini.mfFind("A", "n")->mComments, TIniComments{"; note about m"});
  EXPECT_EQ(ini.mfFind("A", "o")->mComments, TIniComments{"; note about k"});
}

TEST(SetupIniParse, CommentsAttachToWhatFollowsAndTrailingOnesStay)
{
  // The keys are already in the form mfText writes ("k = v"), so the text has to come back byte
  // for byte. Empty lines are kept as empty comments, which is why "" appears in both lists.
  const std::string text = Dos(";top\n\n[A]\n; about k\nk = v\n; the end\n\n");
  CSetupIni ini;
  ini.mfParse(text);
  // Ends the test here if the count is wrong, since the next line indexes the first section.
  ASSERT_EQ(ini.mfSections().size(), 1u);
  EXPECT_EQ(ini.mfSections()[0].mComments, (TIniComments{";top", ""}));
  EXPECT_EQ(ini.mfFind("a", "K")->mComments, TIniComments{"; about k"});
  EXPECT_EQ(ini.mfTrailing(), (TIniComments{"; the end", ""}));
  EXPECT_EQ(ini.mfText(), text);
}

TEST(SetupIniGet, TypedReadsAndDefaults)
{
  CSetupIni ini;
  // Numbers followed by letters are deliberate: "12abc" reads as 12 and "2.5x" as 2.5, while "abc"
  // has no leading number and gives the default.
  ini.mfParse("[A]\ny=yes\nt=TRUE\no=On\none=1abc\nz=0\nn=no\ni=12abc\nbad=abc\nf=2.5x\n");
  struct SBoolCase
  {
    const char* mszKey;
    int mnDefault;
    int mnExpected;
  } bools[] = {{"y", 0, 1}, {"t", 0, 1}, {"o", 0, 1}, {"one", 0, 1}, {"z", 1, 0}, {"n", 1, 0}, {"absent", 1, 1},
               {"absent", 0, 0}};
  // Present keys get the default opposite to their stored meaning, so a result that merely echoed
  // the default would fail. The absent key is asked with both defaults.
  for (const SBoolCase& test : bools)
    EXPECT_EQ(ini.mfGetBool("A", test.mszKey, test.mnDefault), test.mnExpected) << test.mszKey;
  EXPECT_EQ(ini.mfGetInt("A", "i", 7), 12);
  EXPECT_EQ(ini.mfGetInt("A", "bad", 7), 7);
  EXPECT_EQ(ini.mfGetInt("B", "i", 7), 7);
  EXPECT_FLOAT_EQ(ini.mfGetFloat("A", "f", 1), 2.5f);
  EXPECT_FLOAT_EQ(ini.mfGetFloat("A", "bad", 1), 1.0f);
  EXPECT_EQ(ini.mfGetString("A", "absent", "def"), "def");
}

struct SSaveCase
{
  const char* mszName;
  const char* mszStart;  // parsed first
  std::vector<std::pair<std::string, std::string>> mSets;  // "Section/Key", text
  std::string mExpected;  // with "\n" for the file's line ends
};

TEST(SetupIniSave, SetsGiveThisText)
{
  // Three tabs encode to CQkJ, so 19 groups fill one line of 76 characters. The 58th tab of the
  // last case then stands alone on the next line as CQ==.
  std::string line76;  // 57 tabs
  for (int i = 0; i < 19; i++)
    line76 += "CQkJ";
  const SSaveCase cases[] = {
    {"new sections: the second gets an empty line", "", {{"A/k", "1"}, {"B/j", "2"}, {"a/m", "3"}},
     "[A]\nk = 1\nm = 3\n\n[B]\nj = 2\n"},
    {"replace keeps place, name and comments", "[A]\n;c\nKey=1\nz=2\n", {{"A/KEY", "5"}}, "[A]\n;c\nKey = 5\nz = 2\n"},
    {"empty text removes the key", "[A]\nk=1\nz=2\n", {{"A/k", ""}}, "[A]\nz = 2\n"},
    {"removing from a missing section adds nothing", "", {{"A/k", ""}}, ""},
    {"tab goes to Base64 with the marker", "", {{"A/k", "a\tb"}}, "[A]\nk = \nYQli\n;/k\n"},
    {"leading space goes to Base64", "", {{"A/k", " ab"}}, "[A]\nk = \nIGFi\n;/k\n"},
    {"high bytes stay plain", "", {{"A/k", "\xe9t\xe9"}}, "[A]\nk = \xe9t\xe9\n"},
    {"empty value is written empty", "[A]\nk =\nj=1\n", {}, "[A]\nk = \nj = 1\n"},
    {"76 characters a line", "", {{"A/k", std::string(58, '\t')}}, "[A]\nk = \n" + line76 + "\nCQ==\n;/k\n"},
  };
  // mfText runs even for a case with no sets, which shows how parsing and writing alone tidy the
  // text: "j=1" becomes "j = 1".
  for (const SSaveCase& test : cases)
  {
    CSetupIni ini;
    ini.mfParse(test.mszStart);
    for (const auto& [where, text] : test.mSets)
    {
      // Splits "Section/Key" at the first slash, so a section name in this table cannot contain
      // one.
      size_t slash = where.find('/');
      ini.mfSet(where.substr(0, slash), where.substr(slash + 1), text);
    }
    EXPECT_EQ(ini.mfText(), Dos(test.mExpected)) << test.mszName;
  }
}

// Values no line can hold as they are, at lengths around whole Base64 lines.
std::string AwkwardValue(std::mt19937& random)
{
  // An array of single characters, not a string literal: it can hold '\0', and sizeof gives
  // exactly its 13 entries with no terminator counted.
  static const char kAwkward[] = {'\t', '\0', ' ', '=', ';', '[', ']', '\r', '\n', 'a', 'Z', '/', '+'};
  int lines = (int)(random() % 4);
  // 57 bytes fill one Base64 line, so lengths fall one below, on or one above a whole number of
  // lines, such as 113, 114 and 115 for two. The cast comes before the subtraction because an
  // unsigned 0 - 1 would wrap. Zero lines can give -1 or 0, which the loop raises to 1: empty text
  // would remove the key instead of storing it.
  int length = 57 * lines + (int)(random() % 3) - 1;
  std::string value;
  for (int i = 0; i < (length < 1 ? 1 : length); i++)
  {
    unsigned pick = random() % 20;
    // Picks 0 to 12 take a character from the table, and 13 to 19 give a byte from 128 to 255.
    value += pick < sizeof(kAwkward) ? kAwkward[pick] : (char)(128 + random() % 128);
  }
  return value;
}

TEST(SetupIniSave, AwkwardValuesReadBackUnchanged)
{
  // The fixed seed repeats the same values on each run, so a reported round and key can be
  // reproduced.
  std::mt19937 random(20240611);
  for (int round = 0; round < 40; round++)
  {
    CSetupIni ini;
    std::vector<std::string> values;
    for (int i = 0; i < 6; i++)
    {
      values.push_back(AwkwardValue(random));
      ini.mfSet(i % 2 ? "Odd" : "Even", "k" + std::to_string(i), values.back());
    }
    std::string text = ini.mfText();
    CSetupIni back;
    back.mfParse(text);
    for (int i = 0; i < 6; i++)
    {
      const SIniKey* key = back.mfFind(i % 2 ? "Odd" : "Even", "k" + std::to_string(i));
      ASSERT_NE(key, nullptr) << "round " << round << " key " << i;
      EXPECT_EQ(key->mValue, values[i]) << "round " << round << " key " << i;
    }
    // Writing the document that was read back must give the same text, so repeated load and save
    // does not drift.
    EXPECT_EQ(back.mfText(), text) << "round " << round;
  }
}

TEST(SetupIniBase64, EncodesAndDecodesTheStandardAlphabet)
{
  EXPECT_EQ(Base64Encode(""), "");
  EXPECT_EQ(Base64Encode("f"), "Zg==");
  EXPECT_EQ(Base64Encode("fo"), "Zm8=");
  EXPECT_EQ(Base64Encode("foo"), "Zm9v");
  // These two bytes reach the last two characters of the alphabet, + and /.
  EXPECT_EQ(Base64Encode("\xfb\xff"), "+/8=");
  EXPECT_EQ(Base64Decode("Zm9vYg=="), "foob");
  // Decoding ends at the padding, so the complete group behind it is ignored.
  EXPECT_EQ(Base64Decode("Zm9vYg==Zm9v"), "foob");
  EXPECT_EQ(Base64Decode("Z"), "");  // an incomplete group gives nothing
}
}  // namespace
