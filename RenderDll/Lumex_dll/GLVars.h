// The OpenGL back-end's console variables, registered after the common list.
#pragma once

#include "RenderDll/Common/Renderer/RenderVars.h"

// Name, default text, registration flags, in registration order.
#define TAVRO_GL_VARS(X)                             \
  X(gl_Ignore_Errors, "0", 0)                        \
  X(gl_UseExtensions, "1", 0x20)                     \
  X(gl_AllowSoftware, "0", 0x20)                     \
  X(gl_Log, "0", 0)                                  \
  X(gl_Round_Down, "0", 0x10)                        \
  X(gl_Ztrick, "0", 0)                               \
  X(gl_Finish, "1", 0)                               \
  X(gl_Clear, "0", 0)                                \
  X(gl_Driver, "opengl32", 0x20)                     \
  X(gl_TextureFilter, "GL_LINEAR_MIPMAP_NEAREST", 0) \
  X(gl_SquareTextures, "1", 0x10)                    \
  X(gl_DrawBuffer, "GL_BACK", 0)                     \
  X(gl_Stereo, "0", 0x20)                            \
  X(gl_MaxTextureSize, "0", 0)                       \
  X(gl_RB_Verts, "1024", 0x20)                       \
  X(gl_RB_Tris, "2048", 0x20)                        \
  X(gl_Primitives, "0", 0)                           \
  X(gl_NoHWfog, "0", 0)                              \
  X(gl_MipProcedures, "0", 0)                        \
  X(gl_OffsetFactor, "-1", 0)                        \
  X(gl_OffsetUnits, "-2", 0)                         \
  X(gl_PreBuildGeometry, "1", 0)                     \
  X(gl_ScreenBlend, "1", 0)                          \
  X(GL_EXT_Compiled_Vertex_Array, "1", 0)            \
  X(GL_EXT_bgra, "1", 0)                             \
  X(GL_ARB_texture_compression, "1", 0x20)           \
  X(GL_EXT_SwapControl, "1", 0)                      \
  X(GL_NV_texture_env_combine4, "1", 0)              \
  X(GL_NV_vertex_array_range, "1", 0)                \
  X(GL_NV_fence, "0", 0)                             \
  X(GL_ARB_multitexture, "1", 0)                     \
  X(GL_EXT_texture_filter_anisotropic, "0", 0)       \
  X(GL_NV_register_combiners, "1", 0)                \
  X(GL_EXT_texture_cube_map, "1", 0)                 \
  X(GL_EXT_separate_specular_color, "1", 0)          \
  X(GL_EXT_secondary_color, "1", 0)                  \
  X(gl_SwapInterval, "0", 0)                         \
  X(gl_BumpMode, "1", 0)                             \
  X(gl_BumpType, "1", 0x20)                          \
  X(gl_BumpShadowing, "0", 0)

// Expands the list into one declaration per row. GLVars.cpp expands the same list twice more, for
// the definitions and for the address table that GLVarList returns, so a new row is enough to
// declare, define and register a variable. The code sees each name with CV_ in front: the row
// gl_Log becomes CV_gl_Log. Defaults are written as text even for numbers, which are read through
// mnValue. A macro passed as X must take three arguments, and every row except the last needs its
// trailing backslash, or the list ends early. Moving a row changes the registration order.
TAVRO_GL_VARS(TAVRO_DECLARE_VAR)

TVarList GLVarList();
