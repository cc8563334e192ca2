// The window, display-mode and gamma-ramp services of the platform, in the
// shape of the Windows functions the OpenGL set-up was written against, so
// one set-up sequence serves every platform. The pixel-format and context
// functions (GDI and WGL) are reached through PlatLoadGdi's library handle
// and PlatGetProc, as on Windows; elsewhere the platform provides them.
#pragma once

#include <cstdint>

// Registers the renderer's window class "Tavro" with the host's instance and
// window procedure (null: the platform's default procedure).
bool PlatRegisterWindowClass(void* instance, void* windowProc);
void PlatUnregisterWindowClass(void* instance);

// A window whose client area is width x height; full screen: a pop-up at
// (0, 0) on top of everything. Null when it cannot be created.
void* PlatCreateWindow(void* instance, const char* title, int x, int y, int width, int height, bool fullScreen);
// Shows it, brings it to the front and gives it the focus.
void PlatShowWindow(void* window);
void PlatDestroyWindow(void* window);

// The window's device context for the pixel-format and context functions.
void* PlatGetDC(void* window);
bool PlatReleaseDC(void* window, void* dc);

// Bits per pixel of the desktop.
int PlatDesktopBits();
// Changes the display to width x height (bits 0: the desktop's depth) for a
// full-screen window; false when the display refuses the mode.
bool PlatChangeDisplay(int width, int height, int bits);
// Puts the desktop's own mode back.
void PlatRestoreDisplay();

// The device's gamma ramp (red, green, blue; 256 entries each). A null
// device context means the desktop.
bool PlatGetGammaRamp(void* dc, uint16_t ramp[768]);
bool PlatSetGammaRamp(void* dc, const uint16_t ramp[768]);

// The library that holds the pixel-format and context functions
// (ChoosePixelFormat, SetPixelFormat, wglCreateContext, ...), for
// PlatGetProc; free it with PlatFreeLibrary.
void* PlatLoadGdi();
