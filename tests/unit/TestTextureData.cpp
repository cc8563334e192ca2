// The driver-free work of the texture manager: names, pack members,
// conversions, sizes and the mipmap filters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CoreTest.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Common/Textures/TextureConvert.h"
#include "RenderDll/Common/Textures/TextureNames.h"
#include "RenderDll/Common/Textures/TexturePack.h"
#include "tests/support/TexFixtures.h"

namespace
{
using Bytes = std::vector<uint8_t>;

TEST(TextureNames, SplitIntoBaseShortNameAndPack)
{
  // The extension is cut at the first dot after the last separator: "a.b.c" becomes "a", but the
  // dots of "../" stay. The member name turns backslashes into slashes. The pack name joins the
  // folders without separators and adds ".ttx", and is empty when there is no folder.
  struct SCase
  {
    const char* mszName;
    const char* mszBase;
    const char* mszMember;
    const char* mszShort;
    const char* mszPack;
  } cases[] = {
      {"Walls/stone", "Walls/stone", "Walls/stone", "stone", "Walls.ttx"},
      {"Walls/stone.tga", "Walls/stone", "Walls/stone", "stone", "Walls.ttx"},
      {"Walls\\Sub/stone.jpg", "Walls\\Sub/stone", "Walls/Sub/stone", "stone", "WallsSub.ttx"},
      {"../Walls/stone.png", "../Walls/stone", "../Walls/stone", "stone", "..Walls.ttx"},
      {"plain", "plain", "plain", "plain", ""},
      {"a.b.c", "a", "a", "a", ""},
  };
  for (const SCase& c : cases)
  {
    STexNameParts parts;
    ASSERT_TRUE(TexSplitName(c.mszName, parts)) << c.mszName;
    EXPECT_STREQ(parts.mszBase, c.mszBase) << c.mszName;
    EXPECT_STREQ(parts.mszMember, c.mszMember) << c.mszName;
    EXPECT_STREQ(parts.mszShort, c.mszShort) << c.mszName;
    EXPECT_STREQ(parts.mszPack, c.mszPack) << c.mszName;
  }
  STexNameParts parts;
  EXPECT_FALSE(TexSplitName(std::string(kTexPathSize + 10, 'x').c_str(), parts)) << "too long to be a file";
}

class TextureNamesRecord : public CCoreTest
{
};

TEST_F(TextureNamesRecord, FieldsAreCutAndTheWholeNameKept)
{
  STexture tex{};
  const std::string longName = "Folder/" + std::string(100, 'n');
  // All three strings are longer than their fields. The fields take what fits with a terminator,
  // and the whole name of 107 characters goes into a block of its own, which TexKey returns.
  TexSetNames(&tex, longName.c_str(), std::string(80, 's').c_str(), std::string(30, 'p').c_str());
  EXPECT_EQ(std::string(tex.mName), longName.substr(0, kTexNameSize - 1));
  EXPECT_EQ(strlen(tex.mShortName), size_t(kTexShortNameSize - 1));
  EXPECT_EQ(strlen(tex.mPackName), size_t(kTexPackNameSize - 1));
  EXPECT_EQ(std::string(TexKey(&tex)), longName) << "lookups see the whole name";
  // The whole name is held outside the record's fixed fields, so it has to be released here; the
  // pointer is null afterwards.
  TexFreeBlocks(&tex);
  EXPECT_EQ(tex.mszFullName, nullptr);
}

TEST(TexturePack, HeaderIsCheckedAgainstTheMember)
{
  const Bytes palette(kTexPaletteSize, 7);
  STexPackMember member;
  const char* why = nullptr;
  // 4 x 2 pixels of three bytes are 24 bytes of data behind a header of 108. Every byte is there,
  // so this is the smallest member that passes.
  ASSERT_TRUE(TexParseMember(TtxMember(4, 2, eTexKindRGB, Bytes(24, 1)).data(), 108 + 24, nullptr, member, &why));
  EXPECT_EQ(member.mHeader.mnWidth, 4);
  EXPECT_EQ(member.mnDataSize, 24);

  // The truncated rows miss by a single byte: RGB needs 4 * 2 * 3 = 24, RGBA 2 * 2 * 4 = 16, and
  // the first DXT1 level of 8 x 8 needs 32. The paletted row has its four pixels but no palette
  // from either side.
  struct SCase
  {
    const char* mszWhat;
    Bytes mBytes;
    const uint8_t* mpPalette;
  } bad[] = {
      {"short header", Bytes(100), nullptr},
      {"zero width", TtxMember(0, 2, eTexKindRGB, Bytes(24)), nullptr},
      {"negative height", TtxMember(2, -1, eTexKindRGB, Bytes(24)), nullptr},
      {"huge side", TtxMember(1 << 20, 1, eTexKindPaletted, Bytes(16)), palette.data()},
      {"unknown kind", TtxMember(2, 2, 5, Bytes(64)), nullptr},
      {"truncated RGB", TtxMember(4, 2, eTexKindRGB, Bytes(23)), nullptr},
      {"truncated RGBA", TtxMember(2, 2, eTexKindRGBA, Bytes(15)), nullptr},
      {"paletted without palette", TtxMember(2, 2, eTexKindPaletted, Bytes(4)), nullptr},
      {"own palette cut", TtxMember(2, 2, eTexKindPaletted, Bytes(1000), true), nullptr},
      {"DXT1 without a level", TtxMember(8, 8, eTexKindDXT1, Bytes(31)), nullptr},
  };
  for (const SCase& c : bad)
    EXPECT_FALSE(TexParseMember(c.mBytes.data(), int(c.mBytes.size()), c.mpPalette, member, &why)) << c.mszWhat;

  // This member is 108 + 12 = 120 bytes long, so a data offset of 200 lies behind its end and one
  // of 50 would read header bytes as pixels.
  Bytes offset = TtxMember(2, 2, eTexKindRGB, Bytes(12));
  offset[kTexHdrDataOffset] = 200;  // past the end
  EXPECT_FALSE(TexParseMember(offset.data(), int(offset.size()), nullptr, member, &why));
  offset[kTexHdrDataOffset] = 50;  // inside the header
  EXPECT_FALSE(TexParseMember(offset.data(), int(offset.size()), nullptr, member, &why));
}

// A host on a big-endian machine swaps what it is given: the header's fields
// go through its function, never around it.
int32_t gnSwaps = 0;
int32_t SwapLong(int32_t value)
{
  gnSwaps++;
  // The shifts are done unsigned so that a set top bit is not copied downwards. 0x11223344 becomes
  // 0x44332211.
  const uint32_t v = uint32_t(value);
  return int32_t(v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24);
}

class TexturePackByteOrder : public CCoreTest
{
protected:
  // Tests without the fixture read packs with the host's table as it was.
  void TearDown() override { gHost = mHost.mfMakeTable(); }
};

TEST_F(TexturePackByteOrder, HeaderFieldsPassThroughTheHostsFunction)
{
  Bytes bytes = TtxMember(4, 2, eTexKindRGB, Bytes(24, 1));
  // The member as the swapping host would see its own words: each reversed.
  for (int at = 0; at < kTexHeaderSize; at += 4)
    std::swap(bytes[at], bytes[at + 3]), std::swap(bytes[at + 1], bytes[at + 2]);
  // Replaces one entry of the global host table; TearDown builds the table anew, so later tests do
  // not inherit the swap.
  gHost.mfnLELong = SwapLong;
  gnSwaps = 0;
  STexPackMember member;
  const char* why = nullptr;
  ASSERT_TRUE(TexParseMember(bytes.data(), int(bytes.size()), nullptr, member, &why)) << why;
  EXPECT_EQ(member.mHeader.mnWidth, 4);
  EXPECT_EQ(member.mHeader.mnHeight, 2);
  EXPECT_EQ(member.mHeader.meKind, eTexKindRGB);
  // The exact count catches a field read directly as well as one swapped twice, even where its
  // value is not compared.
  EXPECT_EQ(gnSwaps, 8) << "width, height, offset, kind, flags and three averages";
}

TEST(TexturePack, CompressedMembersCountTheirWholeLevels)
{
  // 8 x 8 DXT1: levels of 32, 8, 8, 8 bytes (4 x 4 blocks at least).
  struct SCase
  {
    int mnKind;
    int mnBytes;
    int mnLevels;
  } cases[] = {{eTexKindDXT1, 32, 1}, {eTexKindDXT1, 47, 2}, {eTexKindDXT1, 56, 4}, {eTexKindDXT1, 500, 4},
               {eTexKindDXT5, 64, 1}, {eTexKindDXT5, 112, 4}};
  // 47 bytes hold the 32 of the first level and 8 of the second; the 7 left are no whole level, so
  // two count. 500 bytes are more than the full chain of 56, and the count stops at four. DXT5
  // blocks take 16 bytes instead of 8, hence 64 + 3 * 16 = 112.
  for (const SCase& c : cases)
  {
    const Bytes bytes = TtxMember(8, 8, c.mnKind, Bytes(size_t(c.mnBytes)));
    STexPackMember member;
    ASSERT_TRUE(TexParseMember(bytes.data(), int(bytes.size()), nullptr, member, nullptr)) << c.mnBytes;
    EXPECT_EQ(member.mnLevels, c.mnLevels) << c.mnBytes;
  }
  // Sides are rounded up to whole blocks of four: 5 x 3 is 2 x 1 blocks of 8 bytes. The full chain
  // follows the longer side, and 128 down to 1 makes 8 levels.
  EXPECT_EQ(TexDxtLevelSize(eTexKindDXT1, 5, 3), 16);
  EXPECT_EQ(TexDxtLevelSize(eTexKindDXT3, 1, 1), 16);
  EXPECT_EQ(TexFullChainLevels(128, 32), 8);
}

TEST(TextureConvert, PowersOfTwo)
{
  struct SCase
  {
    int mnIn;
    int mnUp;
    int mnDown;
  } cases[] = {{0, 0, 0}, {-3, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 4, 2}, {60, 64, 32}, {100, 128, 64}, {128, 128, 128}};
  // The second argument chooses rounding down, so 60 gives 64 or 32. Exact powers stay as they are
  // both ways, and zero or less gives 0.
  for (const SCase& c : cases)
  {
    EXPECT_EQ(TexPow2(c.mnIn, false), c.mnUp) << c.mnIn;
    EXPECT_EQ(TexPow2(c.mnIn, true), c.mnDown) << c.mnIn;
  }
}

TEST(TextureConvert, PalettedAlphaRules)
{
  Bytes palette(kTexPaletteSize, 0);
  const uint8_t e0[4] = {10, 200, 30, 255}, e1[4] = {90, 20, 40, 128};
  memcpy(&palette[0], e0, 4);
  memcpy(&palette[4], e1, 4);
  const uint8_t opaque[] = {0, 0}, mixed[] = {0, 1};
  uint8_t out[8];
  // Only the entries the pixels use decide about alpha: entry 1 has 128, but no pixel here refers
  // to it.
  EXPECT_EQ(TexConvertPaletted(opaque, 2, palette.data(), 0, false, out), 0u) << "opaque entries give no alpha";
  EXPECT_EQ(Bytes(out, out + 4), Bytes({10, 200, 30, 255}));
  EXPECT_EQ(TexConvertPaletted(mixed, 2, palette.data(), 0, true, out), FT_HASALPHA);
  EXPECT_EQ(Bytes(out, out + 8), Bytes({30, 200, 10, 255, 40, 20, 90, 128})) << "blue first, palette alpha";
  // With FT_HASALPHA passed in, the palette's own alpha is replaced by the brightest part of each
  // colour, max(10, 200, 30) = 200 and max(90, 20, 40) = 90, and no alpha flag is returned.
  EXPECT_EQ(TexConvertPaletted(mixed, 2, palette.data(), FT_HASALPHA, false, out), 0u);
  EXPECT_EQ(out[3], 200) << "alpha = max(r, g, b)";
  EXPECT_EQ(out[7], 90);
}

TEST(TextureConvert, HeightChannelByBumpFlag)
{
  // The same pixel in both byte orders. Green and alpha keep their places while red and blue trade
  // theirs, so the red and blue rows show that the order argument is obeyed.
  const uint8_t rgba[4] = {10, 20, 31, 40}, bgra[4] = {31, 20, 10, 40};
  struct SCase
  {
    uint32_t mnFlags;
    uint8_t mnHeight;
  } cases[] = {{FT_BUMP_GREEN, 20}, {FT_BUMP_RED, 10}, {FT_BUMP_BLUE, 31}, {FT_BUMP_ALPHA, 40},
               {FT_BUMP_INTENSITY, 20}, {0, 20}};
  for (const SCase& c : cases)
  {
    uint8_t height = 0;
    TexHeightChannel(rgba, 1, c.mnFlags, false, &height);
    EXPECT_EQ(height, c.mnHeight) << std::hex << c.mnFlags;
    TexHeightChannel(bgra, 1, c.mnFlags, true, &height);
    EXPECT_EQ(height, c.mnHeight) << "bgr " << std::hex << c.mnFlags;
  }
}

TEST(TextureConvert, MipFiltersByHand)
{
  // 4 x 1, one channel shown (all four the same): 2 x 2 repeats the row.
  const uint8_t row[16] = {10, 10, 10, 10, 21, 21, 21, 21, 40, 40, 40, 40, 3, 3, 3, 3};
  uint8_t out[8];
  // The results are cut to whole numbers: 62 / 4 gives 15 and 86 / 4 gives 21.
  TexMip2x2(row, 4, 1, out);
  EXPECT_EQ(out[0], (10 + 21 + 10 + 21) / 4);
  EXPECT_EQ(out[4], (40 + 3 + 40 + 3) / 4);
  // 3 x 3 centred on x = 0 and 2, wrapping: weights 1 2 1 along the row,
  // and the same row above and below (4 x 1 rows).
  TexMip3x3(row, 4, 1, out);
  // The left neighbour of x = 0 is x = 3, value 3. The three equal rows weigh 1 + 2 + 1 = 4
  // together, so this is 4 * 44 / 16 = 11, and the next one 4 * 104 / 16 = 26.
  EXPECT_EQ(out[0], (4 * (3 + 2 * 10 + 21)) / 16);
  EXPECT_EQ(out[4], (4 * (21 + 2 * 40 + 3)) / 16);
  // A 1 x 1 level stays 1 x 1.
  const uint8_t one[4] = {1, 2, 3, 4};
  TexMip2x2(one, 1, 1, out);
  EXPECT_EQ(Bytes(out, out + 4), Bytes(one, one + 4));
  TexMip3x3(one, 1, 1, out);
  EXPECT_EQ(Bytes(out, out + 4), Bytes(one, one + 4));
}

TEST(TextureConvert, NormalMapOfAFlatAndASlopedField)
{
  const uint8_t flat[4] = {50, 50, 50, 50};
  uint8_t out[16];
  TexNormalMap(flat, 2, 2, 4.0f, out);
  // The first byte is the part pointing out of the surface; in the next two 128 stands for zero.
  EXPECT_EQ(Bytes(out, out + 4), Bytes({255, 128, 128, 255})) << "straight out";
  // With two texels the field drops from the first to the second and climbs back at the wrap, so
  // their normals lean opposite ways. out[1] and out[5] are the same byte of each.
  const uint8_t slope[2] = {255, 0};  // h(0) - h(1) = 1, wrapping back
  TexNormalMap(slope, 2, 1, 4.0f, out);
  EXPECT_LT(out[1], 128) << "-n.x for a falling slope";
  EXPECT_GT(out[5], 128);
  uint8_t mip[4];
  TexNormalMip(out, 2, 1, mip);
  // The sideways parts cancel, but the plain average of two leaning normals is shorter than
  // either. Nearly 255 therefore needs the result brought back to full length.
  EXPECT_GE(mip[0], 254) << "opposite slopes average to straight out";
  EXPECT_NEAR(mip[1], 128, 2);
}
}  // namespace
