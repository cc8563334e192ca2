// Direct 2D drawing between mfSet2D and the end of the frame: clears, points,
// line strips, pictures, and reading the frame back. Each call draws at once,
// outside the render buffer, in pixel coordinates from the top left.
#include <cstring>

#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Common/Textures/TextureTable.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

namespace
{
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Bit value 1 asks for ordinary alpha blending; anything else is a state word
// drawn without the depth test.
int StateOf2DFlags(int flags)
{
  return (flags & 1) ? kState2D : (flags | kStateNoDepthTest);
}

void SetColor(const float* color)
{
  if (!color)
    color = kWhite;
  gGL.glColor4f(color[0], color[1], color[2], color[3]);
}

void DrawVertices(GLenum primitive, const float* points, int count)
{
  gGL.glBegin(primitive);
  for (int i = 0; points && i < count; i++)
    gGL.glVertex3f(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
  gGL.glEnd();
}

// One screen rectangle, texture corners (s0, t0) at the top left and (s1, t1)
// at the bottom right.
void DrawRect(int x, int y, int width, int height, float s0, float t0, float s1, float t1)
{
  gGL.glBegin(GL_QUADS);
  gGL.glTexCoord2f(s0, t0);
  gGL.glVertex2i(x, y);
  gGL.glTexCoord2f(s1, t0);
  gGL.glVertex2i(x + width, y);
  gGL.glTexCoord2f(s1, t1);
  gGL.glVertex2i(x + width, y + height);
  gGL.glTexCoord2f(s0, t1);
  gGL.glVertex2i(x, y + height);
  gGL.glEnd();
}
}  // namespace

void GLFlipRows(uint8_t* pixels, int rowBytes, int height)
{
  uint8_t swap[256];
  for (int top = 0, bottom = height - 1; top < bottom; top++, bottom--)
  {
    uint8_t* a = pixels + size_t(top) * rowBytes;
    uint8_t* b = pixels + size_t(bottom) * rowBytes;
    for (int done = 0; done < rowBytes; done += int(sizeof swap))
    {
      const size_t n = size_t(rowBytes - done) < sizeof swap ? size_t(rowBytes - done) : sizeof swap;
      memcpy(swap, a + done, n);
      memcpy(a + done, b + done, n);
      memcpy(b + done, swap, n);
    }
  }
}

void CRender3DOpenGL::mfClearScreen(float r, float g, float b, float a, int flags)
{
  if (!GLDriverBound())
    return;
  gGL.glClearColor(r, g, b, a);
  GLbitfield bits = 0;
  if (flags & 1)
    bits |= GL_COLOR_BUFFER_BIT;
  if (flags & 2)
    bits |= GL_DEPTH_BUFFER_BIT;
  if (!bits)
    return;
  // The driver clears no depth while depth writes are off, as they are in
  // the 2D state; they are opened for the clear only, so the cache holds.
  const bool maskDepth = (bits & GL_DEPTH_BUFFER_BIT) && !(mnCurState & kStateDepthWrite);
  if (maskDepth)
    gGL.glDepthMask(GL_TRUE);
  gGL.glClear(bits);
  if (maskDepth)
    gGL.glDepthMask(GL_FALSE);
}

// The hardware ramp shows the frame through the curve; the copy gets the
// same curve so it looks as the screen did.
void CRender3DOpenGL::mfReadPixels(uint8_t* buffer)
{
  if (!GLDriverBound() || !buffer || mnWidth <= 0 || mnHeight <= 0)
    return;
  gGL.glReadPixels(0, 0, mnWidth, mnHeight, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
  GLFlipRows(buffer, mnWidth * 4, mnHeight);
  if (mbHWGamma)
  {
    for (uint8_t* pixel = buffer; pixel < buffer + size_t(mnWidth) * mnHeight * 4; pixel += 4)
      for (int c = 0; c < 3; c++)
        pixel[c] = mGammaTable[mGammaTable2[pixel[c]]];
  }
}

void CRender3DOpenGL::mfDrawPoints(const float* points, int count, const float* color, int state)
{
  if (!GLDriverBound())
    return;
  mfState(StateOf2DFlags(state));
  SetColor(color);
  DrawVertices(GL_POINTS, points, count);
}

void CRender3DOpenGL::mfDrawLineStrip(const float* points, int count, const float* color, int state)
{
  if (!GLDriverBound())
    return;
  mfState(StateOf2DFlags(state));
  SetColor(color);
  DrawVertices(GL_LINE_STRIP, points, count);
}

namespace
{
// Binds on the current unit through the cache of bound textures.
void BindForDraw(CRender3D* renderer, STexture* tex)
{
  GLTexBind(renderer, tex);
}

// Pictures leave no texture bound, whatever the cache believed was bound.
void UnbindAfterDraw(CRender3D* renderer)
{
  GLTexBindName(renderer, 0);
}

void DrawWholePicture(int x, int y, int width, int height)
{
  gGL.glBegin(GL_QUADS);
  gGL.glTexCoord2i(0, 0);
  gGL.glVertex2i(x, y);
  gGL.glTexCoord2i(1, 0);
  gGL.glVertex2i(x + width, y);
  gGL.glTexCoord2i(1, 1);
  gGL.glVertex2i(x + width, y + height);
  gGL.glTexCoord2i(0, 1);
  gGL.glVertex2i(x, y + height);
  gGL.glEnd();
}
}  // namespace

int CRender3DOpenGL::mfDrawPicForTex(STexture* tex, int x, int y, int width, int height, int flags)
{
  if (!GLDriverBound())
    return 0;
  mfState(StateOf2DFlags(flags));
  BindForDraw(this, tex);
  DrawWholePicture(x, y, width, height);
  UnbindAfterDraw(this);
  return 1;
}

// Whatever the caller bound is drawn.
int CRender3DOpenGL::mfDrawPicForTex(int x, int y, int width, int height, int flags)
{
  if (!GLDriverBound())
    return 0;
  mfState(StateOf2DFlags(flags));
  DrawWholePicture(x, y, width, height);
  UnbindAfterDraw(this);
  return 1;
}

// Rectangles are x, y, width, height in ints; a negative source width or
// height takes the texture's for this draw. The caller's source record is
// read only: the host may pass a record it shares or keeps constant.
int CRender3DOpenGL::mfDrawPartialPicForTex(STexture* tex, const int* dst, const int* src, const float* color,
                                            int flags)
{
  if (!GLDriverBound() || !tex || !dst || !src || tex->mnWidth <= 0 || tex->mnHeight <= 0)
    return 0;
  BindForDraw(this, tex);
  const float srcWidth = float(src[2] < 0 ? tex->mnWidth : src[2]);
  const float srcHeight = float(src[3] < 0 ? tex->mnHeight : src[3]);
  const float s0 = float(src[0]) / tex->mnWidth;
  const float t0 = float(src[1]) / tex->mnHeight;
  const float s1 = (float(src[0]) + srcWidth) / tex->mnWidth;
  const float t1 = (float(src[1]) + srcHeight) / tex->mnHeight;
  const bool word = flags < 0 || flags > 3;
  mfState(word ? flags : ((flags & 1) ? kState2D : kStateNoDepthTest));
  SetColor((word || (flags & 2)) ? color : kWhite);
  DrawRect(dst[0], dst[1], dst[2], dst[3], s0, t0, s1, t1);
  UnbindAfterDraw(this);
  if (flags & 2)
    SetColor(kWhite);
  return 1;
}

// Pictures by name load once as default textures: they survive a resource
// release and are never halved.
int CRender3DOpenGL::mfDrawPicForName(const char* name, int x, int y, int width, int height, int flags)
{
  if (!name)
    return 0;
  return mfDrawPicForTex(GL_LoadTexture(name, kTexPictureFlags, 0, -1, 0), x, y, width, height, flags);
}

int CRender3DOpenGL::mfDrawPicForNum(int num, int x, int y, int width, int height, int flags)
{
  STexture* tex = TextureForNum(num);
  return tex ? mfDrawPicForTex(tex, x, y, width, height, flags) : 0;
}

int CRender3DOpenGL::mfDrawPartialPicForNum(int num, const int* dst, const int* src, const float* color, int flags)
{
  STexture* tex = TextureForNum(num);
  return tex ? mfDrawPartialPicForTex(tex, dst, src, color, flags) : 0;
}
