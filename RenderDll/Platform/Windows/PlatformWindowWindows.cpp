// Windows, display modes and gamma ramps on Win32; the pixel-format and
// context functions are GDI32's and the OpenGL library's own.
#include <windows.h>

#include "RenderDll/Platform/Platform.h"
#include "RenderDll/Platform/PlatformWindow.h"

namespace
{
const char kClassName[] = "Tavro";
}

bool PlatRegisterWindowClass(void* instance, void* windowProc)
{
  WNDCLASSA wc = {};
  // CS_OWNDC gives each window a private device context, so the pixel format and other state set
  // on it persist between GetDC calls.
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = windowProc ? (WNDPROC)windowProc : DefWindowProcA;
  wc.hInstance = (HINSTANCE)instance;
  wc.hIcon = LoadIconA((HINSTANCE)instance, "Tavro");
  wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
  wc.lpszClassName = kClassName;
  // A class left registered by an earlier set-up counts as success, so registering twice does no
  // harm.
  return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void PlatUnregisterWindowClass(void* instance)
{
  UnregisterClassA(kClassName, (HINSTANCE)instance);
}

void* PlatCreateWindow(void* instance, const char* title, int x, int y, int width, int height, bool fullScreen)
{
  DWORD style = fullScreen ? (WS_POPUP | WS_VISIBLE) : (WS_CAPTION | WS_VISIBLE);
  DWORD exStyle = fullScreen ? WS_EX_TOPMOST : 0;
  RECT rect = {0, 0, width, height};
  // Grows the rectangle from the client area to the outer frame, which may make left and top
  // negative. With 3-pixel borders and a 20-pixel caption, 800 x 600 becomes (-3, -23, 803, 603),
  // so the window is created 806 x 626.
  AdjustWindowRect(&rect, style, FALSE);
  if (fullScreen)
    x = y = 0;
  HWND window = CreateWindowExA(exStyle, kClassName, title ? title : "", style, x, y, rect.right - rect.left,
                                rect.bottom - rect.top, nullptr, nullptr, (HINSTANCE)instance, nullptr);
  return window;
}

void PlatShowWindow(void* window)
{
  ShowWindow((HWND)window, SW_SHOW);
  UpdateWindow((HWND)window);
  SetForegroundWindow((HWND)window);
  SetFocus((HWND)window);
}

void PlatDestroyWindow(void* window)
{
  if (window)
    DestroyWindow((HWND)window);
}

void* PlatGetDC(void* window)
{
  return GetDC((HWND)window);
}

bool PlatReleaseDC(void* window, void* dc)
{
  return ReleaseDC((HWND)window, (HDC)dc) != 0;
}

int PlatDesktopBits()
{
  HDC dc = GetDC(GetDesktopWindow());
  int bits = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(GetDesktopWindow(), dc);
  return bits;
}

bool PlatChangeDisplay(int width, int height, int bits)
{
  DEVMODEA mode = {};
  mode.dmSize = sizeof(mode);
  mode.dmPelsWidth = (DWORD)width;
  mode.dmPelsHeight = (DWORD)height;
  // dmFields names the members Windows should read; with `bits` 0 the depth is left out and so
  // stays unchanged.
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  if (bits)
  {
    mode.dmBitsPerPel = (DWORD)bits;
    mode.dmFields |= DM_BITSPERPEL;
  }
  // CDS_FULLSCREEN marks the change as temporary, so it is not stored as the user's setting.
  return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

void PlatRestoreDisplay()
{
  // A null mode with no flags returns to the mode stored in the registry.
  ChangeDisplaySettingsA(nullptr, 0);
}

bool PlatGetGammaRamp(void* dc, uint16_t ramp[768])
{
  // The desktop's context is borrowed only when the caller gave none, and only then released; a
  // caller's own context stays with the caller.
  HDC device = dc ? (HDC)dc : GetDC(GetDesktopWindow());
  bool ok = GetDeviceGammaRamp(device, ramp) != 0;
  if (!dc)
    ReleaseDC(GetDesktopWindow(), device);
  return ok;
}

bool PlatSetGammaRamp(void* dc, const uint16_t ramp[768])
{
  HDC device = dc ? (HDC)dc : GetDC(GetDesktopWindow());
  bool ok = SetDeviceGammaRamp(device, (void*)ramp) != 0;
  if (!dc)
    ReleaseDC(GetDesktopWindow(), device);
  return ok;
}

void* PlatLoadGdi()
{
  return PlatLoadLibrary("GDI32.dll");
}
