// The display mode and the window of the OpenGL display.
#include <climits>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Platform/PlatformWindow.h"

namespace
{
bool ChangeDisplay(CRender3DOpenGL* renderer, int width, int height, int bits)
{
  if (!PlatChangeDisplay(width, height, bits))
    return false;
  // Tells mfDestroyWindow that there is a changed display mode to restore.
  renderer->mGLC.mbCDSActive = 1;
  HostLog(eLogStartup, "...ok\n");
  return true;
}

// Full screen at width x height, else twice as wide (two monitors side by
// side), else a window: true when the display mode changed.
bool EnterFullScreen(CRender3DOpenGL* renderer, int width, int height)
{
  HostLog(eLogStartup, "...attempting to use full screen\n");
  // The old window goes before the mode changes; this also restores the display if an earlier call
  // had changed it.
  renderer->mfDestroyWindow();
  const int bits = HostVarInt("vid_colordepth");
  if (bits)
    HostLog(eLogStartup, "...attempting to use vid_colordepth: %d\n", bits);
  else
    HostLog(eLogStartup, "...attempting to use desktop display depth of %d\n", PlatDesktopBits());
  HostLog(eLogStartup, "...calling CDS\n");
  if (ChangeDisplay(renderer, width, height, bits))
    return true;
  HostLog(eLogStartup, "...failed\n");
  HostLog(eLogStartup, "...calling CDS assuming dual monitors:\n");
  // The bound keeps width * 2 within an int; a wider request skips this attempt and falls through
  // to windowed mode.
  if (width <= INT_MAX / 2 && ChangeDisplay(renderer, width * 2, height, bits))
    return true;
  HostLog(eLogStartup, "...failed\n");
  HostLog(eLogStartup, "...setting windowed mode\n");
  // The variable is written back so that it agrees with the window the caller makes from the false
  // result.
  HostVarSet("vid_fullscreen", "0");
  PlatRestoreDisplay();
  return false;
}
}  // namespace

int CRender3DOpenGL::mfSetMode()
{
  TGUARD("CRender3DOpenGL::mfSetMode")
  SConsoleVar* fullScreen = HostVar("vid_fullscreen");
  // Where mode changes are not allowed, a fresh change of vid_fullscreen is undone by flipping it:
  // a new 1 goes back to "0", a new 0 to "1".
  if (fullScreen && (fullScreen->mnFlags & kVarModified) && !mGLC.mbCDSAllowed)
  {
    HostLog(eLogStartup, "CRender3DOpenGL::mfSetMode - CDS not allowed with this driver\n");
    HostVarSet("vid_fullscreen", fullScreen->mnValue ? "0" : "1");
  }
  // Cleared after the write above, so that the next call reacts only to a later change.
  if (fullScreen)
    fullScreen->mnFlags &= ~kVarModified;
  // The variable is read again here, so a change undone above is already in effect. Zero means
  // success.
  if (mfCreateWindow(HostVarInt("vid_fullscreen"), HostVarInt("vid_width"), HostVarInt("vid_height")) == 0)
    return 1;
  HostLog(eLogStartup, "CRender3DOpenGL::mfSetMode - invalid mode\n");
  // The fallback is a 640 x 480 window. The size variables follow only once it exists, so a
  // failure here leaves the requested size in them.
  if (mfCreateWindow(0, 640, 480) == 0)
  {
    HostVarSet("vid_width", "640");
    HostVarSet("vid_height", "480");
    return 1;
  }
  HostLog(eLogStartup, "CRender3DOpenGL::mfSetMode - could not revert to safe mode\n");
  return 0;
  TUNGUARD
}

// Returns 0 on success and 2 on failure, the reverse of the other methods here. The full-screen
// request may be downgraded on the way, and the window is made for the mode actually reached.
int CRender3DOpenGL::mfCreateWindow(int fullScreen, int width, int height)
{
  TGUARD("CRender3DOpenGL::mfCreateWindow")
  HostLog(eLogStartup, "Initializing OpenGL display...\n");
  HostLog(eLogStartup, "Setting - Width: %i, Height: %i, (%s)\n", width, height,
          fullScreen ? "Full screen" : "Windowed");
  if (fullScreen)
    fullScreen = EnterFullScreen(this, width, height);
  else
  {
    HostLog(eLogStartup, "...setting windowed mode\n");
    PlatRestoreDisplay();
  }
  return mfSetOpenGLWindow(width, height, fullScreen) ? 0 : 2;
  TUNGUARD
}

// Position, size and mode go into mGLC because mfMakeWindow takes them from there, which lets
// mfRecreateWindow build the same window again without arguments.
int CRender3DOpenGL::mfSetOpenGLWindow(int width, int height, int fullScreen)
{
  TGUARD("CRender3DOpenGL::mfSetOpenGLWindow")
  if (!PlatRegisterWindowClass(mGLC.mhInstance, mGLC.mpfnWndProc))
    HostFatal("Couldn't register window class (%s)\n", "Tavro");
  mGLC.mbClassRegistered = 1;
  // A full-screen window has to start at the corner of the screen; the saved position applies to
  // windowed mode only.
  mGLC.mnWindowX = fullScreen ? 0 : HostVarInt("vid_xpos");
  mGLC.mnWindowY = fullScreen ? 0 : HostVarInt("vid_ypos");
  mGLC.mnWindowWidth = width;
  mGLC.mnWindowHeight = height;
  mGLC.mbWindowFullScreen = fullScreen;
  if (!mfMakeWindow())
    HostFatal("Couldn't create window\n");
  mnWidth = width;
  mnHeight = height;
  if (mfInitGLContext())
    return 1;
  // Undoes the window, the class and any display change, so that mfSetMode can try its fallback
  // from the start.
  mfDestroyWindow();
  HostLog(eLogStartup, "InitGL failed\n");
  return 0;
  TUNGUARD
}

// A window as mfSetOpenGLWindow last asked for, shown and handed to the host.
int CRender3DOpenGL::mfMakeWindow()
{
  void* window = PlatCreateWindow(mGLC.mhInstance, mGLC.mszWindowTitle, mGLC.mnWindowX, mGLC.mnWindowY,
                                  mGLC.mnWindowWidth, mGLC.mnWindowHeight, mGLC.mbWindowFullScreen != 0);
  if (!window)
    return 0;
  PlatShowWindow(window);
  mGLC.mhWnd = window;
  // The pixel format belongs to a window, so a new one starts without it.
  mGLC.mbFormatSet = 0;
  if (gHost.mphWnd)
    *gHost.mphWnd = window;
  return 1;
}

// A window takes one pixel format for its life: a second choice needs a new
// window. The new one and its device context are made before the old one
// goes, so the two never share a handle.
int CRender3DOpenGL::mfRecreateWindow()
{
  // mfMakeWindow overwrites mhWnd, so the old handle is kept here to be destroyed later.
  void* old = mGLC.mhWnd;
  // The device context belongs to the old window and is released against it while that window
  // still exists.
  if (mGLC.mhDC && !PlatReleaseDC(old, mGLC.mhDC))
    HostLog(eLogTeardown, "WARNING: DestroyWindow - ReleaseDC failed\n");
  mGLC.mhDC = nullptr;
  if (!mfMakeWindow())
    HostFatal("Couldn't create window\n");
  mGLC.mhDC = PlatGetDC(mGLC.mhWnd);
  PlatDestroyWindow(old);
  // Without a device context the new window still stands in mGLC, where mfDestroyWindow finds it.
  if (mGLC.mhDC)
    return 1;
  HostLog(eLogStartup, "CRender3DOpenGL::mfInitGLContext - GetDC failed\n");
  return 0;
}

// Takes things down in reverse order of their making: context, device context, window, class,
// display mode. Each step tests its own handle or flag and clears it afterwards, so a half-built
// display or a repeated call is handled.
void CRender3DOpenGL::mfDestroyWindow()
{
  TGUARD("CRender3DOpenGL::mfDestroyWindow")
  if (mGLC.mhRC)
  {
    // The context is released from the thread before it is deleted. Both calls go through the
    // bound entry points, so this has to run before mfUnloadLibrary clears them; otherwise only
    // the warnings are logged and the handle is dropped.
    if (!gGL.wglMakeCurrent || !gGL.wglMakeCurrent(nullptr, nullptr))
      HostLog(eLogTeardown, "WARNING: DestroyWindow - wglMakeCurrent failed\n");
    if (!gGL.wglDeleteContext || !gGL.wglDeleteContext(mGLC.mhRC))
      HostLog(eLogTeardown, "WARNING: DestroyWindow - wglDeleteContext failed\n");
    mGLC.mhRC = nullptr;
  }
  if (mGLC.mhDC)
  {
    if (!PlatReleaseDC(mGLC.mhWnd, mGLC.mhDC))
      HostLog(eLogTeardown, "WARNING: DestroyWindow - ReleaseDC failed\n");
    mGLC.mhDC = nullptr;
  }
  if (mGLC.mhWnd)
  {
    PlatDestroyWindow(mGLC.mhWnd);
    mGLC.mhWnd = nullptr;
    if (gHost.mphWnd)
      *gHost.mphWnd = nullptr;
  }
  mGLC.mbFormatSet = 0;
  // Windows refuses to unregister a class that still has windows, hence its place after the
  // window's destruction.
  if (mGLC.mbClassRegistered)
    PlatUnregisterWindowClass(mGLC.mhInstance);
  mGLC.mbClassRegistered = 0;
  if (mGLC.mbCDSActive)
    PlatRestoreDisplay();
  mGLC.mbCDSActive = 0;
  TUNGUARD
}
