// The per-unit caches (bound textures, texture environments, the current
// unit) against what the driver itself reports, through every path that
// binds: the texture slots, pictures, read-back, the lightmap uploader,
// filters, the initial state and freed records. On fakegl, which keeps the
// driver's texture state, and on the system's OpenGL.
#include <functional>

#include "GLImageTest.h"
#include "GLTexturesTest.h"
#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Lumex_dll/GLLight.h"
#include "RenderDll/Lumex_dll/GLRB.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// An 8-bit-per-channel RGB member of one colour.
STtxMember Solid(const std::string& name, int side, const TRGB& c)
{
  Bytes data;
  for (int i = 0; i < side * side; i++)
    data.insert(data.end(), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])});
  return {name, TtxMember(side, side, 2, data)};
}

struct SBindStep
{
  const char* mszWhat;
  std::function<void()> mfnDo;
};

// Opens on fakegl with four texture units; the system variant opens the
// system's library instead.
class CGLBindCache : public CGLTexturesTest
{
protected:
  STexture* mpA = nullptr;
  STexture* mpB = nullptr;
  STexture* mpC = nullptr;

  virtual void mfOpenDevice()
  {
    mFake.mfConfigure("GL_MAX_TEXTURE_UNITS_ARB", "4");
    ASSERT_EQ(mfOpenFake("GL_ARB_multitexture"), 1) << mHost.mLog.mfLastFatal();
  }

  // What a texture's texels read back as: fakegl writes the texture's name,
  // a real driver the colour.
  virtual Bytes mfTexel(const STexture* tex, const TRGB&) const
  {
    const uint32_t name = uint32_t(tex->mnGLId);
    return {uint8_t(name), uint8_t(name >> 8), uint8_t(name >> 16), uint8_t(name >> 24)};
  }

  // Three textures of different sizes and colours, loaded after the open.
  void mfOpenWithTextures()
  {
    mfPack("Bind.ttx",
           {Solid("Bind/a", 8, kImgRed), Solid("Bind/b", 16, kImgGreen), Solid("Bind/c", 4, kImgBlue)});
    ASSERT_NO_FATAL_FAILURE(mfOpenDevice());
    mpA = GL_LoadTexture("Bind/a", 0, 0, -1, 0);
    mpB = GL_LoadTexture("Bind/b", 0, 0, -1, 0);
    mpC = GL_LoadTexture("Bind/c", 0, 0, -1, 0);
  }

  static GLint mfDriverInt(GLenum name)
  {
    GLint value = 0;
    gGL.glGetIntegerv(name, &value);
    return value;
  }

  // Wherever a cache claims to know the driver's state, the driver agrees.
  // The units are visited through the cache, which leaves it as it was.
  ::testing::AssertionResult mfCacheAgrees()
  {
    const int current = mpGL->mnCurUnit;
    const int units = GLTexUnitCount(mpGL);
    if (units > 1)
    {
      const GLint active = mfDriverInt(GL_ACTIVE_TEXTURE_ARB) - GLint(GL_TEXTURE0_ARB);
      const GLint client = mfDriverInt(GL_CLIENT_ACTIVE_TEXTURE_ARB) - GLint(GL_TEXTURE0_ARB);
      if (active != current || client != current)
        return ::testing::AssertionFailure() << "the cache is on unit " << current << ", the driver on " << active
                                             << " (client " << client << ")";
    }
    std::string wrong;
    for (int unit = 0; unit < units; unit++)
    {
      GLTexSelectUnit(mpGL, unit);
      STexture* bound = nullptr;
      const GLint name = mfDriverInt(GL_TEXTURE_BINDING_2D);
      if (GLTexBoundOnUnit(mpGL, bound) && name != (bound ? bound->mnGLId : 0))
        wrong += "unit " + std::to_string(unit) + " binds " + std::to_string(name) + ", the cache says " +
                 std::to_string(bound ? bound->mnGLId : 0) + "; ";
      GLint env = 0;
      gGL.glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
      if ((mpGL->mTexEnvModes[unit] == kTexEnvModulate) != (env == GL_MODULATE))
        wrong += "unit " + std::to_string(unit) + " environment " + std::to_string(env) + ", cached " +
                 std::to_string(mpGL->mTexEnvModes[unit]) + "; ";
    }
    GLTexSelectUnit(mpGL, current);
    if (!wrong.empty())
      return ::testing::AssertionFailure() << wrong;
    return ::testing::AssertionSuccess();
  }

  // Reads a texture back through slot 44 and compares every texel.
  void mfExpectReadBack(const STexture* tex, const TRGB& color)
  {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, id = 0;
    ASSERT_EQ(mpGL->mfGetPicForNum(tex->mnNumber, &pixels, &width, &height, &id), 1);
    EXPECT_EQ(width, tex->mnWidth);
    EXPECT_EQ(height, tex->mnHeight);
    const Bytes texel = mfTexel(tex, color);
    size_t wrong = 0;
    for (size_t i = 0; i < size_t(width) * size_t(height); i++)
      wrong += !std::equal(texel.begin(), texel.end(), pixels + i * 4);
    EXPECT_EQ(wrong, 0u) << "texels of another texture";
    HostFree(pixels);
  }

  // The steps that bind, each followed by the check of every cache.
  void mfRunSteps()
  {
    CLightOGL& lights = *mpGL->mpLights;
    const Bytes lightmap(size_t(kLightmapSize) * kLightmapSize * 4, 90);
    const Bytes samples(16 * 16 * 3, 40);
    SLightChange change = {{1, 1, 1}, 0, 0, 16, 16, samples.data(), nullptr};
    STexture* lightmapTex = nullptr;
    SEfTexSlot slotA{}, slotLightmap{};
    slotA.mpTexture = mpA;
    const int last = GLTexUnitCount(mpGL) - 1;
    const SBindStep kSteps[] = {
        {"slot 50 binds a on unit 0", [&] { mpGL->mfBindTexture(mpA, 0); }},
        {"slot 50 binds b on the last unit", [&] { mpGL->mfBindTexture(mpB, last); }},
        {"a picture drawn on the last unit", [&] { mpGL->mfDrawPicForTex(mpC, 0, 0, 4, 4, 1); }},
        {"b bound again there", [&] { mpGL->mfBindTexture(mpB, -1); }},
        {"a layer slot on unit 1", [&] { slotA.mfSet(last > 0 ? 1 : 0); }},
        {"a unit past the driver's", [&] { mpGL->mfBindTexture(mpC, kTextureUnits + 1); }},
        {"a replacing layer on the current unit", [&] { GLRBSetColorOp(mpGL, eCO_None); }},
        {"a lightmap uploaded", [&] { lightmapTex = lights.mfUploadBlock(lightmap.data()); }},
        {"a bound again on the current unit", [&] { mpGL->mfBindTexture(mpA, -1); }},
        {"a lightmap change through its slot",
         [&] {
           slotLightmap.mpTexture = lightmapTex;
           slotLightmap.mbLightmap = 1;
           lights.mfSetPending(lightmapTex->mnLightmap, &change);
           slotLightmap.mfSet(0);
         }},
        {"a read back", [&] { mfExpectReadBack(mpA, kImgRed); }},
        {"a filter change", [&] { mpGL->mfSetTextureFilter("GL_NEAREST"); }},
        {"the initial state again", [&] { mpGL->mfInitState(); }},
        {"b bound after it", [&] { mpGL->mfBindTexture(mpB, 0); }},
        {"a freed and its slot bound", [&] {
           GLTexRelease(mpA);
           slotA.mfSet(0);
         }},
    };
    for (const SBindStep& step : kSteps)
    {
      step.mfnDo();
      EXPECT_TRUE(mfCacheAgrees()) << "after " << step.mszWhat;
    }
    lights.mfSetPending(0, nullptr);
  }

  // A texture is bound in the cache; the lightmap uploader binds its own
  // 128 x 128 texture behind it; reading the texture back must bind it
  // again and read its own size, not the lightmap's into its buffer.
  void mfReadBackAfterLightmapUpload()
  {
    mpGL->mfBindTexture(mpC, 0);
    const Bytes lightmap(size_t(kLightmapSize) * kLightmapSize * 4, 90);
    ASSERT_NE(mpGL->mpLights->mfUploadBlock(lightmap.data()), nullptr);
    mfExpectReadBack(mpC, kImgBlue);
    mpGL->mfBindTexture(mpC, -1);
    EXPECT_EQ(mfDriverInt(GL_TEXTURE_BINDING_2D), mpC->mnGLId);
  }

  // A freed record binds the white texture, not its old OpenGL name.
  void mfFreedRecordBindsWhite()
  {
    STexture* white = mpGL->mfLoadTexture(kTexWhite, 0x4000, 0);
    SEfTexSlot slot{};
    slot.mpTexture = mpB;
    GLTexRelease(mpB);
    EXPECT_EQ(slot.mfSet(0), 1);
    EXPECT_EQ(mfDriverInt(GL_TEXTURE_BINDING_2D), white->mnGLId);
    mpGL->mfBindTexture(mpB, 0);
    EXPECT_EQ(mfDriverInt(GL_TEXTURE_BINDING_2D), white->mnGLId) << "slot 50 alike";
  }
};

TEST_F(CGLBindCache, EveryBindingPathKeepsTheCachesTrue)
{
  ASSERT_NO_FATAL_FAILURE(mfOpenWithTextures());
  ASSERT_EQ(GLTexUnitCount(mpGL), 4);
  EXPECT_TRUE(mfCacheAgrees()) << "after the open";
  mfRunSteps();
}

TEST_F(CGLBindCache, ReadingBackAfterALightmapUploadReadsTheTexture)
{
  ASSERT_NO_FATAL_FAILURE(mfOpenWithTextures());
  mfReadBackAfterLightmapUpload();
}

TEST_F(CGLBindCache, AFreedRecordBindsTheWhiteTexture)
{
  ASSERT_NO_FATAL_FAILURE(mfOpenWithTextures());
  mfFreedRecordBindsWhite();
}

// Units by what the driver reported at the open: each is selected as
// itself and keeps its own entry; one past them (or past the caches) is
// refused with a warning and binds nothing.
TEST_F(CGLBindCache, UnitsAreTheDriversAndOthersAreRefused)
{
  mFake.mfConfigure("GL_MAX_TEXTURE_UNITS_ARB", "16");
  ASSERT_EQ(mfOpenFake("GL_ARB_multitexture"), 1) << mHost.mLog.mfLastFatal();
  STexture* tex = mpGL->mfLoadTexture(kTexWhite, 0x4000, 0);
  const struct
  {
    int mnDriver;
    int mnCount;
  } kCases[] = {{2, 2}, {4, 4}, {16, kTextureUnits}};
  for (const auto& c : kCases)
  {
    mpGL->mGLC.mnMaxActiveTextures = c.mnDriver;
    ASSERT_EQ(GLTexUnitCount(mpGL), c.mnCount) << c.mnDriver;
    for (int unit = 0; unit < c.mnCount; unit++)
    {
      mpGL->mfBindTexture(tex, unit);
      EXPECT_EQ(mfDriverInt(GL_ACTIVE_TEXTURE_ARB), GLint(GL_TEXTURE0_ARB) + unit) << c.mnDriver;
      EXPECT_EQ(mfDriverInt(GL_TEXTURE_BINDING_2D), tex->mnGLId) << c.mnDriver << " unit " << unit;
    }
    EXPECT_TRUE(mfCacheAgrees()) << c.mnDriver;
    mHost.mLog.mfClear();
    mFake.mfClearCalls();
    SEfTexSlot slot{};
    slot.mpTexture = tex;
    EXPECT_EQ(slot.mfSet(c.mnCount), 0) << c.mnDriver;
    mpGL->mfBindTexture(tex, c.mnCount);
    EXPECT_TRUE(mFake.mfCalls().empty()) << c.mnDriver;
    EXPECT_EQ(mpGL->mnCurUnit, c.mnCount - 1) << c.mnDriver;
    char warning[64];
    snprintf(warning, sizeof warning, "Texture unit %d is not available (%d units)\n", c.mnCount, c.mnCount);
    EXPECT_TRUE(mHost.mLog.mfContains(warning, eLogWarning)) << c.mnDriver;
    mpGL->mfBindTexture(tex, 0);
  }
}

// Without multitexture there is one unit: unit 0 is accepted, unit 1 not.
TEST_F(CGLBindCache, WithoutMultitextureOnlyUnitZero)
{
  ASSERT_EQ(mfOpenFake(), 1) << mHost.mLog.mfLastFatal();
  ASSERT_EQ(GLTexUnitCount(mpGL), 1);
  SEfTexSlot slot{};
  slot.mpTexture = mpGL->mfLoadTexture(kTexWhite, 0x4000, 0);
  EXPECT_EQ(slot.mfSet(0), 1);
  EXPECT_EQ(slot.mfSet(1), 0);
  EXPECT_EQ(mpGL->mnCurUnit, 0);
}

// The same on the system's OpenGL.
class CGLBindSystem : public CGLBindCache
{
protected:
  void SetUp() override
  {
    CGLBindCache::SetUp();
    mfUseSystemLibrary();
  }
  void mfOpenDevice() override { ASSERT_EQ(mfOpen("Lumex.opengl32"), 1) << mHost.mLog.mfLastFatal(); }
  Bytes mfTexel(const STexture*, const TRGB& c) const override
  {
    return {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), 255};
  }
};

TEST_F(CGLBindSystem, EveryBindingPathKeepsTheCachesTrue)
{
  ASSERT_NO_FATAL_FAILURE(mfOpenWithTextures());
  ASSERT_GT(GLTexUnitCount(mpGL), 1) << "the system's OpenGL has multitexture";
  EXPECT_TRUE(mfCacheAgrees()) << "after the open";
  mfRunSteps();
}

TEST_F(CGLBindSystem, ReadingBackAfterALightmapUploadReadsTheTexture)
{
  ASSERT_NO_FATAL_FAILURE(mfOpenWithTextures());
  mfReadBackAfterLightmapUpload();
}

TEST_F(CGLBindSystem, AFreedRecordBindsTheWhiteTexture)
{
  ASSERT_NO_FATAL_FAILURE(mfOpenWithTextures());
  mfFreedRecordBindsWhite();
}

// After the open, the texture left bound on each unit has the filters of
// gl_TextureFilter, as the driver reports them.
TEST_F(CGLBindSystem, TheInitialStateFiltersTheBoundTextureOfEachUnit)
{
  HostVarSet("gl_TextureFilter", "GL_NEAREST");
  ASSERT_NO_FATAL_FAILURE(mfOpenDevice());
  for (int unit = GLTexUnitCount(mpGL) > 1 ? 1 : 0; unit >= 0; unit--)
  {
    gGL.glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
    GLint min = 0, mag = 0;
    gGL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    gGL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(min, GLint(GL_NEAREST)) << "unit " << unit;
    EXPECT_EQ(mag, GLint(GL_NEAREST)) << "unit " << unit;
  }
}

// What a freed record draws: a layer that replaces with its texture shows
// the texture's colour, and once the texture is freed, white.
class CGLBindImage : public CGLImageTest
{
};

TEST_F(CGLBindImage, AFreedTextureDrawsWhite)
{
  mfWriteImage("bind_red", 4, 4, std::vector<uint32_t>(16, ImgArgb(kImgRed)));
  mfOpenFrame();
  STexture* red = mpGL->mfLoadTexture("bind_red", 0, 0);
  CTestEffector ef;
  mfFixed(ef, red, kStateNoDepthTest, kImgBlue);
  ef[0].mSlots[0].meColorOp = eCO_None;
  mfClear(kImgBlack);
  mfSquare(&ef.mEf, 10, 10, 20);
  mfRead();
  EXPECT_TRUE(mfNear(20, 20, kImgRed)) << "loaded";
  GLTexRelease(red);
  mfClear(kImgBlack);
  mfSquare(&ef.mEf, 10, 10, 20);
  mfRead();
  EXPECT_TRUE(mfNear(20, 20, kImgWhite)) << "freed";
}
}  // namespace
