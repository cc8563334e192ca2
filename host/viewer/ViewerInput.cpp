/*
 * Gathers one frame of flying input from SDL. Queued events give quit, digit keys and mouse turns,
 * while the keyboard state gives movement for keys held down. On Windows the result is the
 * default, unmoved input.
 */
#include "host/viewer/ViewerInput.h"

#ifndef _WIN32
#include <SDL2/SDL.h>
#endif

namespace
{
constexpr float kMoveSpeed = 320.0f;   // units per second
constexpr float kMouseTurn = 0.2f;     // degrees per pixel
}  // namespace

#ifdef _WIN32
// The Windows viewer flies the path only: the host's window procedure is
// the renderer's default one.
SViewerInput ViewerPollInput(float)
{
  return {};
}
#else
SViewerInput ViewerPollInput(float seconds)
{
  SViewerInput input;
  if (!SDL_WasInit(SDL_INIT_VIDEO))
    return input;
  SDL_Event event;
  // The whole queue is drained: mouse motions add up, and the last digit pressed wins.
  while (SDL_PollEvent(&event))
  {
    if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
      input.mbQuit = true;
    else if (event.type == SDL_KEYDOWN && event.key.keysym.sym >= SDLK_0 && event.key.keysym.sym <= SDLK_9)
      input.mnStatusPage = event.key.keysym.sym - SDLK_0;
    else if (event.type == SDL_MOUSEMOTION && (event.motion.state & SDL_BUTTON_LMASK))
    {
      // Dragging 10 pixels right turns yaw by -2 degrees; 10 pixels down adds 2 to pitch.
      input.mfYaw -= (float)event.motion.xrel * kMouseTurn;
      input.mfPitch += (float)event.motion.yrel * kMouseTurn;
    }
  }
  // Read after the loop, since polling events is what updates SDL's key array.
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  const float step = kMoveSpeed * seconds;
  auto axis = [&](SDL_Scancode plus, SDL_Scancode plus2, SDL_Scancode minus, SDL_Scancode minus2) {
    // Opposite keys cancel, and two keys for one direction count once. A 0.016 second frame gives
    // a step of 5.12 units.
    return step * (float)((keys[plus] || keys[plus2]) - (keys[minus] || keys[minus2]));
  };
  input.mfForward = axis(SDL_SCANCODE_W, SDL_SCANCODE_UP, SDL_SCANCODE_S, SDL_SCANCODE_DOWN);
  input.mfSide = axis(SDL_SCANCODE_A, SDL_SCANCODE_LEFT, SDL_SCANCODE_D, SDL_SCANCODE_RIGHT);
  input.mfUp = axis(SDL_SCANCODE_SPACE, SDL_SCANCODE_SPACE, SDL_SCANCODE_C, SDL_SCANCODE_C);
  input.mbMoved = input.mfForward != 0 || input.mfSide != 0 || input.mfUp != 0 || input.mfYaw != 0 ||
                  input.mfPitch != 0;
  return input;
}
#endif
