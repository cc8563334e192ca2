// Every entry point the OpenGL back-end binds by name, written once: the
// binding table, the call-log wrappers and the test driver's exports are all
// expanded from these lists.
//
// An entry is X(return type, name, (parameters), (arguments), feature). The
// feature is the token of TAVRO_GL_FEATURES whose "found" flag the entry
// belongs to; the OpenGL 1.1, WGL and GDI pixel-format functions are Core.
#pragma once

#include "RenderDll/Lumex_dll/GLDefs.h"
#include "RenderDll/Lumex_dll/GLFuncs11.h"

// Features: X(token, name shown in messages). The name without its leading
// "_" is what the extension string is searched for. The last seven have no
// entry points; their flags come from the extension string alone.
#define TAVRO_GL_FEATURES(X)                                                \
  X(Core, "_GL")                                                            \
  X(ARB_multitexture, "_GL_ARB_multitexture")                               \
  X(ARB_texture_compression, "_GL_ARB_texture_compression")                 \
  X(EXT_compiled_vertex_array, "_GL_EXT_compiled_vertex_array")             \
  X(EXT_paletted_texture, "_GL_EXT_paletted_texture")                       \
  X(EXT_point_parameters, "_GL_EXT_point_parameters")                       \
  X(EXT_secondary_color, "_GL_EXT_secondary_color")                         \
  X(NV_fence, "_GL_NV_fence")                                               \
  X(NV_register_combiners, "_GL_NV_register_combiners")                     \
  X(NV_vertex_array_range, "_GL_NV_vertex_array_range")                     \
  X(SGIS_multitexture, "_GL_SGIS_multitexture")                             \
  X(SGI_cull_vertex, "_GL_SGI_cull_vertex")                                 \
  X(EXT_swap_control, "_WGL_EXT_swap_control")                              \
  X(EXT_bgra, "_GL_EXT_bgra")                                               \
  X(EXT_texture_filter_anisotropic, "_GL_EXT_texture_filter_anisotropic")   \
  X(EXT_texture_cube_map, "_GL_EXT_texture_cube_map")                       \
  X(EXT_separate_specular_color, "_GL_EXT_separate_specular_color")         \
  X(NV_texture_env_combine4, "_GL_NV_texture_env_combine4")                 \
  X(ARB_texture_env_combine, "_GL_ARB_texture_env_combine")                 \
  X(ARB_texture_env_dot3, "_GL_ARB_texture_env_dot3")

// The window-system functions: WGL, then the GDI pixel-format functions.
#define TAVRO_GL_WINDOW_FUNCS(X)                                                                                   \
  X(int, wglChoosePixelFormat, (TGLDeviceContext dc, const SGLPixelFormat* format), (dc, format), Core)              \
  X(int, wglCopyContext, (TGLRenderContext source, TGLRenderContext dest, unsigned int mask), (source, dest, mask),  \
    Core)                                                                                                            \
  X(TGLRenderContext, wglCreateContext, (TGLDeviceContext dc), (dc), Core)                                           \
  X(TGLRenderContext, wglCreateLayerContext, (TGLDeviceContext dc, int layer), (dc, layer), Core)                    \
  X(int, wglDeleteContext, (TGLRenderContext rc), (rc), Core)                                                        \
  X(int, wglDescribePixelFormat, (TGLDeviceContext dc, int format, unsigned int size, SGLPixelFormat* out),          \
    (dc, format, size, out), Core)                                                                                   \
  X(TGLRenderContext, wglGetCurrentContext, (), (), Core)                                                            \
  X(TGLDeviceContext, wglGetCurrentDC, (), (), Core)                                                                 \
  X(void*, wglGetProcAddress, (const char* name), (name), Core)                                                      \
  X(int, wglMakeCurrent, (TGLDeviceContext dc, TGLRenderContext rc), (dc, rc), Core)                                 \
  X(int, wglSetPixelFormat, (TGLDeviceContext dc, int format, const SGLPixelFormat* pfd), (dc, format, pfd), Core)   \
  X(int, wglShareLists, (TGLRenderContext first, TGLRenderContext second), (first, second), Core)                    \
  X(int, wglSwapBuffers, (TGLDeviceContext dc), (dc), Core)                                                          \
  X(int, ChoosePixelFormat, (TGLDeviceContext dc, const SGLPixelFormat* format), (dc, format), Core)                 \
  X(int, DescribePixelFormat, (TGLDeviceContext dc, int format, unsigned int size, SGLPixelFormat* out),             \
    (dc, format, size, out), Core)                                                                                   \
  X(int, GetPixelFormat, (TGLDeviceContext dc), (dc), Core)                                                          \
  X(int, SetPixelFormat, (TGLDeviceContext dc, int format, const SGLPixelFormat* pfd), (dc, format, pfd), Core)      \
  X(int, SwapBuffers, (TGLDeviceContext dc), (dc), Core)

// The extension functions, by feature.
#define TAVRO_GL_EXT_FUNCS(X)                                                                                       \
  X(void, glActiveTextureARB, (GLenum texture), (texture), ARB_multitexture)                                        \
  X(void, glClientActiveTextureARB, (GLenum texture), (texture), ARB_multitexture)                                  \
  X(void, glMultiTexCoord1fARB, (GLenum target, GLfloat s), (target, s), ARB_multitexture)                          \
  X(void, glMultiTexCoord1fvARB, (GLenum target, const GLfloat* v), (target, v), ARB_multitexture)                  \
  X(void, glMultiTexCoord2fARB, (GLenum target, GLfloat s, GLfloat t), (target, s, t), ARB_multitexture)            \
  X(void, glMultiTexCoord2fvARB, (GLenum target, const GLfloat* v), (target, v), ARB_multitexture)                  \
  X(void, glMultiTexCoord3fARB, (GLenum target, GLfloat s, GLfloat t, GLfloat r), (target, s, t, r),                \
    ARB_multitexture)                                                                                               \
  X(void, glMultiTexCoord3fvARB, (GLenum target, const GLfloat* v), (target, v), ARB_multitexture)                  \
  X(void, glMultiTexCoord4fARB, (GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q), (target, s, t, r, q),  \
    ARB_multitexture)                                                                                               \
  X(void, glMultiTexCoord4fvARB, (GLenum target, const GLfloat* v), (target, v), ARB_multitexture)                  \
  X(void, glCompressedTexImage1DARB,                                                                                \
    (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLint border, GLsizei imageSize,             \
     const GLvoid* data),                                                                                           \
    (target, level, internalformat, width, border, imageSize, data), ARB_texture_compression)                       \
  X(void, glCompressedTexImage2DARB,                                                                                \
    (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,                \
     GLsizei imageSize, const GLvoid* data),                                                                        \
    (target, level, internalformat, width, height, border, imageSize, data), ARB_texture_compression)               \
  X(void, glCompressedTexImage3DARB,                                                                                \
    (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLsizei depth,               \
     GLint border, GLsizei imageSize, const GLvoid* data),                                                          \
    (target, level, internalformat, width, height, depth, border, imageSize, data), ARB_texture_compression)        \
  X(void, glCompressedTexSubImage1DARB,                                                                             \
    (GLenum target, GLint level, GLint xoffset, GLsizei width, GLenum format, GLsizei imageSize,                    \
     const GLvoid* data),                                                                                           \
    (target, level, xoffset, width, format, imageSize, data), ARB_texture_compression)                              \
  X(void, glCompressedTexSubImage2DARB,                                                                             \
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format,        \
     GLsizei imageSize, const GLvoid* data),                                                                        \
    (target, level, xoffset, yoffset, width, height, format, imageSize, data), ARB_texture_compression)             \
  X(void, glCompressedTexSubImage3DARB,                                                                             \
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height,        \
     GLsizei depth, GLenum format, GLsizei imageSize, const GLvoid* data),                                          \
    (target, level, xoffset, yoffset, zoffset, width, height, depth, format, imageSize, data),                      \
    ARB_texture_compression)                                                                                        \
  X(void, glGetCompressedTexImageARB, (GLenum target, GLint level, GLvoid* img), (target, level, img),              \
    ARB_texture_compression)                                                                                        \
  X(void, glLockArraysEXT, (GLint first, GLsizei count), (first, count), EXT_compiled_vertex_array)                 \
  X(void, glUnlockArraysEXT, (), (), EXT_compiled_vertex_array)                                                     \
  X(void, glColorTableEXT,                                                                                          \
    (GLenum target, GLenum internalFormat, GLsizei width, GLenum format, GLenum type, const GLvoid* table),         \
    (target, internalFormat, width, format, type, table), EXT_paletted_texture)                                     \
  X(void, glColorSubTableEXT,                                                                                       \
    (GLenum target, GLsizei start, GLsizei count, GLenum format, GLenum type, const GLvoid* data),                  \
    (target, start, count, format, type, data), EXT_paletted_texture)                                               \
  X(void, glGetColorTableEXT, (GLenum target, GLenum format, GLenum type, GLvoid* data),                            \
    (target, format, type, data), EXT_paletted_texture)                                                             \
  X(void, glGetColorTableParameterfvEXT, (GLenum target, GLenum pname, GLfloat* params), (target, pname, params),   \
    EXT_paletted_texture)                                                                                           \
  X(void, glGetColorTableParameterivEXT, (GLenum target, GLenum pname, GLint* params), (target, pname, params),     \
    EXT_paletted_texture)                                                                                           \
  X(void, glPointParameterfEXT, (GLenum pname, GLfloat param), (pname, param), EXT_point_parameters)                 \
  X(void, glPointParameterfvEXT, (GLenum pname, const GLfloat* params), (pname, params), EXT_point_parameters)      \
  X(void, glSecondaryColor3bEXT, (GLbyte red, GLbyte green, GLbyte blue), (red, green, blue), EXT_secondary_color)  \
  X(void, glSecondaryColor3bvEXT, (const GLbyte* v), (v), EXT_secondary_color)                                      \
  X(void, glSecondaryColor3dEXT, (GLdouble red, GLdouble green, GLdouble blue), (red, green, blue),                 \
    EXT_secondary_color)                                                                                            \
  X(void, glSecondaryColor3dvEXT, (const GLdouble* v), (v), EXT_secondary_color)                                    \
  X(void, glSecondaryColor3fEXT, (GLfloat red, GLfloat green, GLfloat blue), (red, green, blue),                    \
    EXT_secondary_color)                                                                                            \
  X(void, glSecondaryColor3fvEXT, (const GLfloat* v), (v), EXT_secondary_color)                                     \
  X(void, glSecondaryColor3iEXT, (GLint red, GLint green, GLint blue), (red, green, blue), EXT_secondary_color)     \
  X(void, glSecondaryColor3ivEXT, (const GLint* v), (v), EXT_secondary_color)                                       \
  X(void, glSecondaryColor3sEXT, (GLshort red, GLshort green, GLshort blue), (red, green, blue),                    \
    EXT_secondary_color)                                                                                            \
  X(void, glSecondaryColor3svEXT, (const GLshort* v), (v), EXT_secondary_color)                                     \
  X(void, glSecondaryColor3ubEXT, (GLubyte red, GLubyte green, GLubyte blue), (red, green, blue),                   \
    EXT_secondary_color)                                                                                            \
  X(void, glSecondaryColor3ubvEXT, (const GLubyte* v), (v), EXT_secondary_color)                                    \
  X(void, glSecondaryColor3uiEXT, (GLuint red, GLuint green, GLuint blue), (red, green, blue), EXT_secondary_color) \
  X(void, glSecondaryColor3uivEXT, (const GLuint* v), (v), EXT_secondary_color)                                     \
  X(void, glSecondaryColor3usEXT, (GLushort red, GLushort green, GLushort blue), (red, green, blue),                \
    EXT_secondary_color)                                                                                            \
  X(void, glSecondaryColor3usvEXT, (const GLushort* v), (v), EXT_secondary_color)                                   \
  X(void, glSecondaryColorPointerEXT, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),             \
    (size, type, stride, pointer), EXT_secondary_color)                                                             \
  X(void, glDeleteFencesNV, (GLsizei n, const GLuint* fences), (n, fences), NV_fence)                               \
  X(void, glFinishFenceNV, (GLuint fence), (fence), NV_fence)                                                       \
  X(void, glGenFencesNV, (GLsizei n, GLuint* fences), (n, fences), NV_fence)                                        \
  X(void, glGetFenceivNV, (GLuint fence, GLenum pname, GLint* params), (fence, pname, params), NV_fence)            \
  X(GLboolean, glIsFenceNV, (GLuint fence), (fence), NV_fence)                                                      \
  X(void, glSetFenceNV, (GLuint fence, GLenum condition), (fence, condition), NV_fence)                             \
  X(GLboolean, glTestFenceNV, (GLuint fence), (fence), NV_fence)                                                    \
  X(void, glCombinerInputNV,                                                                                        \
    (GLenum stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping, GLenum componentUsage),           \
    (stage, portion, variable, input, mapping, componentUsage), NV_register_combiners)                              \
  X(void, glCombinerOutputNV,                                                                                       \
    (GLenum stage, GLenum portion, GLenum abOutput, GLenum cdOutput, GLenum sumOutput, GLenum scale, GLenum bias,   \
     GLboolean abDotProduct, GLboolean cdDotProduct, GLboolean muxSum),                                             \
    (stage, portion, abOutput, cdOutput, sumOutput, scale, bias, abDotProduct, cdDotProduct, muxSum),               \
    NV_register_combiners)                                                                                          \
  X(void, glCombinerParameterfNV, (GLenum pname, GLfloat param), (pname, param), NV_register_combiners)             \
  X(void, glCombinerParameterfvNV, (GLenum pname, const GLfloat* params), (pname, params), NV_register_combiners)   \
  X(void, glCombinerParameteriNV, (GLenum pname, GLint param), (pname, param), NV_register_combiners)               \
  X(void, glCombinerParameterivNV, (GLenum pname, const GLint* params), (pname, params), NV_register_combiners)     \
  X(void, glFinalCombinerInputNV, (GLenum variable, GLenum input, GLenum mapping, GLenum componentUsage),           \
    (variable, input, mapping, componentUsage), NV_register_combiners)                                              \
  X(void, glGetCombinerInputParameterfvNV,                                                                          \
    (GLenum stage, GLenum portion, GLenum variable, GLenum pname, GLfloat* params),                                 \
    (stage, portion, variable, pname, params), NV_register_combiners)                                               \
  X(void, glGetCombinerInputParameterivNV,                                                                          \
    (GLenum stage, GLenum portion, GLenum variable, GLenum pname, GLint* params),                                   \
    (stage, portion, variable, pname, params), NV_register_combiners)                                               \
  X(void, glGetCombinerOutputParameterfvNV, (GLenum stage, GLenum portion, GLenum pname, GLfloat* params),          \
    (stage, portion, pname, params), NV_register_combiners)                                                         \
  X(void, glGetCombinerOutputParameterivNV, (GLenum stage, GLenum portion, GLenum pname, GLint* params),            \
    (stage, portion, pname, params), NV_register_combiners)                                                         \
  X(void, glGetFinalCombinerInputParameterfvNV, (GLenum variable, GLenum pname, GLfloat* params),                   \
    (variable, pname, params), NV_register_combiners)                                                               \
  X(void, glGetFinalCombinerInputParameterivNV, (GLenum variable, GLenum pname, GLint* params),                     \
    (variable, pname, params), NV_register_combiners)                                                               \
  X(void, glFlushVertexArrayRangeNV, (), (), NV_vertex_array_range)                                                 \
  X(void, glVertexArrayRangeNV, (GLsizei length, const GLvoid* pointer), (length, pointer), NV_vertex_array_range)  \
  X(void*, wglAllocateMemoryNV, (GLsizei size, GLfloat readFrequency, GLfloat writeFrequency, GLfloat priority),    \
    (size, readFrequency, writeFrequency, priority), NV_vertex_array_range)                                         \
  X(void, wglFreeMemoryNV, (void* pointer), (pointer), NV_vertex_array_range)                                       \
  X(void, glMTexCoord2fSGIS, (GLenum target, GLfloat s, GLfloat t), (target, s, t), SGIS_multitexture)              \
  X(void, glSelectTextureSGIS, (GLenum target), (target), SGIS_multitexture)                                        \
  X(void, glCullParameterdvSGI, (GLenum pname, GLdouble* params), (pname, params), SGI_cull_vertex)                 \
  X(void, glCullParameterfvSGI, (GLenum pname, GLfloat* params), (pname, params), SGI_cull_vertex)                  \
  X(int, wglSwapIntervalEXT, (int interval), (interval), EXT_swap_control)

// The whole list, in binding order.
#define TAVRO_GL_FUNCS(X) TAVRO_GL11_FUNCS(X) TAVRO_GL_WINDOW_FUNCS(X) TAVRO_GL_EXT_FUNCS(X)

// Keeps the first argument and drops the display name. The comma is part of the expansion because
// the feature list puts nothing between its entries: X(Core, "_GL") becomes "eGLFeat_Core," and
// X(NV_fence, "_GL_NV_fence") becomes "eGLFeat_NV_fence,". The ## operator joins the token as it
// is spelled, without macro-expanding it first, so a feature token must be a plain identifier. The
// string has no such limit, which is why a WGL extension can sit in the same list with a "_WGL_"
// name.
#define TAVRO_GL_FEATURE_ENUM(token, name) eGLFeat_##token,
// Numbers the features in list order from zero, with no gaps, so a value can index an array of
// eGLFeatCount elements. Core is 0, ARB_multitexture is 1, EXT_swap_control is 12, and the seven
// features without entry points take 13 to 19. The enum is unscoped, so its values convert to int
// without a cast. An entry's last argument is spelled exactly like a token here, so pasting
// eGLFeat_ before it names the feature: glSetFenceNV carries NV_fence, which gives
// eGLFeat_NV_fence, 7. A feature token without a matching line in the feature list would have no
// enumerator.
enum EGLFeature
{
  // The last generated enumerator ends in a comma, so eGLFeatCount can follow directly and takes
  // the next value, 20 for the present list. It grows by itself when a feature is added. Inserting
  // a feature in the middle renumbers all those behind it, so code should use the enumerators and
  // not literal numbers, and a table that runs parallel to this enum should be expanded from the
  // same list.
  TAVRO_GL_FEATURES(TAVRO_GL_FEATURE_ENUM) eGLFeatCount
};
#undef TAVRO_GL_FEATURE_ENUM

// Takes all five arguments because the lists pass five to whatever macro they are given, though
// only the name is used here. Commas inside the parenthesised parameter and argument groups do not
// split them: for wglCopyContext, "(TGLRenderContext source, TGLRenderContext dest, unsigned int
// mask)" arrives as the single argument params. That is why every entry keeps those parentheses,
// down to the empty "()" of glUnlockArraysEXT. A type with a bare comma in the return position
// would break the count of arguments.
#define TAVRO_GL_PROC_ENUM(ret, name, params, args, feature) eGLProc_##name,
// One index per entry point, in the order the three lists are joined. The OpenGL 1.1 functions
// take 0 to 335. The WGL functions follow from wglChoosePixelFormat at 336 to wglSwapBuffers at
// 348, then the GDI functions from ChoosePixelFormat at 349 to SwapBuffers at 353. The extensions
// run from glActiveTextureARB at 354 to wglSwapIntervalEXT at 425. The wgl prefix does not mark
// the window block: wglAllocateMemoryNV, wglFreeMemoryNV and wglSwapIntervalEXT lie in the
// extension range, so the feature argument, not the name, tells which group an entry belongs to.
enum EGLProc
{
  // eGLProcCount lands one past the last entry, 426, and is what the assertion below compares with
  // 336 + 13 + 5 + 72. Adding or removing an entry therefore stops the build until the matching
  // number there is changed too. The check sees only the total: an entry replaced by another, or
  // two that swap places, pass it while the indices change their meaning. A name listed twice does
  // not get that far, since it would declare the same enumerator twice.
  TAVRO_GL_FUNCS(TAVRO_GL_PROC_ENUM) eGLProcCount
};
#undef TAVRO_GL_PROC_ENUM

// 336 OpenGL 1.1 functions, 13 WGL and 5 GDI functions, 72 of extensions.
static_assert(eGLProcCount == 336 + 13 + 5 + 72, "entry-point list");

// The function-pointer type of every entry: TfnGL_glClear, ...
#define TAVRO_GL_PROC_TYPE(ret, name, params, args, feature) using TfnGL_##name = ret(TAVRO_GLAPI*) params;
// No semicolon follows because each expansion brings its own. For glLockArraysEXT the result is
// "using TfnGL_glLockArraysEXT = void(TAVRO_GLAPI*) (GLint first, GLsizei count);", where the
// parameter names are allowed and have no effect on the type. TAVRO_GLAPI stands inside the
// pointer's parentheses, so whatever it expands to applies to the function pointed at. These are
// aliases, not new types: two entries with equal signatures, such as wglSwapBuffers and
// SwapBuffers, share one type. A function found by name carries no signature to compare with, so a
// wrong parameter in a list compiles and shows only when the call is made.
TAVRO_GL_FUNCS(TAVRO_GL_PROC_TYPE)
#undef TAVRO_GL_PROC_TYPE

// A compile-time tag for one entry, for code that treats some entries apart.
template <EGLProc P>
struct TGLProcTag
{
  // Gives the index back from the tag as a constant expression, so code that receives only the tag
  // type can still use it as an array index or a template argument. The tag has no data; its whole
  // content is its type. TGLProcTag<eGLProc_wglSwapBuffers> and TGLProcTag<eGLProc_SwapBuffers>
  // are different types although the two functions have the same pointer type, so an overload or a
  // specialisation can pick out one entry where TfnGL_ types could not. The choice is made by the
  // compiler and needs no comparison at run time.
  static constexpr EGLProc kProc = P;
};
