// The OpenGL call log: "OpenGL.log" and the wrappers that write one line per
// driver call.
//
// gl_Log 1 keeps the file open for the lines other parts write; gl_Log 2 also
// routes every bound entry point of the active table (gGL) through a wrapper
// that writes its line and calls the driver's function, kept in a saved
// table. The wrappers hold on to nothing of the driver but that table: take
// them out (GLLogRemove) before the library is unloaded and put them back
// (GLLogApplyLevel with the current gl_Log) after the next open has bound
// the entry points. Rebinding and unbinding (GLBind.h) take them out too.
#pragma once

#include "RenderDll/Common/Renderer/RenderLog.h"

#include <cstdarg>

#include "RenderDll/Lumex_dll/GLFuncs.h"
#include "Shared/Util/Printf.h"

class CRender3D;
struct SGLProcs;

inline constexpr const char* kGLLogFileName = "OpenGL.log";
// An older log longer than this is emptied when logging starts.
inline constexpr long kGLLogMaxBytes = kRenderLogMaxBytes;

// Formatted write to the renderer's log file; nothing while it is closed.
void GLLogPrintf(CRender3D* renderer, const char* fmt, ...) TAVRO_PRINTF(2, 3);
void GLLogVPrintf(CRender3D* renderer, const char* fmt, va_list args);
void GLLogFlush(CRender3D* renderer);

// Installs the wrappers, writing to `renderer`'s log: every bound pointer of
// gGL is saved and replaced by its wrapper; unbound pointers stay null, so
// tests for missing extensions still work. Installing again only changes the
// renderer written to.
void GLLogInstall(CRender3D* renderer);
// Puts the saved pointers back; nothing when the wrappers are not installed.
void GLLogRemove();
bool GLLogInstalled();
// Install (non-zero) or remove (0).
void GLEnableCallLog(CRender3D* renderer, int flag);
// The wrapper of an entry point, and the driver's pointers while installed.
void* GLLogWrapper(EGLProc proc);
const SGLProcs& GLLogSavedProcs();

// Follows a gl_Log value: 2 installs the wrappers and any other value removes
// them; a non-zero value opens the log file unless it is open ("a+", emptied
// when longer than kGLLogMaxBytes, then the opening banner); 0 writes the
// closing banner and closes it. A file that cannot be opened leaves logging
// to the file off. `path` is "OpenGL.log" in the current directory.
void GLLogApplyLevel(CRender3D* renderer, int level, const char* path = kGLLogFileName);
// The display closes: wrappers out, closing banner, file closed.
void GLLogClose(CRender3D* renderer);

// Kinds of enumerant the wrappers write by name.
enum EGLNames
{
  eGLNamesAccum,
  eGLNamesCompare,
  eGLNamesPrimitive,
  eGLNamesBlend,
  eGLNamesType,
  eGLNamesFace,
  eGLNamesCapability,
  eGLNamesClientState,
  eGLNamesMatrixMode,
  eGLNamesListMode,
  eGLNamesStencilOp,
  eGLNamesTextureUnit,
  eGLNamesFence,
  eGLNamesCount,
};

// The OpenGL name of `value` within its kind, "Unknown" outside it.
const char* GLEnumName(EGLNames kind, GLenum value);
