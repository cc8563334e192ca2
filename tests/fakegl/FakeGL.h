// fakegl: a test-only OpenGL library. It exports the entry points of the
// back-end's list with C linkage, answers with values a test configures,
// records every call as a text line ("glClear (0x4000)") and fails on
// request. Tests load it like a driver, through the platform layer, and
// drive it with the control functions below; the plug-in never links it.
//
// Variants (same sources):
//   fakegl        every entry point exported (extensions too, as a Linux
//                 libGL exports them);
//   fakegl_noext  extension functions reachable only through its
//                 wglGetProcAddress, as from the Windows system library;
//   fakegl_nowgl  no WGL or GDI functions: not an OpenGL library to the
//                 back-end's first binding pass.
//
// Control functions (C linkage):
//   int fakegl_Configure(const char* key, const char* value)
//       1 when the key is known and the value valid. Keys:
//       "GL_VENDOR", "GL_RENDERER", "GL_VERSION", "GL_EXTENSIONS"  strings;
//       "GL_MAX_TEXTURE_SIZE", "GL_MAX_TEXTURE_UNITS_ARB",
//       "GL_MAX_GENERAL_COMBINERS_NV", "GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT"
//                     what glGetIntegerv answers (numbers take C prefixes);
//       "GL_COMPRESSED_TEXTURE_FORMATS_ARB"  a space-separated list; its
//                     length answers GL_NUM_COMPRESSED_TEXTURE_FORMATS_ARB;
//       "error"       the value the next glGetError returns (once);
//       "agp.max"     wglAllocateMemoryNV refuses larger blocks (0: none);
//       "fence.busy"  a fence glTestFenceNV reports unfinished (adds one);
//       "fail"        a function that fails from now on: it records its call
//                     and returns 0 / null / FALSE without doing anything
//                     ("" clears the list);
//       "missing"     a name wglGetProcAddress does not know ("" clears);
//       "pf.count"    pixel formats the device has (1);
//       "pf.choose"   the format ChoosePixelFormat picks (1);
//       "pf.color", "pf.alpha", "pf.depth", "pf.stencil", "pf.flags"
//                     what every format describes (32, 8, 24, 8, 0x25);
//       "pf.refuse_alpha"  1: choosing a format with alpha bits fails.
//       "feedback"    the values glRenderMode(GL_RENDER) writes into the
//                     feedback buffer when leaving GL_FEEDBACK (numbers
//                     separated by spaces), returning their count; "overflow"
//                     (or more values than the buffer holds): it returns -1.
//   const char* fakegl_Calls()   every recorded line, each ending in "\n"
//   void fakegl_ClearCalls()
//   void fakegl_Reset()          defaults, state and record cleared
//
// Recorded arguments: signed integers "%d", unsigned "0x%x", bytes and
// shorts "%d", floating point "%g", names in quotes, window-system handles
// as hexadecimal numbers, a requested pixel format as
// "{flags=0x25 color=32 alpha=8 depth=24 stencil=8}", other pointers "MEM"
// (or "NULL"). A call without arguments records "name ()".
//
// Behaviour: glGetString, glGetIntegerv/Floatv/Doublev/Booleanv (configured
// integers, the viewport, identity matrices, else 0), glGetError, glGenTextures
// / glGenLists / glGenFencesNV count from 1, glIsEnabled follows glEnable and
// glDisable, glReadPixels fills unsigned-byte RGB(A)/BGR(A) pixels with the
// clear colour, fences are complete unless configured busy, contexts are numbered handles,
// textures: the active and client units, each unit's bound texture
// (GL_TEXTURE_BINDING_2D) and environment mode (glGetTexEnviv), each
// texture's level-0 size from glTexImage2D; glGetTexImage writes that many
// RGBA texels, each holding the bound texture's name (low byte first);
// glDeleteTextures unbinds from every unit,
// SetPixelFormat succeeds once per device context (again only with the same
// format), everything else that returns a value returns 0.
//
// With the environment variable FAKEGL_RECORD set to "0" when the library
// loads or resets, calls are not recorded: a driver that does nothing, for
// measuring the renderer's own cost (tavroview --timedemo).
#pragma once

#include <string>
#include <vector>

#include "RenderDll/Platform/Platform.h"

using TfnFakeGLConfigure = int (*)(const char* key, const char* value);
using TfnFakeGLCalls = const char* (*)();
using TfnFakeGLVoid = void (*)();

// Loads a variant from the test program's directory and reaches its control
// functions. The library stays loaded for the life of the object.
class CFakeGL
{
public:
  explicit CFakeGL(const char* variant = "fakegl") : mPath(mfPath(variant))
  {
    mpLibrary = PlatLoadLibrary(mPath.c_str());
    if (!mpLibrary)
      return;
    mfnConfigure = reinterpret_cast<TfnFakeGLConfigure>(PlatGetProc(mpLibrary, "fakegl_Configure"));
    mfnCalls = reinterpret_cast<TfnFakeGLCalls>(PlatGetProc(mpLibrary, "fakegl_Calls"));
    mfnClearCalls = reinterpret_cast<TfnFakeGLVoid>(PlatGetProc(mpLibrary, "fakegl_ClearCalls"));
    mfnReset = reinterpret_cast<TfnFakeGLVoid>(PlatGetProc(mpLibrary, "fakegl_Reset"));
    if (mfnReset)
      mfnReset();
  }
  ~CFakeGL() { PlatFreeLibrary(mpLibrary); }
  CFakeGL(const CFakeGL&) = delete;
  CFakeGL& operator=(const CFakeGL&) = delete;

  // The file of a variant beside the running program.
  static std::string mfPath(const char* variant)
  {
    char dir[1024];
    std::string path = PlatProgramDir(dir, sizeof dir) ? std::string(dir) + "/" : std::string();
    return path + variant + PlatLibraryExtension();
  }

  bool mfLoaded() const { return mpLibrary && mfnConfigure && mfnCalls && mfnClearCalls && mfnReset; }
  void* mfLibrary() const { return mpLibrary; }
  void* mfProc(const char* name) const { return PlatGetProc(mpLibrary, name); }

  bool mfConfigure(const char* key, const char* value) { return mfnConfigure(key, value) != 0; }
  void mfReset() { mfnReset(); }
  void mfClearCalls() { mfnClearCalls(); }
  std::string mfCallText() const { return mfnCalls(); }
  // The recorded lines, without their line ends.
  std::vector<std::string> mfCalls() const
  {
    std::vector<std::string> lines;
    const std::string text = mfnCalls();
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

private:
  std::string mPath;
  void* mpLibrary = nullptr;
  TfnFakeGLConfigure mfnConfigure = nullptr;
  TfnFakeGLCalls mfnCalls = nullptr;
  TfnFakeGLVoid mfnClearCalls = nullptr;
  TfnFakeGLVoid mfnReset = nullptr;
};
