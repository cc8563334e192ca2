/*
 * Fills the table of GL entry points by name and keeps one flag per feature telling whether it is
 * usable. A first pass of GLFindProcs binds what the library exports; a second, given the
 * extension string, sets the extension flags and may also ask wglGetProcAddress. A function that
 * stays missing clears its feature's flag, and GLClearUnfoundExtensions then drops the pointers
 * such a feature still has.
 */
#include "RenderDll/Lumex_dll/GLBind.h"

#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Lumex_dll/GLLog.h"

SGLProcs gGL;
int gGLFound[eGLFeatCount];

// Rows are generated from the list that declares the members of SGLProcs, so each name keeps the
// offset of its own slot. They are indexed by EGLProc and must stay in that order.
#define TAVRO_GL_ENTRY(ret, name, params, args, feature) {#name, eGLFeat_##feature, offsetof(SGLProcs, name)},
const SGLEntry gGLEntries[eGLProcCount] = {TAVRO_GL_FUNCS(TAVRO_GL_ENTRY)};
#undef TAVRO_GL_ENTRY

namespace
{
#define TAVRO_GL_FEATURE_NAME(token, name) name,
constexpr const char* kFeatureNames[eGLFeatCount] = {TAVRO_GL_FEATURES(TAVRO_GL_FEATURE_NAME)};
#undef TAVRO_GL_FEATURE_NAME

// Slots are read and written as bytes: an untyped address and the typed
// member have the same size on every target the driver runs on.
static_assert(sizeof(void*) == sizeof(TfnGL_glClear), "function pointers are data-pointer sized");

// Goes through the table itself, so it finds nothing until the wglGetProcAddress slot has been
// bound.
void* AskWgl(const char* name)
{
  return gGL.wglGetProcAddress ? gGL.wglGetProcAddress(name) : nullptr;
}
}  // namespace

const char* GLFeatureName(EGLFeature feature)
{
  return kFeatureNames[feature];
}

void* GLGetProc(const SGLProcs& table, EGLProc proc)
{
  void* address;
  memcpy(&address, reinterpret_cast<const char*>(&table) + gGLEntries[proc].mnOffset, sizeof address);
  return address;
}

void GLSetProc(SGLProcs& table, EGLProc proc, void* address)
{
  memcpy(reinterpret_cast<char*>(&table) + gGLEntries[proc].mnOffset, &address, sizeof address);
}

bool GLHasExtension(const char* extensions, const char* name)
{
  if (!extensions || !name || !*name || strchr(name, ' '))
    return false;
  const size_t length = strlen(name);
  // A hit inside a longer token is skipped and the search resumes one character further on, so a
  // whole token later in the string is still found.
  for (const char* at = extensions; (at = strstr(at, name)) != nullptr; at++)
  {
    const bool starts = at == extensions || at[-1] == ' ';
    const bool ends = at[length] == ' ' || at[length] == 0;
    if (starts && ends)
      return true;
  }
  return false;
}

int GLFindExt(const char* extensions, EGLFeature feature)
{
  return GLHasExtension(extensions, GLFeatureName(feature) + 1) ? 1 : 0;
}

void GLFindProc(EGLProc proc, const SGLLookup& lookup, int& flag, bool useWgl, bool logMissing)
{
  const char* name = gGLEntries[proc].mszName;
  void* address = lookup.mfnFind(lookup.mpContext, name);
  if (!address && flag && useWgl)
    address = AskWgl(name);
  GLSetProc(gGL, proc, address);
  if (address || !flag)
    return;
  if (logMissing)
    HostLog(eLogStartup, "   Missing function '%s' for '%s' support\n", name,
            GLFeatureName(gGLEntries[proc].meFeature));
  // The flag is shared by all functions of the feature, so after the first missing one the rest
  // are neither asked of wglGetProcAddress nor logged.
  flag = 0;
}

int GLFindProcs(const SGLLookup& lookup, int extensions, const char* extString)
{
  GLLogRemove();
  if (extensions)
  {
    // The core flag is left out here and keeps the result of the first pass.
    for (int f = eGLFeat_Core + 1; f < eGLFeatCount; f++)
      gGLFound[f] = GLFindExt(extString, EGLFeature(f));
  }
  else
  {
    memset(gGLFound, 0, sizeof gGLFound);
    gGLFound[eGLFeat_Core] = 1;
  }
  for (int p = 0; p < eGLProcCount; p++)
  {
    const EGLFeature feature = gGLEntries[p].meFeature;
    GLFindProc(EGLProc(p), lookup, gGLFound[feature], feature != eGLFeat_Core, extensions != 0);
  }
  return gGLFound[eGLFeat_Core];
}

void GLClearFeature(EGLFeature feature)
{
  GLLogRemove();
  for (int p = 0; p < eGLProcCount; p++)
    if (gGLEntries[p].meFeature == feature)
      GLSetProc(gGL, EGLProc(p), nullptr);
}

void GLClearUnfoundExtensions()
{
  for (int f = eGLFeat_Core + 1; f < eGLFeatCount; f++)
    if (!gGLFound[f])
      GLClearFeature(EGLFeature(f));
}

void GLUnbindAll()
{
  GLLogRemove();
  memset(&gGL, 0, sizeof gGL);
  memset(gGLFound, 0, sizeof gGLFound);
}
