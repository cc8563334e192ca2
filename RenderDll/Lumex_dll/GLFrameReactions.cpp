// The OpenGL back-end's work behind changed console variables, and the
// frame set-up's first state.
#include <cstdio>
#include <cstring>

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

struct SNamedColor
{
  const char* mszName;
  float mColor[3];
};

// A few colours of the script colour table, until the full table and its
// reader serve this variable too.
const SNamedColor kBasicColors[] = {
    {"Black", {0.0f, 0.0f, 0.0f}},          {"Blue", {0.0f, 0.0f, 1.0f}},
    {"Cyan", {0.0f, 1.0f, 1.0f}},           {"Gray", {0.752941f, 0.752941f, 0.752941f}},
    {"Green", {0.0f, 1.0f, 0.0f}},          {"Grey", {0.752941f, 0.752941f, 0.752941f}},
    {"Magenta", {1.0f, 0.0f, 1.0f}},        {"Red", {1.0f, 0.0f, 0.0f}},
    {"White", {0.988235f, 0.988235f, 0.988235f}}, {"Yellow", {1.0f, 1.0f, 0.0f}},
};

CRender3DOpenGL* GL(CRender3D* renderer)
{
  return static_cast<CRender3DOpenGL*>(renderer);
}

void ReactSkyColor(CRender3D* renderer)
{
  GLParseColor(VarString(CV_r_SkyColor), GL(renderer)->mSkyColor);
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

// A name of the table (whole name, any case), or up to four numbers: r, then
// g, b and a, each missing one 1. Text that is neither gives white; empty
// text leaves the colour as it was.
void GLParseColor(const char* text, float* color)
{
  if (!text || !*text)
    return;
  for (const SNamedColor& named : kBasicColors)
  {
    if (TextEqualNoCase(named.mszName, text))
    {
      memcpy(color, named.mColor, sizeof named.mColor);
      color[3] = 1.0f;
      return;
    }
  }
  float read[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  sscanf(text, "%f %f %f %f", &read[0], &read[1], &read[2], &read[3]);
  memcpy(color, read, sizeof read);
}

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
