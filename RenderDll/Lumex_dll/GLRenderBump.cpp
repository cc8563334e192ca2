// The bump pass of a layer with a normal map: the base texture first, then
// the frame multiplied by the normal map's dot product with the light
// vector (through the register combiners, or through dot3 texture
// environments where the driver has no combiners), and with alpha in the
// frame the specular term of each light added where the diffuse pass left
// alpha.
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfLayer.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/RendElement.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLTextures.h"
#include "RenderDll/Lumex_dll/GLVars.h"

#ifndef GL_COMBINE_ARB
#define GL_COMBINE_ARB 0x8570
#endif
#ifndef GL_COMBINE_RGB_ARB
#define GL_COMBINE_RGB_ARB 0x8571
#endif
#ifndef GL_PREVIOUS_ARB
#define GL_PREVIOUS_ARB 0x8578
#endif
#ifndef GL_SOURCE0_RGB_ARB
#define GL_SOURCE0_RGB_ARB 0x8580
#endif
#ifndef GL_SOURCE1_RGB_ARB
#define GL_SOURCE1_RGB_ARB 0x8581
#endif
#ifndef GL_OPERAND0_RGB_ARB
#define GL_OPERAND0_RGB_ARB 0x8590
#endif
#ifndef GL_OPERAND1_RGB_ARB
#define GL_OPERAND1_RGB_ARB 0x8591
#endif
#ifndef GL_DOT3_RGB_ARB
#define GL_DOT3_RGB_ARB 0x86AE
#endif

namespace
{
// Where light 0 stands without a flare group's sun.
constexpr SVec3 kDefaultSun = {3000.0f, 3000.0f, 4000.0f};
constexpr int kBumpModeDiffuse = 1;
constexpr int kBumpModeShadowed = 2;
constexpr int kBumpModeSpecular = 4;

SVec3 ToObjectSpace(const SRenderObject* object, const SVec3& point)
{
  if (!object)
    return point;
  const SVec3 d = point - Vec(object->mOrigin);
  return {Dot(d, Vec(object->mAxes[0])), Dot(d, Vec(object->mAxes[1])), Dot(d, Vec(object->mAxes[2]))};
}

SVec3 Unit(const SVec3& v)
{
  return v * FastInvSqrt(LengthSq(v));
}

SVec3 InFrame(const SVec3& v, const SVec3& b, const SVec3& c, const SVec3& n)
{
  return {Dot(v, b), Dot(v, c), Dot(v, n)};
}

void Store(TRBVec4& out, const SVec3& v)
{
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// Unit 1's coordinates: three floats of a bump vector array.
void PointVectors(CRender3DOpenGL* gl, const TRBVec4* vectors)
{
  GLTexSelectUnit(gl, 1);
  gGL.glTexCoordPointer(3, GL_FLOAT, sizeof(TRBVec4), vectors);
  GLTexSelectUnit(gl, 0);
}

// The dot3 form of the diffuse program: the normal map as it is on unit 0,
// its dot product with the cube map's unit light vector on unit 1.
void SetDot3Diffuse(CRender3DOpenGL* gl, STexture* normalMap)
{
  GLTexSelectUnit(gl, 1);
  gGL.glEnable(GL_TEXTURE_CUBE_MAP_EXT);
  gGL.glBindTexture(GL_TEXTURE_CUBE_MAP_EXT, kGLNormCubeMapName);
  gGL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
  gGL.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_DOT3_RGB_ARB);
  gGL.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
  gGL.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  gGL.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
  gGL.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
  gl->mTexEnvModes[1] = 0;
  GLTexSelectUnit(gl, 0);
  gGL.glEnable(GL_TEXTURE_2D);
  GLTexBind(gl, normalMap);
  gGL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  gl->mTexEnvModes[0] = 0;
}

// Both units back to modulation, through the environment cache.
void EndDot3(CRender3DOpenGL* gl)
{
  for (int unit = 1; unit >= 0; unit--)
  {
    GLTexSelectUnit(gl, unit);
    GLRBSetColorOp(gl, eCO_Modulate);
  }
}

void DrawBatch(const SRenderBuffer& rb)
{
  gGL.glDrawElements(GL_TRIANGLES, rb.mnIndices, GL_UNSIGNED_INT, rb.mpIndices);
}
}  // namespace

void GLBumpVectors(SRenderBuffer& rb, const SVec3* lights, int count, const SVec3& eye)
{
  for (int i = 0; i + 2 < rb.mnIndices; i += 3)
  {
    const uint32_t* tri = rb.mpIndices + i;
    const SVec3 p0 = Vec(rb.mpPositions[tri[0]]), p1 = Vec(rb.mpPositions[tri[1]]), p2 = Vec(rb.mpPositions[tri[2]]);
    const float s0 = rb.mpOutTexCoords[0][tri[0]][0];
    const float s1 = rb.mpOutTexCoords[0][tri[1]][0];
    const float s2 = rb.mpOutTexCoords[0][tri[2]][0];
    const SVec3 a = Unit((p2 - p0) * (s1 - s0) - (p1 - p0) * (s2 - s0));
    for (int k = 0; k < 3; k++)
    {
      const uint32_t v = tri[k];
      const SVec3 p = Vec(rb.mpPositions[v]);
      const SVec3 n = Vec(rb.mpNormals[v]);
      const SVec3 b = a - n * Dot(n, a);
      const SVec3 c = Cross(b, n);
      const SVec3 toEye = InFrame(Unit(eye - p), b, c, n);
      for (int l = count - 1; l >= 0; l--)
      {
        const SVec3 light = InFrame(Unit(lights[l] - p), b, c, n);
        Store(rb.mpBumpVectors[l][v], light);
        Store(rb.mpBumpVectors[kRBBumpLights + l][v], Unit(light + toEye));
      }
    }
  }
}

int CRender3DOpenGL::mfBumpLights(SVec3* out)
{
  const SRenderBuffer& rb = mpGLRB->mRB;
  int count = 0;
  out[count++] = ToObjectSpace(mpCurObject, gpCurFlare ? mPipe.mSunPoint : kDefaultSun);
  for (int i = 0; i < mPipe.mnLights && count < kRBBumpLights; i++)
    if (((rb.mnLightMask >> i) & 1) && i != mPipe.mnDetailLight)
      out[count++] = Vec(mPipe.mLights[i].mObjOrigin);
  return count;
}

void CRender3DOpenGL::mfBumpPass(SEfLayer* layer)
{
  SGLRenderBuffer& glrb = *mpGLRB;
  SRenderBuffer& rb = glrb.mRB;
  if (mGLC.mnBumpType != 1 || !glrb.mbBump || !rb.mnIndices)
    return;
  STexture* normalMap = layer->mSlots[1].mpTexture;
  const bool combiners = mGLC.mgl_RegCombiners != 0;
  mfState(int(layer->mState));
  const int passMode = CV_gl_BumpMode.mnValue == 1 && mnAlphaBits ? 2 : 0;
  SVec3 lights[kRBBumpLights];
  const int count = mfBumpLights(lights);
  GLBumpVectors(rb, lights, count, ToObjectSpace(mpCurObject, mView.mEye));

  if (combiners)
    mfSetCombiners(0, layer->mSlots[0].mpTexture, 0);
  layer->mSlots[0].mfSet(0);
  GLRBPointTexCoords(rb, 0);
  GLRBPointColors(rb);
  DrawBatch(rb);

  gGL.glDepthFunc(GL_EQUAL);
  gGL.glEnable(GL_BLEND);
  gGL.glBlendFunc(GL_DST_COLOR, GL_ZERO);
  gGL.glDisableClientState(GL_COLOR_ARRAY);
  if (combiners)
    mfSetCombiners(CV_gl_BumpShadowing.mnValue ? kBumpModeShadowed : kBumpModeDiffuse, normalMap,
                   kGLNormCubeMapName);
  else
    SetDot3Diffuse(this, normalMap);
  GLTexSelectUnit(this, 1);
  gGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  GLTexSelectUnit(this, 0);
  PointVectors(this, rb.mpBumpVectors[0]);
  DrawBatch(rb);

  // The specular term needs the combiners; without them the diffuse term
  // is all there is.
  if (passMode == 2 && combiners)
    for (int l = 0; l < count; l++)
    {
      gGL.glBlendFunc(GL_DST_ALPHA, GL_ONE);
      mfSetCombiners(kBumpModeSpecular, normalMap, kGLNormCubeMapName);
      PointVectors(this, rb.mpBumpVectors[kRBBumpLights + l]);
      DrawBatch(rb);
    }

  gGL.glDisable(GL_BLEND);
  gGL.glDepthFunc(GL_LEQUAL);
  if (combiners)
    gGL.glDisable(GL_REGISTER_COMBINERS_NV);
  else
    EndDot3(this);
  GLTexSelectUnit(this, 1);
  gGL.glDisable(GL_TEXTURE_CUBE_MAP_EXT);
  gGL.glDisable(GL_TEXTURE_2D);
  gGL.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  GLTexSelectUnit(this, 0);
  gGL.glEnable(GL_TEXTURE_2D);
  GLTexBindName(this, 0);
  gGL.glEnableClientState(GL_COLOR_ARRAY);
  gGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // What the driver now has: no blending, depth function less-or-equal.
  mnCurState &= ~(kStateBlendMask | kStateDepthEqual);
}
