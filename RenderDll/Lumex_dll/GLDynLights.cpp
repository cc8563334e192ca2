// The dynamic-light pass of a batch: each light of the batch's mask adds
// its fall-off over the surfaces it touches, and the detail pseudo-light
// lays the effector's detail texture over the nearby ones. Both draw with
// depth equal over what the layers drew, and only the triangles that reach
// into the light's square.
#include <cmath>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLTextures.h"

namespace
{
// DST_COLOR, ONE with depth equal: the frame brightened by the light.
constexpr int kStateDynLight = 0x100023;
// DST_COLOR, SRC_COLOR with depth equal: twice the detail's deviation from
// grey, nothing where the fade is 0.
constexpr int kStateDetail = 0x100033;
// Colour operation of the detail: unit 0 x unit 1 + primary x (1 - unit 1).
constexpr int kColorOpTextureBlend = 5;
constexpr uint8_t kDetailGrey = 127;

// Out-codes of a point of the light's square: outside on the left, right,
// bottom or top.
int OutCode(const float* st)
{
  return (st[0] < 0.0f ? 1 : 0) | (st[0] > 1.0f ? 2 : 0) | (st[1] < 0.0f ? 4 : 0) | (st[1] > 1.0f ? 8 : 0);
}

// The coordinates of every vertex in the square of a light at `origin`
// (object space) seen from above: half a radius each way.
void SquareCoords(const SRenderBuffer& rb, const float* origin, float radius, TRBVec2* out)
{
  const float k = 1.0f / radius;
  for (int v = 0; v < rb.mnVerts; v++)
  {
    out[v][0] = (origin[0] - rb.mpPositions[v][0]) * k + 0.5f;
    out[v][1] = (origin[1] - rb.mpPositions[v][1]) * k + 0.5f;
  }
}

// The triangles with a corner in the square or crossing it (all three
// corners outside on one side drops it); returns their index count.
int KeepTriangles(const SRenderBuffer& rb, const TRBVec2* st, uint32_t* out)
{
  int kept = 0;
  for (int i = 0; i + 2 < rb.mnIndices; i += 3)
  {
    const uint32_t* tri = rb.mpIndices + i;
    if (OutCode(st[tri[0]]) & OutCode(st[tri[1]]) & OutCode(st[tri[2]]))
      continue;
    out[kept++] = tri[0];
    out[kept++] = tri[1];
    out[kept++] = tri[2];
  }
  return kept;
}

// Full light within half a radius above or below, none past a radius.
float HeightFade(float dz, float radius)
{
  const float d = std::fabs(dz);
  if (d < radius * 0.5f)
    return 1.0f;
  if (d <= radius)
    return (radius - d) / radius * 2.0f;
  return 0.0f;
}

uint8_t ColorByte(float value)
{
  return value <= 0.0f ? 0 : (value >= 255.0f ? 255 : uint8_t(value));
}

void LightColors(const SRenderBuffer& rb, const SDynLight& light)
{
  const float c[3] = {light.mColor[0] * 255.0f, light.mColor[1] * 255.0f, light.mColor[2] * 255.0f};
  for (int v = 0; v < rb.mnVerts; v++)
  {
    const float f = HeightFade(light.mObjOrigin[2] - rb.mpPositions[v][2], light.mfRadius);
    uint8_t* out = rb.mpOutColors[v];
    out[0] = ColorByte(c[0] * f);
    out[1] = ColorByte(c[1] * f);
    out[2] = ColorByte(c[2] * f);
    out[3] = 255;
  }
}

void DrawLight(CRender3DOpenGL* gl, SGLRenderBuffer& glrb, const SDynLight& light)
{
  SRenderBuffer& rb = glrb.mRB;
  SquareCoords(rb, light.mObjOrigin, light.mfRadius, rb.mpOutTexCoords[0]);
  const int kept = KeepTriangles(rb, rb.mpOutTexCoords[0], glrb.mpLightIndices);
  if (!kept)
    return;
  LightColors(rb, light);
  GLTexSelectUnit(gl, 0);
  GLRBPointTexCoords(rb, 0);
  GLRBPointColors(rb);
  GLTexBind(gl, GLRBDynLightTexture());
  GLRBSetColorOp(gl, eCO_Modulate);
  gl->mfState(kStateDynLight);
  GLRBDrawIndexed(rb, glrb.mpLightIndices, kept, false);
}

// One detail layer: the detail coordinates in set 1 (unit 0 of the two-unit
// drawing), the fade in set 0 (unit 1), grey vertices.
int DetailLayer(SGLRenderBuffer& glrb, const SDynLight& light, float radius, float scale)
{
  SRenderBuffer& rb = glrb.mRB;
  SquareCoords(rb, light.mObjOrigin, radius, rb.mpOutTexCoords[0]);
  const int kept = KeepTriangles(rb, rb.mpOutTexCoords[0], glrb.mpLightIndices);
  if (!kept)
    return 0;
  for (int v = 0; v < rb.mnVerts; v++)
  {
    rb.mpOutTexCoords[1][v][0] = rb.mpBaseTexCoords[v][0] * scale;
    rb.mpOutTexCoords[1][v][1] = rb.mpBaseTexCoords[v][1] * scale;
    uint8_t* out = rb.mpOutColors[v];
    out[0] = out[1] = out[2] = kDetailGrey;
    out[3] = 0;
  }
  return kept;
}

void DrawDetail(CRender3DOpenGL* gl, SGLRenderBuffer& glrb, const SDynLight& light, STexture* detail)
{
  SRenderBuffer& rb = glrb.mRB;
  float radius = light.mfRadius, scale = CV_r_DetailScale.mfValue;
  for (int k = 0; k < CV_r_DetailNums.mnValue; k++, radius *= 0.25f, scale *= 4.0f)
  {
    const int kept = DetailLayer(glrb, light, radius, scale);
    if (!kept)
      continue;
    GLTexSelectUnit(gl, 1);
    gGL.glEnable(GL_TEXTURE_2D);
    gGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    GLRBPointTexCoords(rb, 0);
    GLTexBind(gl, GLRBDynLightTexture());
    GLRBSetColorOp(gl, kColorOpTextureBlend);
    GLTexSelectUnit(gl, 0);
    GLRBPointTexCoords(rb, 1);
    GLRBPointColors(rb);
    GLTexBind(gl, detail);
    gl->mfState(kStateDetail);
    GLRBDrawIndexed(rb, glrb.mpLightIndices, kept, true);
    GLTexSelectUnit(gl, 1);
    GLRBSetColorOp(gl, eCO_Modulate);
    gGL.glDisable(GL_TEXTURE_2D);
    gGL.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    GLTexSelectUnit(gl, 0);
  }
}
}  // namespace

STexture* GLRBDynLightTexture()
{
  SGLRenderBuffer& glrb = GLRB();
  if (!glrb.mpDynLightTex || !glrb.mpDynLightTex->mbLoaded)
    glrb.mpDynLightTex = GLR()->mfLoadTexture(kTexDynLight, int(FT_DEFAULT | FT_CLAMP), 0);
  return glrb.mpDynLightTex;
}

void CRender3DOpenGL::mfDynLightPass()
{
  SGLRenderBuffer& glrb = *mpGLRB;
  const SRenderBuffer& rb = glrb.mRB;
  const CEffector* ef = rb.mpEffector;
  for (int i = 0; i < mPipe.mnLights; i++)
  {
    if (!((rb.mnLightMask >> i) & 1))
      continue;
    const SDynLight& light = mPipe.mLights[i];
    // A light of no radius has no square (and 1 / radius is no number).
    if (!(light.mfRadius > 0.0f))
      continue;
    if (i != mPipe.mnDetailLight)
      DrawLight(this, glrb, light);
    else if (ef->mpDetail && !(ef->mFlags & EF_NODETAIL) && mGLC.mgl_Combine4)
      DrawDetail(this, glrb, light, ef->mpDetail);
  }
}
