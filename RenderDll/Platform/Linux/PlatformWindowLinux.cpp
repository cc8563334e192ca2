// Windows, display modes and gamma on SDL2, and the pixel-format and context
// functions of the OpenGL set-up emulated over SDL's OpenGL support. With no
// X or Wayland display, SDL's offscreen driver gives a real context without
// a screen.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "RenderDll/Lumex_dll/GLDefs.h"
#include "RenderDll/Platform/Platform.h"
#include "RenderDll/Platform/PlatformLinux.h"
#include "RenderDll/Platform/PlatformWindow.h"

namespace
{
// A window and, once a pixel format is set, the SDL window realising it:
// SDL chooses a window's visual when it creates it, so the SDL window is
// made when the format is known, as Windows allows one format per window.
struct SWindow
{
  // The SWindow pointer serves as both window handle and device context. mnPixelFormat 0 means no
  // format has been set yet, and until one is, mpSdl stays null.
  char mszTitle[128];
  int mnX, mnY, mnWidth, mnHeight;
  bool mbFullScreen;
  SDL_Window* mpSdl;
  int mnPixelFormat;
};

// Window of the last successful EmuMakeCurrent with a context. EmuGetCurrentDC reports it, and
// GammaWindow falls back to it for a null device context.
SWindow* gpCurrentWindow;

// Cheap to repeat: once video is up it returns at once, so every entry point that may come first
// calls it. An empty display variable counts as unset, and the driver hint has to precede
// SDL_InitSubSystem, which picks the driver.
bool EnsureVideo()
{
  if (SDL_WasInit(SDL_INIT_VIDEO))
    return true;
  const char* display = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The formats this platform offers: 8-bit red, green and blue, with or
// without alpha, depth 24 or 16, stencil 8 or none; all drawn by the driver.
struct SFormatChoice
{
  uint8_t mnAlpha, mnDepth, mnStencil;
};
constexpr SFormatChoice kFormats[] = {
    {8, 24, 8}, {0, 24, 8}, {8, 24, 0}, {0, 24, 0}, {8, 16, 0}, {0, 16, 0},
};
constexpr int kFormatCount = (int)(sizeof(kFormats) / sizeof(kFormats[0]));

// `index` counts from 1, as in the Windows API, and must already be in range. The memset leaves
// the blue shift at 0, so red, green, blue and alpha sit at 16, 8, 0 and 24; the 24 colour bits
// leave alpha out.
void DescribeFormat(int index, SGLPixelFormat* out)
{
  const SFormatChoice& choice = kFormats[index - 1];
  memset(out, 0, sizeof(*out));
  out->mnSize = sizeof(*out);
  out->mnVersion = 1;
  out->mnFlags = kPfdDrawToWindow | kPfdSupportOpenGL | kPfdDoubleBuffer;
  out->mnPixelType = kPfdTypeRgba;
  out->mnColorBits = 24;
  out->mnRedBits = out->mnGreenBits = out->mnBlueBits = 8;
  out->mnRedShift = 16;
  out->mnGreenShift = 8;
  out->mnAlphaBits = choice.mnAlpha;
  out->mnAlphaShift = choice.mnAlpha ? 24 : 0;
  out->mnDepthBits = choice.mnDepth;
  out->mnStencilBits = choice.mnStencil;
  out->mnLayerType = kPfdMainPlane;
}

// The closest offered format: alpha, depth and stencil each at least what is
// asked when possible, then the fewest surplus bits. Stereo is never offered.
int ChooseFormat(const SGLPixelFormat* wanted)
{
  // A field below the request costs 1000, more than any possible surplus, so one shortfall
  // outweighs every surplus bit. Asking for alpha 0, depth 16, stencil 0 scores format 1 at 8 + 8
  // + 8 = 24 and format 6 at 0, so 6 is returned. On a tie the strict comparison keeps the earlier
  // entry.
  int best = 0, bestScore = 1 << 30;
  for (int i = 0; i < kFormatCount; i++)
  {
    const SFormatChoice& c = kFormats[i];
    int score = 0;
    score += c.mnAlpha < wanted->mnAlphaBits ? 1000 : c.mnAlpha - wanted->mnAlphaBits;
    score += c.mnDepth < wanted->mnDepthBits ? 1000 : c.mnDepth - wanted->mnDepthBits;
    score += c.mnStencil < wanted->mnStencilBits ? 1000 : c.mnStencil - wanted->mnStencilBits;
    if (score < bestScore)
    {
      bestScore = score;
      best = i + 1;
    }
  }
  return best;
}

SWindow* Window(TGLDeviceContext dc)
{
  return reinterpret_cast<SWindow*>(dc);
}

int TAVRO_GLAPI EmuChoosePixelFormat(TGLDeviceContext dc, const SGLPixelFormat* format)
{
  return dc && format ? ChooseFormat(format) : 0;
}

// The count is returned even when nothing is written, so a caller can pass a null `out` to learn
// how many formats there are.
int TAVRO_GLAPI EmuDescribePixelFormat(TGLDeviceContext dc, int format, unsigned int size, SGLPixelFormat* out)
{
  if (format >= 1 && format <= kFormatCount && out && size >= sizeof(SGLPixelFormat))
    DescribeFormat(format, out);
  return kFormatCount;
}

int TAVRO_GLAPI EmuGetPixelFormat(TGLDeviceContext dc)
{
  return dc ? Window(dc)->mnPixelFormat : 0;
}

// This is where the real window is made, so it must succeed before a context can be created or
// buffers swapped. A second call on the same window is refused; after a failed SDL_CreateWindow
// the format is still 0, so another one may be tried.
int TAVRO_GLAPI EmuSetPixelFormat(TGLDeviceContext dc, int format, const SGLPixelFormat*)
{
  SWindow* window = Window(dc);
  if (!window || window->mnPixelFormat || format < 1 || format > kFormatCount)
    return 0;
  const SFormatChoice& choice = kFormats[format - 1];
  // SDL's attributes are global and read when the window is created: the reset drops what an
  // earlier window left, and the new values must be set before SDL_CreateWindow.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, choice.mnAlpha);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, choice.mnDepth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, choice.mnStencil);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | (window->mbFullScreen ? SDL_WINDOW_FULLSCREEN : 0);
  int x = window->mbFullScreen ? 0 : window->mnX, y = window->mbFullScreen ? 0 : window->mnY;
  window->mpSdl = SDL_CreateWindow(window->mszTitle, x, y, window->mnWidth, window->mnHeight, flags);
  if (!window->mpSdl)
    return 0;
  window->mnPixelFormat = format;
  return 1;
}

int TAVRO_GLAPI EmuSwapBuffers(TGLDeviceContext dc)
{
  if (!dc || !Window(dc)->mpSdl)
    return 0;
  SDL_GL_SwapWindow(Window(dc)->mpSdl);
  return 1;
}

TGLRenderContext TAVRO_GLAPI EmuCreateContext(TGLDeviceContext dc)
{
  if (!dc || !Window(dc)->mpSdl)
    return nullptr;
  return reinterpret_cast<TGLRenderContext>(SDL_GL_CreateContext(Window(dc)->mpSdl));
}

// Only layer 0, the main plane, exists here; overlay and underlay planes get null.
TGLRenderContext TAVRO_GLAPI EmuCreateLayerContext(TGLDeviceContext dc, int layer)
{
  return layer == 0 ? EmuCreateContext(dc) : nullptr;
}

int TAVRO_GLAPI EmuDeleteContext(TGLRenderContext rc)
{
  if (!rc)
    return 0;
  // A context that is still current is detached first, so that SDL does not delete the one in use.
  if (SDL_GL_GetCurrentContext() == rc)
    SDL_GL_MakeCurrent(nullptr, nullptr);
  SDL_GL_DeleteContext(rc);
  return 1;
}

int TAVRO_GLAPI EmuMakeCurrent(TGLDeviceContext dc, TGLRenderContext rc)
{
  // A context needs a realised window, while a null `rc` releases the current context with or
  // without one. gpCurrentWindow changes only after SDL has accepted the switch, so a failure
  // leaves the old value.
  SDL_Window* window = dc ? Window(dc)->mpSdl : nullptr;
  if (rc && !window)
    return 0;
  if (SDL_GL_MakeCurrent(window, rc) != 0)
    return 0;
  gpCurrentWindow = rc ? Window(dc) : nullptr;
  return 1;
}

TGLRenderContext TAVRO_GLAPI EmuGetCurrentContext()
{
  return reinterpret_cast<TGLRenderContext>(SDL_GL_GetCurrentContext());
}

TGLDeviceContext TAVRO_GLAPI EmuGetCurrentDC()
{
  return reinterpret_cast<TGLDeviceContext>(gpCurrentWindow);
}

// Turns SDL's 0-for-success into the nonzero-for-success result that callers of the WGL extension
// expect.
int TAVRO_GLAPI EmuSwapInterval(int interval)
{
  return SDL_GL_SetSwapInterval(interval) == 0;
}

void* TAVRO_GLAPI EmuGetProcAddress(const char* name)
{
  if (!name)
    return nullptr;
  // SDL sets the swap interval itself, so this WGL extension is answered here; other names go to
  // the driver through SDL.
  if (!strcmp(name, "wglSwapIntervalEXT"))
    return reinterpret_cast<void*>(EmuSwapInterval);
  return SDL_GL_GetProcAddress(name);
}

// Neither copying state nor sharing lists is offered; both report failure through 0.
int TAVRO_GLAPI EmuCopyContext(TGLRenderContext, TGLRenderContext, unsigned int) { return 0; }
int TAVRO_GLAPI EmuShareLists(TGLRenderContext, TGLRenderContext) { return 0; }

struct SEmulated
{
  const char* mszName;
  void* mpProc;
};

#define TAVRO_EMU(name, fn) {name, reinterpret_cast<void*>(fn)}
// Some functions appear under both their GDI and their wgl name, as a caller may look up either.
// PlatGdiProc casts nothing, so an entry's signature must match what the caller casts the pointer
// to.
const SEmulated kEmulated[] = {
    TAVRO_EMU("ChoosePixelFormat", EmuChoosePixelFormat),
    TAVRO_EMU("DescribePixelFormat", EmuDescribePixelFormat),
    TAVRO_EMU("GetPixelFormat", EmuGetPixelFormat),
    TAVRO_EMU("SetPixelFormat", EmuSetPixelFormat),
    TAVRO_EMU("SwapBuffers", EmuSwapBuffers),
    TAVRO_EMU("wglChoosePixelFormat", EmuChoosePixelFormat),
    TAVRO_EMU("wglDescribePixelFormat", EmuDescribePixelFormat),
    TAVRO_EMU("wglSetPixelFormat", EmuSetPixelFormat),
    TAVRO_EMU("wglSwapBuffers", EmuSwapBuffers),
    TAVRO_EMU("wglCreateContext", EmuCreateContext),
    TAVRO_EMU("wglCreateLayerContext", EmuCreateLayerContext),
    TAVRO_EMU("wglDeleteContext", EmuDeleteContext),
    TAVRO_EMU("wglMakeCurrent", EmuMakeCurrent),
    TAVRO_EMU("wglGetCurrentContext", EmuGetCurrentContext),
    TAVRO_EMU("wglGetCurrentDC", EmuGetCurrentDC),
    TAVRO_EMU("wglGetProcAddress", EmuGetProcAddress),
    TAVRO_EMU("wglCopyContext", EmuCopyContext),
    TAVRO_EMU("wglShareLists", EmuShareLists),
};
#undef TAVRO_EMU

char gGdiLibrary;  // the address is the handle of the emulated library
}  // namespace

// The handle is the address of a static byte, not something the dynamic loader knows, so library
// functions must test for it before treating a handle as a real library.
bool PlatIsGdiLibrary(void* library)
{
  return library == &gGdiLibrary;
}

void* PlatGdiProc(const char* name)
{
  for (const SEmulated& entry : kEmulated)
    if (!strcmp(entry.mszName, name))
      return entry.mpProc;
  return nullptr;
}

void* PlatLoadGdi()
{
  return EnsureVideo() ? &gGdiLibrary : nullptr;
}

// SDL has no window classes, so both arguments go unused and success means only that video could
// be started.
bool PlatRegisterWindowClass(void* instance, void* windowProc)
{
  return EnsureVideo();
}

void PlatUnregisterWindowClass(void* instance)
{
}

void* PlatCreateWindow(void* instance, const char* title, int x, int y, int width, int height, bool fullScreen)
{
  if (!EnsureVideo() || width <= 0 || height <= 0)
    return nullptr;
  // The braces zero the whole record: no SDL window, no format, and a title that stays terminated
  // because strncpy fills at most 127 of its 128 bytes. The caller owns the record until
  // PlatDestroyWindow.
  SWindow* window = new SWindow{};
  strncpy(window->mszTitle, title ? title : "", sizeof(window->mszTitle) - 1);
  window->mnX = x;
  window->mnY = y;
  window->mnWidth = width;
  window->mnHeight = height;
  window->mbFullScreen = fullScreen;
  return window;
}

void PlatShowWindow(void* window)
{
  SWindow* w = static_cast<SWindow*>(window);
  // Before a pixel format is set there is nothing to show; EmuSetPixelFormat then creates the
  // window already visible.
  if (w && w->mpSdl)
  {
    SDL_ShowWindow(w->mpSdl);
    SDL_RaiseWindow(w->mpSdl);
  }
}

void PlatDestroyWindow(void* window)
{
  SWindow* w = static_cast<SWindow*>(window);
  if (!w)
    return;
  // Forgetting the window here keeps EmuGetCurrentDC and the gamma functions from using the record
  // after it is deleted.
  if (gpCurrentWindow == w)
    gpCurrentWindow = nullptr;
  if (w->mpSdl)
    SDL_DestroyWindow(w->mpSdl);
  delete w;
}

// Window and device context are one pointer, so releasing has nothing to free and only checks that
// the two match.
void* PlatGetDC(void* window)
{
  return window;
}

bool PlatReleaseDC(void* window, void* dc)
{
  return window && window == dc;
}

int PlatDesktopBits()
{
  SDL_DisplayMode mode;
  if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
    return 32;
  // SDL counts only the used bits of a padded format, so a 32-bit desktop without alpha gives 24
  // and is reported as 32; a 16-bit one stays 16.
  int bits = SDL_BITSPERPIXEL(mode.format);
  return bits == 24 ? 32 : bits;
}

// Only modes the display lists are accepted; the offscreen display lists its
// one mode, so full screen falls back to a window there.
bool PlatChangeDisplay(int width, int height, int bits)
{
  if (!EnsureVideo() || !strcmp(SDL_GetCurrentVideoDriver(), "offscreen"))
    return false;
  // A negative count, SDL's error result, skips the loop and ends as a refusal.
  int modes = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < modes; i++)
  {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == width && mode.h == height)
      return true;
  }
  return false;
}

void PlatRestoreDisplay()
{
}

// The ramp belongs to a window in SDL; the desktop's is that of the window
// the renderer draws into.
static SDL_Window* GammaWindow(void* dc)
{
  SWindow* window = dc ? static_cast<SWindow*>(dc) : gpCurrentWindow;
  return window ? window->mpSdl : nullptr;
}

// The 768 entries are three runs of 256: red from 0, green from 256, blue from 512. Without a
// realised window the result is false.
bool PlatGetGammaRamp(void* dc, uint16_t ramp[768])
{
  SDL_Window* window = GammaWindow(dc);
  return window && SDL_GetWindowGammaRamp(window, ramp, ramp + 256, ramp + 512) == 0;
}

bool PlatSetGammaRamp(void* dc, const uint16_t ramp[768])
{
  SDL_Window* window = GammaWindow(dc);
  return window && SDL_SetWindowGammaRamp(window, ramp, ramp + 256, ramp + 512) == 0;
}
