// What the opened driver offers: its strings, texture size and extensions,
// the report of it all, and the driver family.
#include <cctype>
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLSystem.h"
#include "RenderDll/Lumex_dll/GLVars.h"

namespace
{
using TfnExtAction = void (*)(CRender3DOpenGL& renderer);

// One extension of the check, in the order of its messages.
struct SExtCheck
{
  const char* mszName;       // as the messages show it
  // Index into gGLFound, which tells whether the driver has the extension.
  EGLFeature meFeature;
  // Must not be null: RunCheck reads it without a test, unlike mpSwitch2.
  const SConsoleVar* mpSwitch;
  const SConsoleVar* mpSwitch2;  // a second switch that must be on too, or null
  const char* mszNotFound;   // the words after the name when it is missing
  const char* mszEnd;        // every message's end
  // Any of the three actions may be null, and then the message is all that happens.
  TfnExtAction mfnUse;       // switched on
  TfnExtAction mfnIgnore;    // switched off
  TfnExtAction mfnMissing;   // not found
};

void UseCompression(CRender3DOpenGL& r)
{
  SGLContext& glc = r.mGLC;
  GLint count = 0;
  gGL.glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS_ARB, &count);
  // The list is allocated at exactly the size the driver reports, since the second query writes
  // that many integers. The block belongs to the context record; ResetExtensions and
  // mfFreeDriverInfo free it. A driver that lists no formats still has compression switched on
  // below.
  if (count > 0)
  {
    glc.mpCompressedFormats = static_cast<int*>(HostAlloc(sizeof(int) * (size_t)count, "GLCompressedFormats"));
    gGL.glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS_ARB, glc.mpCompressedFormats);
    glc.mnCompressedFormats = count;
  }
  glc.mgl_TexCompression = 1;
}

// Clearing the entry point is what switches the extension off, as no flag in the context record
// stands for it.
void IgnoreSwapControl(CRender3DOpenGL&)
{
  gGL.wglSwapIntervalEXT = nullptr;
}

void UseMultitexture(CRender3DOpenGL& r)
{
  r.mGLC.mgl_Multitexture = 1;
  GLint units = 0;
  gGL.glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
  r.mGLC.mnMaxActiveTextures = units;
  // The ARB version is in use, so the older SGIS one is dropped and the two cannot both count as
  // present.
  GLClearFeature(eGLFeat_SGIS_multitexture);
}

// Serves both for switched off and for not found. mgl_Multitexture keeps the 0 that
// ResetExtensions gave it, which in turn rules out combine4 and bump mapping.
void NoMultitexture(CRender3DOpenGL& r)
{
  GLClearFeature(eGLFeat_SGIS_multitexture);
  GLClearFeature(eGLFeat_ARB_multitexture);
  r.mGLC.mnMaxActiveTextures = 0;
}

void UseSeparateSpecular(CRender3DOpenGL&)
{
  gGL.glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL_EXT, GL_SEPARATE_SPECULAR_COLOR_EXT);
}

// Depends on the multitexture row having run already; without multitexture the flag stays 0 even
// though the extension is there.
void UseCombine4(CRender3DOpenGL& r)
{
  if (r.mGLC.mgl_Multitexture)
    r.mGLC.mgl_Combine4 = 1;
}

void IgnoreVertexArrayRange(CRender3DOpenGL&)
{
  gGL.wglAllocateMemoryNV = nullptr;
  gGL.glVertexArrayRangeNV = nullptr;
  gGL.wglFreeMemoryNV = nullptr;
}

// Fences go with the vertex array range: if the range row before this one cleared its entry point,
// gnGLRBFences stays 0.
void UseFences(CRender3DOpenGL&)
{
  if (gGL.glVertexArrayRangeNV)
    gnGLRBFences = 8;
}

// mfPrintDriverStats tests glLockArraysEXT to report compiled vertex arrays, so clearing the
// pointers also makes that line say "disabled".
void IgnoreCompiledArrays(CRender3DOpenGL&)
{
  gGL.glLockArraysEXT = nullptr;
  gGL.glUnlockArraysEXT = nullptr;
}

void UseAnisotropic(CRender3DOpenGL& r) { r.mGLC.mgl_Anisotropic = 1; }
// Takes the place of the GL_RGBA default. mfOpenDrv runs the check before mfInitTextures, so the
// format is settled by then.
void UseBgra(CRender3DOpenGL&) { gnGLTexUploadFormat = GL_BGRA_EXT; }
void UseSecondaryColor(CRender3DOpenGL& r) { r.mGLC.mgl_SecondaryColor = 1; }
void UseRegCombiners(CRender3DOpenGL& r) { r.mGLC.mgl_RegCombiners = 1; }
void UseCubeMap(CRender3DOpenGL& r) { r.mGLC.mgl_CubeMap = 1; }

constexpr const char* kNotFound = " not found";

// The rows run from top to bottom and their order matters: multitexture must come before combine4,
// and the vertex array range before the fences, because the later actions read what the earlier
// ones left.
const SExtCheck kExtChecks[] = {
    {"GL_ARB_texture_compression", eGLFeat_ARB_texture_compression, &CV_GL_ARB_texture_compression, nullptr,
     kNotFound, "\n", UseCompression, nullptr, nullptr},
    {"WGL_EXT_swap_control", eGLFeat_EXT_swap_control, &CV_GL_EXT_SwapControl, nullptr, kNotFound, "\n", nullptr,
     IgnoreSwapControl, nullptr},
    {"GL_ARB_multitexture", eGLFeat_ARB_multitexture, &CV_r_UseMultitexture, &CV_GL_ARB_multitexture,
     " not support", "\n", UseMultitexture, NoMultitexture, NoMultitexture},
    {"GL_EXT_separate_specular_color", eGLFeat_EXT_separate_specular_color, &CV_GL_EXT_separate_specular_color,
     nullptr, kNotFound, "\n", UseSeparateSpecular, nullptr, nullptr},
    {"GL_NV_texture_env_combine4", eGLFeat_NV_texture_env_combine4, &CV_GL_NV_texture_env_combine4, nullptr,
     kNotFound, "\n", UseCombine4, nullptr, nullptr},
    {"GL_NV_vertex_array_range", eGLFeat_NV_vertex_array_range, &CV_GL_NV_vertex_array_range, nullptr, kNotFound,
     "\n", nullptr, IgnoreVertexArrayRange, nullptr},
    {"GL_NV_fence", eGLFeat_NV_fence, &CV_GL_NV_fence, nullptr, kNotFound, "\n", UseFences, nullptr, nullptr},
    {"GL_EXT_compiled_vertex_array", eGLFeat_EXT_compiled_vertex_array, &CV_GL_EXT_Compiled_Vertex_Array, nullptr,
     kNotFound, ".\n", nullptr, IgnoreCompiledArrays, nullptr},
    {"GL_EXT_texture_filter_anisotropic", eGLFeat_EXT_texture_filter_anisotropic,
     &CV_GL_EXT_texture_filter_anisotropic, nullptr, kNotFound, ".\n", UseAnisotropic, nullptr, nullptr},
    {"GL_EXT_bgra", eGLFeat_EXT_bgra, &CV_GL_EXT_bgra, nullptr, kNotFound, ".\n", UseBgra, nullptr, nullptr},
    {"GL_EXT_secondary_color", eGLFeat_EXT_secondary_color, &CV_GL_EXT_secondary_color, nullptr, kNotFound, ".\n",
     UseSecondaryColor, nullptr, nullptr},
    {"GL_NV_register_combiners", eGLFeat_NV_register_combiners, &CV_GL_NV_register_combiners, nullptr, kNotFound,
     ".\n", UseRegCombiners, nullptr, nullptr},
    {"GL_EXT_texture_cube_map", eGLFeat_EXT_texture_cube_map, &CV_GL_EXT_texture_cube_map, nullptr, kNotFound,
     ".\n", UseCubeMap, nullptr, nullptr},
};

void RunCheck(CRender3DOpenGL& renderer, const SExtCheck& check)
{
  TfnExtAction action;
  if (!gGLFound[check.meFeature])
  {
    HostLog(eLogStartup, "  ...%s%s%s", check.mszName, check.mszNotFound, check.mszEnd);
    action = check.mfnMissing;
  }
  else if (check.mpSwitch->mnValue && (!check.mpSwitch2 || check.mpSwitch2->mnValue))
  {
    HostLog(eLogStartup, "  ...using %s%s", check.mszName, check.mszEnd);
    action = check.mfnUse;
  }
  else
  {
    HostLog(eLogStartup, "  ...ignoring %s%s", check.mszName, check.mszEnd);
    action = check.mfnIgnore;
  }
  if (action)
    action(renderer);
}

// Bump mapping needs a cube map of normals, two texture units and the
// combiners; EMBM also needs the secondary colour. Without combiners the
// DOT3 diffuse term can still be drawn with dot3 texture environments.
bool BumpUsable(const SGLContext& glc)
{
  if (!CV_r_UseBumpmap.mnValue || !glc.mgl_Multitexture || !glc.mgl_CubeMap)
    return false;
  // Type 1 is DOT3 and type 0 is EMBM; any other value makes bump mapping unusable. Without
  // combiners only type 1 is left, and it needs mgl_Dot3, so that flag must be worked out before
  // this is called.
  const int type = CV_gl_BumpType.mnValue;
  if (!glc.mgl_RegCombiners)
    return type == 1 && glc.mgl_Dot3;
  return type == 1 || (type == 0 && glc.mgl_SecondaryColor);
}

const char* BumpKind(const SGLContext& glc)
{
  if (glc.mnBumpType != 1)
    return "EMBM";
  return glc.mgl_RegCombiners ? "DOT3" : "DOT3, texture environments";
}

// The actions of the table mostly switch things on, so everything has to start from off. Otherwise
// a library tried earlier, or an earlier open, would leave its features set for this one.
void ResetExtensions(SGLContext& glc)
{
  glc.mgl_Multitexture = glc.mgl_TexCompression = glc.mgl_Anisotropic = 0;
  glc.mgl_SecondaryColor = glc.mgl_RegCombiners = glc.mgl_CubeMap = 0;
  glc.mgl_Combine4 = glc.mgl_Dot3 = glc.mgl_Bump = glc.mnBumpType = 0;
  glc.mnMaxActiveTextures = 0;
  // Freed before UseCompression can store a new list over the pointer.
  GLFreeBlock(glc.mpCompressedFormats);
  glc.mnCompressedFormats = 0;
  gnGLTexUploadFormat = GL_RGBA;
  gnGLRBFences = 0;
}

const char* Enabled(int flag)
{
  return flag ? "enabled" : "disabled";
}

// A null from the driver becomes "", so the code that walks or searches these strings needs no
// null test.
const char* DriverString(GLenum name)
{
  const GLubyte* text = gGL.glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// The 3dfx names are tried first, and "rush" counts only together with one of them: "Voodoo Rush"
// gives kGLDriver3dfxRush, a plain "Voodoo" kGLDriver3dfx. After that the first match in the table
// wins, whatever the case, so "GDI Generic" gives kGLDriverGdi.
int DriverFamily(const char* renderer)
{
  if (GLContainsNoCase(renderer, "voodoo") || GLContainsNoCase(renderer, "3dfx") ||
      GLContainsNoCase(renderer, "glide"))
    return GLContainsNoCase(renderer, "rush") ? kGLDriver3dfxRush : kGLDriver3dfx;
  static const struct
  {
    const char* mszPart;
    int mnKind;
  } kFamilies[] = {
      {"permedia", kGLDriverPermedia}, {"glint", kGLDriverGlint}, {"glzicd", kGLDriverGlzicd},
      {"gdi", kGLDriverGdi},           {"pcx2", kGLDriverPcx2},
  };
  for (const auto& family : kFamilies)
    if (GLContainsNoCase(renderer, family.mszPart))
      return family.mnKind;
  return kGLDriverOther;
}
}  // namespace

// Needs a current context. The strings are copied because the driver owns its own, and the copies
// of an earlier open are freed first. The driver report and the family test both read these
// copies, so this goes before them.
void CRender3DOpenGL::mfReadDriverStrings()
{
  GLFreeBlock(mGLC.mszVendor);
  GLFreeBlock(mGLC.mszRenderer);
  GLFreeBlock(mGLC.mszVersion);
  GLFreeBlock(mGLC.mszExtensions);
  mGLC.mszVendor = GLCopyString(DriverString(GL_VENDOR));
  mGLC.mszRenderer = GLCopyString(DriverString(GL_RENDERER));
  mGLC.mszVersion = GLCopyString(DriverString(GL_VERSION));
  mGLC.mszExtensions = GLCopyString(DriverString(GL_EXTENSIONS));
}

// A forced size never exceeds what the driver can take, and stays a power
// of two.
void CRender3DOpenGL::mfSetMaxTextureSize()
{
  GLint size = 0;
  gGL.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  mGLC.mnMaxTexSize = size;
  // mnMaxTexSize keeps the driver's own limit, while mnMaxTextureSize may be lowered below.
  mnMaxTextureSize = size;
  const int forced = CV_gl_MaxTextureSize.mnValue;
  if (forced <= 0)
    return;
  HostLog(eLogStartup, "Force to Max Texture Size: %d\n", size);
  // With a driver limit of 2048, a forced 300 gives 256 and a forced 4096 gives 2048. If the
  // driver reported no size, the forced value alone decides.
  mnMaxTextureSize = GLFloorPow2(size > 0 && size < forced ? size : forced);
}

// Rebuilds the feature flags from nothing, then copies the main ones to the renderer. With
// gl_UseExtensions off the table is skipped, so the copies are all 0.
void CRender3DOpenGL::mfCheckExtensions()
{
  TGUARD("CRender3DOpenGL::mfCheckExtensions")
  ResetExtensions(mGLC);
  if (CV_gl_UseExtensions.mnValue)
  {
    HostLog(eLogStartup, "\n...Check OpenGL extensions\n");
    // The table tests gGLFound and the actions call or clear extension entry points, so this
    // lookup has to come first.
    mfFindProcs(1);
    for (const SExtCheck& check : kExtChecks)
      RunCheck(*this, check);
    // DOT3 environments have no row or switch of their own. The flag is derived after the table,
    // when mgl_Multitexture is final, and before BumpUsable reads it.
    mGLC.mgl_Dot3 = mGLC.mgl_Multitexture && gGLFound[eGLFeat_ARB_texture_env_combine] &&
                    gGLFound[eGLFeat_ARB_texture_env_dot3];
    mGLC.mgl_Bump = BumpUsable(mGLC) ? 1 : 0;
    // Stored even when bump mapping is unusable, so the type means something only together with
    // mgl_Bump; mfInitState tests both.
    mGLC.mnBumpType = CV_gl_BumpType.mnValue;
    HostLog(eLogStartup, "\n");
  }
  GLClearUnfoundExtensions();
  // mfInitState looks at this copy to decide whether to set up the second texture unit.
  mbMultitexture = mGLC.mgl_Multitexture;
  mbTexCompression = mGLC.mgl_TexCompression;
  mbBump = mGLC.mgl_Bump;
  TUNGUARD
}

void CRender3DOpenGL::mfPrintDriverStats()
{
  HostLog(eLogStartup, "****** OpenGL Driver Stats ******\n");
  HostLog(eLogStartup, "Driver: %s\n", mGLC.mszLibName);
  HostLog(eLogStartup, "GL_VENDOR: %s\n", mGLC.mszVendor);
  HostLog(eLogStartup, "GL_RENDERER: %s\n", mGLC.mszRenderer);
  HostLog(eLogStartup, "GL_VERSION: %s\n", mGLC.mszVersion);
  HostLog(eLogStartup, "GL_EXTENSIONS:\n");
  // Logs one name per line. For "GL_A GL_B" the first length is 4 and the step 5, past the space.
  // A doubled space gives length 0 and is stepped over without a line. On the last name nothing is
  // added for a separator, so the walk stops on the terminator.
  for (const char* at = mGLC.mszExtensions; *at;)
  {
    const size_t length = strcspn(at, " ");
    if (length)
      HostLog(eLogStartup, "  %.*s\n", (int)length, at);
    at += length + (at[length] ? 1 : 0);
  }
  HostLog(eLogStartup, "\n");
  HostLog(eLogStartup, "Max Texture size: %d\n", mnMaxTextureSize);
  HostLog(eLogStartup, "Max Active Textures ARB: %d\n", mGLC.mnMaxActiveTextures);
  HostLog(eLogStartup, HostVarInt("vid_fullscreen") ? "Mode: %d x %d Fullscreen\n" : "Mode: %d x %d Windowed\n",
          HostVarInt("vid_width"), HostVarInt("vid_height"));
  HostLog(eLogStartup, mbHWGamma ? "Gamma: Hardware\n" : "Gamma: Software\n");
  HostLog(eLogStartup, "Texture Filter: %s\n", VarString(CV_gl_TextureFilter));
  HostLog(eLogStartup, "Texture Mipmap Filter: %s\n", CV_r_SimpleMipmaps.mnValue ? "2x2" : "3x3");
  HostLog(eLogStartup, "Multitexture: %s\n", Enabled(mGLC.mgl_Multitexture));
  HostLog(eLogStartup, "Compressed textures: %s\n", Enabled(mGLC.mgl_TexCompression));
  HostLog(eLogStartup, "Compiled vertex arrays: %s\n", Enabled(gGL.glLockArraysEXT != nullptr));
  HostLog(eLogStartup, "Stereo mode: %s\n", Enabled(mGLC.mbStereo));
  HostLog(eLogStartup, "Anisotropic texture filtering: %s\n", Enabled(mGLC.mgl_Anisotropic));
  // BumpKind calls every type but 1 EMBM, which holds here because mgl_Bump is set for types 0 and
  // 1 alone.
  if (mGLC.mgl_Bump)
    HostLog(eLogStartup, "Bump mapping: enabled (%s)\n", BumpKind(mGLC));
  else
    HostLog(eLogStartup, "Bump mapping: disabled\n");
  HostLog(eLogStartup, "Detail microtextures: %s\n", Enabled(mGLC.mgl_Combine4));
  HostLog(eLogStartup, "Near Z plane: %d\n", CV_r_ZNear.mnValue);
  HostLog(eLogStartup, "Far Z plane: %d\n\n", CV_r_ZFar.mnValue);
}

void CRender3DOpenGL::mfSetDriverFamily()
{
  mGLC.mnDriverKind = DriverFamily(mGLC.mszRenderer);
  const char* mono = VarString(CV_r_MonoLightmap);
  // An F as the second character, in either case, keeps the user's value: "0F" stays, while "0" or
  // "A" is replaced according to the driver. The first character is tested so that an empty value
  // is not read past its end.
  if (!(mono[0] && toupper((unsigned char)mono[1]) == 'F'))
  {
    if (mGLC.mnDriverKind == kGLDriverPermedia)
    {
      HostVarSet("r_monolightmap", "A");
      HostLog(eLogStartup, "...using r_monolightmap 'a'\n");
    }
    else
      HostVarSet("r_monolightmap", "0");
  }
  // The variable is only ever switched on here; for other families it keeps its value.
  if (mGLC.mnDriverKind == kGLDriverGdi)
    HostVarSet("gl_finish", "1");
  // The driver kinds are tested as bits, so one mask can name several families.
  mGLC.mbCDSAllowed = (mGLC.mnDriverKind & kGLDriverNoCDSMask) ? 0 : 1;
}
