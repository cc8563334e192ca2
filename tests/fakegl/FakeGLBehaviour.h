// Entry points of fakegl that do more than record their call and return 0.
// Each is an overload of FakeImpl for its entry's tag; the exports call the
// overload when there is one.
#pragma once

#include "RenderDll/Lumex_dll/GLFuncs.h"

// The entry points below; a listed name without a matching overload fails
// to compile rather than falling back to doing nothing.
#define FAKEGL_BEHAVIOURS(X)                                                                                     \
  X(glGetString) X(glGetError) X(glGetIntegerv) X(glGetFloatv) X(glGetDoublev) X(glGetBooleanv) X(glPixelStorei)  \
  X(glGenTextures)                                                                                                 \
  X(glIsTexture) X(glAreTexturesResident) X(glGenLists) X(glClearColor) X(glViewport) X(glEnable) X(glDisable)    \
  X(glIsEnabled) X(glReadPixels) X(glGenFencesNV) X(glIsFenceNV) X(glTestFenceNV) X(wglCreateContext)             \
  X(wglCreateLayerContext) X(wglDeleteContext) X(wglMakeCurrent) X(wglGetCurrentContext) X(wglGetCurrentDC)       \
  X(wglGetProcAddress) X(wglChoosePixelFormat) X(ChoosePixelFormat) X(wglDescribePixelFormat)                     \
  X(DescribePixelFormat) X(wglSetPixelFormat) X(SetPixelFormat) X(GetPixelFormat) X(wglSwapBuffers)               \
  X(SwapBuffers) X(wglShareLists) X(wglCopyContext) X(wglSwapIntervalEXT) X(wglAllocateMemoryNV)                  \
  X(wglFreeMemoryNV) X(glActiveTextureARB) X(glClientActiveTextureARB) X(glBindTexture) X(glDeleteTextures)      \
  X(glTexImage2D) X(glGetTexImage) X(glTexEnvi) X(glGetTexEnviv) X(glFeedbackBuffer) X(glRenderMode)

// False for an entry point unless the list above names it. TFakeCall reads it at compile time to
// tell a forgotten or mismatched overload from an entry that is meant to return 0.
template <EGLProc P>
constexpr bool kFakeBehaves = false;
// Specialises the flag for one entry point, pasting the listed name onto eGLProc_; a name without
// such an enumerator does not compile.
#define FAKEGL_MARK(name) \
  template <>             \
  constexpr bool kFakeBehaves<eGLProc_##name> = true;
// The specialisations must stand before any use of the flag for the same entry, so they follow the
// template directly.
FAKEGL_BEHAVIOURS(FAKEGL_MARK)
#undef FAKEGL_MARK

template <EGLProc P>
using TFakeTag = TGLProcTag<P>;

// Points into the configured string, so the pointer holds only until that string is changed or
// removed. A name with no string gives null.
const GLubyte* FakeImpl(TFakeTag<eGLProc_glGetString>, GLenum name);
// The tag parameter is unnamed because only its type matters: it picks the overload, so entries
// with equal parameters stay apart.
GLenum FakeImpl(TFakeTag<eGLProc_glGetError>);
// The caller's array must have room for all values of the pname, for example 16 for
// GL_MODELVIEW_MATRIX. A null params is ignored.
void FakeImpl(TFakeTag<eGLProc_glGetIntegerv>, GLenum pname, GLint* params);
void FakeImpl(TFakeTag<eGLProc_glGetFloatv>, GLenum pname, GLfloat* params);
void FakeImpl(TFakeTag<eGLProc_glGetDoublev>, GLenum pname, GLdouble* params);
void FakeImpl(TFakeTag<eGLProc_glGetBooleanv>, GLenum pname, GLboolean* params);
void FakeImpl(TFakeTag<eGLProc_glPixelStorei>, GLenum pname, GLint param);
void FakeImpl(TFakeTag<eGLProc_glGenTextures>, GLsizei n, GLuint* textures);
// Judges by the name counter alone, so a name counts as a texture from glGenTextures on, without
// having been bound.
GLboolean FakeImpl(TFakeTag<eGLProc_glIsTexture>, GLuint texture);
// Reports every texture as resident without looking at the names; a null residences is accepted.
GLboolean FakeImpl(TFakeTag<eGLProc_glAreTexturesResident>, GLsizei n, const GLuint* textures, GLboolean* residences);
// Returns the first of range consecutive list names.
GLuint FakeImpl(TFakeTag<eGLProc_glGenLists>, GLsizei range);
void FakeImpl(TFakeTag<eGLProc_glClearColor>, GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void FakeImpl(TFakeTag<eGLProc_glViewport>, GLint x, GLint y, GLsizei width, GLsizei height);
void FakeImpl(TFakeTag<eGLProc_glEnable>, GLenum cap);
void FakeImpl(TFakeTag<eGLProc_glDisable>, GLenum cap);
GLboolean FakeImpl(TFakeTag<eGLProc_glIsEnabled>, GLenum cap);
// Ignores x and y, since the whole picture is one colour. The buffer must hold height rows, each
// padded to the pack alignment.
void FakeImpl(TFakeTag<eGLProc_glReadPixels>, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
              GLenum type, GLvoid* pixels);
void FakeImpl(TFakeTag<eGLProc_glGenFencesNV>, GLsizei n, GLuint* fences);
// Like glIsTexture, it compares with a counter, but with the one for fences, so texture 1 and
// fence 1 can both exist.
GLboolean FakeImpl(TFakeTag<eGLProc_glIsFenceNV>, GLuint fence);
// The busy mark is only read here, so repeated tests of a busy fence keep returning GL_FALSE.
GLboolean FakeImpl(TFakeTag<eGLProc_glTestFenceNV>, GLuint fence);
// Shares its handle counter with wglCreateLayerContext, so the two do not return the same handle
// while counting up. The handles are numbers and must not be dereferenced.
TGLRenderContext FakeImpl(TFakeTag<eGLProc_wglCreateContext>, TGLDeviceContext dc);
TGLRenderContext FakeImpl(TFakeTag<eGLProc_wglCreateLayerContext>, TGLDeviceContext dc, int layer);
int FakeImpl(TFakeTag<eGLProc_wglDeleteContext>, TGLRenderContext rc);
// Always returns 1; the device context is kept only together with a context.
int FakeImpl(TFakeTag<eGLProc_wglMakeCurrent>, TGLDeviceContext dc, TGLRenderContext rc);
TGLRenderContext FakeImpl(TFakeTag<eGLProc_wglGetCurrentContext>);
TGLDeviceContext FakeImpl(TFakeTag<eGLProc_wglGetCurrentDC>);
// Finds names from the extension list only. Core and window-system functions give null, so a
// loader must get those from the library's exports.
void* FakeImpl(TFakeTag<eGLProc_wglGetProcAddress>, const char* name);
// Returns a format number, or 0 on failure. The device context plays no part.
int FakeImpl(TFakeTag<eGLProc_wglChoosePixelFormat>, TGLDeviceContext dc, const SGLPixelFormat* format);
int FakeImpl(TFakeTag<eGLProc_ChoosePixelFormat>, TGLDeviceContext dc, const SGLPixelFormat* format);
// Returns the number of formats on success, not 1, and 0 for a format out of range.
int FakeImpl(TFakeTag<eGLProc_wglDescribePixelFormat>, TGLDeviceContext dc, int format, unsigned size,
             SGLPixelFormat* out);
int FakeImpl(TFakeTag<eGLProc_DescribePixelFormat>, TGLDeviceContext dc, int format, unsigned size,
             SGLPixelFormat* out);
// The descriptor is ignored; the format number alone decides. The record is shared with
// SetPixelFormat, so a window set through one is set for the other.
int FakeImpl(TFakeTag<eGLProc_wglSetPixelFormat>, TGLDeviceContext dc, int format, const SGLPixelFormat* pfd);
int FakeImpl(TFakeTag<eGLProc_SetPixelFormat>, TGLDeviceContext dc, int format, const SGLPixelFormat* pfd);
// Returns 0 for a device context whose format was never set.
int FakeImpl(TFakeTag<eGLProc_GetPixelFormat>, TGLDeviceContext dc);
int FakeImpl(TFakeTag<eGLProc_wglSwapBuffers>, TGLDeviceContext dc);
int FakeImpl(TFakeTag<eGLProc_SwapBuffers>, TGLDeviceContext dc);
int FakeImpl(TFakeTag<eGLProc_wglShareLists>, TGLRenderContext first, TGLRenderContext second);
int FakeImpl(TFakeTag<eGLProc_wglCopyContext>, TGLRenderContext source, TGLRenderContext dest, unsigned mask);
int FakeImpl(TFakeTag<eGLProc_wglSwapIntervalEXT>, int interval);
// The frequencies and the priority are ignored. The block is ordinary heap memory, to be released
// with wglFreeMemoryNV.
void* FakeImpl(TFakeTag<eGLProc_wglAllocateMemoryNV>, GLsizei size, GLfloat read, GLfloat write, GLfloat priority);
void FakeImpl(TFakeTag<eGLProc_wglFreeMemoryNV>, void* pointer);
void FakeImpl(TFakeTag<eGLProc_glActiveTextureARB>, GLenum texture);
void FakeImpl(TFakeTag<eGLProc_glClientActiveTextureARB>, GLenum texture);
// Only GL_TEXTURE_2D bindings are tracked, one for each unit.
void FakeImpl(TFakeTag<eGLProc_glBindTexture>, GLenum target, GLuint texture);
void FakeImpl(TFakeTag<eGLProc_glDeleteTextures>, GLsizei n, const GLuint* textures);
// Keeps the width and height of level 0 alone, so uploading further mipmap levels does not disturb
// the recorded size.
void FakeImpl(TFakeTag<eGLProc_glTexImage2D>, GLenum target, GLint level, GLint internalFormat, GLsizei width,
              GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid* pixels);
// Writes only for level 0 of GL_TEXTURE_2D as GL_RGBA unsigned bytes. The buffer needs width *
// height * 4 bytes, 16 for a 2 by 2 texture.
void FakeImpl(TFakeTag<eGLProc_glGetTexImage>, GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels);
void FakeImpl(TFakeTag<eGLProc_glTexEnvi>, GLenum target, GLenum pname, GLint param);
void FakeImpl(TFakeTag<eGLProc_glGetTexEnviv>, GLenum target, GLenum pname, GLint* params);
void FakeImpl(TFakeTag<eGLProc_glFeedbackBuffer>, GLsizei size, GLenum type, GLfloat* buffer);
// Returns 0 unless the mode being left is GL_FEEDBACK.
GLint FakeImpl(TFakeTag<eGLProc_glRenderMode>, GLenum mode);
