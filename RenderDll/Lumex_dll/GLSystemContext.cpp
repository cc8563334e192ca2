// The pixel format and the rendering context of the OpenGL window.
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLSystem.h"
#include "RenderDll/Lumex_dll/GLVars.h"
#include "RenderDll/Platform/PlatformWindow.h"
#include "Shared/Util/Text.h"

namespace
{
// What one attempt at a pixel format and context gave.
enum EFormatResult
{
  eFormatFailed,  // the context fails
  eFormatRetry,   // may be tried again without alpha bits
  eFormatOk,
};

TGLDeviceContext DC(void* dc)
{
  return static_cast<TGLDeviceContext>(dc);
}

// The format's bit counts are single bytes, so a setting is clamped before the cast: 300 becomes
// 255 instead of wrapping to 44, and -1 becomes 0.
uint8_t Bits(int value)
{
  return (uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The alpha bits come in as an argument because a second attempt drops them, while colour, depth
// and stencil are read again from the host's variables each time. Fields not set here stay zero
// from the memset.
SGLPixelFormat RequestedFormat(int alphaBits)
{
  SGLPixelFormat format;
  memset(&format, 0, sizeof format);
  format.mnSize = sizeof format;
  format.mnVersion = 1;
  format.mnFlags = kPfdDrawToWindow | kPfdSupportOpenGL | kPfdDoubleBuffer;
  format.mnPixelType = kPfdTypeRgba;
  format.mnColorBits = Bits(HostVarInt("vid_colordepth"));
  format.mnAlphaBits = Bits(alphaBits);
  format.mnDepthBits = Bits(HostVarInt("vid_zdepth"));
  format.mnStencilBits = Bits(HostVarInt("vid_stencildepth"));
  format.mnLayerType = kPfdMainPlane;
  return format;
}

struct SFlagName
{
  uint32_t mnFlag;
  const char* mszName;
};

constexpr SFlagName kFlagNames[] = {
    {kPfdDrawToWindow, " PFD_DRAW_TO_WINDOW"},
    {kPfdDrawToBitmap, " PFD_DRAW_TO_BITMAP"},
    {kPfdSupportGdi, " PFD_SUPPORT_GDI"},
    {kPfdSupportOpenGL, " PFD_SUPPORT_OPENGL"},
    {kPfdGenericAccelerated, " PFD_GENERIC_ACCELERATED"},
    {kPfdGenericFormat, " PFD_GENERIC_FORMAT"},
    {kPfdNeedPalette, " PFD_NEED_PALETTE"},
    {kPfdNeedSystemPalette, " PFD_NEED_SYSTEM_PALETTE"},
    {kPfdDoubleBuffer, " PFD_DOUBLEBUFFER"},
    {kPfdStereo, " PFD_STEREO"},
    {kPfdSwapLayerBuffers, "PFD_SWAP_LAYER_BUFFERS"},
};

// The software renderer of the system library draws without the display
// hardware; it is taken only when allowed.
bool Acceptable(const SGLContext& glc)
{
  // The renderer's name can be read only while a context is current, so this runs after
  // wglMakeCurrent. A missing name counts as "", which is not the software renderer's and passes.
  const GLubyte* renderer = gGL.glGetString ? gGL.glGetString(GL_RENDERER) : nullptr;
  const char* text = renderer ? reinterpret_cast<const char*>(renderer) : "";
  return glc.mbAccept || !TextEqualNoCase(text, "gdi generic");
}
}  // namespace

// The driver's own wgl entry or the system's is used according to mbDriverPixelFormat, so that
// flag must be set first. The result is the highest format number of the device, or 0 on failure,
// which mfInitGLContext uses as its loop bound.
int CRender3DOpenGL::mfDescribeFormat(void* dc, int format, SGLPixelFormat* out)
{
  memset(out, 0, sizeof *out);
  if (mGLC.mbDriverPixelFormat)
    return gGL.wglDescribePixelFormat(DC(dc), format, sizeof *out, out);
  return gGL.DescribePixelFormat(DC(dc), format, sizeof *out, out);
}

void CRender3DOpenGL::mfPrintFormat(void* dc, int format)
{
  TGUARD("CRender3DOpenGL::mfPrintFormat")
  SGLPixelFormat pfd;
  mfDescribeFormat(dc, format, &pfd);
  // The names in kFlagNames come to 207 characters together, so even a format with every flag
  // fits. strcat checks no bounds: names added to the table may take up 48 characters more before
  // this buffer must grow.
  char flags[256] = "";
  for (const SFlagName& flag : kFlagNames)
    if (pfd.mnFlags & flag.mnFlag)
      strcat(flags, flag.mszName);
  HostLog(eLogStartup, "Pixel format: %i...\n", format);
  HostLog(eLogStartup, "   Flags: %s\n", flags);
  HostLog(eLogStartup, "   Pixel Type: %i\n", pfd.mnPixelType);
  HostLog(eLogStartup, "   Bits: Color=%i R=%i G=%i B=%i A=%i\n", pfd.mnColorBits, pfd.mnRedBits, pfd.mnGreenBits,
          pfd.mnBlueBits, pfd.mnAlphaBits);
  HostLog(eLogStartup, "   Bits: Accum=%i Depth=%i Stencil=%i\n", pfd.mnAccumBits, pfd.mnDepthBits,
          pfd.mnStencilBits);
  TUNGUARD
}

// One attempt: request, choose and set a format, create the context and
// check it is acceptable. `chosen` receives the format the device gave.
int CRender3DOpenGL::mfChooseFormat(int alphaBits, SGLPixelFormat& chosen)
{
  TGLDeviceContext dc = DC(mGLC.mhDC);
  SGLPixelFormat wanted = RequestedFormat(alphaBits);
  mGLC.mbStereo = 0;
  if (CV_gl_Stereo.mnValue)
  {
    HostLog(eLogStartup, "...attempting to use stereo\n");
    // Stereo is only a wish: the format that comes back is checked for the flag below, and its
    // absence is not an error.
    wanted.mnFlags |= kPfdStereo;
    mGLC.mbStereo = 1;
  }
  const bool driver = mGLC.mbDriverPixelFormat != 0;
  const int format = driver ? gGL.wglChoosePixelFormat(dc, &wanted) : gGL.ChoosePixelFormat(dc, &wanted);
  if (!format)
  {
    HostLog(eLogStartup, driver ? "CRender3DOpenGL::mfInitGLContext - wglChoosePixelFormat failed\n"
                                : "CRender3DOpenGL::mfInitGLContext - ChoosePixelFormat failed\n");
    return eFormatRetry;
  }
  if (!(driver ? gGL.wglSetPixelFormat(dc, format, &wanted) : gGL.SetPixelFormat(dc, format, &wanted)))
  {
    HostLog(eLogStartup, driver ? "CRender3DOpenGL::mfInitGLContext - wglSetPixelFormat failed\n"
                                : "CRender3DOpenGL::mfInitGLContext - SetPixelFormat failed\n");
    return eFormatRetry;
  }
  // Windows lets a window's pixel format be set only once, so from here on another attempt needs a
  // new window. mfInitGLContext reads this flag to decide that.
  mGLC.mbFormatSet = 1;
  // Choosing finds the nearest match, not an exact one, so the format is read back to learn the
  // bit counts the device really gave.
  mfDescribeFormat(dc, format, &chosen);
  if (!driver)
    mGLC.mbAccept = (chosen.mnFlags & kPfdSupportGdi) || CV_gl_AllowSoftware.mnValue ? 1 : 0;
  HostLog(eLogStartup, "Choose %d pixel format\n", format);
  // The variable is cleared as well as the flag, so a second attempt does not ask for stereo
  // again.
  if (mGLC.mbStereo && !(chosen.mnFlags & kPfdStereo))
  {
    HostLog(eLogStartup, "...failed to select stereo pixel format\n");
    HostVarSet("gl_stereo", "0");
    mGLC.mbStereo = 0;
  }
  // The context takes on the pixel format of the device context, so it can be created only after
  // the format is set.
  mGLC.mhRC = gGL.wglCreateContext(dc);
  if (!mGLC.mhRC)
  {
    HostLog(eLogStartup, "CRender3DOpenGL::mfInitGLContext - wglCreateContext failed\n");
    return eFormatFailed;
  }
  if (!gGL.wglMakeCurrent(dc, mGLC.mhRC))
  {
    HostLog(eLogStartup, "CRender3DOpenGL::mfInitGLContext - wglMakeCurrent failed\n");
    return eFormatFailed;
  }
  gnGLContext++;
  if (Acceptable(mGLC))
    return eFormatOk;
  HostLog(eLogStartup, "No hardware acceleration enabled\n");
  gGL.wglDeleteContext(mGLC.mhRC);
  mGLC.mhRC = nullptr;
  // With no alpha bits left to drop, mfInitGLContext gives up after this result, so the device
  // context is released here. Otherwise it stays in place, as another attempt follows.
  if (!alphaBits)
  {
    PlatReleaseDC(mGLC.mhWnd, mGLC.mhDC);
    mGLC.mhDC = nullptr;
  }
  return eFormatRetry;
}

// Logs every pixel format of the device, then makes at most two attempts. With vid_alphadepth at
// 8, the first asks for 8 alpha bits; if that gives eFormatRetry, the variable becomes 0 and the
// second asks for none. Another eFormatRetry then ends the open, because alphaBits is already 0.
int CRender3DOpenGL::mfInitGLContext()
{
  TGUARD("CRender3DOpenGL::mfInitGLContext")
  mGLC.mbDriverPixelFormat = GLContainsNoCase(gHost.mszDeviceName, "opengl32") ? 0 : 1;
  // mfChooseFormat sets this for the system library alone, so a value from a device tried earlier
  // must not remain.
  mGLC.mbAccept = 0;
  if (mGLC.mhDC)
    HostLog(eLogStartup, "CRender3DOpenGL::mfInitGLContext - non-NULL DC exist\n");
  mGLC.mhDC = PlatGetDC(mGLC.mhWnd);
  if (!mGLC.mhDC)
  {
    HostLog(eLogStartup, "CRender3DOpenGL::mfInitGLContext - GetDC failed\n");
    return 0;
  }
  HostLog(eLogStartup, "\n");
  SGLPixelFormat chosen;
  // Format numbers start at 1, and describing the first one also tells how many there are. If the
  // call fails the count is 0 and nothing is listed.
  const int formats = mfDescribeFormat(mGLC.mhDC, 1, &chosen);
  for (int i = 1; i <= formats; i++)
    mfPrintFormat(mGLC.mhDC, i);
  HostLog(eLogStartup, "\n");

  int alphaBits = HostVarInt("vid_alphadepth");
  for (;;)
  {
    const int result = mfChooseFormat(alphaBits, chosen);
    if (result == eFormatOk)
      break;
    if (result == eFormatFailed || !alphaBits)
      return 0;
    HostLog(eLogStartup, "Assume AlphaBits = 0\n");
    HostVarSet("vid_alphadepth", "0");
    alphaBits = 0;
    // If choosing failed before any format was set, the same window can serve again.
    if (mGLC.mbFormatSet && !mfRecreateWindow())
      return 0;
  }

  HostLog(eLogStartup, "PIXELFORMAT: Color(%d bits) Alpha(%d bits) Z(%d bits) Stencil(%d bits)\n",
          chosen.mnColorBits, chosen.mnAlphaBits, chosen.mnDepthBits, chosen.mnStencilBits);
  // The variables now hold what was obtained rather than what was asked for, so the next open
  // requests these values.
  HostVarSetInt("vid_colordepth", chosen.mnColorBits);
  HostVarSetInt("vid_zdepth", chosen.mnDepthBits);
  HostVarSetInt("vid_stencildepth", chosen.mnStencilBits);
  HostVarSetInt("vid_alphadepth", chosen.mnAlphaBits);
  mnStencilBits = chosen.mnStencilBits;
  mnAlphaBits = chosen.mnAlphaBits;
  return 1;
  TUNGUARD
}
