/*
 * Tests the table of OpenGL functions and the code that fills gGL from it. The first tests read
 * static data alone: entry names, slot offsets, the feature of each entry and the matching of
 * extension names. The fixture tests load a fake library, run GLFindProcs on it and compare gGL
 * and gGLFound with what the library exports and advertises. Pass 0 takes what the library
 * exports, pass 1 is given the extension string, and GLClearUnfoundExtensions then drops the
 * pointers of features whose flag is 0. Both tables are global, so a binding test binds before it
 * looks at them.
 */
#include <set>

#include "GLTest.h"

namespace
{
// --- The list itself ------------------------------------------------------

struct SFeatureCount
{
  EGLFeature meFeature;
  const char* mszName;
  // 0 for an extension that adds enum values but no functions; its flag is then the sole trace of
  // it.
  int mnEntries;
};

// The groups as the driver set-up names them: 336 OpenGL 1.1 functions,
// 13 WGL and 5 GDI functions in the core, then each extension's functions.
const SFeatureCount kFeatureCounts[] = {
    {eGLFeat_Core, "_GL", 336 + 13 + 5},
    {eGLFeat_ARB_multitexture, "_GL_ARB_multitexture", 2 + 8},
    {eGLFeat_ARB_texture_compression, "_GL_ARB_texture_compression", 7},
    {eGLFeat_EXT_compiled_vertex_array, "_GL_EXT_compiled_vertex_array", 2},
    {eGLFeat_EXT_paletted_texture, "_GL_EXT_paletted_texture", 5},
    {eGLFeat_EXT_point_parameters, "_GL_EXT_point_parameters", 2},
    {eGLFeat_EXT_secondary_color, "_GL_EXT_secondary_color", 17},
    {eGLFeat_NV_fence, "_GL_NV_fence", 7},
    {eGLFeat_NV_register_combiners, "_GL_NV_register_combiners", 13},
    {eGLFeat_NV_vertex_array_range, "_GL_NV_vertex_array_range", 4},
    {eGLFeat_SGIS_multitexture, "_GL_SGIS_multitexture", 2},
    {eGLFeat_SGI_cull_vertex, "_GL_SGI_cull_vertex", 2},
    {eGLFeat_EXT_swap_control, "_WGL_EXT_swap_control", 1},
    {eGLFeat_EXT_bgra, "_GL_EXT_bgra", 0},
    {eGLFeat_EXT_texture_filter_anisotropic, "_GL_EXT_texture_filter_anisotropic", 0},
    {eGLFeat_EXT_texture_cube_map, "_GL_EXT_texture_cube_map", 0},
    {eGLFeat_EXT_separate_specular_color, "_GL_EXT_separate_specular_color", 0},
    {eGLFeat_NV_texture_env_combine4, "_GL_NV_texture_env_combine4", 0},
    {eGLFeat_ARB_texture_env_combine, "_GL_ARB_texture_env_combine", 0},
    {eGLFeat_ARB_texture_env_dot3, "_GL_ARB_texture_env_dot3", 0},
};

// Searches by exact name. eGLProcCount, one past the last index of gGLEntries, stands for "not
// found".
EGLProc ProcNamed(const char* name)
{
  for (int p = 0; p < eGLProcCount; p++)
    if (strcmp(gGLEntries[p].mszName, name) == 0)
      return EGLProc(p);
  return eGLProcCount;
}

TEST(GLEntryList, FeaturesHaveTheirNamesAndEntryCounts)
{
  // Fatal and first: the loop below walks the rows of this table, so a feature without a row would
  // otherwise pass unnoticed.
  ASSERT_EQ(std::size(kFeatureCounts), size_t(eGLFeatCount));
  for (const SFeatureCount& expected : kFeatureCounts)
  {
    EXPECT_STREQ(GLFeatureName(expected.meFeature), expected.mszName);
    // The core must have 336 + 13 + 5 = 354 entries and ARB_multitexture 2 + 8 = 10; a feature
    // with 0 must have an empty list.
    EXPECT_EQ(ProcsOf(expected.meFeature).size(), size_t(expected.mnEntries)) << expected.mszName;
  }
}

TEST(GLEntryList, NamesAreUniqueAndSlotsDistinct)
{
  std::set<std::string> names;
  std::set<size_t> offsets;
  for (const SGLEntry& entry : gGLEntries)
  {
    // insert reports false in second when the value is already there, so the failure names the
    // entry that repeats it.
    EXPECT_TRUE(names.insert(entry.mszName).second) << entry.mszName;
    // Two entries with one offset would share a slot of SGLProcs, and binding the later would
    // overwrite the earlier.
    EXPECT_TRUE(offsets.insert(entry.mnOffset).second) << entry.mszName;
    EXPECT_LT(entry.mnOffset, sizeof(SGLProcs));
  }
}

// Functions OpenGL 1.1 added to 1.0 belong to the core; later versions' do not.
TEST(GLEntryList, CoreIsOpenGL11WithTheWindowSystem)
{
  for (const char* name : {"glAccum", "glVertex4sv", "glBindTexture", "glTexSubImage2D", "glPolygonOffset",
                           "glPushClientAttrib", "glInterleavedArrays", "glPrioritizeTextures",
                           "glAreTexturesResident", "wglGetProcAddress", "wglShareLists", "SwapBuffers",
                           "DescribePixelFormat"})
  {
    const EGLProc proc = ProcNamed(name);
    // Fatal, because eGLProcCount as an index on the next line would read past the table.
    ASSERT_NE(proc, eGLProcCount) << name;
    EXPECT_EQ(gGLEntries[proc].meFeature, eGLFeat_Core) << name;
  }
  // The plain glActiveTexture is a later core name; the table has that function as
  // glActiveTextureARB, under its extension.
  for (const char* name : {"glDrawRangeElements", "glTexImage3D", "glActiveTexture", "glBlendColor"})
    EXPECT_EQ(ProcNamed(name), eGLProcCount) << name;
  // The wgl prefix does not make a function core: these two belong to extensions.
  EXPECT_EQ(gGLEntries[ProcNamed("wglAllocateMemoryNV")].meFeature, eGLFeat_NV_vertex_array_range);
  EXPECT_EQ(gGLEntries[ProcNamed("wglSwapIntervalEXT")].meFeature, eGLFeat_EXT_swap_control);
}

// --- Whole-token extension matching ----------------------------------------

struct SExtensionCase
{
  // Names separated by spaces, or null as from a driver that gives no string.
  const char* mszExtensions;
  const char* mszName;
  bool mbFound;
};

// A match must begin and end at a token's edge: "XGL_A" contains "GL_A" but not at its start, and
// "GL_AB" runs on past it. In "aab ab" the first hit, at offset 1, is false, so the search has to
// go on to offset 4. A name with a space in it can never be one token, and an empty or null name
// is not found.
const SExtensionCase kExtensionCases[] = {
    {"GL_A GL_B GL_C", "GL_A", true},
    {"GL_A GL_B GL_C", "GL_B", true},
    {"GL_A GL_B GL_C", "GL_C", true},
    {"GL_NV_register_combiners2", "GL_NV_register_combiners", false},
    {"GL_NV_register_combiners2 GL_NV_register_combiners", "GL_NV_register_combiners", true},
    {"XGL_A", "GL_A", false},
    {"GL_AB GL_A_", "GL_A", false},
    {"aab ab", "ab", true},
    {"  GL_A  ", "GL_A", true},
    {"GL_A GL_B", "GL_A GL_B", false},
    {"GL_A", "", false},
    {"", "GL_A", false},
    {nullptr, "GL_A", false},
    {"GL_A", nullptr, false},
};

TEST(GLHasExtension, MatchesWholeTokensOnly)
{
  for (const SExtensionCase& c : kExtensionCases)
    EXPECT_EQ(GLHasExtension(c.mszExtensions, c.mszName), c.mbFound)
        << "'" << (c.mszExtensions ? c.mszExtensions : "(null)") << "' / '" << (c.mszName ? c.mszName : "(null)")
        << "'";
}

// --- Binding against fakegl ------------------------------------------------

using CGLBindTest = CGLTest;

TEST_F(CGLBindTest, FirstPassBindsEveryExportAndNoExtensionFlag)
{
  CFakeGL fake;
  ASSERT_TRUE(fake.mfLoaded());
  // Pass 0 gets no extension string, so it can bind an extension's functions but has no ground to
  // flag the extension.
  EXPECT_EQ(GLFindProcs(LookupIn(fake), 0, nullptr), 1);
  for (int p = 0; p < eGLProcCount; p++)
  {
    // Fatal, because two null pointers would compare equal below and hide a function missing on
    // both sides.
    ASSERT_NE(GLGetProc(gGL, EGLProc(p)), nullptr) << gGLEntries[p].mszName;
    EXPECT_EQ(GLGetProc(gGL, EGLProc(p)), fake.mfProc(gGLEntries[p].mszName)) << gGLEntries[p].mszName;
  }
  // A bound pointer does not mean that the extension may be used; the flag says that.
  for (int f = 0; f < eGLFeatCount; f++)
    EXPECT_EQ(gGLFound[f], f == eGLFeat_Core ? 1 : 0) << GLFeatureName(EGLFeature(f));
  EXPECT_TRUE(mHost.mLog.mfEntries().empty());
}

TEST_F(CGLBindTest, LibraryWithoutWindowFunctionsIsNotOpenGL)
{
  CFakeGL fake("fakegl_nowgl");
  ASSERT_TRUE(fake.mfLoaded());
  EXPECT_EQ(GLFindProcs(LookupIn(fake), 0, nullptr), 0);
  EXPECT_EQ(gGLFound[eGLFeat_Core], 0);
  // A failed pass 0 leaves what it did find in gGL, so callers must go by the result or the core's
  // flag, not by single pointers.
  EXPECT_NE(gGL.glClear, nullptr);
  EXPECT_EQ(gGL.wglCreateContext, nullptr);
  EXPECT_TRUE(mHost.mLog.mfEntries().empty());
}

// Calls through the table reach the library with their arguments and results.
TEST_F(CGLBindTest, BoundPointersCallTheLibrary)
{
  CFakeGL fake;
  ASSERT_TRUE(fake.mfLoaded());
  fake.mfConfigure("GL_VENDOR", "Test Vendor");
  ASSERT_EQ(mfBind(fake, ""), 1);
  // Binding may call the library too, so its calls are dropped to leave the four below.
  fake.mfClearCalls();

  // The bits are 0x4000 and 0x100, recorded together as 0x4100.
  gGL.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  EXPECT_STREQ(reinterpret_cast<const char*>(gGL.glGetString(GL_VENDOR)), "Test Vendor");
  gGL.glViewport(0, -2, 640, 480);
  gGL.glColor4f(0.5f, 1, 0, 0.25f);
  EXPECT_EQ(fake.mfCalls(), (std::vector<std::string>{"glClear (0x4100)", "glGetString (0x1f00)",
                                                      "glViewport (0, -2, 640, 480)",
                                                      "glColor4f (0.5, 1, 0, 0.25)"}));
}

struct SAdvertised
{
  const char* mszExtensions;
  // Extensions to be flagged. The core is left out, as it is bound in each case.
  std::set<EGLFeature> mFound;
};

// Near misses such as "GL_EXT_texture_cube_mapping" must flag nothing, and a longer name before
// the right one must not stop the search.
const SAdvertised kAdvertised[] = {
    {"", {}},
    {"GL_ARB_multitexture GL_EXT_bgra", {eGLFeat_ARB_multitexture, eGLFeat_EXT_bgra}},
    {"GL_NV_register_combiners2", {}},
    {"GL_NV_register_combiners2 GL_NV_register_combiners", {eGLFeat_NV_register_combiners}},
    {"GL_EXT_texture_cube_mapping GL_ARB_multitexture_x", {}},
    {"WGL_EXT_swap_control GL_NV_fence GL_NV_vertex_array_range",
     {eGLFeat_EXT_swap_control, eGLFeat_NV_fence, eGLFeat_NV_vertex_array_range}},
    {"GL_EXT_texture_filter_anisotropic GL_EXT_texture_cube_map GL_EXT_separate_specular_color "
     "GL_NV_texture_env_combine4 GL_SGIS_multitexture GL_SGI_cull_vertex",
     {eGLFeat_EXT_texture_filter_anisotropic, eGLFeat_EXT_texture_cube_map, eGLFeat_EXT_separate_specular_color,
      eGLFeat_NV_texture_env_combine4, eGLFeat_SGIS_multitexture, eGLFeat_SGI_cull_vertex}},
};

// The library exports every extension's functions whatever it advertises;
// after the extension check only the advertised ones keep their pointers.
TEST_F(CGLBindTest, OnlyAdvertisedExtensionsKeepTheirPointers)
{
  CFakeGL fake;
  ASSERT_TRUE(fake.mfLoaded());
  for (const SAdvertised& c : kAdvertised)
  {
    SCOPED_TRACE(c.mszExtensions);
    // Binds over the pointers the previous case cleared, so this also shows that a cleared slot
    // can be filled again.
    ASSERT_EQ(mfBind(fake, c.mszExtensions), 1);
    // Relies on the core being the feature just before the first extension.
    for (int f = eGLFeat_Core + 1; f < eGLFeatCount; f++)
      EXPECT_EQ(gGLFound[f], c.mFound.count(EGLFeature(f)) ? 1 : 0) << GLFeatureName(EGLFeature(f));
    EXPECT_NE(gGL.glCombinerInputNV, nullptr);  // exported, advertised or not

    GLClearUnfoundExtensions();
    for (int p = 0; p < eGLProcCount; p++)
    {
      const EGLFeature feature = gGLEntries[p].meFeature;
      // Features without functions never come up here; the flag check above is what covers them.
      const bool kept = feature == eGLFeat_Core || c.mFound.count(feature);
      EXPECT_EQ(GLGetProc(gGL, EGLProc(p)) != nullptr, kept) << gGLEntries[p].mszName;
    }
  }
}

// As from the Windows system library: extension functions come only from
// wglGetProcAddress, which is asked only for advertised extensions. A
// function it lacks clears its extension with one message.
TEST_F(CGLBindTest, ExtensionFunctionsComeFromWglGetProcAddress)
{
  CFakeGL fake("fakegl_noext");
  ASSERT_TRUE(fake.mfLoaded());
  fake.mfConfigure("missing", "glSetFenceNV");
  fake.mfConfigure("GL_EXTENSIONS", "GL_ARB_multitexture GL_NV_fence");
  ASSERT_EQ(GLFindProcs(LookupIn(fake), 0, nullptr), 1);
  for (EGLProc proc : ProcsOf(eGLFeat_ARB_multitexture))
    EXPECT_EQ(GLGetProc(gGL, proc), nullptr);
  // Leaves the lookups of pass 1 for the comparison below.
  fake.mfClearCalls();

  // Still 1: a function missing from an extension costs that extension, not the whole binding.
  ASSERT_EQ(GLFindProcs(LookupIn(fake), 1, "GL_ARB_multitexture GL_NV_fence"), 1);
  EXPECT_EQ(gGLFound[eGLFeat_ARB_multitexture], 1);
  EXPECT_EQ(gGLFound[eGLFeat_NV_fence], 0);
  // This comparison calls wglGetProcAddress itself and so repeats recorded names; the set below
  // absorbs the repeats.
  for (EGLProc proc : ProcsOf(eGLFeat_ARB_multitexture))
    EXPECT_EQ(GLGetProc(gGL, proc), gGL.wglGetProcAddress(gGLEntries[proc].mszName)) << gGLEntries[proc].mszName;
  EXPECT_EQ(mHost.mLog.mfEntries().size(), 1u);
  EXPECT_TRUE(mHost.mLog.mfContains("   Missing function 'glSetFenceNV' for '_GL_NV_fence' support\n", 4));

  // Asked for: the multitexture functions, and the fence functions up to
  // the missing one; nothing of extensions not advertised.
  std::set<std::string> asked;
  for (const std::string& call : fake.mfCalls())
    if (call.rfind("wglGetProcAddress", 0) == 0)
      asked.insert(call);
  std::set<std::string> expected;
  // Ten multitexture functions and six of the seven fence functions, since the search ends at
  // glSetFenceNV.
  for (const char* name : {"glActiveTextureARB", "glClientActiveTextureARB", "glMultiTexCoord1fARB",
                           "glMultiTexCoord1fvARB", "glMultiTexCoord2fARB", "glMultiTexCoord2fvARB",
                           "glMultiTexCoord3fARB", "glMultiTexCoord3fvARB", "glMultiTexCoord4fARB",
                           "glMultiTexCoord4fvARB", "glDeleteFencesNV", "glFinishFenceNV", "glGenFencesNV",
                           "glGetFenceivNV", "glIsFenceNV", "glSetFenceNV"})
    expected.insert("wglGetProcAddress (\"" + std::string(name) + "\")");
  EXPECT_EQ(asked, expected);

  GLClearUnfoundExtensions();
  // A partly found extension must not keep the pointers found before the missing one.
  for (EGLProc proc : ProcsOf(eGLFeat_NV_fence))
    EXPECT_EQ(GLGetProc(gGL, proc), nullptr) << gGLEntries[proc].mszName;
  EXPECT_NE(gGL.glActiveTextureARB, nullptr);
}

TEST_F(CGLBindTest, ClearingAFeatureOrEverything)
{
  CFakeGL fake;
  ASSERT_TRUE(fake.mfLoaded());
  ASSERT_EQ(mfBind(fake, "GL_NV_vertex_array_range GL_ARB_multitexture"), 1);
  GLClearFeature(eGLFeat_NV_vertex_array_range);
  for (EGLProc proc : ProcsOf(eGLFeat_NV_vertex_array_range))
    EXPECT_EQ(GLGetProc(gGL, proc), nullptr);
  // GLClearFeature takes the pointers and leaves the flag, so after it a flag of 1 no longer
  // promises usable functions.
  EXPECT_EQ(gGLFound[eGLFeat_NV_vertex_array_range], 1);
  EXPECT_NE(gGL.glActiveTextureARB, nullptr);

  // Unlike GLClearFeature this resets the flags as well, the core's included.
  GLUnbindAll();
  for (int p = 0; p < eGLProcCount; p++)
    EXPECT_EQ(GLGetProc(gGL, EGLProc(p)), nullptr) << gGLEntries[p].mszName;
  for (int found : gGLFound)
    EXPECT_EQ(found, 0);
}
}  // namespace
