// Opening the Direct3D display: the window, the choice of a DirectDraw
// device from the device name, and the attempts on it.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Quarn_dll/D3DRender.h"
#include "RenderDll/Quarn_dll/D3DSetup.h"
#include "RenderDll/Quarn_dll/D3DVars.h"
#include "Shared/Util/Text.h"

uint8_t gD3DBlendClass[256];

// Bytes 0xA0 to 0xAF give class 2 whatever their low half. Class 1 is exactly 0x62, 0x65 and 0x56;
// everything else, such as 0x66, gets 0.
void D3DFillBlendClasses()
{
  for (int v = 0; v < 256; v++)
  {
    const int high = v & 0xF0;
    const int low = v & 0x0F;
    int value = 0;
    if (high == 0xA0)
      value = 2;
    else if ((high == 0x60 && (low == 2 || low == 5)) || (high == 0x50 && low == 6))
      value = 1;
    gD3DBlendClass[v] = (uint8_t)value;
  }
}

// The terminator is stored too: "abc" makes Num() 4, and null or "" makes it 1. The old contents
// are freed before the copy, so text must not point into out.
void D3DSetText(TArray<char>& out, const char* text)
{
  out.Free();
  if (!text)
    text = "";
  const int length = (int)strlen(text);
  out.Add(length + 1);
  memcpy(&out[0], text, (size_t)length + 1);
}

const char* D3DText(const TArray<char>& text)
{
  return text.Num() ? &text[0] : "";
}

// Examples: "Quarn.2" gives number 2, while null, "Quarn" and "Quarn.auto.x" match no selector and
// give number 0.
SD3DChoice D3DParseDeviceName(const char* deviceName)
{
  // A name without a point is its own selector: "auto" alone means the same
  // as "Quarn.auto".
  const char* point = deviceName ? strchr(deviceName, '.') : nullptr;
  const char* part = point ? point + 1 : (deviceName ? deviceName : "");
  if (TextEqualNoCase(part, "auto"))
    return {eChooseAuto, 0};
  if (TextEqualNoCase(part, "primary"))
    return {eChooseNumber, 0};
  // This test has to precede the digit test, which would otherwise read "3dfx" as device number 3.
  if (TextEqualNoCase(part, "3dfx"))
    return {eChoose3dfx, 0};
  if (isdigit((unsigned char)part[0]))
  {
    const long number = strtol(part, nullptr, 10);
    // The cap keeps a huge number within int; mfSetRes then handles it like any other number past
    // the end of the list.
    return {eChooseNumber, number > 1000000 ? 1000000 : (int)number};
  }
  return {eChooseNumber, 0};
}

int CRender3DD3D::mfOpen(const char* name)
{
  TGUARD("CRender3DD3D::mfOpen")
  if (gHost.mbNoDisplay)
  {
    // Without a display mfSetRes never runs, so the texture limit that mfFinishSetup would derive
    // from the device is set by hand.
    mnMaxTextureSize = 256;
    HostLog(eLogStartup, "\nInitializing Effectors...\n");
    mfStartEffectors();
    mbOpened = 1;
    return 1;
  }
  D3DSetText(mszDescription, "");
  HostLog(eLogStartup, "Direct3D driver is opening...\n");
  HostLog(eLogStartup, "\nTavro Direct3D driver version %4.2f (%s <%s>).\n", kD3DDriverVersion, __DATE__, __TIME__);
  // Just the pointer is kept, so the caller's string must stay valid for as long as the title may
  // be used. It is set before mfSetWindow, which reads it.
  mszWindowTitle = name ? name : "";
  mfSetWindow(HostVarInt("vid_width"), HostVarInt("vid_height"), HostVarInt("vid_fullscreen"));
  D3DFillBlendClasses();
  if (!mfSetRes())
  {
    mfClose(mbKeepOnClose);
    return 0;
  }
  mfPrintReport();
  HostLog(eLogStartup, "\nRender subsystem init...\n");
  HostLog(eLogStartup, "\nInitializing Effectors...\n");
  mfStartEffectors();
  if (!mfLoadFonts())
  {
    HostLog(eLogStartup, "...Error loading fonts!\n");
    mfClose(mbKeepOnClose);
    return 0;
  }
  mbOpened = 1;
  mbKeepOnClose = 0;
  HostCheckpoint();
  return 1;
  TUNGUARD
}

int CRender3DD3D::mfSetWindow(int width, int height, int fullScreen)
{
  TGUARD("CRender3DD3D::mfSetWindow")
  void* instance = gHost.mphInstance ? *gHost.mphInstance : nullptr;
  void* windowProc = gHost.mpfnWndProc ? *gHost.mpfnWndProc : nullptr;
  // The flag lets a later call create a window without registering the class again; mfCloseWindow
  // clears it.
  if (!mbClassRegistered)
  {
    if (!mpLayer->mfRegisterClass(instance, windowProc))
      HostFatal("Couldn't register window class (%s)\n", kD3DWindowClass);
    mbClassRegistered = 1;
  }
  const int x = fullScreen ? 0 : HostVarInt("vid_xpos");
  const int y = fullScreen ? 0 : HostVarInt("vid_ypos");
  mhWnd = mpLayer->mfCreateWindow(instance, mszWindowTitle ? mszWindowTitle : "", x, y, width, height,
                                  fullScreen != 0);
  if (!mhWnd)
    HostFatal("Couldn't create window\n");
  if (gHost.mphWnd)
    *gHost.mphWnd = mhWnd;
  mnWidth = width;
  mnHeight = height;
  return 1;
  TUNGUARD
}

// The window goes first because Windows refuses to unregister a class that still has windows.
// Clearing the handle and the flag makes a repeated call skip both steps.
void CRender3DD3D::mfCloseWindow()
{
  if (mhWnd)
    mpLayer->mfDestroyWindow(mhWnd);
  mhWnd = nullptr;
  if (gHost.mphWnd)
    *gHost.mphWnd = nullptr;
  if (mbClassRegistered)
    mpLayer->mfUnregisterClass(gHost.mphInstance ? *gHost.mphInstance : nullptr);
  mbClassRegistered = 0;
}

int CRender3DD3D::mfError(const char* message, TD3DResult result)
{
  TGUARD("CRender3DD3D::mfError")
  if (message)
    HostLog(eLogStartup, "%s (%s)\n", message, D3DResultName(result));
  mfUnSetRes();
  return 0;
  TUNGUARD
}

namespace
{
// The last description containing "Primary" wins; with no match the result is device 0.
int PrimaryDevice(const TArray<SDDrawDevice>& devices)
{
  int found = 0;
  for (int i = 0; i < devices.Num(); i++)
    if (strstr(D3DText(devices[i].mszDescription), "Primary"))
      found = i;
  return found;
}

// When no secondary device exists the result is the device count, which mfSetRes treats as out of
// range and replaces with the primary device.
int FirstSecondaryDevice(const TArray<SDDrawDevice>& devices)
{
  for (int i = 0; i < devices.Num(); i++)
    if (!strstr(D3DText(devices[i].mszDescription), "Primary"))
      return i;
  return devices.Num();
}
}  // namespace

// Automatic mode starts at device 0 and moves on after each failure: with two devices it tries 0
// and 1, then returns 0 at number 2. The other modes make a single attempt, so number 5 with two
// devices falls back to the primary one, and if that fails the set-up fails.
int CRender3DD3D::mfSetRes()
{
  TGUARD("CRender3DD3D::mfSetRes")
  mfUnSetRes();
  const SD3DChoice choice = D3DParseDeviceName(gHost.mszDeviceName);
  if (!mfLoadDDraw() || !mfEnumDirectDraws())
    return 0;
  int number = choice.meChoice == eChoose3dfx ? FirstSecondaryDevice(mDDrawDevices) : choice.mnNumber;
  for (;; number++)
  {
    HostLog(eLogStartup, "\n");
    int device = number;
    if (device >= mDDrawDevices.Num())
    {
      if (choice.meChoice == eChooseAuto)
        return 0;
      HostLog(eLogStartup, "Can't find %d DirectDraw device (Use primary)\n", device);
      device = PrimaryDevice(mDDrawDevices);
    }
    // A failed attempt released COM and the library with everything else.
    if (!mbLibraryLoaded && !mfLoadDDraw())
      return 0;
    if (mfTryDevice(device, choice.meChoice))
      return 1;
    if (choice.meChoice != eChooseAuto)
      return 0;
  }
  TUNGUARD
}
