// The extension check (extension strings against switch variables), bump
// mapping, and the driver families.
#include <functional>

#include "GLOpenTest.h"

namespace
{
// The thirteen extensions in the order of their messages, with the end of
// their messages and the words used when one is missing.
struct SExtLine
{
  // Spelled as in the log message. CheckLines also compares it with GL_ARB_multitexture to pick
  // that extension's special wording.
  const char* mszName;
  // The first seven messages end in a bare newline and the last six in a point and a newline, so
  // the ending has to be stored with the name.
  const char* mszEnd;
};
const SExtLine kChecked[] = {
    {"GL_ARB_texture_compression", "\n"},  {"WGL_EXT_swap_control", "\n"},
    {"GL_ARB_multitexture", "\n"},         {"GL_EXT_separate_specular_color", "\n"},
    {"GL_NV_texture_env_combine4", "\n"},  {"GL_NV_vertex_array_range", "\n"},
    {"GL_NV_fence", "\n"},                 {"GL_EXT_compiled_vertex_array", ".\n"},
    {"GL_EXT_texture_filter_anisotropic", ".\n"}, {"GL_EXT_bgra", ".\n"},
    {"GL_EXT_secondary_color", ".\n"},     {"GL_NV_register_combiners", ".\n"},
    {"GL_EXT_texture_cube_map", ".\n"},
};

// The literals are joined into one string, so the space at the end of each piece is needed.
// Without it two names would fuse into a word that matches neither extension.
const char* const kAll =
    "GL_ARB_texture_compression WGL_EXT_swap_control GL_ARB_multitexture GL_EXT_separate_specular_color "
    "GL_NV_texture_env_combine4 GL_NV_vertex_array_range GL_NV_fence GL_EXT_compiled_vertex_array "
    "GL_EXT_texture_filter_anisotropic GL_EXT_bgra GL_EXT_secondary_color GL_NV_register_combiners "
    "GL_EXT_texture_cube_map";

// This is one logged line that starts with a line break. It differs from the lone "\n" that closes
// the block, so a search for the end does not stop at the header.
const char* const kCheckStart = "\n...Check OpenGL extensions\n";

// The messages for one outcome per extension: 'n' not found, 'u' using,
// 'i' ignoring.
TLines CheckLines(const char* outcomes)
{
  // The result has the shape mfCheckLines returns: header, one line per extension, closing empty
  // line. The two can then be compared as a whole.
  TLines lines = {kCheckStart};
  // `outcomes` needs one character per table entry, thirteen in all, since its length is not
  // checked. Any character other than 'u' or 'i' counts as not found.
  for (size_t i = 0; i < std::size(kChecked); i++)
  {
    const std::string name = kChecked[i].mszName;
    const std::string end = kChecked[i].mszEnd;
    if (outcomes[i] == 'u')
      lines.push_back("  ...using " + name + end);
    else if (outcomes[i] == 'i')
      lines.push_back("  ...ignoring " + name + end);
    else if (name == "GL_ARB_multitexture")
      lines.push_back("  ...GL_ARB_multitexture not support\n");
    else
      lines.push_back("  ..." + name + " not found" + end);
  }
  lines.push_back("\n");
  return lines;
}

// True as soon as one function of the feature has a pointer in gGL. A false result therefore
// proves that none is bound, while a true result does not prove that all are.
bool AnyBound(EGLFeature feature)
{
  for (EGLProc proc : ProcsOf(feature))
    if (GLGetProc(gGL, proc))
      return true;
  return false;
}

class CGLOpenExt : public CGLOpenTest
{
protected:
  // The extension check's messages of the last open.
  TLines mfCheckLines() const { return mfBetween(mfLines(), kCheckStart, "\n"); }
};

TEST_F(CGLOpenExt, MessagesShowFoundUsedAndIgnoredExtensions)
{
  mFake.mfConfigure("GL_EXTENSIONS", kAll);
  ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
  const TLines lines = mfCheckLines();
  // Header, thirteen extensions and the closing empty line make 15. It is an ASSERT because the
  // lines are indexed below.
  ASSERT_EQ(lines.size(), 15u);
  // As written, for the first few.
  EXPECT_EQ(TLines(lines.begin(), lines.begin() + 4),
            (TLines{kCheckStart, "  ...using GL_ARB_texture_compression\n", "  ...using WGL_EXT_swap_control\n",
                    "  ...using GL_ARB_multitexture\n"}));
  EXPECT_EQ(lines[7], "  ...ignoring GL_NV_fence\n") << "off by default";
  EXPECT_EQ(lines[8], "  ...using GL_EXT_compiled_vertex_array.\n");
  // The literal texts above also guard CheckLines itself, which the other tests rely on. Here 'i'
  // stands at 6 (GL_NV_fence) and 8 (GL_EXT_texture_filter_anisotropic), the two that are off by
  // default.
  EXPECT_EQ(lines, CheckLines("uuuuuuiuiuuuu"));
}

// Each case: what the driver advertises, the variables set, the outcomes,
// and what must hold afterwards.
TEST_F(CGLOpenExt, ExtensionStringsAgainstSwitchVariables)
{
  // A reference, not a copy: the checks in the table capture it and so read the state of the open
  // that has just been made.
  const SGLContext& glc = mpGL->mGLC;
  const struct
  {
    const char* mszWhat;
    const char* mszExtensions;
    // Lists just the departures from the defaults. "All switched off" leaves out GL_NV_fence and
    // the anisotropic switch, which are off already, and still expects thirteen times 'i'. Some
    // variables are spelled differently from their extension, such as GL_EXT_SwapControl for
    // WGL_EXT_swap_control.
    std::vector<std::pair<const char*, const char*>> mVars;
    const char* mszOutcomes;
    // Returns void because ASSERT macros need that. A failed ASSERT inside leaves the check alone,
    // and the loop goes on to close the context.
    std::function<void()> mfnCheck;
  } cases[] = {
      {"all used by default", kAll, {}, "uuuuuuiuiuuuu",
       [&] {
         EXPECT_EQ(glc.mgl_Multitexture, 1);
         EXPECT_EQ(mpGL->mbMultitexture, 1);
         EXPECT_EQ(glc.mnMaxActiveTextures, 2);
         EXPECT_TRUE(AnyBound(eGLFeat_ARB_multitexture));
         EXPECT_FALSE(AnyBound(eGLFeat_SGIS_multitexture));
         EXPECT_EQ(glc.mgl_TexCompression, 1);
         EXPECT_EQ(mpGL->mbTexCompression, 1);
         // The count and both values come from the string "0x83f0 0x83f3" configured in the loop
         // below. The count is asserted first so that the array is not read past its end.
         ASSERT_EQ(glc.mnCompressedFormats, 2);
         EXPECT_EQ(glc.mpCompressedFormats[0], 0x83f0);
         EXPECT_EQ(glc.mpCompressedFormats[1], 0x83f3);
         EXPECT_EQ(mHost.mMemory.mfFind(glc.mpCompressedFormats)->mTag, "GLCompressedFormats");
         // The call log writes the first argument in hex and the second in decimal, so 0x81fa is
         // expected as 33274. Comparing the whole list also proves that there was exactly one
         // call.
         EXPECT_EQ(mfCallsOf("glLightModeli"), TLines{"glLightModeli (0x81f8, " + std::to_string(0x81fa) + ")"});
         EXPECT_EQ(glc.mgl_Combine4, 1);
         EXPECT_EQ(gnGLRBFences, 0);
         EXPECT_EQ(glc.mgl_Anisotropic, 0);
         // Depends on GL_EXT_bgra being used. When it is ignored or not found the format is
         // GL_RGBA, as later cases check.
         EXPECT_EQ(gnGLTexUploadFormat, (unsigned)GL_BGRA_EXT);
         EXPECT_EQ(glc.mgl_SecondaryColor + glc.mgl_RegCombiners + glc.mgl_CubeMap, 3);
         EXPECT_EQ(glc.mgl_Bump, 0) << "r_UseBumpmap is off by default";
         EXPECT_NE(gGL.glSetFenceNV, nullptr) << "an ignored extension keeps its functions";
       }},
      {"all switched off",
       kAll,
       {{"GL_ARB_texture_compression", "0"}, {"GL_EXT_SwapControl", "0"}, {"GL_ARB_multitexture", "0"},
        {"GL_EXT_separate_specular_color", "0"}, {"GL_NV_texture_env_combine4", "0"},
        {"GL_NV_vertex_array_range", "0"}, {"GL_EXT_Compiled_Vertex_Array", "0"}, {"GL_EXT_bgra", "0"},
        {"GL_EXT_secondary_color", "0"}, {"GL_NV_register_combiners", "0"}, {"GL_EXT_texture_cube_map", "0"}},
       "iiiiiiiiiiiii",
       [&] {
         // Switching off goes further than the flag for some extensions: their entry points are
         // cleared too, although the driver advertises and exports them.
         EXPECT_EQ(gGL.wglSwapIntervalEXT, nullptr);
         EXPECT_EQ(gGL.wglAllocateMemoryNV, nullptr);
         EXPECT_EQ(gGL.glVertexArrayRangeNV, nullptr);
         EXPECT_EQ(gGL.wglFreeMemoryNV, nullptr);
         EXPECT_NE(gGL.glFlushVertexArrayRangeNV, nullptr) << "only the three named functions go";
         EXPECT_EQ(gGL.glLockArraysEXT, nullptr);
         EXPECT_EQ(gGL.glUnlockArraysEXT, nullptr);
         EXPECT_FALSE(AnyBound(eGLFeat_ARB_multitexture));
         EXPECT_FALSE(AnyBound(eGLFeat_SGIS_multitexture));
         EXPECT_EQ(glc.mnMaxActiveTextures, 0);
         EXPECT_EQ(glc.mgl_Multitexture + glc.mgl_TexCompression + glc.mgl_SecondaryColor + glc.mgl_RegCombiners +
                       glc.mgl_CubeMap + glc.mgl_Combine4,
                   0);
         EXPECT_EQ(gnGLTexUploadFormat, (unsigned)GL_RGBA);
         EXPECT_TRUE(mfCallsOf("glLightModeli").empty());
       }},
      {"multitexture off for the renderer", kAll, {{"r_UseMultitexture", "0"}}, "uuiuuuiuiuuuu",
       [&] {
         EXPECT_EQ(glc.mgl_Multitexture, 0);
         // The log still says "using" for combine4 (the 'u' at position 4), so the flag has to be
         // checked separately from the messages.
         EXPECT_EQ(glc.mgl_Combine4, 0) << "combine4 needs multitexture";
         EXPECT_FALSE(AnyBound(eGLFeat_ARB_multitexture));
       }},
      {"fences over vertex array range", kAll, {{"GL_NV_fence", "1"}}, "uuuuuuuuiuuuu",
       [&] { EXPECT_EQ(gnGLRBFences, 8); }},
      {"fences without vertex array range", kAll, {{"GL_NV_fence", "1"}, {"GL_NV_vertex_array_range", "0"}},
       "uuuuuiuuiuuuu", [&] { EXPECT_EQ(gnGLRBFences, 0); }},
      {"anisotropic on", "GL_EXT_texture_filter_anisotropic", {{"GL_EXT_texture_filter_anisotropic", "1"}},
       "nnnnnnnnunnnn", [&] { EXPECT_EQ(glc.mgl_Anisotropic, 1); }},
      {"names are whole words", "GL_NV_register_combiners2 GL_ARB_multitexture_x xGL_EXT_bgra", {},
       "nnnnnnnnnnnnn",
       [&] {
         // Each advertised word contains a real name with something added before or after it. A
         // plain substring search would find all three and give 'u' at 2, 9 and 11.
         EXPECT_FALSE(AnyBound(eGLFeat_NV_register_combiners)) << "exported but not advertised";
         EXPECT_FALSE(AnyBound(eGLFeat_ARB_multitexture));
         EXPECT_EQ(gnGLTexUploadFormat, (unsigned)GL_RGBA);
       }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mszWhat);
    mHost.mLog.mfClear();
    // Both resets come before the case's own settings, which they would otherwise wipe out. All of
    // it must precede mfOpen, where the extension check runs.
    mfResetVariables();
    mFake.mfReset();
    mFake.mfConfigure("GL_EXTENSIONS", c.mszExtensions);
    mFake.mfConfigure("GL_COMPRESSED_TEXTURE_FORMATS_ARB", "0x83f0 0x83f3");
    for (const auto& [name, value] : c.mVars)
      HostVarSet(name, value);
    ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
    EXPECT_EQ(mfCheckLines(), CheckLines(c.mszOutcomes));
    c.mfnCheck();
    mpGL->mfClose(0);
  }
}

// With extensions off nothing of them is used, even what the library exports.
TEST_F(CGLOpenExt, ExtensionsOffUseNoExtension)
{
  mFake.mfConfigure("GL_EXTENSIONS", kAll);
  HostVarSet("gl_UseExtensions", "0");
  // Bump mapping is off by default, so it is asked for here. Otherwise its "disabled" line would
  // prove nothing about gl_UseExtensions.
  HostVarSet("r_UseBumpmap", "1");
  ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
  EXPECT_FALSE(mHost.mLog.mfContains(kCheckStart));
  // Starts after the core feature, whose functions are needed with or without extensions.
  for (int f = eGLFeat_Core + 1; f < eGLFeatCount; f++)
    EXPECT_FALSE(AnyBound(EGLFeature(f))) << GLFeatureName(EGLFeature(f));
  for (const char* line : {"Multitexture: disabled\n", "Compressed textures: disabled\n",
                           "Compiled vertex arrays: disabled\n", "Bump mapping: disabled\n"})
    EXPECT_TRUE(mHost.mLog.mfContains(line, 4)) << line;
  EXPECT_EQ(gnGLTexUploadFormat, (unsigned)GL_RGBA);
}

// A library that hands out extension functions only through
// wglGetProcAddress, and one of them missing: that extension is not found
// and none of its functions stays.
TEST_F(CGLOpenExt, MissingFunctionDropsItsExtension)
{
  CFakeGL noext("fakegl_noext");
  ASSERT_TRUE(noext.mfLoaded());
  // Configured on this instance and not on mFake, because this is the library the device name
  // opens.
  noext.mfConfigure("GL_EXTENSIONS", "GL_EXT_compiled_vertex_array GL_ARB_multitexture");
  noext.mfConfigure("missing", "glUnlockArraysEXT");
  ASSERT_EQ(mfOpen("Lumex." + CFakeGL::mfPath("fakegl_noext")), 1);
  const TLines lines = mfCheckLines();
  // One more than the usual 15, for the missing-function message. It comes right after the header
  // and not beside its extension's line, hence index 1 here and the insertion at begin() + 1
  // below.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[1], "   Missing function 'glUnlockArraysEXT' for '_GL_EXT_compiled_vertex_array' support\n");
  TLines expected = CheckLines("nnunnnnnnnnnn");
  expected.insert(expected.begin() + 1, lines[1]);
  EXPECT_EQ(lines, expected);
  // Just glUnlockArraysEXT was made missing. Its partner is cleared with it, so half an extension
  // is never left bound.
  EXPECT_EQ(gGL.glLockArraysEXT, nullptr);
  EXPECT_NE(gGL.glActiveTextureARB, nullptr) << "found through wglGetProcAddress";
  EXPECT_TRUE(mHost.mLog.mfContains("Compiled vertex arrays: disabled\n", 4));
}

TEST_F(CGLOpenExt, BumpMappingNeedsCombinersCubeMapsAndMultitexture)
{
  // All that bump mapping needs except GL_EXT_secondary_color. With it type 1 (DOT3) still works,
  // while type 0 (EMBM) does not.
  const char* const kNoSecondary =
      "GL_ARB_multitexture GL_NV_register_combiners GL_EXT_texture_cube_map";
  const struct
  {
    const char* mszExtensions;
    const char* mszUseBump;
    const char* mszType;
    const char* mszLine;
  } cases[] = {
      {kAll, "1", "1", "Bump mapping: enabled (DOT3)\n"},
      {kAll, "1", "0", "Bump mapping: enabled (EMBM)\n"},
      {kNoSecondary, "1", "1", "Bump mapping: enabled (DOT3)\n"},
      {kNoSecondary, "1", "0", "Bump mapping: disabled\n"},
      {kAll, "1", "2", "Bump mapping: disabled\n"},
      {kAll, "0", "1", "Bump mapping: disabled\n"},
      {"GL_ARB_multitexture GL_NV_register_combiners", "1", "1", "Bump mapping: disabled\n"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.mszExtensions) + " / " + c.mszUseBump + " / " + c.mszType);
    mHost.mLog.mfClear();
    // The extensions and both variables are set anew in each round, so nothing carries over from
    // the previous case without a full reset.
    mFake.mfConfigure("GL_EXTENSIONS", c.mszExtensions);
    HostVarSet("r_UseBumpmap", c.mszUseBump);
    HostVarSet("gl_BumpType", c.mszType);
    ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
    EXPECT_TRUE(mHost.mLog.mfContains(c.mszLine, 4));
    // The expected flag is read from the message. "disabled" does not contain "enabled", so the
    // search tells the two apart.
    EXPECT_EQ(mpGL->mbBump, std::string(c.mszLine).find("enabled") != std::string::npos ? 1 : 0);
    mpGL->mfClose(0);
  }
}

TEST_F(CGLOpenExt, DriverFamiliesFromTheRendererString)
{
  const struct
  {
    const char* mszRenderer;
    // Where a name fits two families the narrower one wins: "Voodoo Rush" is 4 and not 1, "GLINT
    // Permedia" 0x100 and not 0x200. The cast on the last value is needed because 0x80000000 does
    // not fit a signed int, and braces refuse to narrow it.
    int mnKind;
  } cases[] = {
      {"3Dfx Voodoo3", 1},          {"Glide wrapper", 1},         {"Voodoo Rush", 4},
      {"3dfx RUSH", 4},             {"3Dlabs Permedia2", 0x100},  {"GLINT 500TX", 0x200},
      {"GLINT Permedia", 0x100},    {"Intel GLZICD", 0x1000},     {"Microsoft GDI renderer", 0x1000000},
      {"PowerVR PCX2", 0x20},       {"Mesa llvmpipe", (int)0x80000000u},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mszRenderer);
    for (const char* mono : {"0", "AF"})
    {
      // The Permedia round with "0" logs the lightmap message and the next one with "AF" must not,
      // so old lines have to go first.
      mHost.mLog.mfClear();
      mFake.mfConfigure("GL_RENDERER", c.mszRenderer);
      HostVarSet("r_MonoLightmap", mono);
      // Opening can change this variable: the 0x1000000 family sets it to "1". Left alone, that
      // would spoil the PowerVR case that follows.
      HostVarSet("gl_Finish", "0");
      ASSERT_EQ(mfOpen(mfFakeDevice()), 1);
      const SGLContext& glc = mpGL->mGLC;
      EXPECT_EQ(glc.mnDriverKind, c.mnKind);
      const bool permedia = c.mnKind == 0x100;
      const bool keep = std::string(mono) == "AF";
      // Permedia turns "0" into "A" but leaves "AF" as it is. The other families change neither
      // value.
      EXPECT_STREQ(HostVarString("r_MonoLightmap"), keep ? "AF" : permedia ? "A" : "0");
      EXPECT_EQ(mHost.mLog.mfContains("...using r_monolightmap 'a'\n", 4), permedia && !keep);
      EXPECT_STREQ(HostVarString("gl_Finish"), c.mnKind == 0x1000000 ? "1" : "0");
      // The two families with 0 here may not change the display mode. mfSetMode then turns
      // vid_fullscreen back to 0.
      EXPECT_EQ(glc.mbCDSAllowed, (c.mnKind == 0x100 || c.mnKind == 0x200) ? 0 : 1);
      mpGL->mfClose(0);
    }
  }
}
}  // namespace
