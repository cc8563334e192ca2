// The texture manager against fakegl: lookups, upload arguments for each
// flag, sizes, limits, defaults, freeing and reloading, filters, binding.
#include "GLTexturesTest.h"

#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Textures/TexturePack.h"

namespace
{
using CGLTextures = CGLTexturesTest;
using Bytes = std::vector<uint8_t>;

// GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_NEAREST, GL_CLAMP as fakegl prints
// integer parameters.
const std::string kMinMip = "glTexParameteri (0xde1, 0x2801, 9985)";
// In these strings 0xde1 is GL_TEXTURE_2D, 0x2801 the minifying filter, 0x2800 the magnifying
// filter and 0x2802 the wrap along S; its partner along T is 0x2803.
const std::string kMinLinear = "glTexParameteri (0xde1, 0x2801, 9729)";
const std::string kMagLinear = "glTexParameteri (0xde1, 0x2800, 9729)";
const std::string kWrapClamp = "glTexParameteri (0xde1, 0x2802, 10496)";

TEST_F(CGLTextures, UploadArgumentsForEachFlag)
{
  ASSERT_EQ(mfOpenFake(), 1);
  // The expected calls name 8 x 4, so the sides must not be made equal.
  HostVarSet("gl_SquareTextures", "0");
  std::vector<STtxMember> members;
  for (int i = 0; i < 8; i++)
    members.push_back(mfRGB("T/c" + std::to_string(i), 8, 4, i + 1));
  members.push_back({"T/alpha", TtxMember(8, 4, 3, TexPattern(8, 4, 4))});
  mfPack("T.ttx", members);

  // Each case loads a name of its own, because asking again for a loaded name hands back the
  // existing record.
  struct SCase
  {
    const char* mszName;
    uint32_t mnFlags;
    const char* mszBits;
    // The third argument is the internal format: 3 and 4 are plain component counts, 32848 is
    // GL_RGB5, 32849 GL_RGB8, 32854 GL_RGBA4 and 32856 GL_RGBA8. The pixels are handed over as
    // RGBA bytes (0x1908, 0x1401) in all the cases, even for an RGB source.
    std::string mFirstUpload;
    // A full chain for 8 x 4 is 8 x 4, 4 x 2, 2 x 1 and 1 x 1, so 4 uploads. FT_NOMIPS still
    // uploads all four and changes just the minifying filter; FT_NOMIPLEVELS and FT_GENERIC4 stop
    // after the first level.
    size_t mnUploads;
    std::vector<std::string> mParams;
  } cases[] = {
      {"T/c0", 0, "0", "glTexImage2D (0xde1, 0, 3, 8, 4, 0, 0x1908, 0x1401, MEM)", 4, {kMinMip, kMagLinear}},
      {"T/c1", FT_NOMIPS, "0", "glTexImage2D (0xde1, 0, 3, 8, 4, 0, 0x1908, 0x1401, MEM)", 4,
       {kMinLinear, kMagLinear}},
      {"T/c2", FT_NOMIPLEVELS, "0", "glTexImage2D (0xde1, 0, 3, 8, 4, 0, 0x1908, 0x1401, MEM)", 1,
       {kMinLinear, kMagLinear}},
      {"T/c3", FT_GENERIC4, "0", "glTexImage2D (0xde1, 0, 4, 8, 4, 0, 0x1908, 0x1401, MEM)", 1,
       {kMinLinear, kMagLinear}},
      {"T/c4", FT_CLAMP, "0", "glTexImage2D (0xde1, 0, 3, 8, 4, 0, 0x1908, 0x1401, MEM)", 4,
       {kMinMip, kMagLinear, kWrapClamp, "glTexParameteri (0xde1, 0x2803, 10496)"}},
      {"T/c5", 0, "16", "glTexImage2D (0xde1, 0, 32848, 8, 4, 0, 0x1908, 0x1401, MEM)", 4, {kMinMip, kMagLinear}},
      {"T/c6", 0, "32", "glTexImage2D (0xde1, 0, 32849, 8, 4, 0, 0x1908, 0x1401, MEM)", 4, {kMinMip, kMagLinear}},
      {"T/c7", FT_HASALPHA, "16", "glTexImage2D (0xde1, 0, 32854, 8, 4, 0, 0x1908, 0x1401, MEM)", 4,
       {kMinMip, kMagLinear}},
      {"T/alpha", 0, "32", "glTexImage2D (0xde1, 0, 32856, 8, 4, 0, 0x1908, 0x1401, MEM)", 4, {kMinMip, kMagLinear}},
  };
  for (const SCase& c : cases)
  {
    // This has to come before the load, since the format is picked while the texture is uploaded.
    HostVarSet("r_TextureBits", c.mszBits);
    mFake.mfClearCalls();
    STexture* tex = mpGL->mfLoadTexture(c.mszName, int(c.mnFlags), 0);
    const TLines uploads = mfCallsOf("glTexImage2D");
    // A wrong count ends the test here, before uploads[0] is read from a list that may be empty.
    ASSERT_EQ(uploads.size(), c.mnUploads) << c.mszName;
    EXPECT_EQ(uploads[0], c.mFirstUpload) << c.mszName;
    // The GL name is the record's number plus 256, printed in hex: number 20 would be bound as
    // 276, or 0x114.
    EXPECT_EQ(mfCallsOf("glBindTexture").front(), "glBindTexture (0xde1, 0x" + [&] {
      char hex[16];
      snprintf(hex, sizeof hex, "%x", tex->mnNumber + 256);
      return std::string(hex);
    }() + ")") << "number + 256";
    TLines params = mfCallsOf("glTexParameteri");
    // The whole list is compared, so an extra parameter, such as a wrap mode without FT_CLAMP,
    // fails as surely as a missing one.
    EXPECT_EQ(params, c.mParams) << c.mszName;
  }
  EXPECT_EQ(mpGL->mfLoadTexture("T/alpha", 0, 0)->mnFlags & FT_HASALPHA, FT_HASALPHA) << "RGBA sources have alpha";
}

TEST_F(CGLTextures, SizesFromRoundingLimitSquareAndHalving)
{
  ASSERT_EQ(mfOpenFake(), 1);
  std::vector<STtxMember> members;
  for (int i = 0; i < 7; i++)
    members.push_back(mfRGB("S/t" + std::to_string(i), 100, 60, i + 1));
  mfPack("S.ttx", members);
  // The source is 100 x 60. Rounding up gives 128 x 64, rounding down 64 x 32, and squaring takes
  // the larger side, 128 x 128. r_TexResolution 0 halves the result, except for FT_DEFAULT. S/t5
  // fixes the order: the limit of 32 turns 128 x 64 into 32 x 32, then halving gives 16 x 16;
  // halving first would end at 32 x 32.
  struct SCase
  {
    const char* mszName;
    const char* mszSquare;
    const char* mszRoundDown;
    const char* mszTexRes;
    int mnLimit;
    uint32_t mnFlags;
    int mnWidth;
    int mnHeight;
  } cases[] = {
      {"S/t0", "0", "0", "1", 0, 0, 128, 64},     {"S/t1", "1", "0", "1", 0, 0, 128, 128},
      {"S/t2", "1", "0", "0", 0, 0, 64, 64},      {"S/t3", "0", "1", "1", 0, 0, 64, 32},
      {"S/t4", "1", "0", "1", 64, 0, 64, 64},     {"S/t5", "0", "0", "0", 32, 0, 16, 16},
      {"S/t6", "0", "0", "0", 0, FT_DEFAULT, 128, 64},
  };
  for (const SCase& c : cases)
  {
    HostVarSet("gl_SquareTextures", c.mszSquare);
    HostVarSet("gl_Round_Down", c.mszRoundDown);
    HostVarSet("r_TexResolution", c.mszTexRes);
    mpGL->mnMaxTextureSize = c.mnLimit;
    mFake.mfClearCalls();
    STexture* tex = mpGL->mfLoadTexture(c.mszName, int(c.mnFlags), 0);
    EXPECT_EQ(tex->mnWidth, c.mnWidth) << c.mszName;
    EXPECT_EQ(tex->mnHeight, c.mnHeight) << c.mszName;
    // The source size stays as it was in the pack, whatever size is uploaded.
    EXPECT_EQ(tex->mnSrcWidth, 100);
    const TLines uploads = mfCallsOf("glTexImage2D");
    ASSERT_FALSE(uploads.empty());
    // Looks for the width, height and border of level 0 inside the printed call, as in ", 128, 64,
    // 0,".
    EXPECT_NE(uploads[0].find(", " + std::to_string(c.mnWidth) + ", " + std::to_string(c.mnHeight) + ", 0,"),
              std::string::npos)
        << uploads[0];
    EXPECT_NE(uploads.back().find(", 1, 1, 0,"), std::string::npos) << "every chain ends at 1 x 1";
  }
}

TEST_F(CGLTextures, LookupsShareRecordsAndKeepBumpTexturesApart)
{
  ASSERT_EQ(mfOpenFake(), 1);
  mfPack("W.ttx", {mfRGB("W/stone", 4, 4)});
  STexture* plain = GL_LoadTexture("W/stone", 0, 0, -1, 0);
  EXPECT_EQ(GL_LoadTexture("w/STONE", 0, 0, -1, 0), plain) << "names ignore case";
  STexture* bump = GL_LoadTexture("W/stone", 0, 0, -1, kTexModeBump);
  EXPECT_NE(bump, plain);
  EXPECT_EQ(bump->mnMode, kTexModeBump);
  // Two records now share the name, so the search has to compare the mode as well as the name.
  EXPECT_EQ(GL_LoadTexture("W/stone", 0, 0, -1, 0), plain) << "a plain request never gets the normal map";
  EXPECT_EQ(GL_LoadTexture("W/stone", 0, 0, -1, kTexModeBump), bump);
  EXPECT_EQ(GL_LoadTexture("W/stone", 0, 0, -1, 0x21), plain) << "other modes are plain";
}

TEST_F(CGLTextures, GivenNumbersAndTheirFatalErrors)
{
  ASSERT_EQ(mfOpenFake(), 1);
  // The fourth argument asks for a fixed number; -1 leaves the choice to the manager. No pack
  // holds this name, yet it still gets a record.
  STexture* tex = GL_LoadTexture("Custom/a", 0, 0, 40, 0);
  EXPECT_EQ(tex->mnNumber, 40);
  // The count is one past the highest number in use, so it jumps to 41 and may span numbers that
  // hold no texture.
  EXPECT_EQ(gnTextures, 41);
  EXPECT_EQ(GL_LoadTexture("Custom/a", 0, 0, 40, 0), tex);
  // Number 40 belongs to Custom/a, and a second name may not take it over.
  EXPECT_THROW(GL_LoadTexture("Custom/b", 0, 0, 40, 0), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "Error custom texture definition for 'Custom/b'\n");
  // With room for 4096 textures the numbers end at 4095, which makes 4096 the first one out of
  // range.
  EXPECT_THROW(GL_LoadTexture("Custom/c", 0, 0, 4096, 0), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "Error texture number for 'Custom/c'\n");
  EXPECT_THROW(GL_LoadTexture(nullptr, 0, 0, -1, 0), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "GL_LoadTexture: NULL name");
}

TEST_F(CGLTextures, The4097thTextureIsFatal)
{
  ASSERT_EQ(mfOpenFake(), 1);
  HostVarSet("gl_SquareTextures", "0");
  mFake.mfConfigure("fail", "glTexImage2D");  // keeps the call record short
  // Opening has already made the default textures, so the filling starts after them and each load
  // must get the next number without a gap.
  const int defaults = gnTextures;
  for (int i = defaults; i < kMaxTextures; i++)
    ASSERT_EQ(GL_LoadTexture(("Many/t" + std::to_string(i)).c_str(), FT_NOMIPLEVELS, 0, -1, 0)->mnNumber, i);
  EXPECT_EQ(gnTextures, kMaxTextures);
  EXPECT_THROW(GL_LoadTexture("Many/last", 0, 0, -1, 0), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "GL_LoadTexture: too many textures");
  // Lightmaps take their records from the same table, so a full table stops them too, with a
  // message of their own.
  EXPECT_THROW(CLight::mfBuildTexImage("$lightmap0", 128, 128, kGLLightmapNameBase), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "CLight::mfBuildTexImage: too many textures");
}

TEST_F(CGLTextures, MissingAndDamagedMembersDrawAsTheNotFoundTexture)
{
  ASSERT_EQ(mfOpenFake(), 1);
  STexture* notex = gTextures[0];
  ASSERT_STREQ(notex->mName, "T00/notex");
  Bytes cut = TtxMember(16, 16, 2, TexPattern(16, 16, 3));
  // One byte short of its 16 x 16 pixels, which is enough for the member to count as damaged.
  cut.resize(cut.size() - 1);
  mfPack("Walls.ttx", {{"Walls/cut", cut}, mfRGB("Walls/good", 16, 16)});
  // The three ways to fail: a name absent from an existing pack, a damaged member, and a pack that
  // does not exist. Just the damaged member earns a warning; absent ones pass silently.
  struct SCase
  {
    const char* mszName;
    bool mbWarning;
  } cases[] = {{"Walls/stone", false}, {"Walls/cut", true}, {"NoPack/stone", false}};
  for (const SCase& c : cases)
  {
    mHost.mLog.mfClear();
    STexture* tex = GL_LoadTexture(c.mszName, 0, 0, -1, 0);
    EXPECT_STREQ(tex->mName, c.mszName);
    EXPECT_NE(tex->mnNumber, 0);
    EXPECT_EQ(tex->mnGLId, tex->mnNumber + 256) << "a name of its own, so freeing it frees nothing shared";
    EXPECT_EQ(tex->mnSrcWidth, notex->mnSrcWidth) << c.mszName;
    EXPECT_EQ(GL_LoadTexture(c.mszName, 0, 0, -1, 0), tex) << "found again by its own name";
    EXPECT_EQ(mfLines(eLogWarning).size(), c.mbWarning ? 1u : 0u) << c.mszName;
  }
  // A damaged member does not spoil its neighbours in the same pack.
  EXPECT_EQ(GL_LoadTexture("Walls/good", 0, 0, -1, 0)->mnSrcWidth, 16);
  mpGL->mfDeleteTexture(GL_LoadTexture("Walls/stone", 0, 0, -1, 0));
  EXPECT_TRUE(notex->mbLoaded) << "deleting a missing texture leaves the not-found texture";
}

TEST_F(CGLTextures, FreeingKeepsDefaultRecordsForBuildDefaultAndReloadKeepsModes)
{
  ASSERT_EQ(mfOpenFake(), 1);
  mfPack("R.ttx", {mfRGB("R/pic", 8, 8), mfRGB("R/wall", 8, 8), mfRGB("R/bump", 8, 8)});
  STexture* pic = GL_LoadTexture("R/pic", FT_DEFAULT | FT_NOMIPS, 0, -1, 0);
  STexture* wall = GL_LoadTexture("R/wall", 0, 0, -1, 0);
  STexture* bump = GL_LoadTexture("R/bump", FT_BUMP_GREEN, 0, -1, kTexModeBump);
  const int picNumber = pic->mnNumber;

  mFake.mfClearCalls();
  // Freeing unloads the textures but leaves the records in place, which is why the pointers taken
  // above can still be read.
  mpGL->mfFreeResources(0);
  EXPECT_FALSE(pic->mbLoaded);
  EXPECT_FALSE(wall->mbLoaded);
  EXPECT_FALSE(gTextures[0]->mbLoaded);
  EXPECT_FALSE(mfCallsOf("glDeleteTextures").empty());

  // Records with FT_DEFAULT are loaded again under their old numbers and with their old flags.
  mpGL->mfBuildDefault();
  EXPECT_TRUE(gTextures[0]->mbLoaded) << "the not-found texture is back in slot 0";
  EXPECT_TRUE(pic->mbLoaded);
  EXPECT_EQ(pic->mnNumber, picNumber);
  EXPECT_EQ(pic->mnFlags & FT_NOMIPS, FT_NOMIPS);
  EXPECT_FALSE(wall->mbLoaded) << "only default textures come back";
  EXPECT_EQ(GL_LoadTexture("R/wall", 0, 0, -1, 0), wall) << "a free record of the name is reused";

  // The bump texture was freed above and is not a default one, so it must be loaded again before
  // its GL name is noted and the reload is tried.
  GL_LoadTexture("R/bump", FT_BUMP_GREEN, 0, -1, kTexModeBump);
  const int bumpGL = bump->mnGLId;
  mFake.mfClearCalls();
  mpGL->mfReloadTextures();
  EXPECT_TRUE(bump->mbLoaded);
  EXPECT_EQ(bump->mnMode, kTexModeBump) << "reload keeps the stored mode";
  EXPECT_EQ(bump->mnGLId, bumpGL);
  EXPECT_EQ(GL_LoadTexture("R/bump", 0, 0, -1, kTexModeBump), bump);
  EXPECT_FALSE(mfCallsOf("glTexImage2D").empty()) << "reloaded records are uploaded again";
}

TEST_F(CGLTextures, FilterChangesLeaveLightmapsAndLinearTexturesAlone)
{
  HostVarSet("GL_EXT_texture_filter_anisotropic", "1");
  ASSERT_EQ(mfOpenFake("GL_EXT_texture_filter_anisotropic"), 1);
  // The lightmap's index comes from the number given: the name base plus 3 makes it lightmap 3.
  STexture* lightmap = CLight::mfBuildTexImage("$lightmap3", 128, 128, kGLLightmapNameBase + 3);
  EXPECT_EQ(lightmap->mnLightmap, 3);
  EXPECT_EQ(lightmap->mnFlags, FT_LIGHTMAP);
  STexture* linear = GL_LoadTexture("F/linear", FT_NOMIPS, 0, -1, 0);
  STexture* plain = GL_LoadTexture("F/plain", 0, 0, -1, 0);

  mFake.mfClearCalls();
  mpGL->mfSetTextureFilter("gl_nearest");
  const TLines binds = mfCallsOf("glBindTexture");
  // A texture has to be bound before its parameters can change, so a missing bind means that the
  // filter change passed it by.
  auto bound = [&](const STexture* tex) {
    char line[64];
    snprintf(line, sizeof line, "glBindTexture (0xde1, 0x%x)", tex->mnGLId);
    return std::find(binds.begin(), binds.end(), line) != binds.end();
  };
  EXPECT_TRUE(bound(plain));
  EXPECT_FALSE(bound(lightmap));
  EXPECT_FALSE(bound(linear));
  // The lower-case "gl_nearest" was accepted, so filter names ignore case.
  EXPECT_EQ(GLTexMinFilter(), GLenum(GL_NEAREST));
  const TLines aniso = mfCallsOf("glTexParameterf");
  ASSERT_FALSE(aniso.empty());
  // 0x84fe is the maximum anisotropy; 1 means no anisotropic filtering.
  EXPECT_EQ(aniso[0], "glTexParameterf (0xde1, 0x84fe, 1)");

  mHost.mLog.mfClear();
  mFake.mfClearCalls();
  // An unknown name logs one line, makes no GL call and leaves the filter as it was.
  mpGL->mfSetTextureFilter("GL_BLURRY");
  EXPECT_EQ(mfLines(eLogLoading), TLines{"Bad texture filter name <GL_BLURRY>\n"});
  EXPECT_TRUE(mFake.mfCalls().empty());
  EXPECT_EQ(GLTexMinFilter(), GLenum(GL_NEAREST));
}

TEST_F(CGLTextures, CompressedChainsStartBelowTheLimitAndHaveNoHeights)
{
  ASSERT_EQ(mfOpenFake("GL_ARB_texture_compression"), 1);
  ASSERT_EQ(mpGL->mfIsTexCompression(), 1);
  // 256 x 256 DXT1, full chain: 9 levels.
  Bytes chain;
  // Each level is appended behind the larger ones, in blocks of 8 bytes. Its bytes hold the low
  // byte of its side, so the 256 level is filled with 0.
  for (int side = 256; side >= 1; side /= 2)
    chain.resize(chain.size() + size_t(TexDxtLevelSize(8, side, side)), uint8_t(side));
  // The compressed chain sits under the name with "_tc" added. The plain member is 4 x 4, so the
  // source width tells which of the two was read.
  mfPack("C.ttx", {mfRGB("C/big", 4, 4), {"C/big_tc", TtxMember(256, 256, 8, chain)}});
  // A limit of 64 skips the 256 and 128 levels, leaving 7 of the 9; no level is rescaled.
  mpGL->mnMaxTextureSize = 64;
  mFake.mfClearCalls();
  STexture* tex = GL_LoadTexture("C/big", 0, 0, -1, 0);
  EXPECT_EQ(tex->mnFlags & FT_DXT1, FT_DXT1);
  EXPECT_EQ(tex->mnWidth, 64);
  const TLines uploads = mfCallsOf("glCompressedTexImage2DARB");
  ASSERT_EQ(uploads.size(), 7u) << "64 x 64 down to 1 x 1";
  // 64 x 64 is 16 x 16 blocks of 8 bytes, or 2048 bytes. Even the 1 x 1 level takes a whole block
  // of 8.
  EXPECT_EQ(uploads[0], "glCompressedTexImage2DARB (0xde1, 0, 0x83f1, 64, 64, 0, 2048, MEM)");
  EXPECT_EQ(uploads[6], "glCompressedTexImage2DARB (0xde1, 6, 0x83f1, 1, 1, 0, 8, MEM)");

  mHost.mLog.mfClear();
  STexture* bump = GL_LoadTexture("C/big", FT_BUMP_RED, 0, -1, kTexModeBump);
  EXPECT_EQ(bump->mnFlags & FT_COMPRESSED, 0u) << "bump textures read the uncompressed member";
  EXPECT_EQ(bump->mnSrcWidth, 4);
}

TEST_F(CGLTextures, SlotBindingCachesPerUnit)
{
  ASSERT_EQ(mfOpenFake("GL_ARB_multitexture"), 1);
  STexture* a = GL_LoadTexture("B/a", 0, 0, -1, 0);
  STexture* b = GL_LoadTexture("B/b", 0, 0, -1, 0);
  SEfTexSlot slotA{}, slotB{}, empty{};
  slotA.mpTexture = a;
  slotB.mpTexture = b;
  mFake.mfClearCalls();
  // The first call switches to unit 1 and binds; the repeat makes no GL call. After the detour to
  // unit 0, coming back switches the unit without binding again. The empty slot returns 0 and
  // makes no call.
  EXPECT_EQ(slotA.mfSet(1), 1);
  EXPECT_EQ(slotA.mfSet(1), 1);
  EXPECT_EQ(slotB.mfSet(0), 1);
  EXPECT_EQ(slotA.mfSet(1), 1);
  EXPECT_EQ(empty.mfSet(-1), 0);
  char bindA[48], bindB[48];
  snprintf(bindA, sizeof bindA, "glBindTexture (0xde1, 0x%x)", a->mnGLId);
  snprintf(bindB, sizeof bindB, "glBindTexture (0xde1, 0x%x)", b->mnGLId);
  const TLines expected = {"glActiveTextureARB (0x84c1)", "glClientActiveTextureARB (0x84c1)", bindA,
                           "glActiveTextureARB (0x84c0)", "glClientActiveTextureARB (0x84c0)", bindB,
                           "glActiveTextureARB (0x84c1)", "glClientActiveTextureARB (0x84c1)"};
  EXPECT_EQ(mFake.mfCalls(), expected) << "unit 1 still holds a";
  // The last bind so far was b's, so finding a's at the end of the record proves a new one. slotB
  // must then bind again, although it was the last slot set on unit 0: a direct bind may not leave
  // the cache stale.
  mpGL->mfBindTexture(a, 0);
  EXPECT_EQ(mfCallsOf("glBindTexture").back(), bindA);
  EXPECT_EQ(slotB.mfSet(0), 1);
  EXPECT_EQ(mfCallsOf("glBindTexture").back(), bindB);
}

// A lightmap slot with a pending change goes through the uploader; when it
// does not bind, the slot binds as usual; the change is cleared either way.
struct SPendingUploader
{
  // The lightmap with a pending change, or -1 for none. The hooks are plain functions without an
  // object, so their state is static and must be reset before each use.
  static inline int snPending = -1;
  static inline int snUpdates = 0;
  static inline int snResult = 1;
  // The address merely serves as a non-null answer; Update ignores it.
  static void* Pending(int lightmap) { return lightmap == snPending ? &snPending : nullptr; }
  static int Update(int, int, void*) { return snUpdates++, snResult; }
  static void Clear(int) { snPending = -1; }
};

TEST_F(CGLTextures, PendingLightmapChangesGoThroughTheUploader)
{
  ASSERT_EQ(mfOpenFake(), 1);
  const SGLLightmapHooks hooks = {SPendingUploader::Pending, SPendingUploader::Update, SPendingUploader::Clear,
                                  nullptr};
  GLSetLightmapHooks(&hooks);
  SEfTexSlot slot{};
  slot.mpTexture = CLight::mfBuildTexImage("$lightmap2", 128, 128, kGLLightmapNameBase + 2);
  slot.mbLightmap = 1;
  // With 1 the uploader reports that it bound the texture, so the slot adds no bind; with 0 the
  // slot has to bind it itself.
  for (int result : {1, 0})
  {
    SPendingUploader::snPending = 2;
    SPendingUploader::snUpdates = 0;
    SPendingUploader::snResult = result;
    // Forgets the cached binding. Were the lightmap still noted as bound, the slot would skip its
    // own bind and the case with result 0 would count none.
    mpGL->mpCurTexture[0] = nullptr;
    mFake.mfClearCalls();
    EXPECT_EQ(slot.mfSet(-1), 1);
    EXPECT_EQ(SPendingUploader::snUpdates, 1);
    EXPECT_EQ(SPendingUploader::snPending, -1) << "cleared";
    EXPECT_EQ(mfCallsOf("glBindTexture").size(), result ? 0u : 1u) << result;
  }
  // Takes the hooks out again, so that later tests do not run through this uploader.
  GLSetLightmapHooks(nullptr);
}
}  // namespace
