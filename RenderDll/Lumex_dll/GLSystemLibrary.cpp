// Choosing, loading and binding the OpenGL library.
#include <cctype>
#include <cstring>

#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLLog.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLSystem.h"
#include "RenderDll/Platform/Platform.h"
#include "RenderDll/Platform/PlatformWindow.h"
#include "Shared/Util/Text.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace
{
#ifdef _WIN32
constexpr const char* kSystemLibrary = "opengl32.dll";
#else
constexpr const char* kSystemLibrary = "libGL.so.1";
#endif

// This keeps the pointer and not a copy, so text given to GLSetSystemLibrary has to stay valid for
// as long as the name is in use.
const char* gszSystemLibrary = kSystemLibrary;

// Only a dot after the last separator counts: "libs.d/foo" has no extension, "libs.d/foo.so" has
// one.
bool HasExtension(const char* file)
{
  const char* name = file;
  for (const char* at = file; *at; at++)
    if (*at == '/' || *at == '\\')
      name = at + 1;
  return strchr(name, '.') != nullptr;
}

// The result is a HostAlloc block that the caller owns and releases with HostFree.
char* Concat(const char* first, const char* second)
{
  const size_t a = strlen(first), b = strlen(second);
  char* text = static_cast<char*>(HostAlloc(a + b + 1, "GLDriverString"));
  memcpy(text, first, a);
  // The extra byte is the terminator of the second string, which ends the joined text.
  memcpy(text + a, second, b + 1);
  return text;
}

// Names in the loaded library first, then in the pixel-format and context
// library, as the Windows functions live partly in each.
void* FindInDriver(void* context, const char* name)
{
  const SGLContext* glc = static_cast<const SGLContext*>(context);
  void* address = glc->mhLibHandle ? PlatGetProc(glc->mhLibHandle, name) : nullptr;
  if (!address && glc->mhLibHandleGDI)
    address = PlatGetProc(glc->mhLibHandleGDI, name);
  return address;
}
}  // namespace

// Takes what follows the first dot, so "a.b.dll" gives "b.dll"; a null name or one without a dot
// gives "OpenGL32". The result may point into deviceName, so it lives no longer than that string.
const char* GLDeviceLibrary(const char* deviceName)
{
  const char* point = deviceName ? strchr(deviceName, '.') : nullptr;
  return point ? point + 1 : "OpenGL32";
}

// Four letters decide the "auto" case, so "AutoX" matches too, while "Default" has to match as a
// whole. A shorter string differs at its terminator, which ends the loop before it reads past the
// end.
bool GLIsSearchDevice(const char* library)
{
  static const char kAuto[] = "auto";
  for (int i = 0; i < 4; i++)
    if (tolower((unsigned char)library[i]) != kAuto[i])
      return TextEqualNoCase(library, "Default");
  return true;
}

void GLSetSystemLibrary(const char* file)
{
  gszSystemLibrary = file ? file : kSystemLibrary;
}

const char* GLSystemLibrary()
{
  return gszSystemLibrary;
}

// "opengl32" in any case stands for the current system library, whatever file that is set to.
// Other names get the platform's extension unless they have one. The caller owns the result.
char* GLLibraryFileName(const char* library)
{
  if (TextEqualNoCase(library, "opengl32"))
    return GLCopyString(gszSystemLibrary);
  return Concat(library, HasExtension(library) ? "" : PlatLibraryExtension());
}

void* GLLoadDriverLibrary(const char* file)
{
#ifndef _WIN32
  // The Unix loader looks for a name without a slash in its search paths and not in the current
  // directory, so a file found here needs the "./". The system library's name is left to the
  // search paths even when a file of that name lies here.
  if (!strchr(file, '/') && strcmp(file, gszSystemLibrary) != 0 && access(file, F_OK) == 0)
  {
    char* local = Concat("./", file);
    void* library = PlatLoadLibrary(local);
    HostFree(local);
    return library;
  }
#endif
  return PlatLoadLibrary(file);
}

// Null becomes an owned empty string, so the caller has a block to free in either case.
char* GLCopyString(const char* text)
{
  return Concat(text ? text : "", "");
}

int CRender3DOpenGL::mfLoadLibrary()
{
  TGUARD("CRender3DOpenGL::mfLoadLibrary")
  const char* library = GLDeviceLibrary(gHost.mszDeviceName);
  HostVarSet("gl_driver", library);
  // The name of an earlier load is freed before it is replaced. The new one stays in mGLC even
  // when loading fails.
  GLFreeBlock(mGLC.mszLibName);
  mGLC.mszLibName = GLLibraryFileName(library);
  mGLC.mhLibHandle = GLLoadDriverLibrary(mGLC.mszLibName);
  if (!mGLC.mhLibHandle)
  {
    HostLog(eLogStartup, "CRender3DOpenGL::mfLoadLibrary() : Couldn't load library <%s>\n", mGLC.mszLibName);
    return 0;
  }
  mGLC.mhLibHandleGDI = PlatLoadGdi();
  TASSERT(mGLC.mhLibHandleGDI);
  // mfSetMode reads this flag and turns back a change of vid_fullscreen while it is zero.
  mGLC.mbCDSAllowed = 1;
  return 1;
  TUNGUARD
}

// The lookup searches the handles in mGLC, so mfLoadLibrary has to succeed first.
int CRender3DOpenGL::mfFindProcs(int extensions)
{
  TGUARD("CRender3DOpenGL::mfFindProcs")
  const SGLLookup lookup = {FindInDriver, &mGLC};
  return GLFindProcs(lookup, extensions, mGLC.mszExtensions);
  TUNGUARD
}

int CRender3DOpenGL::mfSetOSInfo(void* instance, void* windowProc)
{
  mGLC.mhInstance = instance;
  mGLC.mpfnWndProc = windowProc;
  // Both values above are already stored when this fails, so a 0 result reports the version query
  // alone.
  if (GLQueryOSVersion(&mGLC.mnOSVersion))
    return 1;
  HostLog(eLogStartup, "CRender3DOpenGL::mfSetOSInfo() - GetVersionEx failed!\n");
  return 0;
}

// The call-log wrappers go before the pointers they wrap, and the pointers
// before the library they point into.
void CRender3DOpenGL::mfUnloadLibrary()
{
  TGUARD("CRender3DOpenGL::mfUnloadLibrary")
  GLLogRemove();
  GLUnbindAll();
  if (mGLC.mhLibHandle)
    PlatFreeLibrary(mGLC.mhLibHandle);
  if (mGLC.mhLibHandleGDI)
    PlatFreeLibrary(mGLC.mhLibHandleGDI);
  // With both handles null, a second call has no library to free.
  mGLC.mhLibHandle = nullptr;
  mGLC.mhLibHandleGDI = nullptr;
  mfFreeDriverInfo();
  TUNGUARD
}
