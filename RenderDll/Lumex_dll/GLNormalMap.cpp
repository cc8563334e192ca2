// The normalisation cube map: for every direction the texel holds that
// direction made unit, as bytes, so a per-vertex light vector interpolated
// across a triangle comes out of unit 1 unit length again.
#include <cmath>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

#ifndef GL_CLAMP_TO_EDGE
// Builds a cube map whose texels hold their own direction as a unit vector packed into bytes. Each
// face is walked texel by texel: the centre becomes face coordinates, these become a direction,
// and that is normalised and packed. One buffer serves all six faces in turn.
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace
{
// Maps -1, 0 and 1 to 1, 128 and 255; inputs must lie within -1..1.
uint8_t NormalByte(float v)
{
  return uint8_t(v * 127.0f + 128.0f);
}
}  // namespace

SVec3 GLCubeMapDirection(int face, float a, float b)
{
  switch (face)
  {
  case 0: return {1.0f, -b, -a};
  case 1: return {-1.0f, -b, a};
  case 2: return {a, 1.0f, b};
  case 3: return {a, -1.0f, -b};
  case 4: return {a, -b, 1.0f};
  default: return {-a, -b, -1.0f};
  }
}

void GLCubeMapFace(int face, int size, uint8_t* out)
{
  for (int j = 0; j < size; j++)
    for (int i = 0; i < size; i++, out += 3)
    {
      // Texel centres are used: size 2 gives -0.5 and 0.5.
      const float a = 2.0f * (float(i) + 0.5f) / float(size) - 1.0f;
      const float b = 2.0f * (float(j) + 0.5f) / float(size) - 1.0f;
      const SVec3 d = GLCubeMapDirection(face, a, b);
      // One component is always 1 or -1, so the length is never zero.
      const SVec3 n = d * (1.0f / Length(d));
      out[0] = NormalByte(n.x);
      out[1] = NormalByte(n.y);
      out[2] = NormalByte(n.z);
    }
}

void CRender3DOpenGL::mfMakeNormCubeMap(int size)
{
  if (size <= 0)
    return;
  gGL.glBindTexture(GL_TEXTURE_CUBE_MAP_EXT, kGLNormCubeMapName);
  gGL.glTexParameteri(GL_TEXTURE_CUBE_MAP_EXT, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gGL.glTexParameteri(GL_TEXTURE_CUBE_MAP_EXT, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gGL.glTexParameteri(GL_TEXTURE_CUBE_MAP_EXT, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gGL.glTexParameteri(GL_TEXTURE_CUBE_MAP_EXT, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  uint8_t* texels = static_cast<uint8_t*>(HostAlloc(size_t(size) * size_t(size) * 3, "NormCubeMap"));
  for (int face = 0; face < 6; face++)
  {
    GLCubeMapFace(face, size, texels);
    // glTexImage2D copies the texels before returning, so the next face can overwrite them.
    gGL.glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X_EXT + face), 0, GL_RGB8, size, size, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, texels);
  }
  HostFree(texels);
}
