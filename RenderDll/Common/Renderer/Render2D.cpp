// Effectors drawn on the screen: each draw queues a rectangle in the 2D
// polygon list, drawn when the items are flushed.
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Poly2D.h"
#include "RenderDll/Common/Renderer/Render3D.h"

namespace
{
constexpr int kEffectorClassPicture = 5;

uint8_t ColorByte(float value)
{
  if (!(value > 0.0f))  // NaN too
    return 0;
  if (value >= 1.0f)
    return 255;
  return (uint8_t)(value * 255.0f + 0.5f);
}

struct SRect
{
  float mfX0, mfY0, mfX1, mfY1;
};

// A screen rectangle, corners clockwise from the top left, with the texture
// rectangle `st` on it; no colour means opaque white.
void MakeQuad(SPolyVert* quad, const SRect& xy, const SRect& st, const float* color)
{
  static const bool kRight[4] = {false, true, true, false};
  static const bool kBottom[4] = {false, false, true, true};
  for (int i = 0; i < 4; i++)
  {
    SPolyVert& v = quad[i];
    v.mfX = kRight[i] ? xy.mfX1 : xy.mfX0;
    v.mfY = kBottom[i] ? xy.mfY1 : xy.mfY0;
    v.mfZ = 0;
    v.mfS = kRight[i] ? st.mfX1 : st.mfX0;
    v.mfT = kBottom[i] ? st.mfY1 : st.mfY0;
    for (int c = 0; c < 4; c++)
      v.mColor[c] = color ? ColorByte(color[c]) : 255;
  }
}
}  // namespace

int CRender3D::mfDrawEfForName(const char* name, float x, float y, float width, float height,
                               const float* color)
{
  return mfDrawEf(mfForName(name, -1, kEffectorClassPicture, 0), x, y, width, height, color);
}

int CRender3D::mfDrawEfForNum(int num, float x, float y, float width, float height, const float* color)
{
  return mfDrawEf(EffectorForNum(num), x, y, width, height, color);
}

int CRender3D::mfDrawEf(CEffector* ef, float x, float y, float width, float height, const float* color)
{
  TGUARD("CRender3D::mfDrawEf")
  if (!ef)
    return 0;
  SPolyVert quad[4];
  MakeQuad(quad, {x, y, x + width, y + height}, {0, 0, 1, 1}, color);
  mfAddPoly(ef->mnSlot, 4, quad);
  return 1;
  TUNGUARD
}

int CRender3D::mfDrawPartialEfForName(const char* name, float x, float y, const float* src, const float* color,
                                      float scaleX, float scaleY)
{
  return mfDrawPartialEf(mfForName(name, -1, kEffectorClassPicture, 0), x, y, src, color, scaleX, scaleY);
}

int CRender3D::mfDrawPartialEfForNum(int num, float x, float y, const float* src, const float* color,
                                     float scaleX, float scaleY)
{
  return mfDrawPartialEf(EffectorForNum(num), x, y, src, color, scaleX, scaleY);
}

// `src` is the part of the effector's image in pixels (x, y, width, height);
// it is drawn at (x, y) scaled by the two factors.
int CRender3D::mfDrawPartialEf(CEffector* ef, float x, float y, const float* src, const float* color,
                               float scaleX, float scaleY)
{
  if (!ef || !src)
    return 0;
  int imageWidth = 0, imageHeight = 0;
  EffectorImageSizeOrDefault(ef, &imageWidth, &imageHeight);
  float w = (float)imageWidth, h = (float)imageHeight;
  SRect xy = {x, y, x + src[2] * scaleX, y + src[3] * scaleY};
  SRect st = {src[0] / w, src[1] / h, (src[0] + src[2]) / w, (src[1] + src[3]) / h};
  SPolyVert quad[4];
  MakeQuad(quad, xy, st, color);
  mfAddPoly(ef->mnSlot, 4, quad);
  return 1;
}

void CRender3D::mfClearPolys()
{
  Poly2DClear();
}

int CRender3D::mfAddPoly(int efNum, int vertCount, const SPolyVert* verts)
{
  return Poly2DAdd(efNum, vertCount, verts);
}
