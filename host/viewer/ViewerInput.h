// The keyboard and mouse of the renderer's window, for flying through a
// level by hand.
#pragma once

struct SViewerInput
{
  float mfForward = 0, mfSide = 0, mfUp = 0;  // units to move this frame
  float mfYaw = 0, mfPitch = 0;               // degrees to turn this frame
  bool mbMoved = false;                       // any of the above is not 0
  bool mbQuit = false;                        // the window closed or Escape
  int mnStatusPage = -1;                      // a digit key pressed: the status report's page
};

// What happened in the window since the last call, for a frame `seconds`
// long. Without a window (or on a platform whose events the host does not
// read) nothing happens.
SViewerInput ViewerPollInput(float seconds);
