// The OpenGL back-end's work behind changed console variables, and the
// frame set-up's first state.
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Parser/Script.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLLog.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLVars.h"
#include "Shared/Util/Text.h"

namespace
{
// Until the first change of r_SkyColor.
constexpr float kSkyColorDefault[4] = {0.8f, 0.7f, 0.4f, 1.0f};

CRender3DOpenGL* GL(CRender3D* renderer)
{
  return static_cast<CRender3DOpenGL*>(renderer);
}

// Read as scripts read colours: any of the named colours (with a "*" scale),
// or up to four numbers held to 0-1. A clear colour is given as r, g, b,
// whatever order the textures use.
void ReactSkyColor(CRender3D* renderer)
{
  ScrGetColor(VarString(CV_r_SkyColor), GL(renderer)->mSkyColor);
}

// A stereo display swaps both eyes at once; its interval is the driver's.
void ReactSwapInterval(CRender3D* renderer)
{
  if (!GL(renderer)->mGLC.mbStereo && gGL.wglSwapIntervalEXT)
    gGL.wglSwapIntervalEXT(CV_gl_SwapInterval.mnValue);
}

void ReactCallLog(CRender3D* renderer)
{
  GLLogApplyLevel(renderer, CV_gl_Log.mnValue);
}

void ReactGamma(CRender3D* renderer)
{
  GL(renderer)->mfSetGamma();
}
}  // namespace

void CRender3DOpenGL::mfInitFrameDefaults()
{
  mfInitGammaTables();
  memcpy(mSkyColor, kSkyColorDefault, sizeof mSkyColor);
  RenderSetReaction(eReactSkyColor, ReactSkyColor);
  RenderSetReaction(eReactSwapInterval, ReactSwapInterval);
  RenderSetReaction(eReactCallLog, ReactCallLog);
  RenderSetReaction(eReactGamma, ReactGamma);
  // These run at steps of the frame begin of their own.
  RenderClaimReaction(eReactMeasureOverdraw, true);
  RenderClaimReaction(eReactShadows, true);
  RenderClaimReaction(eReactCallLog, true);
}
