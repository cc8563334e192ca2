#include "RenderDll/Common/Renderer/RenderVarReactions.h"

#include <iterator>

#include "RenderDll/Common/Renderer/RenderVars.h"

namespace
{
struct SWatch
{
  SConsoleVar* mpVars[2];
  TfnVarReaction mfnReact;
  bool mbClaimed;  // run by the back-end at its own step
};

SWatch gWatches[] = {
    {{nullptr, nullptr}, nullptr, false},                // eReactTextureFilter: back-end
    {{&CV_r_SkyColor, nullptr}, nullptr, false},         // eReactSkyColor
    {{nullptr, nullptr}, nullptr, false},                // eReactSwapInterval: back-end
    {{&CV_r_Shadows, nullptr}, nullptr, false},          // eReactShadows
    {{&CV_r_Shininess, nullptr}, nullptr, false},        // eReactShininess
    {{&CV_r_MeasureOverdraw, nullptr}, nullptr, false},  // eReactMeasureOverdraw
    {{nullptr, nullptr}, nullptr, false},                // eReactCallLog: back-end
    {{nullptr, nullptr}, nullptr, false},                // eReactGamma: the host's, by name
};
static_assert(std::size(gWatches) == eReactCount, "one watch per reaction");

// Clears the bit before the reaction runs: a reaction that writes its own
// variable back (a clamp, a feature switched off) leaves a fresh mark, and the
// next frame sees the value it wrote.
bool TakeModified(SConsoleVar* var)
{
  if (!var || !(var->mnFlags & kVarModified))
    return false;
  var->mnFlags &= ~kVarModified;
  return true;
}

bool TakeWatched(const SWatch& watch)
{
  // Both are taken, so two changes to one concern make one reaction.
  bool first = TakeModified(watch.mpVars[0]);
  bool second = TakeModified(watch.mpVars[1]);
  return first || second;
}
}  // namespace

void RenderSetReaction(EVarReaction reaction, TfnVarReaction fn)
{
  gWatches[reaction].mfnReact = fn;
}

void RenderWatchVars(EVarReaction reaction, SConsoleVar* first, SConsoleVar* second)
{
  gWatches[reaction].mpVars[0] = first;
  gWatches[reaction].mpVars[1] = second;
}

void RenderClaimReaction(EVarReaction reaction, bool claimed)
{
  gWatches[reaction].mbClaimed = claimed;
}

void RenderRunReaction(CRender3D* renderer, EVarReaction reaction)
{
  const SWatch& watch = gWatches[reaction];
  if (TakeWatched(watch) && watch.mfnReact)
    watch.mfnReact(renderer);
}

void RenderApplyModifiedVariables(CRender3D* renderer)
{
  // The host's record can come and go, so it is found again every frame.
  gWatches[eReactGamma].mpVars[0] = HostVar("vid_gamma");
  for (int reaction = 0; reaction < eReactCount; reaction++)
  {
    if (!gWatches[reaction].mbClaimed)
      RenderRunReaction(renderer, EVarReaction(reaction));
  }
}
