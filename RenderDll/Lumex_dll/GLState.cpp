// The cached draw state: the state word, the cull mode and the initial state
// of a new context. Everything that changes these through the driver goes
// through here, so the caches stay the truth.
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"
#include "RenderDll/Lumex_dll/GLVars.h"

namespace
{
// Source codes 1-9 of bits 0-3; 0 and 10-15 are not blend factors.
GLenum SourceFactor(int code)
{
  static const GLenum kFactors[] = {GL_ZERO,           GL_ONE,       GL_DST_COLOR,
                                    GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_ALPHA,      GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};
  if (code < 1 || code > 9)
    HostFatal("CRender3DOpenGL::mfState: invalid src blend state bits '%d'", code);
  return kFactors[code - 1];
}

// Destination codes 0x10-0x80 of bits 4-7, reported unshifted.
GLenum DestinationFactor(int code)
{
  static const GLenum kFactors[] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
  if (code < 0x10 || code > 0x80)
    HostFatal("CRender3DOpenGL::mfState: invalid dst blend state bits '%d'", code);
  return kFactors[(code >> 4) - 1];
}

void ApplyBlend(int blend)
{
  if (!blend)
  {
    gGL.glDisable(GL_BLEND);
    return;
  }
  // Both codes are checked before the driver hears of either.
  const GLenum source = SourceFactor(blend & 0x0F);
  const GLenum destination = DestinationFactor(blend & 0xF0);
  gGL.glEnable(GL_BLEND);
  gGL.glBlendFunc(source, destination);
}

void ApplyAlphaTest(int alpha)
{
  switch (alpha)
  {
  case 0:
    gGL.glDisable(GL_ALPHA_TEST);
    break;
  case kStateAlphaGreater0:
    gGL.glEnable(GL_ALPHA_TEST);
    gGL.glAlphaFunc(GL_GREATER, 0.0f);
    break;
  case kStateAlphaLess05:
    gGL.glEnable(GL_ALPHA_TEST);
    gGL.glAlphaFunc(GL_LESS, 0.5f);
    break;
  case kStateAlphaGEqual05:
    gGL.glEnable(GL_ALPHA_TEST);
    gGL.glAlphaFunc(GL_GEQUAL, 0.5f);
    break;
  default:  // combinations of the test bits change nothing
    break;
  }
}

void SetEnable(GLenum cap, bool on)
{
  if (on)
    gGL.glEnable(cap);
  else
    gGL.glDisable(cap);
}
}  // namespace

void CRender3DOpenGL::mfState(int state)
{
  int changed = state ^ mnCurState;
  if (!changed)
    return;
  if (changed & kStateClamp)
  {
    const GLint wrap = (state & kStateClamp) ? GL_CLAMP : GL_REPEAT;
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }
  if (changed & kStateDepthEqual)
    gGL.glDepthFunc((state & kStateDepthEqual) ? GL_EQUAL : GL_LEQUAL);
  if (changed & kStateBlendMask)
  {
    if ((state & kStateBlendMask) == kStateBlendKeep)
      state = (state & ~kStateBlendMask) | (mnCurState & kStateBlendMask);
    else
      ApplyBlend(state & kStateBlendMask);
  }
  if (changed & kStateDepthWrite)
    gGL.glDepthMask((state & kStateDepthWrite) ? GL_TRUE : GL_FALSE);
  if (changed & kStateLines)
    gGL.glPolygonMode(GL_FRONT_AND_BACK, (state & kStateLines) ? GL_LINE : GL_FILL);
  if (changed & kStateNoDepthTest)
    SetEnable(GL_DEPTH_TEST, !(state & kStateNoDepthTest));
  if (changed & kStateAlphaMask)
    ApplyAlphaTest(state & kStateAlphaMask);
  mnCurState = state;
}

// The cache holds the side actually culled, so a mirror view that asks for
// the same mode as the view before it still gets the exchanged side.
void CRender3DOpenGL::mfSetCull(int mode)
{
  if (mView.mbMirror && (mode == kCullFront || mode == kCullBack))
    mode = mode == kCullFront ? kCullBack : kCullFront;
  if (mode == mnCurCull)
    return;
  mnCurCull = mode;
  if (mode != kCullFront && mode != kCullBack)
  {
    gGL.glDisable(GL_CULL_FACE);
    return;
  }
  gGL.glEnable(GL_CULL_FACE);
  gGL.glCullFace(mode == kCullFront ? GL_FRONT : GL_BACK);
}

namespace
{
constexpr int kNormCubeMapSize = 32;

// The per-unit part of the initial state, on the selected unit: every
// texture takes gl_TextureFilter, and so does the one left bound there.
void InitUnitState(CRender3DOpenGL* gl, int* envMode)
{
  gl->mfSetTextureFilter(VarString(CV_gl_TextureFilter));
  GLTexFilterBound(gl);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  if (*envMode != kTexEnvModulate)
  {
    gGL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    *envMode = kTexEnvModulate;
  }
}
}  // namespace

void CRender3DOpenGL::mfInitState()
{
  TGUARD("CRender3DOpenGL::mfInitState")
  gGL.glClearColor(1.0f, 0.0f, 0.5f, 0.5f);
  gGL.glClearDepth(1.0);
  gGL.glCullFace(GL_FRONT);
  gGL.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // Whatever the caches held belongs to another context.
  GLTexResetUnits(this);
  if (mbMultitexture && GLTexUnitCount(this) > 1)
  {
    GLTexForceUnit(this, 1);
    InitUnitState(this, &mTexEnvModes[1]);
    gGL.glDisable(GL_TEXTURE_2D);
    if (mGLC.mgl_Bump && mGLC.mnBumpType == 1)
      mfMakeNormCubeMap(kNormCubeMapSize);
    GLTexForceUnit(this, 0);
  }
  InitUnitState(this, &mTexEnvModes[0]);
  gGL.glEnable(GL_TEXTURE_2D);
  gGL.glShadeModel(GL_SMOOTH);
  gGL.glDepthFunc(GL_LEQUAL);
  gGL.glFogi(GL_FOG_MODE, GL_LINEAR);
  gGL.glFogf(GL_FOG_START, 0.0f);
  gGL.glFogf(GL_FOG_END, 255.0f);
  gGL.glEnableClientState(GL_VERTEX_ARRAY);
  for (int& mode : mTexEnvModes)
    mode = kTexEnvModulate;
  mnCurState = kStateInitial;
  gGL.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  gGL.glDepthMask(GL_TRUE);
  gGL.glDisable(GL_DEPTH_TEST);
  mfSetCull(kCullNone);
  gGL.glDisable(GL_BLEND);
  gGL.glEnable(GL_SCISSOR_TEST);
  TUNGUARD
}
