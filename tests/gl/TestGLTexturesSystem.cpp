// The texture manager on the system's OpenGL (llvmpipe): every mip level
// and compressed level read back, the not-found texture's pixels under
// another name, and the filters of single-level textures.
#include "GLTexturesTest.h"

#include "RenderDll/Common/Textures/TextureConvert.h"
#include "RenderDll/Common/Textures/TexturePack.h"
#include "RenderDll/Lumex_dll/GLConsts.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Every test here first opens the manager on the real library, then loads a texture, binds it and
// reads it back through OpenGL, so the checks cover what the driver stored and not just the calls
// made.
class CGLTexturesSystem : public CGLTexturesTest
{
protected:
  void SetUp() override
  {
    // The base fixture has to be set up before the library choice, and both come before a test's
    // mfOpen.
    CGLTexturesTest::SetUp();
    mfUseSystemLibrary();
  }

  // One level of the bound texture as r, g, b, a bytes, with its size.
  static Bytes mfLevel(int level, int& width, int& height)
  {
    // The texture must already be bound, as OpenGL answers for the current binding. The size is
    // asked first because it sets the buffer: a 16 x 8 level needs 512 bytes, and glGetTexImage
    // does no bounds check.
    gGL.glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    gGL.glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    Bytes pixels(size_t(width) * height * 4);
    gGL.glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
};

TEST_F(CGLTexturesSystem, EveryMipLevelIsTheCpuFilterOfTheLevelAbove)
{
  ASSERT_EQ(mfOpen("Lumex.opengl32"), 1) << mHost.mLog.mfLastFatal();
  HostVarSet("gl_SquareTextures", "0");
  const Bytes source = TexPattern(16, 8, 4, 7);
  // Both members hold the same pixels under two names, so each filter setting gets a texture of
  // its own to load.
  mfPack("M.ttx", {{"M/simple", TtxMember(16, 8, 3, source)}, {"M/wrapped", TtxMember(16, 8, 3, source)}});
  struct SCase
  {
    const char* mszName;
    const char* mszSimple;
    void (*mfnFilter)(const uint8_t*, int, int, uint8_t*);
  } cases[] = {{"M/simple", "1", TexMip2x2}, {"M/wrapped", "0", TexMip3x3}};
  for (const SCase& c : cases)
  {
    // The setting goes in before the load, so that the levels are built with it.
    HostVarSet("r_SimpleMipmaps", c.mszSimple);
    STexture* tex = GL_LoadTexture(c.mszName, 0, 0, -1, 0);
    // 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1 make five levels.
    ASSERT_EQ(tex->mnLevels, 5);
    mpGL->mfBindTexture(tex, -1);
    Bytes expected = source;
    int w = 16, h = 8;
    for (int level = 0; level < 5; level++)
    {
      int width = 0, height = 0;
      EXPECT_EQ(mfLevel(level, width, height), expected) << c.mszName << " level " << level;
      EXPECT_EQ(width, w);
      EXPECT_EQ(height, h);
      // The next level is filtered from the expected pixels, not from those read back, so the
      // reference stays independent of OpenGL.
      Bytes next(size_t(TexHalf(w)) * TexHalf(h) * 4);
      c.mfnFilter(expected.data(), w, h, next.data());
      expected = next;
      w = TexHalf(w);
      h = TexHalf(h);
    }
    GLint min = 0;
    gGL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    EXPECT_EQ(min, GL_LINEAR_MIPMAP_NEAREST);
  }
  EXPECT_EQ(gGL.glGetError(), GLenum(0));
}

// DXT1 blocks of one colour (565) per level: 8 x 8, 4 x 4, 2 x 2, 1 x 1.
Bytes SolidDxt1Chain(const std::vector<uint16_t>& colours)
{
  Bytes chain;
  // A block covers 4 x 4 pixels, so 8 x 8 takes four and each smaller level still takes a whole
  // one. The table allows at most four colours.
  const int blocks[] = {4, 1, 1, 1};
  for (size_t level = 0; level < colours.size(); level++)
    for (int b = 0; b < blocks[level]; b++)
    {
      // The first colour is stored low byte first (0xF800 gives 00 F8), the second is 0, and the
      // zero index bits make all 16 pixels take the first.
      const uint8_t block[8] = {uint8_t(colours[level]), uint8_t(colours[level] >> 8), 0, 0, 0, 0, 0, 0};
      chain.insert(chain.end(), block, block + 8);
    }
  return chain;
}

TEST_F(CGLTexturesSystem, CompressedChainsReadBackLevelByLevel)
{
  ASSERT_EQ(mfOpen("Lumex.opengl32"), 1) << mHost.mLog.mfLastFatal();
  ASSERT_EQ(mpGL->mfIsTexCompression(), 1);
  const Bytes chain = SolidDxt1Chain({0xF800, 0x07E0, 0x001F, 0xFFFF});
  // The plain member is a pattern and the _tc one is solid, so solid colours read back under the
  // plain name show that the compressed member was used.
  mfPack("D.ttx", {{"D/solid", TtxMember(8, 8, 3, TexPattern(8, 8, 4))}, {"D/solid_tc", TtxMember(8, 8, 8, chain)}});
  STexture* tex = GL_LoadTexture("D/solid", 0, 0, -1, 0);
  ASSERT_EQ(tex->mnFlags & FT_DXT1, FT_DXT1);
  ASSERT_EQ(tex->mnLevels, 4);
  mpGL->mfBindTexture(tex, -1);
  const Bytes colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  size_t offset = 0;
  for (int level = 0, side = 8; level < 4; level++, side /= 2)
  {
    int width = 0, height = 0;
    const Bytes pixels = mfLevel(level, width, height);
    EXPECT_EQ(width, side);
    // The level is one colour throughout, so its last pixel stands for the rest.
    EXPECT_EQ(Bytes(pixels.end() - 4, pixels.end()), colours[level]) << "level " << level;
    // The levels lie end to end in the chain: sizes 32, 8, 8 and 8 put them at offsets 0, 32, 40
    // and 48.
    const size_t size = size_t(TexDxtLevelSize(8, side, side));
    Bytes stored(size);
    gGL.glGetCompressedTexImageARB(GL_TEXTURE_2D, level, stored.data());
    EXPECT_EQ(stored, Bytes(chain.begin() + offset, chain.begin() + offset + size)) << "level " << level;
    offset += size;
  }
  EXPECT_EQ(gGL.glGetError(), GLenum(0));
}

TEST_F(CGLTexturesSystem, AMissingNameShowsTheNotFoundPixelsUnderItsOwnName)
{
  ASSERT_EQ(mfOpen("Lumex.opengl32"), 1) << mHost.mLog.mfLastFatal();
  STexture* missing = GL_LoadTexture("Walls/stone", 0, 0, -1, 0);
  ASSERT_STREQ(missing->mName, "Walls/stone");
  Bytes got[2];
  for (int i = 0; i < 2; i++)
  {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, id = 0;
    // Texture 0 is the not-found picture, read first as the reference for the missing name.
    ASSERT_EQ(mpGL->mfGetPicForNum(i == 0 ? 0 : missing->mnNumber, &pixels, &width, &height, &id), 1);
    got[i].assign(pixels, pixels + size_t(width) * height * 4);
    // The caller owns the returned pixels, so they are copied before being freed.
    HostFree(pixels);
    EXPECT_EQ(id, (i == 0 ? 0 : missing->mnNumber) + 256);
  }
  EXPECT_EQ(got[1], got[0]);
  EXPECT_EQ(Bytes(got[0].begin(), got[0].begin() + 4), Bytes({0, 0, 0, 255})) << "the checker's first square";
}

TEST_F(CGLTexturesSystem, SingleLevelTexturesTakeTheFiltersNonMipmapForm)
{
  ASSERT_EQ(mfOpen("Lumex.opengl32"), 1) << mHost.mLog.mfLastFatal();
  struct SCase
  {
    const char* mszFilter;
    GLint mnSingle;
  } cases[] = {{"GL_LINEAR_MIPMAP_LINEAR", GL_LINEAR}, {"GL_NEAREST_MIPMAP_NEAREST", GL_NEAREST}};
  // Loaded once, before the filter changes, so each new filter has to reach a texture that already
  // exists. With one level, a mipmap filter would leave it incomplete.
  STexture* single = GL_LoadTexture("One/level", FT_NOMIPLEVELS, 0, -1, 0);
  for (const SCase& c : cases)
  {
    mpGL->mfSetTextureFilter(c.mszFilter);
    mpGL->mfBindTexture(single, -1);
    GLint min = 0;
    gGL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    EXPECT_EQ(min, c.mnSingle) << c.mszFilter;
  }
}
}  // namespace
