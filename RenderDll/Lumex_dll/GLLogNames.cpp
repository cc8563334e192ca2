// The enumerant names the call log writes. Each kind knows a fixed set; a
// value outside it is "Unknown", even when OpenGL has a name for it.
#include <span>

#include "RenderDll/Lumex_dll/GLLog.h"

namespace
{
// Turns an OpenGL enumerant into its name by searching the table of the kind the caller asks for.
// The kind is needed because values repeat between groups: 0 is GL_POINTS as a primitive but
// GL_ZERO as a blend factor. Each table pairs a value with its spelling, and kKinds selects the
// table by EGLNames value. The tables are constant and the names are string literals, so a
// returned pointer stays valid for the whole run.
struct SGLName
{
  GLenum mnValue;
  const char* mszName;
};

// The # operator takes the argument before macro expansion, so the text is "GL_LESS" and not the
// number behind it.
#define N(value) {value, #value}

constexpr SGLName kAccum[] = {N(GL_ACCUM), N(GL_LOAD), N(GL_RETURN), N(GL_MULT), N(GL_ADD)};

constexpr SGLName kCompare[] = {N(GL_NEVER),    N(GL_LESS),   N(GL_EQUAL),  N(GL_LEQUAL),
                                N(GL_GREATER),  N(GL_NOTEQUAL), N(GL_GEQUAL), N(GL_ALWAYS)};

constexpr SGLName kPrimitive[] = {N(GL_POINTS),         N(GL_LINES),        N(GL_LINE_LOOP), N(GL_LINE_STRIP),
                                  N(GL_TRIANGLES),      N(GL_TRIANGLE_STRIP), N(GL_TRIANGLE_FAN), N(GL_QUADS),
                                  N(GL_QUAD_STRIP),     N(GL_POLYGON)};

constexpr SGLName kBlend[] = {N(GL_ZERO),          N(GL_ONE),
                              N(GL_SRC_COLOR),     N(GL_ONE_MINUS_SRC_COLOR),
                              N(GL_SRC_ALPHA),     N(GL_ONE_MINUS_SRC_ALPHA),
                              N(GL_DST_ALPHA),     N(GL_ONE_MINUS_DST_ALPHA),
                              N(GL_DST_COLOR),     N(GL_ONE_MINUS_DST_COLOR),
                              N(GL_SRC_ALPHA_SATURATE)};

constexpr SGLName kType[] = {N(GL_BYTE),    N(GL_UNSIGNED_BYTE), N(GL_SHORT),   N(GL_UNSIGNED_SHORT),
                             N(GL_INT),     N(GL_UNSIGNED_INT),  N(GL_FLOAT),   N(GL_2_BYTES),
                             N(GL_3_BYTES), N(GL_4_BYTES),       N(GL_DOUBLE)};

constexpr SGLName kFace[] = {N(GL_FRONT), N(GL_BACK), N(GL_FRONT_AND_BACK)};

// The vertex array states are here as well as in kClientState, because glEnable and
// glEnableClientState are looked up in different tables.
constexpr SGLName kCapability[] = {
    N(GL_FOG),          N(GL_LIGHTING),        N(GL_LINE_STIPPLE),        N(GL_POLYGON_STIPPLE),
    N(GL_CULL_FACE),    N(GL_DEPTH_TEST),      N(GL_POINT_SMOOTH),        N(GL_LINE_SMOOTH),
    N(GL_COLOR_MATERIAL), N(GL_STENCIL_TEST),  N(GL_ALPHA_TEST),          N(GL_BLEND),
    N(GL_INDEX_LOGIC_OP), N(GL_DITHER),        N(GL_COLOR_LOGIC_OP),      N(GL_TEXTURE_2D),
    N(GL_TEXTURE_1D),   N(GL_SCISSOR_TEST),    N(GL_CLIP_PLANE0),         N(GL_CLIP_PLANE1),
    N(GL_CLIP_PLANE2),  N(GL_CLIP_PLANE3),     N(GL_CLIP_PLANE4),         N(GL_CLIP_PLANE5),
    N(GL_LIGHT0),       N(GL_LIGHT1),          N(GL_LIGHT2),              N(GL_LIGHT3),
    N(GL_LIGHT4),       N(GL_LIGHT5),          N(GL_LIGHT6),              N(GL_LIGHT7),
    N(GL_VERTEX_ARRAY), N(GL_TEXTURE_COORD_ARRAY), N(GL_COLOR_ARRAY),     N(GL_NORMAL_ARRAY)};

constexpr SGLName kClientState[] = {N(GL_VERTEX_ARRAY), N(GL_NORMAL_ARRAY), N(GL_COLOR_ARRAY),
                                    N(GL_TEXTURE_COORD_ARRAY), N(GL_VERTEX_ARRAY_RANGE_NV)};

constexpr SGLName kMatrixMode[] = {N(GL_MODELVIEW), N(GL_PROJECTION), N(GL_TEXTURE)};

constexpr SGLName kListMode[] = {N(GL_COMPILE), N(GL_COMPILE_AND_EXECUTE)};

constexpr SGLName kStencilOp[] = {N(GL_KEEP), N(GL_ZERO), N(GL_REPLACE), N(GL_INCR), N(GL_DECR)};

constexpr SGLName kTextureUnit[] = {N(GL_TEXTURE0_ARB), N(GL_TEXTURE1_ARB), N(GL_TEXTURE2_ARB),
                                    N(GL_TEXTURE3_ARB)};

constexpr SGLName kFence[] = {N(GL_ALL_COMPLETED_NV)};

#undef N

// Entries are matched to EGLNames by position alone. Swapping two still compiles but gives wrong
// names, and a kind left without an entry gets an empty span, so its values all read "Unknown".
constexpr std::span<const SGLName> kKinds[eGLNamesCount] = {
    kAccum,       kCompare,    kPrimitive, kBlend,    kType,        kFace,  kCapability,
    kClientState, kMatrixMode, kListMode,  kStencilOp, kTextureUnit, kFence,
};
}  // namespace

const char* GLEnumName(EGLNames kind, GLenum value)
{
  // `kind` is used as an index unchecked and must be below eGLNamesCount. GL_LEQUAL as a compare
  // matches the fourth entry; GL_INVERT as a stencil operation matches none and falls through.
  for (const SGLName& name : kKinds[kind])
    if (name.mnValue == value)
      return name.mszName;
  return "Unknown";
}
