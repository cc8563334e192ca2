// One wrapper per entry point, expanded from the list: it writes its line to
// the log and calls the driver's function from the saved table. Most lines
// are the function name alone; the entry points of TAVRO_GL_LOG_FORMATTED
// write their arguments through GLLogArgs below.
#include <cstring>

#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLLog.h"

namespace
{
// Puts a logging layer between the callers of gGL and the driver. Installing copies gGL into a
// saved table and then points each bound entry at its generated wrapper. A wrapped call builds a
// TLogLine, which writes either the formatted arguments or the bare name, a choice made at compile
// time, and then calls the saved pointer with the same arguments. Removing copies the saved table
// back. The wrappers read that table on each call, so it must stay filled for as long as gGL
// points at them.
SGLProcs gGLSaved;
// True while gGL holds wrappers and gGLSaved holds the driver's pointers.
bool gbInstalled;
// Not owned. It stays set after removal, and the next install overwrites it.
CRender3D* gpTarget;

// The entry points whose lines carry their arguments.
#define TAVRO_GL_LOG_FORMATTED(X)                                                                                   \
  X(glAccum) X(glAlphaFunc) X(glArrayElement) X(glCallList) X(glClear) X(glClearDepth) X(glStencilMask) X(glBegin) \
  X(glCullFace) X(glDepthFunc) X(glEnable) X(glDisable) X(glEnableClientState) X(glDisableClientState)             \
  X(glMatrixMode) X(glActiveTextureARB) X(glClientActiveTextureARB) X(glBindTexture) X(glBlendFunc)                \
  X(glClearAccum) X(glClearColor) X(glColor4f) X(glColor3f) X(glNormal3d) X(glNormal3f) X(glScaled) X(glScalef)     \
  X(glColorMask) X(glScissor) X(glViewport) X(glColorPointer) X(glTexCoordPointer) X(glVertexPointer)              \
  X(glNormalPointer) X(glDrawElements) X(glDeleteTextures) X(glDepthMask) X(wglSwapIntervalEXT) X(glFinishFenceNV) \
  X(glDepthRange) X(glPolygonOffset) X(glTexCoord2f) X(glNewList) X(glSetFenceNV) X(glStencilFunc) X(glStencilOp)  \
  X(glLockArraysEXT)

// False unless the list below marks the entry point. A listed name without a GLLogArgs overload
// does not compile; an overload whose name is not listed is never chosen, and the line is the name
// alone.
template <EGLProc P>
constexpr bool kFormatted = false;
#define TAVRO_GL_MARK_FORMATTED(name) \
  template <>                         \
  constexpr bool kFormatted<eGLProc_##name> = true;
// These specialisations must come before TLogLine is instantiated for the same entry points.
TAVRO_GL_LOG_FORMATTED(TAVRO_GL_MARK_FORMATTED)
#undef TAVRO_GL_MARK_FORMATTED

#define TAVRO_GL_COUNT(name) +1
static_assert(0 TAVRO_GL_LOG_FORMATTED(TAVRO_GL_COUNT) == 47, "47 lines carry arguments");
// The two counts add up to 426 entry points. Adding a formatter for an existing one raises 47 and
// lowers 379; a new entry point without one raises 379.
static_assert(eGLProcCount - (0 TAVRO_GL_LOG_FORMATTED(TAVRO_GL_COUNT)) == 379, "379 lines are the name alone");
#undef TAVRO_GL_COUNT

// "0x%x" was written with float and double arguments, which gives whatever
// sits in the integer registers. The text stays; the value is the bit pattern
// of the number as a 32-bit float.
unsigned FloatBits(double value)
{
  // A double is narrowed first, so a depth of 1.0 prints as 0x3f800000 and 0.5 as 0x3f000000.
  // memcpy reads the bits without breaking the aliasing rules.
  const float single = float(value);
  unsigned bits;
  memcpy(&bits, &single, sizeof bits);
  return bits;
}

// The arguments go on through C varargs, where float becomes double and GLboolean becomes int.
// Each caller must match its conversions to those promoted types.
template <class... A>
void Line(const char* fmt, A... args)
{
  GLLogPrintf(gpTarget, fmt, args...);
}

void Hex(const char* n, unsigned value)
{
  Line("%s (0x%x)\n", n, value);
}

// A value outside the kind is logged as "Unknown" and its number is lost.
void Named(const char* n, EGLNames kind, GLenum value)
{
  Line("%s (%s)\n", n, GLEnumName(kind, value));
}

void Ints(const char* n, int a, int b, int c, int d)
{
  Line("%s (%d, %d, %d, %d)\n", n, a, b, c, d);
}

// The overloads are told apart by argument count. glDepthRange(0, 1) gives "glDepthRange
// (0.000000, 1.000000)".
void Floats(const char* n, double a, double b)
{
  Line("%s (%f, %f)\n", n, a, b);
}

void Floats(const char* n, double a, double b, double c)
{
  Line("%s (%f, %f, %f)\n", n, a, b, c);
}

void Floats(const char* n, double a, double b, double c, double d)
{
  Line("%s (%f, %f, %f, %f)\n", n, a, b, c, d);
}

// The address is not logged; the word MEM takes its place.
void ArrayPointer(const char* n, GLint size, GLenum type, GLsizei stride)
{
  Line("%s (%d, %s, %d, MEM)\n", n, size, GLEnumName(eGLNamesType, type), stride);
}

// An empty tag type per entry point. It keeps the overloads distinct where the other parameters
// are the same, as with glEnable and glDisable.
template <EGLProc P>
using T = TGLProcTag<P>;

// clang-format off
void GLLogArgs(T<eGLProc_glAccum>, const char* n, GLenum op, GLfloat value) { Line("%s (%s, %f)\n", n, GLEnumName(eGLNamesAccum, op), value); }
// glAlphaFunc(GL_GREATER, 0.5f) gives "glAlphaFunc (GL_GREATER, 0x3f000000)".
void GLLogArgs(T<eGLProc_glAlphaFunc>, const char* n, GLenum func, GLclampf ref) { Line("%s (%s, 0x%x)\n", n, GLEnumName(eGLNamesCompare, func), FloatBits(ref)); }
// The cast makes a negative index print as its two's complement, so -1 is 0xffffffff.
void GLLogArgs(T<eGLProc_glArrayElement>, const char* n, GLint i) { Hex(n, unsigned(i)); }
void GLLogArgs(T<eGLProc_glCallList>, const char* n, GLuint list) { Hex(n, list); }
void GLLogArgs(T<eGLProc_glClear>, const char* n, GLbitfield mask) { Hex(n, mask); }
void GLLogArgs(T<eGLProc_glClearDepth>, const char* n, GLclampd depth) { Hex(n, FloatBits(depth)); }
void GLLogArgs(T<eGLProc_glStencilMask>, const char* n, GLuint mask) { Hex(n, mask); }
void GLLogArgs(T<eGLProc_glBegin>, const char* n, GLenum mode) { Named(n, eGLNamesPrimitive, mode); }
void GLLogArgs(T<eGLProc_glCullFace>, const char* n, GLenum mode) { Named(n, eGLNamesFace, mode); }
void GLLogArgs(T<eGLProc_glDepthFunc>, const char* n, GLenum func) { Named(n, eGLNamesCompare, func); }
void GLLogArgs(T<eGLProc_glEnable>, const char* n, GLenum cap) { Named(n, eGLNamesCapability, cap); }
void GLLogArgs(T<eGLProc_glDisable>, const char* n, GLenum cap) { Named(n, eGLNamesCapability, cap); }
// The client-state table knows GL_VERTEX_ARRAY_RANGE_NV, which the glEnable table does not.
void GLLogArgs(T<eGLProc_glEnableClientState>, const char* n, GLenum cap) { Named(n, eGLNamesClientState, cap); }
void GLLogArgs(T<eGLProc_glDisableClientState>, const char* n, GLenum cap) { Named(n, eGLNamesClientState, cap); }
void GLLogArgs(T<eGLProc_glMatrixMode>, const char* n, GLenum mode) { Named(n, eGLNamesMatrixMode, mode); }
void GLLogArgs(T<eGLProc_glActiveTextureARB>, const char* n, GLenum unit) { Named(n, eGLNamesTextureUnit, unit); }
void GLLogArgs(T<eGLProc_glClientActiveTextureARB>, const char* n, GLenum unit) { Named(n, eGLNamesTextureUnit, unit); }
// Both values are in hex: GL_TEXTURE_2D with texture 10 gives "(0xde1, 0xa)".
void GLLogArgs(T<eGLProc_glBindTexture>, const char* n, GLenum target, GLuint texture) { Line("%s (0x%x, 0x%x)\n", n, target, texture); }
// GLEnumName returns literals, not a shared buffer, so several results can be used in one line.
void GLLogArgs(T<eGLProc_glBlendFunc>, const char* n, GLenum src, GLenum dst) { Line("%s (%s, %s)\n", n, GLEnumName(eGLNamesBlend, src), GLEnumName(eGLNamesBlend, dst)); }
void GLLogArgs(T<eGLProc_glClearAccum>, const char* n, GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Floats(n, r, g, b, a); }
void GLLogArgs(T<eGLProc_glClearColor>, const char* n, GLclampf r, GLclampf g, GLclampf b, GLclampf a) { Floats(n, r, g, b, a); }
void GLLogArgs(T<eGLProc_glColor4f>, const char* n, GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Floats(n, r, g, b, a); }
void GLLogArgs(T<eGLProc_glColor3f>, const char* n, GLfloat r, GLfloat g, GLfloat b) { Floats(n, r, g, b); }
void GLLogArgs(T<eGLProc_glNormal3d>, const char* n, GLdouble x, GLdouble y, GLdouble z) { Floats(n, x, y, z); }
void GLLogArgs(T<eGLProc_glNormal3f>, const char* n, GLfloat x, GLfloat y, GLfloat z) { Floats(n, x, y, z); }
void GLLogArgs(T<eGLProc_glScaled>, const char* n, GLdouble x, GLdouble y, GLdouble z) { Floats(n, x, y, z); }
void GLLogArgs(T<eGLProc_glScalef>, const char* n, GLfloat x, GLfloat y, GLfloat z) { Floats(n, x, y, z); }
void GLLogArgs(T<eGLProc_glColorMask>, const char* n, GLboolean r, GLboolean g, GLboolean b, GLboolean a) { Ints(n, r, g, b, a); }
void GLLogArgs(T<eGLProc_glScissor>, const char* n, GLint x, GLint y, GLsizei w, GLsizei h) { Ints(n, x, y, w, h); }
void GLLogArgs(T<eGLProc_glViewport>, const char* n, GLint x, GLint y, GLsizei w, GLsizei h) { Ints(n, x, y, w, h); }
void GLLogArgs(T<eGLProc_glColorPointer>, const char* n, GLint size, GLenum type, GLsizei stride, const GLvoid*) { ArrayPointer(n, size, type, stride); }
void GLLogArgs(T<eGLProc_glTexCoordPointer>, const char* n, GLint size, GLenum type, GLsizei stride, const GLvoid*) { ArrayPointer(n, size, type, stride); }
void GLLogArgs(T<eGLProc_glVertexPointer>, const char* n, GLint size, GLenum type, GLsizei stride, const GLvoid*) { ArrayPointer(n, size, type, stride); }
// glNormalPointer has no size argument, as normals have three components, so ArrayPointer does not
// fit.
void GLLogArgs(T<eGLProc_glNormalPointer>, const char* n, GLenum type, GLsizei stride, const GLvoid*) { Line("%s (%s, %d, MEM)\n", n, GLEnumName(eGLNamesType, type), stride); }
void GLLogArgs(T<eGLProc_glDrawElements>, const char* n, GLenum mode, GLsizei count, GLenum type, const GLvoid*) { Line("%s (%s, %d, %s, MEM)\n", n, GLEnumName(eGLNamesPrimitive, mode), count, GLEnumName(eGLNamesType, type)); }
// Just the count is logged; the array of names is not read.
void GLLogArgs(T<eGLProc_glDeleteTextures>, const char* n, GLsizei count, const GLuint*) { Line("%s (%d, MEM)\n", n, count); }
void GLLogArgs(T<eGLProc_glDepthMask>, const char* n, GLboolean flag) { Line("%s (%d)\n", n, flag); }
void GLLogArgs(T<eGLProc_wglSwapIntervalEXT>, const char* n, int interval) { Line("%s (%d)\n", n, interval); }
// The cast matches %d, so a fence above INT_MAX would print as negative.
void GLLogArgs(T<eGLProc_glFinishFenceNV>, const char* n, GLuint fence) { Line("%s (%d)\n", n, int(fence)); }
void GLLogArgs(T<eGLProc_glDepthRange>, const char* n, GLclampd zNear, GLclampd zFar) { Floats(n, zNear, zFar); }
void GLLogArgs(T<eGLProc_glPolygonOffset>, const char* n, GLfloat factor, GLfloat units) { Floats(n, factor, units); }
void GLLogArgs(T<eGLProc_glTexCoord2f>, const char* n, GLfloat s, GLfloat t) { Floats(n, s, t); }
void GLLogArgs(T<eGLProc_glNewList>, const char* n, GLuint list, GLenum mode) { Line("%s (%d, %s)\n", n, int(list), GLEnumName(eGLNamesListMode, mode)); }
void GLLogArgs(T<eGLProc_glSetFenceNV>, const char* n, GLuint fence, GLenum condition) { Line("%s (%d, %s)\n", n, int(fence), GLEnumName(eGLNamesFence, condition)); }
// The reference value is decimal and the mask hex, as in "(GL_ALWAYS, 1, 0xff)".
void GLLogArgs(T<eGLProc_glStencilFunc>, const char* n, GLenum func, GLint ref, GLuint mask) { Line("%s (%s, %d, 0x%x)\n", n, GLEnumName(eGLNamesCompare, func), ref, mask); }
void GLLogArgs(T<eGLProc_glStencilOp>, const char* n, GLenum fail, GLenum zfail, GLenum zpass) { Line("%s (%s, %s, %s)\n", n, GLEnumName(eGLNamesStencilOp, fail), GLEnumName(eGLNamesStencilOp, zfail), GLEnumName(eGLNamesStencilOp, zpass)); }
void GLLogArgs(T<eGLProc_glLockArraysEXT>, const char* n, GLint first, GLsizei count) { Line("%s (%d, %d)\n", n, first, count); }
// clang-format on

// The line of entry point P.
template <EGLProc P>
struct TLogLine
{
  const char* mszName;

  // The branch not taken is discarded at compile time, so the entry points logged by name alone
  // need no GLLogArgs overload.
  template <class... A>
  void operator()(A... args) const
  {
    if constexpr (kFormatted<P>)
      GLLogArgs(TGLProcTag<P>{}, mszName, args...);
    else
      Line("%s\n", mszName);
  }
};

// `args` is a parenthesised list, so placing it after an object or pointer makes a call. For
// glCullFace this gives TLogLine<eGLProc_glCullFace>{"glCullFace"} (mode), then return
// gGLSaved.glCullFace (mode); returning a void call is legal C++. The line is written before the
// driver runs. TAVRO_GLAPI must match the driver's calling convention, since the wrapper's address
// replaces the driver's in gGL.
#define TAVRO_GL_WRAPPER(ret, name, params, args, feature) \
  ret TAVRO_GLAPI Wrap_##name params                       \
  {                                                        \
    TLogLine<eGLProc_##name>{#name} args;                  \
    return gGLSaved.name args;                             \
  }
// kWrappers below is filled from this same list, and its order has to match EGLProc because it is
// indexed by that enum.
TAVRO_GL_FUNCS(TAVRO_GL_WRAPPER)
#undef TAVRO_GL_WRAPPER

#define TAVRO_GL_WRAPPER_ADDRESS(ret, name, params, args, feature) reinterpret_cast<void*>(&Wrap_##name),
void* const kWrappers[eGLProcCount] = {TAVRO_GL_FUNCS(TAVRO_GL_WRAPPER_ADDRESS)};
#undef TAVRO_GL_WRAPPER_ADDRESS
}  // namespace

void GLLogInstall(CRender3D* renderer)
{
  gpTarget = renderer;
  // Saving again at this point would copy the wrappers into gGLSaved, and each wrapper would then
  // call itself without end.
  if (gbInstalled)
    return;
  // The copy has to come before the loop, which overwrites the pointers being saved. Null entries
  // are skipped there, so a wrapper never has a null driver pointer to call.
  gGLSaved = gGL;
  for (int p = 0; p < eGLProcCount; p++)
    if (GLGetProc(gGL, EGLProc(p)))
      GLSetProc(gGL, EGLProc(p), kWrappers[p]);
  gbInstalled = true;
}

void GLLogRemove()
{
  if (!gbInstalled)
    return;
  // The whole table is restored, so a pointer written straight into gGL while the wrappers were
  // installed is lost.
  gGL = gGLSaved;
  gGLSaved = SGLProcs{};
  gbInstalled = false;
}

bool GLLogInstalled()
{
  return gbInstalled;
}

// `proc` indexes the table unchecked and must be below eGLProcCount. A wrapper is returned even
// for an entry point that is not bound.
void* GLLogWrapper(EGLProc proc)
{
  return kWrappers[proc];
}

// The reference is to the live table, whose contents are cleared by GLLogRemove.
const SGLProcs& GLLogSavedProcs()
{
  return gGLSaved;
}
