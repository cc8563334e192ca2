// The display side of one set-up attempt: cooperative level, display mode,
// device choice, surfaces, z-buffer, the Direct3D device and its viewport.
#include <cstdlib>
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Quarn_dll/D3DRender.h"
#include "RenderDll/Quarn_dll/D3DSetup.h"
#include "RenderDll/Quarn_dll/D3DVars.h"
#include "Shared/Util/Text.h"

namespace
{
// Keeps only formats flagged as z-buffers, so D3DChooseZFormat need not check the flag again.
bool AddZFormat(void* context, const SD3DPixelFormat& format)
{
  if (format.mnFlags & kDDPFZBuffer)
    static_cast<TArray<SD3DPixelFormat>*>(context)->AddElem(format);
  return true;
}

// Smallest side for the windowed back surface and the z-buffer: 20 becomes 32, 640 stays 640. Both
// must go through it, because an attached z-buffer has to match the size of its surface.
int AtLeast32(int value)
{
  return value < 32 ? 32 : value;
}

const char* DeviceMessage(ED3DDevice device)
{
  switch (device)
  {
    case eD3DDeviceTnLHAL: return "D3D Driver: Device GUID - IID_IDirect3DTnLHalDevice\n";
    case eD3DDeviceRGB: return "D3D Driver: Device GUID - IID_IDirect3DRGBDevice\n";
    case eD3DDeviceMMX: return "D3D Driver: Device GUID - IID_IDirect3DMMXDevice\n";
    case eD3DDeviceHAL: return "D3D Driver: Device GUID - IID_IDirect3DHALDevice\n";
    case eD3DDeviceRef: return "D3D Driver: Device GUID - IID_IDirect3DRefDevice\n";
    default: return "D3D Driver: Unknown Device GUID\n";
  }
}
}  // namespace

// Returns the index of the mode with the smallest summed difference in width, height and depth, or
// -1 if none is acceptable. Asked for 800x600x16, a mode of 800x600x32 scores 16 and one of
// 640x480x16 scores 160 + 120 = 280, so the first wins. On a tie the earlier mode stays.
int D3DBestMode(const TArray<SD3DDisplayMode>& modes, int width, int height, int bits, int* error)
{
  int best = -1, bestError = 0;
  for (int i = 0; i < modes.Num(); i++)
  {
    const SD3DDisplayMode& mode = modes[i];
    const int depth = (int)mode.mFormat.mnBits;
    // Palettised and other non-RGB modes are passed over, as are depths other than 16, 24 and 32,
    // however close their size is.
    if (!(mode.mFormat.mnFlags & kDDPFRGB) || (depth != 16 && depth != 24 && depth != 32))
      continue;
    const int distance = abs(mode.mnWidth - width) + abs(mode.mnHeight - height) + abs(depth - bits);
    if (best < 0 || distance < bestError)
    {
      best = i;
      bestError = distance;
    }
  }
  // The caller may pass null if it does not want the score. With no acceptable mode the score is
  // 0, so only the returned -1 tells failure from an exact match.
  if (error)
    *error = bestError;
  return best;
}

// Turns the device setting into a device type and reports through hardware whether it is a
// hardware one. A type asked for by name is returned without looking in the list; only "Best" and
// "Auto" search it.
ED3DDevice D3DChooseDevice(const char* iid, const TArray<SD3DDeviceDesc>& devices, int* hardware)
{
  *hardware = 0;
  if (TextStartsNoCase(iid, "RGB"))
    return eD3DDeviceRGB;
  if (TextStartsNoCase(iid, "MMX"))
    return eD3DDeviceMMX;
  if (TextStartsNoCase(iid, "REF"))
    return eD3DDeviceRef;
  *hardware = 1;
  if (TextStartsNoCase(iid, "TnLHAL"))
    return eD3DDeviceTnLHAL;
  // Any other text, the empty one included, means the plain HAL device.
  if (!TextStartsNoCase(iid, "Best") && !TextStartsNoCase(iid, "Auto"))
    return eD3DDeviceHAL;
  // A transform-and-lighting device ends the search at once wherever it stands in the list, while
  // a HAL device is only remembered in case no better one follows. With neither, the result is
  // unknown and hardware goes back to 0.
  ED3DDevice chosen = eD3DDeviceUnknown;
  for (int i = 0; i < devices.Num(); i++)
  {
    if (devices[i].meDevice == eD3DDeviceTnLHAL)
      return eD3DDeviceTnLHAL;
    if (devices[i].meDevice == eD3DDeviceHAL)
      chosen = eD3DDeviceHAL;
  }
  if (chosen == eD3DDeviceUnknown)
    *hardware = 0;
  return chosen;
}

// Returns an index into formats, or -1 when the list is empty. The search starts from entry 0,
// which also remains the answer if no entry has a depth that is tried.
int D3DChooseZFormat(const TArray<SD3DPixelFormat>& formats, int colorBits, int vendor, int device)
{
  if (!formats.Num())
    return -1;
  int chosen = 0;
  // Depths above 16 bits are considered with a colour depth above 16, or for one range of device
  // ids whatever the colour depth.
  const bool deep = colorBits > 16 || (vendor == 0x102B && device > 0x524);
  for (int depth : {16, 24, 32})
  {
    if (depth > 16 && !deep)
      break;
    for (int i = 0; i < formats.Num(); i++)
    {
      const SD3DPixelFormat& format = formats[i];
      if ((int)format.mnBits != depth)
        continue;
      // For z formats the red mask field holds the stencil bit count. A later format therefore
      // wins by being shallower or by having more stencil bits. At 32-bit colour with formats
      // 32/0, 16/0 and 32/8 (depth/stencil), the 16-bit pass picks the second, and the 32-bit pass
      // then moves to the third for its stencil.
      if (format.mnBits < formats[chosen].mnBits || format.mnRMask > formats[chosen].mnRMask)
        chosen = i;
    }
  }
  return chosen;
}

// Reads the wanted display settings from the host variables and claims the matching cooperative
// level. It must come before mfSetFullScreenMode, which starts from these sizes.
int CRender3DD3D::mfSetCooperative()
{
  mnWidth = HostVarInt("vid_width");
  mnHeight = HostVarInt("vid_height");
  mnColorBits = HostVarInt("vid_colordepth");
  mbFullScreen = HostVarInt("vid_fullscreen") ? 1 : 0;
  const TD3DResult result = mpLayer->mfSetCooperativeLevel(mD3D.mDirectDraw7, mbFullScreen ? mhWnd : nullptr,
                                                          mbFullScreen ? kDDSclFullScreen : kDDSclWindowed);
  if (D3DFailed(result))
    return mfError("SetCooperativeLevel failed\n", result);
  mbCoopLevelSet = 1;
  // Only a window settles the texture depth here. In full screen the colour depth may still change
  // with the matched mode, so mfSetFullScreenMode does it.
  if (!mbFullScreen)
    mnTextureBits = CV_r_TextureBits.mnValue ? CV_r_TextureBits.mnValue : mnColorBits;
  return 1;
}

int CRender3DD3D::mfSetFullScreenMode()
{
  if (!mbFullScreen)
    return 1;
  int error = 0, mode = -1;
  {
    TGUARD("FindBestMatchingMode")
    if (!mDisplayModes.Num())
      return mfError("No fullscreen display modes found\n", kDDErrGeneric);
    mode = D3DBestMode(mDisplayModes, mnWidth, mnHeight, mnColorBits, &error);
    if (mode < 0)
      return mfError("No acceptable display modes found\n", kDDErrGeneric);
    TUNGUARD
  }
  TGUARD("SetDisplayMode")
  mnWidth = mDisplayModes[mode].mnWidth;
  mnHeight = mDisplayModes[mode].mnHeight;
  mnColorBits = (int)mDisplayModes[mode].mFormat.mnBits;
  HostLog(eLogStartup, "Best-match display mode: %ix%ix%i (Error=%i)\n", mnWidth, mnHeight, mnColorBits, error);
  HostVarSetInt("vid_width", mnWidth);
  HostVarSetInt("vid_height", mnHeight);
  HostVarSetInt("vid_colordepth", mnColorBits);
  mnTextureBits = CV_r_TextureBits.mnValue ? CV_r_TextureBits.mnValue : mnColorBits;
  const TD3DResult result = mpLayer->mfSetDisplayMode(mD3D.mDirectDraw7, mnWidth, mnHeight, mnColorBits);
  if (D3DFailed(result))
    return mfError("SetDisplayMode failed", result);
  // Set only after the switch has succeeded, so mfUnSetRes restores the desktop mode only if it
  // was changed.
  mbModeChanged = 1;
  return 1;
  TUNGUARD
}

// Needs the device list from mfGetDirect3D. A setting without text is treated as empty, which
// selects the HAL device. mbHardware, filled here, later decides the z-buffer's memory and which
// capabilities count.
int CRender3DD3D::mfChooseDevice()
{
  meDevice = D3DChooseDevice(CV_d3d_DeviceIID.mszValue ? CV_d3d_DeviceIID.mszValue : "", mD3DDevices, &mbHardware);
  if (meDevice == eD3DDeviceUnknown)
    return mfError("Can't find any hardware device\n", kDDErrGeneric);
  HostLog(eLogStartup, "%s", DeviceMessage(meDevice));
  return 1;
}

int CRender3DD3D::mfCreateSurfaces()
{
  if (mbFullScreen)
  {
    // Triple buffering means two back buffers behind the primary. If that cannot be created, often
    // for lack of video memory, one back buffer is tried before giving up.
    const int backBuffers = CV_d3d_UseTriplebuffering.mnValue ? 2 : 1;
    TD3DResult result = mpLayer->mfCreatePrimary(mD3D.mDirectDraw7, backBuffers, &mD3D.mPrimarySurface7);
    if (D3DFailed(result) && backBuffers == 2)
    {
      HostLog(eLogStartup, "CreateSurface failed for primary triple-buffer, trying double-buffer\n");
      result = mpLayer->mfCreatePrimary(mD3D.mDirectDraw7, 1, &mD3D.mPrimarySurface7);
    }
    if (D3DFailed(result))
      return mfError("CreateSurface failed for primary", result);
    // In full screen the back surface is part of the primary's flip chain, so it is fetched and
    // not created.
    result = mpLayer->mfGetBackBuffer(mD3D.mPrimarySurface7, &mD3D.mBackSurface7);
    if (D3DFailed(result))
      return mfError("GetAttachedSurface failed for back\n", result);
    return 1;
  }
  // A window cannot flip the desktop's primary surface. It gets no back buffers, a separate render
  // target to draw in, and a clipper that keeps copies to the primary inside the window.
  TD3DResult result = mpLayer->mfCreatePrimary(mD3D.mDirectDraw7, 0, &mD3D.mPrimarySurface7);
  if (D3DFailed(result))
    return mfError("CreateSurface failed for primary", result);
  result = mpLayer->mfCreateRenderTarget(mD3D.mDirectDraw7, AtLeast32(mnWidth), AtLeast32(mnHeight),
                                         &mD3D.mBackSurface7);
  if (D3DFailed(result))
    return mfError("CreateSurface failed for back\n", result);
  result = mpLayer->mfAttachClipper(mD3D.mDirectDraw7, mD3D.mPrimarySurface7, mhWnd);
  if (D3DFailed(result))
    return mfError("CreateClipper failed\n", result);
  return 1;
}

// Picks a depth format the chosen device supports, creates the z-buffer and attaches it to the
// back surface. This has to happen before mfCreateDevice, since a Direct3D 7 device takes its
// depth buffer from the render target it is created on.
int CRender3DD3D::mfCreateZBuffer()
{
  TGUARD("GetZBuffer")
  mZBufferFormats.Free();
  mpLayer->mfEnumZBufferFormats(mD3D.mDirect3D7, meDevice, AddZFormat, &mZBufferFormats);
  const int chosen = D3DChooseZFormat(mZBufferFormats, mnColorBits, mnVendorId, mnDeviceId);
  if (chosen < 0)
    return mfError("No z-buffer formats found", kDDErrGeneric);
  const SD3DPixelFormat format = mZBufferFormats[chosen];
  // Hardware devices need the z-buffer in video memory, software ones in system memory.
  TD3DResult result = mpLayer->mfCreateZBuffer(mD3D.mDirectDraw7, format, AtLeast32(mnWidth), AtLeast32(mnHeight),
                                               mbHardware ? eD3DMemVideo : eD3DMemSystem, &mD3D.mZSurface7);
  if (D3DFailed(result))
    return mfError("CreateSurface failed for Z", result);
  result = mpLayer->mfAttachSurface(mD3D.mBackSurface7, mD3D.mZSurface7);
  if (D3DFailed(result))
    return mfError("AddAttachedSurface failed for Z", result);
  mnStencilBits = (int)format.mnRMask;
  HostLog(eLogStartup, "D3D Driver: Creating ZBuffer (%d bits), StencilBuffer (%d bits)\n", (int)format.mnBits,
          mnStencilBits);
  return 1;
  TUNGUARD
}

// Creates the device on the back surface and then reads its capabilities, on which the
// multitexture choice and the texture stage set-up depend.
int CRender3DD3D::mfCreateDevice()
{
  {
    TGUARD("CreateIDirect3DDevice")
    const TD3DResult result =
        mpLayer->mfCreateDevice(mD3D.mDirect3D7, meDevice, mD3D.mBackSurface7, &mD3D.mDirect3DDevice7);
    if (D3DFailed(result))
      return mfError("CreateDevice failed", result);
    TUNGUARD
  }
  // The viewport uses the real size, not the enlarged one: a window 20 wide draws into the left 20
  // columns of a surface 32 wide.
  TGUARD("SetViewport")
  TD3DResult result = mpLayer->mfSetViewport(mD3D.mDirect3DDevice7, 0, 0, mnWidth, mnHeight, 0.0f, 1.0f);
  if (D3DFailed(result))
    return mfError("SetViewport failed", result);
  memset(&mDeviceCaps, 0, sizeof mDeviceCaps);
  result = mpLayer->mfGetDeviceCaps(mD3D.mDirect3DDevice7, &mDeviceCaps);
  if (D3DFailed(result))
    return mfError("GetCaps failed", result);
  return 1;
  TUNGUARD
}

int CRender3DD3D::mfReadDriverCaps()
{
  TGUARD("GetDirectDrawCaps")
  SDDrawCaps hardware{}, emulation{};
  const TD3DResult result = mpLayer->mfGetCaps(mD3D.mDirectDraw7, &hardware, &emulation);
  if (D3DFailed(result))
    return mfError("DirectDraw GetCaps failed", result);
  // A software device is bound by what the emulation layer can do, so its capabilities are kept in
  // place of the hardware's.
  mDDCaps = mbHardware ? hardware : emulation;
  HostLog(eLogStartup, "D3D Driver: wMaxTextureBlendStages=%i\n", mDeviceCaps.mnMaxTextureBlendStages);
  HostLog(eLogStartup, "D3D Driver: wMaxSimultaneousTextures=%i\n", mDeviceCaps.mnMaxSimultaneousTextures);
  // Multitexture needs both the user's setting and a device that takes two textures in one pass.
  mbMultitexture = CV_r_UseMultitexture.mnValue && mDeviceCaps.mnMaxSimultaneousTextures >= 2;
  return 1;
  TUNGUARD
}

// If the second buffer fails, the first stays in mD3D, from where mfUnSetRes releases it.
int CRender3DD3D::mfCreateVertexBuffers()
{
  TD3DResult result = mpLayer->mfCreateVertexBuffer(mD3D.mDirect3D7, 0x1E2, 256, &mD3D.mVertexBuffer7);
  if (D3DFailed(result))
    return mfError("CreateVertexBuffer", result);
  result = mpLayer->mfCreateVertexBuffer(mD3D.mDirect3D7, 4, 512, &mD3D.mTransformBuffer7);
  if (D3DFailed(result))
    return mfError("TransformVertices - CreateVertexBuffer", result);
  return 1;
}
