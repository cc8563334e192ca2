// Binding the driver's entry points by name into the active pointer table,
// through which the whole back-end calls (gGL.glClear(...)), and the "found"
// flag of every feature.
//
// The table's members are named as the functions themselves; as members of a
// record they cannot clash with the prototypes of a system GL header.
//
// Every function here that writes pointers first takes the call-log wrappers
// out (GLLogRemove), so the saved table never holds stale pointers; the open
// sequence installs them again once it has finished binding.
#pragma once

#include "RenderDll/Lumex_dll/GLFuncs.h"

#define TAVRO_GL_PROC_MEMBER(ret, name, params, args, feature) TfnGL_##name name;
struct SGLProcs
{
  TAVRO_GL_FUNCS(TAVRO_GL_PROC_MEMBER)
};
#undef TAVRO_GL_PROC_MEMBER

// The active table.
extern SGLProcs gGL;

// One entry of the list: its name, feature and slot in SGLProcs.
struct SGLEntry
{
  const char* mszName;
  EGLFeature meFeature;
  size_t mnOffset;
};
extern const SGLEntry gGLEntries[eGLProcCount];

// One "found" flag per feature (1 found, 0 not).
extern int gGLFound[eGLFeatCount];

// "_GL_ARB_multitexture"; the name searched for is the text after the "_".
const char* GLFeatureName(EGLFeature feature);

// A slot of a table read or written as an untyped address.
void* GLGetProc(const SGLProcs& table, EGLProc proc);
void GLSetProc(SGLProcs& table, EGLProc proc, void* address);

// How names are found in the loaded library (and, after it, GDI32 where the
// platform has one): the lookup answers null for a name it does not know.
using TfnGLLookup = void* (*)(void* context, const char* name);
struct SGLLookup
{
  TfnGLLookup mfnFind;
  void* mpContext;
};

// True when `name` is one of the space-separated tokens of `extensions`
// (whole tokens only: "GL_NV_register_combiners" is not found in
// "GL_NV_register_combiners2"). Null or empty texts, and names holding a
// space, find nothing.
bool GLHasExtension(const char* extensions, const char* name);

// The flag of an extension feature from the extension string.
int GLFindExt(const char* extensions, EGLFeature feature);

// Binds one entry: the library's lookup first; then, when `useWgl` and the
// feature's flag are set, the driver's wglGetProcAddress. A pointer still
// missing clears the flag when it is set, and `logMissing` then reports it
// at level 4 as "   Missing function '%s' for '%s' support\n".
void GLFindProc(EGLProc proc, const SGLLookup& lookup, int& flag, bool useWgl, bool logMissing);

// Binds every entry. With `extensions` 0 (the first pass): the core flag is
// set first, extension flags are cleared and nothing is logged. With 1: the
// extension flags come from `extString`, extension functions may come from
// wglGetProcAddress, and missing ones are logged. Returns the core flag.
int GLFindProcs(const SGLLookup& lookup, int extensions, const char* extString);

// Clears every pointer of one feature (its flag stays as it is).
void GLClearFeature(EGLFeature feature);

// Clears the pointers of every extension whose flag is clear. Some libraries
// export entry points of extensions they do not advertise, and those do
// nothing; after the extension check only advertised, complete extensions
// keep their pointers.
void GLClearUnfoundExtensions();

// Clears every pointer and flag (the library is being unloaded).
void GLUnbindAll();
