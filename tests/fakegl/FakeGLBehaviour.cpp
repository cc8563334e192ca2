/*
 * Answers the OpenGL, WGL and GDI entry points that need a result or a side effect, working on the
 * one shared state that Fake() returns. Setters such as glBindTexture, glClearColor, glPixelStorei
 * and glEnable store into it, and later queries and read-backs answer from it, so a test sees the
 * effect of its earlier calls in order. Texture calls act on the unit chosen last by
 * glActiveTextureARB. The helpers in the unnamed namespace hold what several overloads share: the
 * glGet* number queries go through Query, and the wgl and GDI spellings of a pixel format call end
 * in the same function. Nothing is drawn; read-backs compute their bytes.
 */
#include "FakeGLBehaviour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "FakeGLState.h"

namespace
{
// The texture bound on the active unit (0: none).
GLuint BoundTexture()
{
  // A unit that was never bound has no entry, and find does not add one. After glDeleteTextures an
  // entry may hold 0, which gives the same answer.
  const SFakeState& state = Fake();
  const auto found = state.mBound.find(state.mnActiveUnit);
  return found != state.mBound.end() ? found->second : 0;
}

bool IsMatrix(GLenum pname)
{
  return pname == GL_MODELVIEW_MATRIX || pname == GL_PROJECTION_MATRIX || pname == GL_TEXTURE_MATRIX;
}

// What a glGet* query answers, before conversion to the caller's type.
std::vector<double> Query(GLenum pname)
{
  // The length of the returned list is the number of values Answer writes to the caller, so a
  // branch must return exactly as many as GL defines for its pname: 4 for the viewport, 16 for a
  // matrix. A longer list would overrun the caller's array.
  const SFakeState& state = Fake();
  // The identity reads the same by rows and by columns, so the storage order of the matrix does
  // not matter here.
  if (IsMatrix(pname))
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (pname == GL_VIEWPORT)
    return {double(state.mViewport[0]), double(state.mViewport[1]), double(state.mViewport[2]),
            double(state.mViewport[3])};
  if (pname == GL_COLOR_CLEAR_VALUE)
    return {state.mClearColor[0], state.mClearColor[1], state.mClearColor[2], state.mClearColor[3]};
  // The count and the list below come from the same container, so a caller that sizes its array by
  // the first query has room for the second. With no formats configured, the second writes
  // nothing.
  if (pname == GL_NUM_COMPRESSED_TEXTURE_FORMATS_ARB)
    return {double(state.mCompressedFormats.size())};
  if (pname == GL_COMPRESSED_TEXTURE_FORMATS_ARB)
    return std::vector<double>(state.mCompressedFormats.begin(), state.mCompressedFormats.end());
  if (pname == GL_PACK_ALIGNMENT)
    return {double(state.mnPackAlignment)};
  if (pname == GL_TEXTURE_BINDING_2D)
    return {double(BoundTexture())};
  if (pname == GL_ACTIVE_TEXTURE_ARB)
    return {double(GL_TEXTURE0_ARB + state.mnActiveUnit)};
  if (pname == GL_CLIENT_ACTIVE_TEXTURE_ARB)
    return {double(GL_TEXTURE0_ARB + state.mnClientUnit)};
  // A pname nobody configured still yields one value, 0, so the caller's variable is written and
  // not left uninitialised.
  const auto found = state.mIntegers.find(pname);
  return {found != state.mIntegers.end() ? double(found->second) : 0.0};
}

// Writes the query's values one after another, converted to the caller's type. A double holds any
// 32-bit integer exactly, so GLint and GLdouble callers get integers back unchanged.
template <class T>
void Answer(GLenum pname, T* params)
{
  if (!params)
    return;
  for (double value : Query(pname))
    *params++ = T(value);
}

// Reserves n consecutive names and returns the first. With next at 1 and n = 3 it returns 1 and
// leaves next at 4; a zero or negative n reserves nothing.
GLuint Count(GLuint& next, GLsizei n)
{
  const GLuint first = next;
  next += GLuint(n > 0 ? n : 0);
  return first;
}

// Object names (textures, fences) handed out from one counter, and the test
// of a name against it.
void GenNames(GLuint& next, GLsizei n, GLuint* names)
{
  // The counter moves on even when names is null; only the writing is skipped.
  const GLuint first = Count(next, n);
  for (GLsizei i = 0; names && i < n; i++)
    names[i] = first + GLuint(i);
}

// Name 0 is never an object in OpenGL. Other names count as known once the counter has passed
// them: with next at 4, names 1 to 3 are.
GLboolean IsName(GLuint next, GLuint name)
{
  return name != 0 && name < next;
}

// Bytes per pixel for unsigned-byte data; 0 marks a format glReadPixels does not fill.
int Components(GLenum format)
{
  switch (format)
  {
    case GL_RGB:
    case GL_BGR_EXT:
      return 3;
    case GL_RGBA:
    case GL_BGRA_EXT:
      return 4;
    default:
      return 0;
  }
}

// Clamps to 0..1 before scaling, so the result fits a byte. 0.5 gives 127.5, which lroundf rounds
// away from zero to 128.
uint8_t ColorByte(float value)
{
  const float clamped = value < 0 ? 0 : value > 1 ? 1 : value;
  return uint8_t(lroundf(clamped * 255));
}

// Returns 0, the failure value of ChoosePixelFormat, for a null request or a refused alpha. Apart
// from the alpha bits, the request has no influence on the format returned.
int ChooseFormat(const SGLPixelFormat* request)
{
  const SFakeState& state = Fake();
  if (!request || (state.mbRefuseAlpha && request->mnAlphaBits))
    return 0;
  return state.mnChosen;
}

// As with the Windows function, a null out only asks for the number of formats. Format numbers
// start at 1, and a size too small for the structure is refused before anything is written.
int DescribeFormat(int format, unsigned size, SGLPixelFormat* out)
{
  const SFakeState& state = Fake();
  if (!out)
    return state.mnFormats;
  if (format < 1 || format > state.mnFormats || size < sizeof(SGLPixelFormat))
    return 0;
  *out = state.mFormat;
  return state.mnFormats;
}

// A window takes one pixel format for its life; setting the same one again
// is harmless.
int SetFormat(TGLDeviceContext dc, int format)
{
  SFakeState& state = Fake();
  if (format < 1 || format > state.mnFormats)
    return 0;
  // emplace leaves an existing entry alone, so the first format stays. Setting 1 and then 2 finds
  // the stored 1, compares it with 2 and returns 0; setting 1 again returns 1.
  const auto [at, added] = state.mDcFormats.emplace(reinterpret_cast<uintptr_t>(dc), format);
  return added || at->second == format;
}
}  // namespace

const GLubyte* FakeImpl(TFakeTag<eGLProc_glGetString>, GLenum name)
{
  const auto found = Fake().mStrings.find(name);
  return found != Fake().mStrings.end() ? reinterpret_cast<const GLubyte*>(found->second.c_str()) : nullptr;
}

// Reading takes the error away, so a caller that loops until GL_NO_ERROR ends after one configured
// error.
GLenum FakeImpl(TFakeTag<eGLProc_glGetError>)
{
  const GLenum error = Fake().mnPendingError;
  Fake().mnPendingError = GL_NO_ERROR;
  return error;
}

void FakeImpl(TFakeTag<eGLProc_glGetIntegerv>, GLenum pname, GLint* params) { Answer(pname, params); }
void FakeImpl(TFakeTag<eGLProc_glGetFloatv>, GLenum pname, GLfloat* params) { Answer(pname, params); }
void FakeImpl(TFakeTag<eGLProc_glGetDoublev>, GLenum pname, GLdouble* params) { Answer(pname, params); }

// Does not go through Answer: a plain conversion to GLboolean would cut 0.5 down to 0, while the
// comparison makes any nonzero value GL_TRUE.
void FakeImpl(TFakeTag<eGLProc_glGetBooleanv>, GLenum pname, GLboolean* params)
{
  if (!params)
    return;
  for (double value : Query(pname))
    *params++ = value != 0;
}

// Only the pack alignment is kept, because glReadPixels needs it for its row stride; other
// settings are dropped.
void FakeImpl(TFakeTag<eGLProc_glPixelStorei>, GLenum pname, GLint param)
{
  if (pname == GL_PACK_ALIGNMENT)
    Fake().mnPackAlignment = param;
}

void FakeImpl(TFakeTag<eGLProc_glGenTextures>, GLsizei n, GLuint* textures)
{
  GenNames(Fake().mnNextTexture, n, textures);
}

GLboolean FakeImpl(TFakeTag<eGLProc_glIsTexture>, GLuint texture)
{
  return IsName(Fake().mnNextTexture, texture);
}

GLboolean FakeImpl(TFakeTag<eGLProc_glAreTexturesResident>, GLsizei n, const GLuint*, GLboolean* residences)
{
  for (GLsizei i = 0; residences && i < n; i++)
    residences[i] = GL_TRUE;
  return GL_TRUE;
}

// 0 is how glGenLists reports failure, so an empty or negative range returns it and leaves the
// counter alone.
GLuint FakeImpl(TFakeTag<eGLProc_glGenLists>, GLsizei range)
{
  return range > 0 ? Count(Fake().mnNextList, range) : 0;
}

void FakeImpl(TFakeTag<eGLProc_glClearColor>, GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
  float* color = Fake().mClearColor;
  color[0] = red;
  color[1] = green;
  color[2] = blue;
  color[3] = alpha;
}

void FakeImpl(TFakeTag<eGLProc_glViewport>, GLint x, GLint y, GLsizei width, GLsizei height)
{
  GLint* viewport = Fake().mViewport;
  viewport[0] = x;
  viewport[1] = y;
  viewport[2] = width;
  viewport[3] = height;
}

// Only the pointer is kept. The caller's buffer must stay valid until glRenderMode leaves feedback
// mode, since the values are written then.
void FakeImpl(TFakeTag<eGLProc_glFeedbackBuffer>, GLsizei size, GLenum, GLfloat* buffer)
{
  Fake().mpFeedback = buffer;
  Fake().mnFeedbackSize = size;
}

// Leaving feedback mode hands back the configured values: their count, or
// -1 when they do not fit (or an overflow is configured).
GLint FakeImpl(TFakeTag<eGLProc_glRenderMode>, GLenum mode)
{
  SFakeState& state = Fake();
  // The old mode decides what is returned, so it is read before the new one replaces it.
  const GLenum left = state.mnRenderMode;
  state.mnRenderMode = mode;
  if (left != GL_FEEDBACK)
    return 0;
  // A missing buffer or a size of 0 or less gives no room, which makes the copy below a copy of
  // nothing and keeps it off a null pointer.
  const size_t room = state.mpFeedback && state.mnFeedbackSize > 0 ? size_t(state.mnFeedbackSize) : 0;
  // The copy stops at the buffer's end: 5 configured values and room for 3 write 3, and the
  // shortfall then turns the return value into -1.
  const size_t count = std::min(room, state.mFeedbackValues.size());
  std::copy_n(state.mFeedbackValues.begin(), count, state.mpFeedback);
  if (state.mbFeedbackOverflow || count < state.mFeedbackValues.size())
    return -1;
  return GLint(count);
}

void FakeImpl(TFakeTag<eGLProc_glEnable>, GLenum cap) { Fake().mEnabled.insert(cap); }
void FakeImpl(TFakeTag<eGLProc_glDisable>, GLenum cap) { Fake().mEnabled.erase(cap); }
GLboolean FakeImpl(TFakeTag<eGLProc_glIsEnabled>, GLenum cap) { return Fake().mEnabled.count(cap) != 0; }

// Unsigned-byte colour pixels are the clear colour, rows padded to the pack
// alignment as a driver pads them.
void FakeImpl(TFakeTag<eGLProc_glReadPixels>, GLint, GLint, GLsizei width, GLsizei height, GLenum format,
              GLenum type, GLvoid* pixels)
{
  const int components = Components(format);
  // Unsupported requests leave the caller's buffer untouched. The size check also keeps a negative
  // width or height out of the size_t arithmetic below.
  if (!pixels || !components || type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0)
    return;
  const SFakeState& state = Fake();
  const bool bgr = format == GL_BGR_EXT || format == GL_BGRA_EXT;
  const uint8_t red = ColorByte(state.mClearColor[0]);
  const uint8_t blue = ColorByte(state.mClearColor[2]);
  // Green and alpha keep their places in RGBA and BGRA; only red and blue trade. Three-component
  // formats never reach the fourth byte.
  const uint8_t pixel[4] = {bgr ? blue : red, ColorByte(state.mClearColor[1]), bgr ? red : blue,
                            ColorByte(state.mClearColor[3])};
  const int alignment = state.mnPackAlignment > 0 ? state.mnPackAlignment : 1;
  const size_t rowBytes = size_t(width) * components;
  // Rounds the row up to a multiple of the alignment. Three RGB pixels take 9 bytes, and with
  // alignment 4 that gives (9 + 3) / 4 * 4 = 12.
  const size_t stride = (rowBytes + alignment - 1) / alignment * alignment;
  for (GLsizei y = 0; y < height; y++)
  {
    uint8_t* row = static_cast<uint8_t*>(pixels) + stride * y;
    // Only the pixel bytes are written; the padding at the end of a row keeps what the caller had
    // there.
    for (size_t i = 0; i < rowBytes; i++)
      row[i] = pixel[i % components];
  }
}

void FakeImpl(TFakeTag<eGLProc_glGenFencesNV>, GLsizei n, GLuint* fences)
{
  GenNames(Fake().mnNextFence, n, fences);
}

GLboolean FakeImpl(TFakeTag<eGLProc_glIsFenceNV>, GLuint fence)
{
  return IsName(Fake().mnNextFence, fence);
}

// Fences complete at once unless a test made one busy.
GLboolean FakeImpl(TFakeTag<eGLProc_glTestFenceNV>, GLuint fence)
{
  return Fake().mBusyFences.count(fence) ? GL_FALSE : GL_TRUE;
}

TGLRenderContext FakeImpl(TFakeTag<eGLProc_wglCreateContext>, TGLDeviceContext)
{
  return reinterpret_cast<TGLRenderContext>(Fake().mnNextContext++);
}

TGLRenderContext FakeImpl(TFakeTag<eGLProc_wglCreateLayerContext>, TGLDeviceContext, int)
{
  return reinterpret_cast<TGLRenderContext>(Fake().mnNextContext++);
}

// Deleting the current context also makes it no longer current, so later wglGetCurrentContext and
// wglGetCurrentDC calls return null. Only a null handle is reported as failure.
int FakeImpl(TFakeTag<eGLProc_wglDeleteContext>, TGLRenderContext rc)
{
  SFakeState& state = Fake();
  if (rc && rc == state.mpCurrentRc)
  {
    state.mpCurrentRc = nullptr;
    state.mpCurrentDc = nullptr;
  }
  return rc != nullptr;
}

// A null context releases the current one, and the device context passed with it is then ignored.
int FakeImpl(TFakeTag<eGLProc_wglMakeCurrent>, TGLDeviceContext dc, TGLRenderContext rc)
{
  Fake().mpCurrentRc = rc;
  Fake().mpCurrentDc = rc ? dc : nullptr;
  return 1;
}

TGLRenderContext FakeImpl(TFakeTag<eGLProc_wglGetCurrentContext>) { return Fake().mpCurrentRc; }
TGLDeviceContext FakeImpl(TFakeTag<eGLProc_wglGetCurrentDC>) { return Fake().mpCurrentDc; }

void* FakeImpl(TFakeTag<eGLProc_wglGetProcAddress>, const char* name)
{
  // The missing list is asked first, so a test can hide a function that the extension table does
  // contain.
  if (!name || Fake().mMissing.count(name))
    return nullptr;
  return FakeExtensionProc(name);
}

int FakeImpl(TFakeTag<eGLProc_wglChoosePixelFormat>, TGLDeviceContext, const SGLPixelFormat* format)
{
  return ChooseFormat(format);
}

int FakeImpl(TFakeTag<eGLProc_ChoosePixelFormat>, TGLDeviceContext, const SGLPixelFormat* format)
{
  return ChooseFormat(format);
}

int FakeImpl(TFakeTag<eGLProc_wglDescribePixelFormat>, TGLDeviceContext, int format, unsigned size,
             SGLPixelFormat* out)
{
  return DescribeFormat(format, size, out);
}

int FakeImpl(TFakeTag<eGLProc_DescribePixelFormat>, TGLDeviceContext, int format, unsigned size,
             SGLPixelFormat* out)
{
  return DescribeFormat(format, size, out);
}

int FakeImpl(TFakeTag<eGLProc_wglSetPixelFormat>, TGLDeviceContext dc, int format, const SGLPixelFormat*)
{
  return SetFormat(dc, format);
}

int FakeImpl(TFakeTag<eGLProc_SetPixelFormat>, TGLDeviceContext dc, int format, const SGLPixelFormat*)
{
  return SetFormat(dc, format);
}

int FakeImpl(TFakeTag<eGLProc_GetPixelFormat>, TGLDeviceContext dc)
{
  const auto found = Fake().mDcFormats.find(reinterpret_cast<uintptr_t>(dc));
  return found != Fake().mDcFormats.end() ? found->second : 0;
}

int FakeImpl(TFakeTag<eGLProc_wglSwapBuffers>, TGLDeviceContext) { return 1; }
int FakeImpl(TFakeTag<eGLProc_SwapBuffers>, TGLDeviceContext) { return 1; }
int FakeImpl(TFakeTag<eGLProc_wglShareLists>, TGLRenderContext, TGLRenderContext) { return 1; }
int FakeImpl(TFakeTag<eGLProc_wglCopyContext>, TGLRenderContext, TGLRenderContext, unsigned) { return 1; }
int FakeImpl(TFakeTag<eGLProc_wglSwapIntervalEXT>, int) { return 1; }

void* FakeImpl(TFakeTag<eGLProc_wglAllocateMemoryNV>, GLsizei size, GLfloat, GLfloat, GLfloat)
{
  // The limit applies to each block, not to the total: with 1000 set, 1000 bytes succeed and 1001
  // fail, however many blocks are live.
  const long limit = Fake().mnMaxAgpBytes;
  if (size <= 0 || (limit > 0 && size > limit))
    return nullptr;
  return malloc(size_t(size));
}

// Pairs with the malloc in wglAllocateMemoryNV; a null pointer does nothing.
void FakeImpl(TFakeTag<eGLProc_wglFreeMemoryNV>, void* pointer)
{
  free(pointer);
}

// Stores the unit as an index from 0, so GL_TEXTURE0_ARB + 1 becomes 1. Query adds the base again
// when asked.
void FakeImpl(TFakeTag<eGLProc_glActiveTextureARB>, GLenum texture)
{
  Fake().mnActiveUnit = int(texture - GL_TEXTURE0_ARB);
}

void FakeImpl(TFakeTag<eGLProc_glClientActiveTextureARB>, GLenum texture)
{
  Fake().mnClientUnit = int(texture - GL_TEXTURE0_ARB);
}

void FakeImpl(TFakeTag<eGLProc_glBindTexture>, GLenum target, GLuint texture)
{
  if (target == GL_TEXTURE_2D)
    Fake().mBound[Fake().mnActiveUnit] = texture;
}

// A deleted texture is unbound from every unit, as a driver does.
void FakeImpl(TFakeTag<eGLProc_glDeleteTextures>, GLsizei n, const GLuint* textures)
{
  SFakeState& state = Fake();
  for (GLsizei i = 0; textures && i < n; i++)
  {
    // The recorded size goes too, so glGetTexImage finds nothing to write for this name
    // afterwards.
    state.mTexSizes.erase(textures[i]);
    // The binding is a reference, so assigning to bound changes the map. Entries are zeroed rather
    // than erased, which keeps the loop's iteration valid.
    for (auto& [unit, bound] : state.mBound)
      if (bound == textures[i])
        bound = 0;
  }
}

void FakeImpl(TFakeTag<eGLProc_glTexImage2D>, GLenum target, GLint level, GLint, GLsizei width, GLsizei height,
              GLint, GLenum, GLenum, const GLvoid*)
{
  // The size belongs to the texture bound at this moment, so glBindTexture must come first. The
  // pixels themselves are not kept.
  if (target == GL_TEXTURE_2D && level == 0)
    Fake().mTexSizes[BoundTexture()] = {width, height};
}

// The bound texture's level 0 as RGBA bytes: every texel holds the texture's
// name (low byte first), so a reader sees which texture it read.
void FakeImpl(TFakeTag<eGLProc_glGetTexImage>, GLenum target, GLint level, GLenum format, GLenum type,
              GLvoid* pixels)
{
  const GLuint name = BoundTexture();
  const auto size = Fake().mTexSizes.find(name);
  if (target != GL_TEXTURE_2D || level != 0 || format != GL_RGBA || type != GL_UNSIGNED_BYTE || !pixels ||
      size == Fake().mTexSizes.end())
    return;
  uint8_t* out = static_cast<uint8_t*>(pixels);
  // Texels follow one another without row padding. Name 258 (0x0102) is written as the bytes 2, 1,
  // 0, 0 in each texel.
  for (size_t i = 0; i < size_t(size->second.first) * size_t(size->second.second); i++)
    for (int k = 0; k < 4; k++)
      out[i * 4 + size_t(k)] = uint8_t(name >> (8 * k));
}

void FakeImpl(TFakeTag<eGLProc_glTexEnvi>, GLenum target, GLenum pname, GLint param)
{
  if (target == GL_TEXTURE_ENV && pname == GL_TEXTURE_ENV_MODE)
    Fake().mEnvModes[Fake().mnActiveUnit] = param;
}

void FakeImpl(TFakeTag<eGLProc_glGetTexEnviv>, GLenum target, GLenum pname, GLint* params)
{
  if (target != GL_TEXTURE_ENV || pname != GL_TEXTURE_ENV_MODE || !params)
    return;
  // A unit whose mode was never set answers GL_MODULATE, the initial mode in OpenGL.
  const auto found = Fake().mEnvModes.find(Fake().mnActiveUnit);
  *params = found != Fake().mEnvModes.end() ? found->second : GLint(GL_MODULATE);
}
