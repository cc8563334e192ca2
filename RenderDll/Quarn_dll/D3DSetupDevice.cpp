// The DirectDraw side of one set-up attempt: the library, the devices, their
// capabilities, identifier and display modes, and the Direct3D interface.
#include <cstring>
#include <new>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Quarn_dll/D3DRender.h"
#include "RenderDll/Quarn_dll/D3DSetup.h"
#include "RenderDll/Quarn_dll/D3DVars.h"

namespace
{
// Appends one reported DirectDraw device to the array that mfEnumDirectDraws passes as context.
// The new entry's index is its place in that array, which is what mfTryDevice later takes as its
// number.
bool AddDDrawDevice(void* context, const uint8_t* guid, const char* description, const char* driver)
{
  auto& devices = *static_cast<TArray<SDDrawDevice>*>(context);
  // The count before Add is the index of the new entry: with two devices stored, i is 2. The
  // reference to the entry is taken only after Add, because growing may move the storage.
  const int i = devices.Num();
  devices.Add(1);
  // The container grows without constructing: the strings start empty here.
  SDDrawDevice& device = *new (&devices[i]) SDDrawDevice();
  // A null guid is how DirectDraw reports the primary display device. The flag records this so
  // that mfTryDevice can hand nullptr back when it creates the device.
  if (guid)
    memcpy(device.mGuid, guid, sizeof device.mGuid);
  device.mbHasGuid = guid != nullptr;
  D3DSetText(device.mszDescription, description);
  D3DSetText(device.mszDriver, driver);
  // Either name may be null, and printing a null with %s is undefined, so "None" stands in for it.
  HostLog(eLogStartup, "   %s (%s)\n", driver ? driver : "None", description ? description : "None");
  return true;
}

bool AddMode(void* context, const SD3DDisplayMode& mode)
{
  static_cast<TArray<SD3DDisplayMode>*>(context)->AddElem(mode);
  return true;
}

// Unlike the mode callback this one receives a pointer, which must not be null because the
// description is read through it at once.
bool AddDevice(void* context, const SD3DDeviceDesc* desc)
{
  TASSERT(desc);  // "Desc"
  static_cast<TArray<SD3DDeviceDesc>*>(context)->AddElem(*desc);
  return true;
}
}  // namespace

// The two texts of each entry are freed before the array, since after devices.Free() there is no
// entry left to reach them through. An empty array passes straight through, so the call can be
// repeated.
void D3DFreeDevices(TArray<SDDrawDevice>& devices)
{
  for (int i = 0; i < devices.Num(); i++)
  {
    devices[i].mszDescription.Free();
    devices[i].mszDriver.Free();
  }
  devices.Free();
}

// Works in the order COM, library, entry points, and sets a flag as soon as a step has succeeded.
// mfUnSetRes undoes only what is flagged: if the library fails to load, COM is closed but no
// library is unloaded.
int CRender3DD3D::mfLoadDDraw()
{
  TGUARD("DynamicallyLoadDLL")
  const TD3DResult result = mpLayer->mfCoInitialize();
  if (D3DFailed(result))
    return mfError("CoInitialize failed", result);
  mbCOMInitialised = 1;
  if (!mpLayer->mfLoadLibrary())
    return mfError("DirectDraw not installed", kDDErrGeneric);
  mbLibraryLoaded = 1;
  if (!mpLayer->mfFindEntries())
    return mfError("DirectDraw GetProcAddress failed", kDDErrGeneric);
  return 1;
  TUNGUARD
}

// Rebuilds the device list from nothing, so calling it again does not double the entries. An
// enumeration that succeeds but reports no device counts as a failure too.
int CRender3DD3D::mfEnumDirectDraws()
{
  TGUARD("EnumDirectDraws")
  D3DFreeDevices(mDDrawDevices);
  HostLog(eLogStartup, "DirectDraw drivers detected:\n");
  const TD3DResult result = mpLayer->mfEnumDirectDraws(AddDDrawDevice, &mDDrawDevices);
  if (D3DFailed(result) || !mDDrawDevices.Num())
    return mfError("No DirectDraw drivers found\n", result);
  return 1;
  TUNGUARD
}

// Runs one complete set-up attempt on the device at this index, which must lie within
// mDDrawDevices. The first step that fails ends it with 0. Nothing is released here: whatever the
// earlier steps made stays in mD3D and in the flags, where mfUnSetRes finds it.
int CRender3DD3D::mfTryDevice(int number, EDeviceChoice choice)
{
  const SDDrawDevice& device = mDDrawDevices[number];
  {
    TGUARD("FindBestDriver")
    HostLog(eLogStartup, "  *** Try DDraw Device '%s' ***\n", D3DText(device.mszDescription));
    TUNGUARD
  }
  {
    TGUARD("CreateDirectDraw")
    const TD3DResult result =
        mpLayer->mfCreateDirectDraw(device.mbHasGuid ? device.mGuid : nullptr, &mD3D.mDirectDraw7);
    if (D3DFailed(result))
      return mfError("DirectDrawCreateEx failed", result);
    TUNGUARD
  }
  // mfCheckWindowedCaps has already reported its own error, so only the 0 is passed on.
  if (!mfCheckWindowedCaps(choice))
    return 0;
  mfReadIdentifier();
  // The order matters, as each step reads what earlier ones left: the mode list serves the
  // full-screen choice, the Direct3D device list serves mfChooseDevice, and the z-buffer is
  // attached to the back surface before the device is created on it. The && chain stops at the
  // first 0.
  return mfEnumDisplayModes() && mfGetDirect3D() && mfSetCooperative() && mfSetFullScreenMode() &&
         mfChooseDevice() && mfCreateSurfaces() && mfCreateZBuffer() && mfCreateDevice() && mfReadDriverCaps() &&
         mfCreateVertexBuffers() && mfFinishSetup();
}

int CRender3DD3D::mfCheckWindowedCaps(EDeviceChoice choice)
{
  TGUARD("CheckWindowedCaps")
  SDDrawCaps hardware{}, emulation{};
  const TD3DResult result = mpLayer->mfGetCaps(mD3D.mDirectDraw7, &hardware, &emulation);
  if (D3DFailed(result))
    return mfError("IDirectDraw failed GetCaps", result);
  // A device that cannot render in a window is still accepted when full screen is asked for, or
  // when the caller chose eChoose3dfx and the variable allows it.
  if (!(hardware.mnCaps2 & kDDCaps2CanRenderWindowed))
  {
    HostLog(eLogStartup, "D3D Device: Fullscreen only\n");
    mbFullScreenOnly = 1;
    if (!HostVarInt("vid_fullscreen") && !(choice == eChoose3dfx && CV_d3d_3DFXAllowWindow.mnValue))
      return mfError("Can't render to window", kDDErrGeneric);
  }
  if (hardware.mnCaps & kDDCapsCanBltSysMem)
    HostLog(eLogStartup, "D3D Device: Supports system memory DMA blts\n");
  if (hardware.mnCaps2 & kDDCaps2NoPageLockRequired)
    HostLog(eLogStartup, "D3D Device: No page lock required\n");
  // The totals are in bytes: 33554432 is logged as 32768K.
  HostLog(eLogStartup, "D3D Device %iK vram, %iK free\n", (int)(hardware.mnVidMemTotal / 1024),
          (int)(hardware.mnVidMemFree / 1024));
  return 1;
  TUNGUARD
}

void CRender3DD3D::mfReadIdentifier()
{
  TGUARD("GetDeviceIdentifier")
  memset(&mIdentifier, 0, sizeof mIdentifier);
  const TD3DResult result = mpLayer->mfGetDeviceIdentifier(mD3D.mDirectDraw7, &mIdentifier);
  if (D3DFailed(result))
  {
    HostLog(eLogStartup, "GetDeviceIdentifier failed (%s)\n", D3DResultName(result));
    D3DSetText(mszDescription, "Unknown");
    return;
  }
  // The last byte of both texts is forced to zero, so that logging and copying them stops inside
  // the arrays even if the driver filled them completely.
  mIdentifier.mszDriver[sizeof mIdentifier.mszDriver - 1] = 0;
  mIdentifier.mszDescription[sizeof mIdentifier.mszDescription - 1] = 0;
  // The version is four 16-bit numbers packed in two 32-bit words. A high word of 0x0004000E gives
  // product 4 and version 14; the low word splits the same way into sub-version and build.
  mnProduct = (int)(mIdentifier.mnVersionHigh >> 16);
  mnVersion = (int)(mIdentifier.mnVersionHigh & 0xFFFF);
  mnSubVersion = (int)(mIdentifier.mnVersionLow >> 16);
  mnBuild = (int)(mIdentifier.mnVersionLow & 0xFFFF);
  HostLog(eLogStartup, "D3D Device: szDriver=%s\n", mIdentifier.mszDriver);
  HostLog(eLogStartup, "D3D Device: szDescription=%s\n", mIdentifier.mszDescription);
  HostLog(eLogStartup, "D3D Device: wProduct=%i\n", mnProduct);
  HostLog(eLogStartup, "D3D Device: wVersion=%i\n", mnVersion);
  HostLog(eLogStartup, "D3D Device: wSubVersion=%i\n", mnSubVersion);
  HostLog(eLogStartup, "D3D Device: wBuild=%i\n", mnBuild);
  HostLog(eLogStartup, "D3D Device: dwVendorId=%i\n", (int)mIdentifier.mnVendorId);
  HostLog(eLogStartup, "D3D Device: dwDeviceId=%i\n", (int)mIdentifier.mnDeviceId);
  HostLog(eLogStartup, "D3D Device: dwSubSysId=%i\n", (int)mIdentifier.mnSubSysId);
  HostLog(eLogStartup, "D3D Device: dwRevision=%i\n", (int)mIdentifier.mnRevision);
  D3DSetText(mszDescription, mIdentifier.mszDescription);
  TUNGUARD
}

int CRender3DD3D::mfEnumDisplayModes()
{
  TGUARD("EnumDisplayModes")
  mDisplayModes.Free();
  // An empty list is no error here: a windowed set-up does not need one, and mfSetFullScreenMode
  // refuses it when full screen is wanted.
  mpLayer->mfEnumDisplayModes(mD3D.mDirectDraw7, AddMode, &mDisplayModes);
  // The two maxima are taken separately, so together they need not be a real mode: 1600x900 and
  // 1280x1024 give 1600 and 1024.
  mnMaxModeWidth = mnMaxModeHeight = 0;
  for (int i = 0; i < mDisplayModes.Num(); i++)
  {
    if (mDisplayModes[i].mnWidth > mnMaxModeWidth)
      mnMaxModeWidth = mDisplayModes[i].mnWidth;
    if (mDisplayModes[i].mnHeight > mnMaxModeHeight)
      mnMaxModeHeight = mDisplayModes[i].mnHeight;
  }
  return 1;
  TUNGUARD
}

int CRender3DD3D::mfGetDirect3D()
{
  TGUARD("GetDirect3D")
  const TD3DResult result = mpLayer->mfQueryDirect3D(mD3D.mDirectDraw7, &mD3D.mDirect3D7);
  if (D3DFailed(result))
    return mfError("IDirectDraw7 failed query for IDirect3D7\n", result);
  // mfCreateZBuffer uses these two ids when it picks a depth format, so they must be set before it
  // runs.
  mnVendorId = (int)mIdentifier.mnVendorId;
  mnDeviceId = (int)mIdentifier.mnDeviceId;
  mD3DDevices.Free();
  mpLayer->mfEnumDevices(mD3D.mDirect3D7, AddDevice, &mD3DDevices);
  // Both conditions are gathered over the whole lists: one display mode of 24 bits or more and one
  // device with at least two simultaneous textures are enough.
  bool deepMode = false, twoTextures = false;
  for (int i = 0; i < mDisplayModes.Num(); i++)
    deepMode |= mDisplayModes[i].mFormat.mnBits >= 24;
  for (int i = 0; i < mD3DDevices.Num(); i++)
    twoTextures |= mD3DDevices[i].mnMaxSimultaneousTextures >= 2;
  if (deepMode && twoTextures)
    HostVarSet("d3d_certified", "1");
  // Detail is lowered by vendor and device id. For vendor 0x10DE, device 0x20 lowers world and
  // skins, 0x29 lowers skins only, and 0x2A changes nothing.
  if ((mnVendorId == 0x10DE && mnDeviceId < 0x28) || (mnVendorId == 0x121A && mnDeviceId < 2))
  {
    HostVarSet("d3d_lowdetailworld", "1");
    HostVarSet("d3d_lowdetailskins", "1");
  }
  else if (mnVendorId == 0x10DE && (mnDeviceId == 0x28 || mnDeviceId == 0x29))
    HostVarSet("d3d_lowdetailskins", "1");
  return 1;
  TUNGUARD
}
