// Opening and closing the OpenGL display: which device names are tried, the
// steps of one library's open, and the tear-down.
#include "RenderDll/Lumex_dll/GLSystem.h"

#include <cctype>
#include <cstring>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/Textures/TextureTable.h"
#include "RenderDll/Lumex_dll/GLConsts.h"
#include "RenderDll/Lumex_dll/GLLog.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLTextures.h"
#include "RenderDll/Lumex_dll/GLVars.h"
#include "Shared/Util/Text.h"

unsigned int gnGLTexUploadFormat = GL_RGBA;
int gnGLRBFences;

namespace
{
// A library file of the current directory as the device "Lumex.<name>".
bool TryLibraryFile(void* context, const char* fileName)
{
  const char* extension = strrchr(fileName, '.');
  const size_t length = extension ? (size_t)(extension - fileName) : strlen(fileName);
  char* device = static_cast<char*>(HostAlloc(length + 7, "GLDriverString"));
  memcpy(device, "Lumex.", 6);
  memcpy(device + 6, fileName, length);
  device[6 + length] = 0;
  const int opened = static_cast<CRender3DOpenGL*>(context)->mfTryDevice(device);
  HostFree(device);
  return opened != 0;
}

// The candidates the device name asks for, the first that opens wins. The
// name is copied first: trying a candidate overwrites it.
int OpenDevices(CRender3DOpenGL* renderer)
{
  char device[kDeviceNameSize];
  TextCopy(device, gHost.mszDeviceName ? gHost.mszDeviceName : "");
  const char* point = strchr(device, '.');
  if (!point)
    return renderer->mfTryDevice(kGLStandardDevice);
  if (GLIsSearchDevice(point + 1))
    return renderer->mfSearchDevices();
  return renderer->mfTryDevice(device) || renderer->mfTryDevice(kGLStandardDevice);
}
}  // namespace

bool GLContainsNoCase(const char* text, const char* part)
{
  const size_t length = strlen(part);
  for (; *text; text++)
  {
    size_t i = 0;
    while (i < length && tolower((unsigned char)text[i]) == tolower((unsigned char)part[i]))
      i++;
    if (i == length)
      return true;
  }
  return !*part;
}

int GLFloorPow2(int value)
{
  if (value < 1)
    return 0;
  int power = 1;
  while (power <= value / 2)
    power *= 2;
  return power;
}

int CRender3DOpenGL::mfOpen(const char* name)
{
  TGUARD("CRender3DOpenGL::mfOpen")
  if (gHost.mbNoDisplay)
  {
    mnMaxTextureSize = 256;
    HostLog(eLogStartup, "\nInitializing Effectors...\n");
    mfStartEffectors();
    mbOpened = 1;
    return 1;
  }
  HostLog(eLogStartup, "OpenGL driver is opening...\n");
  HostLog(eLogStartup, "\nTavro OpenGL driver version %4.2f (%s <%s>).\n", kGLDriverVersion, __DATE__, __TIME__);
  mGLC.mszWindowTitle = name ? name : "";
  const int opened = OpenDevices(this);
  mGLC.mszWindowTitle = nullptr;
  return opened;
  TUNGUARD
}

int CRender3DOpenGL::mfTryDevice(const char* deviceName)
{
  HostSetDeviceName(deviceName);
  return mfOpenDrv();
}

int CRender3DOpenGL::mfSearchDevices()
{
  if (mfTryDevice(kGLStandardDevice))
    return 1;
  return GLForEachLibraryInCurrentDir(TryLibraryFile, this) ? 1 : 0;
}

int CRender3DOpenGL::mfOpenDrv()
{
  TGUARD("CRender3DOpenGL::mfOpenDrv")
  HostLog(eLogStartup, "\n  **** Opening OpenGL library '%s' ****\n", gHost.mszDeviceName);
  if (!mfLoadLibrary())
  {
    HostLog(eLogStartup, "CRender3DOpenGL::mfOpen() - could not open OpenGL library\n");
    mfUnloadLibrary();
    return 0;
  }
  if (!mfFindProcs(0))
  {
    HostLog(eLogStartup, "CRender3DOpenGL::mfLoadLibrary() : Library <%s> isn't OpenGL library\n",
            mGLC.mszLibName);
    mfUnloadLibrary();
    return 0;
  }
  if (!mfSetOSInfo(gHost.mphInstance ? *gHost.mphInstance : nullptr,
                   gHost.mpfnWndProc ? *gHost.mpfnWndProc : nullptr))
  {
    HostLog(eLogStartup, "CRender3DOpenGL::mfOpen() - mfSetOSInfo failed\n");
    mfUnloadLibrary();
    return 0;
  }
  if (!mfSetMode())
  {
    HostLog(eLogStartup, "CRender3DOpenGL::mfOpen() - mfSetMode failed\n");
    mfUnloadLibrary();
    return 0;
  }
  mfInitGamma();
  mfReadDriverStrings();
  mfSetMaxTextureSize();
  mfCheckExtensions();
  mfPrintDriverStats();
  mfSetDriverFamily();
  // Every pointer is final now: the call log may wrap them.
  GLLogApplyLevel(this, CV_gl_Log.mnValue);

  mfInitState();
  mfSetGamma();
  mfInitTextures();
  HostLog(eLogStartup, "\nRender subsystem init...\n");
  mfRB_Init();
  if (mbDisplayReset)
  {
    // The effectors were kept: every texture they draw with comes back into
    // its slot, lightmaps through the uploader that now exists.
    mbDisplayReset = 0;
    mfReloadTextures();
    GLTexBuildDefaults(gnTextures);
  }
  HostLog(eLogStartup, "\nInitializing Effectors...\n");
  mfStartEffectors();
  if (!mfLoadFonts())
  {
    HostLog(eLogStartup, "...Error loading fonts!\n");
    // Not opened yet, so the close would leave what this try made loaded
    // under names of a context that is going away.
    mfFreeResources(1);
    mfClose(0);
    return 0;
  }
  mbOpened = 1;
  return 1;
  TUNGUARD
}

void CRender3DOpenGL::mfClose(int keep)
{
  TGUARD("CRender3DOpenGL::mfClose")
  mfRB_Free();
  if (mbOpened)
  {
    mbOpened = 0;
    mfFreeResources(keep ? 0 : 1);
    mbDisplayReset = keep ? 1 : 0;
  }
  mfRestoreGamma();
  mfDestroyWindow();
  mfUnloadLibrary();
  if (mpLogFile)
    GLLogClose(this);
  TUNGUARD
}

void CRender3DOpenGL::mfFreeDriverInfo()
{
  GLFreeBlock(mGLC.mszLibName);
  GLFreeBlock(mGLC.mszVendor);
  GLFreeBlock(mGLC.mszRenderer);
  GLFreeBlock(mGLC.mszVersion);
  GLFreeBlock(mGLC.mszExtensions);
  GLFreeBlock(mGLC.mpCompressedFormats);
  mGLC.mnCompressedFormats = 0;
}
