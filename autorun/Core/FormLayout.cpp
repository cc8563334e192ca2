/*
 * Fixed tables and arithmetic for the form: where the buttons sit, and which line ends draw a
 * sunken frame.
 */
#include "autorun/Core/FormLayout.h"

namespace
{
// Buttons 2 and 7 share one rectangle, so at most one of them should be visible at a time.
const SButtonPlace kButtons[] = {
  {2, {368, 250, 216, 26}, true, "Install Velcrest Trial"},
  {7, {368, 250, 216, 26}, false, "Play Velcrest"},
  {1, {368, 278, 216, 26}, true, "Install DirectX"},
  {8, {368, 304, 216, 26}, true, "Install WinSock 2"},
  {3, {368, 330, 216, 26}, true, "Install OpenGL"},
  {4, {368, 356, 216, 26}, true, "Velcrest on the Web"},
  {5, {368, 382, 216, 26}, true, "Velcrest Forum"},
  {6, {368, 408, 216, 26}, true, "Exit"},
};
}  // namespace

std::span<const SButtonPlace> FormButtons()
{
  return kButtons;
}

void FrameLines(int width, int height, SFrameLine (&lines)[8])
{
  int right = width - 1;
  int bottom = height - 1;
  using enum EFrameColour;
  // Outer ring, then inner ring; left and top edges first.
  lines[0] = {0, bottom, 0, 0, Shadow};
  lines[1] = {0, 0, right, 0, Shadow};
  lines[2] = {right, 0, right, bottom, Highlight};
  // The end point is not drawn, so stopping at -1 still paints column 0. At 216 by 26 this runs
  // from (215, 25) through (0, 25).
  lines[3] = {right, bottom, -1, bottom, Highlight};
  lines[4] = {1, bottom - 1, 1, 1, Text};
  lines[5] = {1, 1, right - 1, 1, Text};
  lines[6] = {right - 1, 1, right - 1, bottom - 1, Face};
  lines[7] = {right - 1, bottom - 1, 0, bottom - 1, Face};
}
