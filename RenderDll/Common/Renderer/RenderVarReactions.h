// Work tied to a console variable's change. The host marks a changed variable
// with the modified bit; at the start of every frame the renderer clears the
// bit of each watched variable and runs the reaction tied to it, so readers
// see a new value at once while its consequences wait for the next frame.
#pragma once

struct SConsoleVar;
class CRender3D;

// In the order they run.
enum EVarReaction
{
  eReactTextureFilter,    // texture filters set again
  eReactSkyColor,         // sky colour parsed again
  eReactSwapInterval,     // swap interval applied
  eReactShadows,          // stencil checks
  eReactShininess,        // specular table rebuilt
  eReactMeasureOverdraw,  // overdraw measurement on or off
  eReactCallLog,          // call log opened or closed
  eReactGamma,            // gamma curve recomputed (the host's vid_gamma)
  eReactCount,
};

using TfnVarReaction = void (*)(CRender3D* renderer);

// Installs the work behind a reaction; null (the default) does nothing.
void RenderSetReaction(EVarReaction reaction, TfnVarReaction fn);

// The records whose change runs a reaction (up to two; either one changing
// runs it once). The common list's are watched from the start; a back-end
// names its own (texture filter, swap interval, call log) when it registers
// them. The gamma reaction watches the host's vid_gamma, found by name.
void RenderWatchVars(EVarReaction reaction, SConsoleVar* first, SConsoleVar* second = nullptr);

// Called by mfLock at the start of a frame: clears the modified bit of every
// watched variable and runs the reactions of those that had it, in the order
// of EVarReaction. Reactions a back-end has claimed are left to it.
void RenderApplyModifiedVariables(CRender3D* renderer);

// A back-end whose frame begin runs a reaction at a step of its own claims
// it: the common dispatch then leaves that reaction's marks alone, and the
// back-end runs it with RenderRunReaction (or reads the marks itself).
void RenderClaimReaction(EVarReaction reaction, bool claimed);
// Clears the marks of one reaction's variables and runs it when one was set.
void RenderRunReaction(CRender3D* renderer, EVarReaction reaction);
