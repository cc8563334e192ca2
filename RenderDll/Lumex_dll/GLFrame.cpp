// The GL side of a frame's begin and end: the call-log banners, overdraw
// measurement, the draw buffer, the changed variables in the order the frame
// needs them, the driver error check and the swap.
#include "RenderDll/Lumex_dll/GLFrame.h"

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLLog.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLVars.h"
#include "Shared/Util/Text.h"

namespace
{
constexpr int kMinStencilBits = 4;

void WriteBanner(CRender3D* renderer, const char* title, const char* end)
{
  GLLogPrintf(renderer, "***********************************\n");
  GLLogPrintf(renderer, "%s", title);
  GLLogPrintf(renderer, "***********************************\n%s", end);
}

void ClearMark(SConsoleVar& var)
{
  var.mnFlags &= ~kVarModified;
}

// Switched off when the display cannot measure: the write-back marks the
// variable again, and that mark is taken at once, so nothing else reacts.
void SwitchOverdrawOff()
{
  HostVarSet("r_measureoverdraw", "0");
  ClearMark(CV_r_MeasureOverdraw);
}
}  // namespace

bool GLDriverBound()
{
  return gGLFound[eGLFeat_Core] != 0;
}

bool GLDrawsToFront(const char* drawBuffer)
{
  return TextEqualNoCase(drawBuffer, "GL_FRONT");
}

const char* CRender3DOpenGL::mfGetGLErrorName(unsigned int error)
{
  switch (error)
  {
  case GL_NO_ERROR:
    return "no error";
  case GL_INVALID_ENUM:
    return "invalid enum";
  case GL_INVALID_VALUE:
    return "invalid value";
  case GL_INVALID_OPERATION:
    return "invalid operation";
  case GL_STACK_OVERFLOW:
    return "stack overflow";
  case GL_STACK_UNDERFLOW:
    return "stack underflow";
  case GL_OUT_OF_MEMORY:
    return "out of memory";
  default:
    return "";
  }
}

// A right buffer exists only in a stereo format; without one every eye draws
// into the back buffer.
void CRender3DOpenGL::mfSelectDrawBuffer()
{
  GLenum buffer = GL_BACK;
  if (mfEye < 0)
    buffer = GL_BACK_LEFT;
  else if (mfEye > 0)
    buffer = mGLC.mbStereo ? GL_BACK_RIGHT : GL_BACK;
  else if (GLDrawsToFront(VarString(CV_gl_DrawBuffer)))
    buffer = GL_FRONT;
  gGL.glDrawBuffer(buffer);
}

namespace
{
// Every drawn fragment adds one to the stencil value under it.
void CountFragments()
{
  gGL.glEnable(GL_STENCIL_TEST);
  gGL.glStencilMask(~0u);
  gGL.glClearStencil(0);
  gGL.glStencilFunc(GL_ALWAYS, 0, ~0u);
  gGL.glStencilOp(GL_KEEP, GL_INCR, GL_INCR);
}

void MeasureOverdraw(int stencilBits)
{
  SConsoleVar& var = CV_r_MeasureOverdraw;
  if (!var.mnValue)
  {
    if (var.mnFlags & kVarModified)
    {
      if (GLDriverBound())
        gGL.glDisable(GL_STENCIL_TEST);
      ClearMark(var);
    }
    return;
  }
  if (stencilBits < kMinStencilBits)
  {
    HostLog(eLogWarning, "not enough stencil bits to measure overdraw: %d\n", stencilBits);
    SwitchOverdrawOff();
  }
  else if (CV_r_Shadows.mnValue)
  {
    HostLog(eLogWarning, "Stencil shadows and overdraw measurement are mutually exclusive\n");
    SwitchOverdrawOff();
  }
  else if (GLDriverBound())
    CountFragments();
}
}  // namespace

// The stencil values the frame's fragments counted up, summed. Rows are read
// at the driver's default pack alignment of 4.
int64_t CRender3DOpenGL::mfReadOverdraw()
{
  if (!GLDriverBound() || mnWidth <= 0 || mnHeight <= 0 || mnStencilBits < kMinStencilBits)
    return 0;
  const size_t stride = (size_t(mnWidth) + 3) & ~size_t(3);
  auto* stencil = static_cast<uint8_t*>(HostAlloc(stride * size_t(mnHeight), "Renderer"));
  if (!stencil)
    return 0;
  gGL.glReadPixels(0, 0, mnWidth, mnHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil);
  int64_t total = 0;
  for (int y = 0; y < mnHeight; y++)
    for (int x = 0; x < mnWidth; x++)
      total += stencil[size_t(y) * stride + size_t(x)];
  HostFree(stencil);
  return total;
}

void CRender3DOpenGL::mfBeginFrame()
{
  TGUARD("CRender3DOpenGL::mfBeginFrame")
  mbViewSetThisFrame = 0;
  const bool driver = GLDriverBound();
  WriteBanner(this, "*********** BeginFrame ************\n", "");
  // Without a driver the marks are still taken, so nothing waits for one.
  MeasureOverdraw(mnStencilBits);
  if (driver)
    mfSelectDrawBuffer();
  RenderApplyModifiedVariables(this);
  // A timed stencil test gives its verdict before r_Shadows changes count.
  mfCheckShadows(false);
  RenderRunReaction(this, eReactShadows);
  if (driver)
  {
    mfSet2D();
    if (CV_gl_Clear.mnValue)
      gGL.glClear(GL_COLOR_BUFFER_BIT);
  }
  RenderRunReaction(this, eReactCallLog);
  TUNGUARD
}

void CRender3DOpenGL::mfEndFrame()
{
  TGUARD("CRender3DOpenGL::mfEndFrame")
  if (!GLDriverBound())
    return;
  if (!mbViewSetThisFrame && CV_gl_Finish.mnValue)
    gGL.glFinish();
  if (!CV_gl_Ignore_Errors.mnValue)
  {
    const GLenum error = gGL.glGetError();
    if (error != GL_NO_ERROR)
      HostFatal("Tavro OpenGL Error: %s\n", mfGetGLErrorName(error));
  }
  WriteBanner(this, "************ EndFrame *************\n", "\n\n");
  mfSwapBuffers();
  TUNGUARD
}

// A frame drawn into the front buffer is already on screen.
void CRender3DOpenGL::mfSwapBuffers()
{
  if (!GLDrawsToFront(VarString(CV_gl_DrawBuffer)))
  {
    TGLDeviceContext dc = static_cast<TGLDeviceContext>(mGLC.mhDC);
    if (mGLC.mbDriverPixelFormat)
    {
      if (!gGL.wglSwapBuffers(dc))
        HostFatal("CRender3DOpenGL::mfSwapBuffers - SwapBuffers failed");
    }
    else
      gGL.SwapBuffers(dc);
  }
  GLLogFlush(this);
}
