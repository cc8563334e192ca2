// The launcher form's layout and the look of its pictures (ours: drawn by
// code at start), shared by the program and its tests.
#pragma once

#include <cstdint>
#include <span>

const int kFormWidth = 632;
const int kFormHeight = 453;

struct SRectPlace
{
  int mnLeft, mnTop, mnWidth, mnHeight;
};

const SRectPlace kImageRect = {34, 30, 204, 258};

struct SButtonPlace
{
  int mnButton;  // N of BitmapButtonN; also the control's id
  SRectPlace mRect;
  bool mbVisible;
  const char* mszLabel;  // drawn into the faces
};

std::span<const SButtonPlace> FormButtons();

// Colours as 0x00BBGGRR (the Win32 order).
using TColour = uint32_t;
constexpr TColour Rgb(int r, int g, int b)
{
  return (TColour)r | (TColour)g << 8 | (TColour)b << 16;
}

// Each face is a flat fill with its label centred; faces differ in fill and
// label colour so a screen pixel tells which one shows.
struct SFaceLook
{
  TColour mFill;
  TColour mLabel;
};
const SFaceLook kFaceLooks[4] = {
  {Rgb(24, 30, 52), Rgb(200, 205, 220)},    // not active
  {Rgb(60, 92, 168), Rgb(255, 255, 255)},   // active
  {Rgb(196, 128, 28), Rgb(20, 20, 20)},     // pressed
  {Rgb(64, 64, 64), Rgb(128, 128, 128)},    // disabled
};

// The sunken two-pixel frame: one line per edge, in the system colour named.
enum class EFrameColour
{
  Shadow,     // button shadow
  Highlight,  // button highlight
  Text,       // button text
  Face,       // button face
};

struct SFrameLine
{
  int mnX0, mnY0, mnX1, mnY1;  // end points, the last one excluded as in LineTo
  EFrameColour meColour;
};

// The frame's eight lines for a control of the given size.
void FrameLines(int width, int height, SFrameLine (&lines)[8]);
