// Loading the four fonts: effectors through the back-end, glyph tables from
// offset files the test writes into a directory of its own.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NullRender.h"

namespace
{
// The order is that of mFonts: name i belongs to font i. The same name finds both the effector and
// the .ofs file.
const char* const kNames[kFonts] = {"Font_medium", "Font_large", "Font_Menu", "Font_BoldMenu"};

// Writes the low byte first whatever the byte order of the machine: 300 in two bytes becomes 44,
// 1.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
  for (int i = 0; i < bytes; i++)
    out.push_back((uint8_t)(value >> (8 * i)));
}

// Glyph i of a test file.
SGlyph TestGlyph(int i)
{
  // Each field follows a rule of its own, so swapped fields or shifted glyphs show up. Heights
  // start at 300 and need both of their bytes. Glyph 7 is {21, 36, 11, 307}.
  return {(uint16_t)(i * 3), (uint16_t)(i * 5 + 1), (uint16_t)(4 + i % 9), (uint16_t)(300 + i)};
}

// An offset file announcing `count` glyphs and holding `present` of them.
std::vector<uint8_t> OffsetFile(int32_t count, int present)
{
  // A count of four bytes, then eight bytes per glyph. The two parameters are separate so that a
  // file can promise more than it holds: OffsetFile(10, 9) has 76 bytes where 84 are announced. A
  // negative count is stored as its two's complement.
  std::vector<uint8_t> data;
  PutLE(data, (uint32_t)count, 4);
  for (int i = 0; i < present; i++)
  {
    SGlyph g = TestGlyph(i);
    PutLE(data, g.mnX, 2);
    PutLE(data, g.mnY, 2);
    PutLE(data, g.mnWidth, 2);
    PutLE(data, g.mnHeight, 2);
  }
  return data;
}

class FontTest : public CNullRenderTest
{
protected:
  std::filesystem::path mDir;

  void SetUp() override
  {
    CNullRenderTest::SetUp();
    // The clock value and the test name keep the folders of different runs and tests apart.
    mDir = std::filesystem::temp_directory_path() /
           ("tavro_fonts_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(mDir);
    std::filesystem::create_directories(mDir);
    // The path has to be set before mfMakeTable builds the table that gHost takes.
    mHost.mSystemPath = mDir.string();
    gHost = mHost.mfMakeTable();
  }

  void TearDown() override
  {
    mHost.mSystemPath = ".";
    std::filesystem::remove_all(mDir);
    CNullRenderTest::TearDown();
  }

  void Write(const char* font, const std::vector<uint8_t>& data)
  {
    // Binary mode, as text mode on Windows would put an extra byte before each byte of value 10
    // and shift the glyphs after it.
    std::ofstream out(mDir / (std::string(font) + ".ofs"), std::ios::binary);
    out.write((const char*)data.data(), (std::streamsize)data.size());
  }
};

TEST_F(FontTest, OffsetFilesAreCheckedBeforeTheirGlyphsAreTaken)
{
  struct SCase
  {
    const char* mszCase;
    std::vector<uint8_t> mData;
    int mnGlyphs;              // 0: refused
    const char* mszMessage;    // level 3, when refused
  };
  // The limit lies between 255 and 256 glyphs. The last row has two bytes, too few even for the
  // count.
  const SCase cases[] = {
      {"one glyph", OffsetFile(1, 1), 1, nullptr},
      {"full table", OffsetFile(255, 255), 255, nullptr},
      {"no glyphs", OffsetFile(0, 0), 0, "Font 'Font_medium' has no symbols (0)\n"},
      {"negative count", OffsetFile(-3, 0), 0, "Font 'Font_medium' has no symbols (-3)\n"},
      {"too many", OffsetFile(256, 256), 0, "Font 'Font_medium' has too many symbols (256)\n"},
      {"short table", OffsetFile(10, 9), 0, "is too short"},
      {"short count", {1, 0}, 0, "is too short"},
  };
  CEffector* ef = mpRender->mfAddEffector("Font_medium", 30, 512, 128);
  for (const SCase& c : cases)
  {
    // Cleared per row, since several rows expect messages with the same text.
    mHost.mLog.mfClear();
    Write("Font_medium", c.mData);
    // What an earlier load left must not survive a refused file.
    mpRender->mFonts[0].mnGlyphs = 50;
    mpRender->mFonts[0].mGlyphs[0] = {1, 2, 3, 4};

    EXPECT_EQ(mpRender->mfLoadFonts(), c.mnGlyphs > 0) << c.mszCase << ": the other fonts have no files";
    const SFont& font = mpRender->mFonts[0];
    // The effector is set even when the offset file is refused; only the glyphs are lost.
    EXPECT_EQ(font.mpEffector, ef) << c.mszCase;
    EXPECT_EQ(font.mnGlyphs, c.mnGlyphs) << c.mszCase;
    if (c.mnGlyphs)
    {
      for (int i = 0; i < c.mnGlyphs; i++)
      {
        SGlyph g = TestGlyph(i);
        ASSERT_EQ(font.mGlyphs[i].mnX, g.mnX) << c.mszCase << " " << i;
        ASSERT_EQ(font.mGlyphs[i].mnY, g.mnY) << c.mszCase << " " << i;
        ASSERT_EQ(font.mGlyphs[i].mnWidth, g.mnWidth) << c.mszCase << " " << i;
        ASSERT_EQ(font.mGlyphs[i].mnHeight, g.mnHeight) << c.mszCase << " " << i;
      }
      // The line height is taken from glyph 0, so it is 300 here, not the greatest height in the
      // table.
      EXPECT_EQ(font.mnLineHeight, TestGlyph(0).mnHeight) << c.mszCase;
      EXPECT_EQ(font.mnSpacing, 2);
      EXPECT_EQ(font.mnSpaceWidth, 4);
      EXPECT_FLOAT_EQ(font.mfInvWidth, 1.0f / 512);
      EXPECT_FLOAT_EQ(font.mfInvHeight, 1.0f / 128);
    }
    else
    {
      EXPECT_TRUE(mHost.mLog.mfContains(c.mszMessage, eLogWarning)) << c.mszCase;
      // The earlier width was 3, so 0 shows that the old glyphs were wiped and not just the count.
      EXPECT_EQ(font.mGlyphs[0].mnWidth, 0) << c.mszCase;
    }
  }
}

TEST_F(FontTest, EveryFontIsNamedAndAskedForAsAPicture)
{
  for (int i = 0; i < kFonts; i++)
  {
    // Font 2 gets an image size of 0 by 0 and font 3 an effector without a script body, the two
    // special cases checked at the end.
    mpRender->mfAddEffector(kNames[i], 60 + i, i == 2 ? 0 : 64, i == 2 ? 0 : 32, i != 3);
    // Font i gets i + 2 glyphs, so a table that ended up in the wrong font would show in its
    // count.
    Write(kNames[i], OffsetFile(i + 2, i + 2));
  }
  // One font that cannot be read does not make the whole load fail.
  EXPECT_TRUE(mpRender->mfLoadFonts());

  std::vector<SNullCall> lookups = mpRender->mfCallsOf("mfForName");
  ASSERT_EQ(lookups.size(), (size_t)kFonts);
  for (int i = 0; i < kFonts; i++)
  {
    EXPECT_EQ(lookups[i].mName, kNames[i]) << "in order";
    // The arguments after the name, in the order mfForName takes them; the 5 is the effector
    // class.
    EXPECT_EQ(lookups[i].mArgs, (std::vector<float>{-1, 5, 0})) << kNames[i];
    const SFont& font = mpRender->mFonts[i];
    EXPECT_EQ(font.mnIndex, i);
    EXPECT_STREQ(font.mszName, kNames[i]);
    EXPECT_EQ(font.mpEffector->mnSlot, 60 + i);
  }
  EXPECT_EQ(mpRender->mFonts[0].mnGlyphs, 2);
  EXPECT_EQ(mpRender->mFonts[1].mnGlyphs, 3);
  // No first layer: a 256 x 256 image.
  EXPECT_EQ(mpRender->mFonts[2].mnGlyphs, 4);
  EXPECT_FLOAT_EQ(mpRender->mFonts[2].mfInvWidth, 1.0f / 256);
  EXPECT_FLOAT_EQ(mpRender->mFonts[2].mfInvHeight, 1.0f / 256);
  // No script body: the file is not read.
  EXPECT_EQ(mpRender->mFonts[3].mnGlyphs, 0);
}

TEST_F(FontTest, NoFontReadIsAFailure)
{
  // The default effector stands in for every font and has no script body.
  for (const char* name : kNames)
    Write(name, OffsetFile(3, 3));
  EXPECT_FALSE(mpRender->mfLoadFonts());
  EXPECT_EQ(mpRender->mFonts[0].mpEffector, &mDefault);

  // Effectors with script bodies but no files.
  std::filesystem::remove_all(mDir);
  std::filesystem::create_directories(mDir);
  for (const char* name : kNames)
    mpRender->mfAddEffector(name, 70);
  EXPECT_FALSE(mpRender->mfLoadFonts());
  // Font_BoldMenu is the last font, so its message shows that the loading went on past the earlier
  // failures.
  EXPECT_TRUE(mHost.mLog.mfContains("Font 'Font_BoldMenu': can't open offset file", eLogWarning));
}

TEST_F(FontTest, LoadedGlyphsDrawFromTheFontImage)
{
  mpRender->mfAddEffector("Font_medium", 30, 512, 128);
  Write("Font_medium", OffsetFile(40, 40));
  ASSERT_TRUE(mpRender->mfLoadFonts());
  mpRender->mfSetFont(0);
  // Character 33 + 7 is glyph 7; character 33 + 40 is past the table.
  for (int ch : {33 + 7, 33 + 40})
  {
    mpRender->mCalls.clear();
    // Glyph 0 belongs to character 33. Character 40 draws glyph 7, and character 73 would be glyph
    // 40 of a table that ends at 39, so it draws glyph 0.
    int glyph = ch - 33 < 40 ? ch - 33 : 0;
    SGlyph g = TestGlyph(glyph);
    // The return value is the width of the glyph drawn: 11 for glyph 7 and 4 for glyph 0.
    EXPECT_EQ(mpRender->mfPrintChar(ch, 5, 6, nullptr), g.mnWidth);
    // at(0) throws if nothing was drawn, where [0] would read past an empty list.
    SNullCall draw = mpRender->mfCallsOf("mfDrawPartialEf").at(0);
    EXPECT_EQ(draw.mArgs, (std::vector<float>{5, 6, (float)g.mnX, (float)g.mnY, (float)g.mnWidth,
                                              (float)g.mnHeight, 1, 1}));
  }
}
}  // namespace
