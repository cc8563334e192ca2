// The launcher's pictures, drawn by code at start: the button faces with
// their labels and the picture beside the buttons.
#pragma once

#include "autorun/Core/ButtonState.h"

#include <windows.h>

#include <string>

// Four faces (not active, active, pressed, disabled) of a button.
void MakeFaces(int width, int height, const std::wstring& label, HBITMAP (&faces)[kFaces]);
HBITMAP MakePicture(int width, int height);
