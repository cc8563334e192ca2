// Texture environments from a layer's colour operation. The per-unit cache
// is the only record of a unit's mode, so it is updated with every change.
#include "RenderDll/Common/Effectors/EfLayer.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRB.h"

#ifndef GL_COMBINE4_NV
#define GL_COMBINE4_NV 0x8503
#endif
#ifndef GL_COMBINE_RGB_EXT
#define GL_COMBINE_RGB_EXT 0x8571
#endif
#ifndef GL_PRIMARY_COLOR_EXT
#define GL_PRIMARY_COLOR_EXT 0x8577
#endif
#ifndef GL_SOURCE0_RGB_EXT
#define GL_SOURCE0_RGB_EXT 0x8580
#endif
#ifndef GL_OPERAND0_RGB_EXT
#define GL_OPERAND0_RGB_EXT 0x8590
#endif

namespace
{
// Cached modes besides kTexEnvModulate.
constexpr int kTexEnvReplace = 2;
constexpr int kTexEnvDiffuseAlpha = 3;  // texture x primary alpha + primary x (1 - primary alpha)
constexpr int kTexEnvTextureBlend = 4;  // unit 0 x unit 1 + primary x (1 - unit 1 colour)

// One argument of a four-argument sum a0 * a1 + a2 * a3.
struct SCombineArg
{
  GLenum meSource;
  GLenum meOperand;
};

const SCombineArg kDiffuseAlpha[4] = {{GL_TEXTURE, GL_SRC_COLOR},
                                      {GL_PRIMARY_COLOR_EXT, GL_SRC_ALPHA},
                                      {GL_PRIMARY_COLOR_EXT, GL_SRC_COLOR},
                                      {GL_PRIMARY_COLOR_EXT, GL_ONE_MINUS_SRC_ALPHA}};
const SCombineArg kTextureBlend[4] = {{GL_TEXTURE0_ARB, GL_SRC_COLOR},
                                      {GL_TEXTURE1_ARB, GL_SRC_COLOR},
                                      {GL_PRIMARY_COLOR_EXT, GL_SRC_COLOR},
                                      {GL_TEXTURE1_ARB, GL_ONE_MINUS_SRC_COLOR}};

void SetCombine4(const SCombineArg (&args)[4])
{
  gGL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE4_NV);
  gGL.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_ADD);
  for (int i = 0; i < 4; i++)
  {
    gGL.glTexEnvi(GL_TEXTURE_ENV, GLenum(GL_SOURCE0_RGB_EXT + i), GLint(args[i].meSource));
    gGL.glTexEnvi(GL_TEXTURE_ENV, GLenum(GL_OPERAND0_RGB_EXT + i), GLint(args[i].meOperand));
  }
}

// The mode a colour operation asks for; the combine4 ones fall back to
// modulation on drivers without the extension.
int ModeOf(int colorOp, bool combine4)
{
  switch (colorOp)
  {
  case eCO_None:
    return kTexEnvReplace;
  case eCO_BlendDiffuseAlpha:
    return combine4 ? kTexEnvDiffuseAlpha : kTexEnvModulate;
  case 5:
    return combine4 ? kTexEnvTextureBlend : kTexEnvModulate;
  default:
    return kTexEnvModulate;
  }
}

void ApplyMode(int mode)
{
  switch (mode)
  {
  case kTexEnvReplace:
    gGL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    break;
  case kTexEnvDiffuseAlpha:
    SetCombine4(kDiffuseAlpha);
    break;
  case kTexEnvTextureBlend:
    SetCombine4(kTextureBlend);
    break;
  default:
    gGL.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    break;
  }
}
}  // namespace

void GLRBSetColorOp(CRender3DOpenGL* gl, int colorOp)
{
  // The environment belongs to the current unit, so that is the entry.
  const int unit = gl->mnCurUnit;
  if (unit < 0 || unit >= kTexEnvUnits)
    return;
  const int mode = ModeOf(colorOp, gl->mGLC.mgl_Combine4 != 0);
  if (gl->mTexEnvModes[unit] == mode)
    return;
  ApplyMode(mode);
  gl->mTexEnvModes[unit] = mode;
}
