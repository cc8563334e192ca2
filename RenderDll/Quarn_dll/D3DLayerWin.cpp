// The system's device layer: DirectDraw 7 and Direct3D 7 from "ddraw.dll",
// loaded at run time, and the Win32 window of class "TavroClassD3D".
#include <windows.h>

#include <initguid.h>

#include <ddraw.h>
#include <d3d.h>

#include <cstring>

#include "RenderDll/Quarn_dll/D3DLayer.h"

// Our numbers are the headers' numbers.
#define TAVRO_SAME(ours, theirs) static_assert((long long)(ours) == (long long)(theirs), #theirs)
// FormatOf and PixelFormat copy the whole structure with memcpy, so the two types must have the
// same size. A field added on one side alone stops the build here.
static_assert(sizeof(DDPIXELFORMAT) == sizeof(SD3DPixelFormat));
TAVRO_SAME(kDDPFAlphaPixels, DDPF_ALPHAPIXELS);
TAVRO_SAME(kDDPFFourCC, DDPF_FOURCC);
TAVRO_SAME(kDDPFRGB, DDPF_RGB);
TAVRO_SAME(kDDPFZBuffer, DDPF_ZBUFFER);
TAVRO_SAME(kDDPFBumpDuDv, DDPF_BUMPDUDV);
TAVRO_SAME(kDDCapsCanBltSysMem, DDCAPS_CANBLTSYSMEM);
TAVRO_SAME(kDDCaps2PrimaryGamma, DDCAPS2_PRIMARYGAMMA);
TAVRO_SAME(kDDCaps2CanRenderWindowed, DDCAPS2_CANRENDERWINDOWED);
TAVRO_SAME(kDDCaps2NoPageLockRequired, DDCAPS2_NOPAGELOCKREQUIRED);
// These two pairs are combined masks. Full screen is 0x800 | 0x10 | 0x1 | 0x2 = 0x813 and windowed
// is 0x800 | 0x8 = 0x808. mfSetCooperativeLevel passes its flags on untranslated, so the match
// must be exact.
TAVRO_SAME(kDDSclFullScreen, (DDSCL_FPUSETUP | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT));
TAVRO_SAME(kDDSclWindowed, (DDSCL_FPUSETUP | DDSCL_NORMAL));
TAVRO_SAME(kDDFlipWait, DDFLIP_WAIT);
TAVRO_SAME(kDDFlipNoVSync, DDFLIP_NOVSYNC);
// HRESULT errors are negative numbers, and the macro widens both sides to 64 bits. Our constant
// must therefore be signed too: the same 32 bits held as unsigned would widen to a positive number
// and fail the check.
TAVRO_SAME(kDDErrSurfaceLost, DDERR_SURFACELOST);
TAVRO_SAME(kDDErrNoExclusiveMode, DDERR_NOEXCLUSIVEMODE);
TAVRO_SAME(kDDErrWrongMode, DDERR_WRONGMODE);
TAVRO_SAME(kDDErrGeneric, DDERR_GENERIC);
TAVRO_SAME(kD3DPTFilterMipNearest, D3DPTFILTERCAPS_MIPNEAREST);
TAVRO_SAME(kD3DPTFilterMipLinear, D3DPTFILTERCAPS_MIPLINEAR);
TAVRO_SAME(kD3DPTFilterLinearMipNearest, D3DPTFILTERCAPS_LINEARMIPNEAREST);
TAVRO_SAME(kD3DPTFilterLinearMipLinear, D3DPTFILTERCAPS_LINEARMIPLINEAR);
TAVRO_SAME(kD3DPTFilterMagFlatCubic, D3DPTFILTERCAPS_MAGFAFLATCUBIC);
TAVRO_SAME(kD3DPTFilterMagGaussianCubic, D3DPTFILTERCAPS_MAGFGAUSSIANCUBIC);
TAVRO_SAME(kD3DPShadeSpecularGouraudRGB, D3DPSHADECAPS_SPECULARGOURAUDRGB);
TAVRO_SAME(kD3DPTexturePow2, D3DPTEXTURECAPS_POW2);
TAVRO_SAME(kD3DPTextureSquareOnly, D3DPTEXTURECAPS_SQUAREONLY);
TAVRO_SAME(kD3DPTextureAlphaPalette, D3DPTEXTURECAPS_ALPHAPALETTE);
TAVRO_SAME(kD3DPTextureCubeMap, D3DPTEXTURECAPS_CUBEMAP);
TAVRO_SAME(kD3DPRasterMipMapLodBias, D3DPRASTERCAPS_MIPMAPLODBIAS);
TAVRO_SAME(kD3DPRasterZBias, D3DPRASTERCAPS_ZBIAS);
TAVRO_SAME(kD3DPRasterAnisotropy, D3DPRASTERCAPS_ANISOTROPY);
TAVRO_SAME(kD3DPRasterWBuffer, D3DPRASTERCAPS_WBUFFER);
TAVRO_SAME(kD3DStencilKeep, D3DSTENCILCAPS_KEEP);
TAVRO_SAME(kD3DStencilIncrSat, D3DSTENCILCAPS_INCRSAT);
TAVRO_SAME(kD3DStencilDecrSat, D3DSTENCILCAPS_DECRSAT);
// From here on most values are enum numbers rather than bit masks. mfSetRenderState and
// mfSetTextureStageState only cast them, so a number that differed would set some other state
// without an error.
TAVRO_SAME(eD3DTopDisable, D3DTOP_DISABLE);
TAVRO_SAME(eD3DTopModulate, D3DTOP_MODULATE);
TAVRO_SAME(eD3DTopAdd, D3DTOP_ADD);
TAVRO_SAME(eD3DTopBlendDiffuseAlpha, D3DTOP_BLENDDIFFUSEALPHA);
TAVRO_SAME(eD3DTopBumpEnvMap, D3DTOP_BUMPENVMAP);
TAVRO_SAME(eD3DTopDotProduct3, D3DTOP_DOTPRODUCT3);
TAVRO_SAME(eD3DTopSelectArg1, D3DTOP_SELECTARG1);
TAVRO_SAME(eD3DTopModulateAlphaAddColor, D3DTOP_MODULATEALPHA_ADDCOLOR);
// The capability bit of operation n is 1 << (n - 1). DOTPRODUCT3 is 24, which gives 0x00800000,
// and BLENDDIFFUSEALPHA is 12, which gives 0x00000800. These two checks pin that formula to the
// header's own masks.
TAVRO_SAME(D3DTexOpCap(eD3DTopDotProduct3), D3DTEXOPCAPS_DOTPRODUCT3);
TAVRO_SAME(D3DTexOpCap(eD3DTopBlendDiffuseAlpha), D3DTEXOPCAPS_BLENDDIFFUSEALPHA);
TAVRO_SAME(eD3DRSZEnable, D3DRENDERSTATE_ZENABLE);
TAVRO_SAME(eD3DRSFillMode, D3DRENDERSTATE_FILLMODE);
TAVRO_SAME(eD3DRSZWriteEnable, D3DRENDERSTATE_ZWRITEENABLE);
TAVRO_SAME(eD3DRSSrcBlend, D3DRENDERSTATE_SRCBLEND);
TAVRO_SAME(eD3DRSAlphaBlendEnable, D3DRENDERSTATE_ALPHABLENDENABLE);
TAVRO_SAME(eD3DRSZBias, D3DRENDERSTATE_ZBIAS);
TAVRO_SAME(eD3DRSAlphaFunc, D3DRENDERSTATE_ALPHAFUNC);
TAVRO_SAME(eD3DRSFogDensity, D3DRENDERSTATE_FOGDENSITY);
TAVRO_SAME(eD3DRSClipping, D3DRENDERSTATE_CLIPPING);
TAVRO_SAME(eD3DRSLighting, D3DRENDERSTATE_LIGHTING);
TAVRO_SAME(eD3DRSExtents, D3DRENDERSTATE_EXTENTS);
TAVRO_SAME(eD3DRSClipPlaneEnable, D3DRENDERSTATE_CLIPPLANEENABLE);
TAVRO_SAME(eD3DRSTexturePerspective, D3DRENDERSTATE_TEXTUREPERSPECTIVE);
TAVRO_SAME(eD3DTSSColorOp, D3DTSS_COLOROP);
TAVRO_SAME(eD3DTSSTexCoordIndex, D3DTSS_TEXCOORDINDEX);
TAVRO_SAME(eD3DTSSAddress, D3DTSS_ADDRESS);
TAVRO_SAME(eD3DTSSMipFilter, D3DTSS_MIPFILTER);
TAVRO_SAME(eD3DTSSMaxAnisotropy, D3DTSS_MAXANISOTROPY);
TAVRO_SAME(eD3DBlendDestColor, D3DBLEND_DESTCOLOR);
TAVRO_SAME(eD3DBlendSrcAlphaSat, D3DBLEND_SRCALPHASAT);
TAVRO_SAME(eD3DCmpLessEqual, D3DCMP_LESSEQUAL);
TAVRO_SAME(eD3DCmpGreaterEqual, D3DCMP_GREATEREQUAL);
TAVRO_SAME(kD3DCullNone, D3DCULL_NONE);
TAVRO_SAME(kD3DCullCCW, D3DCULL_CCW);
TAVRO_SAME(kD3DFillWireframe, D3DFILL_WIREFRAME);
TAVRO_SAME(kD3DFogLinear, D3DFOG_LINEAR);
TAVRO_SAME(kD3DZBUseW, D3DZB_USEW);
TAVRO_SAME(kD3DTAddressClamp, D3DTADDRESS_CLAMP);
TAVRO_SAME(kD3DTFGAnisotropic, D3DTFG_ANISOTROPIC);
TAVRO_SAME(kD3DTFNAnisotropic, D3DTFN_ANISOTROPIC);
TAVRO_SAME(kD3DTFPLinear, D3DTFP_LINEAR);
TAVRO_SAME(kD3DTATexture, D3DTA_TEXTURE);
TAVRO_SAME(kD3DTACurrent, D3DTA_CURRENT);
TAVRO_SAME(kD3DClearTarget, D3DCLEAR_TARGET);
TAVRO_SAME(kD3DClearZBuffer, D3DCLEAR_ZBUFFER);
#undef TAVRO_SAME

namespace
{
// Registering, creating and unregistering must all use this one name. It also names the icon
// resource that mfRegisterClass looks for.
constexpr const char* kClassName = "TavroClassD3D";

using TfnCreate = HRESULT(WINAPI*)(GUID*, LPVOID*, REFIID, IUnknown*);
using TfnEnumerate = HRESULT(WINAPI*)(LPDDENUMCALLBACKEXA, LPVOID, DWORD);

// Handles are untyped COM pointers. This is a plain cast with no QueryInterface behind it, so the
// caller must pass a handle that was made as the interface T, or crash on the first call through
// it.
template <class T>
T* As(TD3DHandle handle)
{
  return static_cast<T*>(handle);
}

// Direct3D names its device kinds by GUID, and the engine side uses an enum. A GUID not listed
// here gives eD3DDeviceUnknown, so the caller still sees the device.
ED3DDevice DeviceOf(const GUID& guid)
{
  if (guid == IID_IDirect3DTnLHalDevice)
    return eD3DDeviceTnLHAL;
  if (guid == IID_IDirect3DHALDevice)
    return eD3DDeviceHAL;
  if (guid == IID_IDirect3DRGBDevice)
    return eD3DDeviceRGB;
  if (guid == IID_IDirect3DMMXDevice)
    return eD3DDeviceMMX;
  if (guid == IID_IDirect3DRefDevice)
    return eD3DDeviceRef;
  return eD3DDeviceUnknown;
}

// The way back is not an exact inverse of DeviceOf: both eD3DDeviceHAL and eD3DDeviceUnknown end
// in the default and give the HAL device.
const GUID& GuidOf(ED3DDevice device)
{
  switch (device)
  {
    case eD3DDeviceTnLHAL: return IID_IDirect3DTnLHalDevice;
    case eD3DDeviceRGB: return IID_IDirect3DRGBDevice;
    case eD3DDeviceMMX: return IID_IDirect3DMMXDevice;
    case eD3DDeviceRef: return IID_IDirect3DRefDevice;
    default: return IID_IDirect3DHALDevice;
  }
}

// Raster, shade, texture and filter caps come from the triangle set; the separate line caps are
// not copied. Sizes turn from DWORD to int on the way.
SD3DDeviceDesc DescOf(const D3DDEVICEDESC7& d)
{
  SD3DDeviceDesc desc{};
  desc.meDevice = DeviceOf(d.deviceGUID);
  desc.mnDevCaps = d.dwDevCaps;
  desc.mnRasterCaps = d.dpcTriCaps.dwRasterCaps;
  desc.mnShadeCaps = d.dpcTriCaps.dwShadeCaps;
  desc.mnTextureCaps = d.dpcTriCaps.dwTextureCaps;
  desc.mnTextureFilterCaps = d.dpcTriCaps.dwTextureFilterCaps;
  desc.mnStencilCaps = d.dwStencilCaps;
  desc.mnTextureOpCaps = d.dwTextureOpCaps;
  desc.mnMinTextureWidth = (int)d.dwMinTextureWidth;
  desc.mnMinTextureHeight = (int)d.dwMinTextureHeight;
  desc.mnMaxTextureWidth = (int)d.dwMaxTextureWidth;
  desc.mnMaxTextureHeight = (int)d.dwMaxTextureHeight;
  desc.mnMaxTextureAspectRatio = (int)d.dwMaxTextureAspectRatio;
  desc.mnMaxAnisotropy = (int)d.dwMaxAnisotropy;
  desc.mnMaxTextureBlendStages = d.wMaxTextureBlendStages;
  desc.mnMaxSimultaneousTextures = d.wMaxSimultaneousTextures;
  return desc;
}

// A byte copy avoids reading one type through a pointer to another, which the aliasing rules
// forbid.
SD3DPixelFormat FormatOf(const DDPIXELFORMAT& format)
{
  SD3DPixelFormat out;
  memcpy(&out, &format, sizeof out);
  return out;
}

// The structure's own dwSize comes across with the other bytes, so the incoming format must
// already hold it. A format that came from one of the enumerations does.
DDPIXELFORMAT PixelFormat(const SD3DPixelFormat& format)
{
  DDPIXELFORMAT out;
  memcpy(&out, &format, sizeof out);
  return out;
}

// DirectDraw checks dwSize before it reads the rest and refuses a description without it. The
// flags say which other fields count, so a caller that fills in a field must also pass its DDSD_
// bit.
DDSURFACEDESC2 Desc(DWORD flags)
{
  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = flags;
  return desc;
}

// The system callbacks carry a single context pointer, and we need two things: the caller's
// function and the caller's context. The function is stored as void* and must be cast back to
// exactly the type it came from.
struct SEnum
{
  void* mpFn;
  void* mpContext;
};

// Load the library and find the entries before enumerating or creating DirectDraw objects, as both
// go through the stored entry pointers. The handles given out are COM references owned by the
// caller, who gives each back through mfRelease. The layer keeps no list of them.
class CSystemLayer final : public CD3DLayer
{
public:
  // COM counts these calls per thread. S_FALSE means it was already running and is still a
  // success, so it needs its own mfCoUninitialize as well.
  TD3DResult mfCoInitialize() override { return CoInitialize(nullptr); }
  void mfCoUninitialize() override { CoUninitialize(); }

  bool mfLoadLibrary() override
  {
    mhLibrary = LoadLibraryA("ddraw.dll");
    return mhLibrary != nullptr;
  }

  bool mfFindEntries() override
  {
    // The step through void* keeps the compiler from complaining about a cast between unrelated
    // function types. Both entries must be found for the call to succeed.
    mfnCreate = reinterpret_cast<TfnCreate>(reinterpret_cast<void*>(GetProcAddress(mhLibrary, "DirectDrawCreateEx")));
    mfnEnumerate =
        reinterpret_cast<TfnEnumerate>(reinterpret_cast<void*>(GetProcAddress(mhLibrary, "DirectDrawEnumerateExA")));
    return mfnCreate && mfnEnumerate;
  }

  // The entry pointers lead into the module and are dead once it is freed, so they are cleared
  // with it. A second call finds a null handle and does nothing. Release the DirectDraw objects
  // first, since their code lives in the same module.
  void mfUnloadLibrary() override
  {
    if (mhLibrary)
      FreeLibrary(mhLibrary);
    mhLibrary = nullptr;
    mfnCreate = nullptr;
    mfnEnumerate = nullptr;
  }

  bool mfRegisterClass(void* instance, void* windowProc) override
  {
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    // A window class must have a procedure. Without one from the caller, the system's default
    // handles the messages.
    wc.lpfnWndProc = windowProc ? reinterpret_cast<WNDPROC>(windowProc) : DefWindowProcA;
    wc.hInstance = Instance(instance);
    // If the module has no icon of this name the result is null, and Windows then shows its
    // default icon.
    wc.hIcon = LoadIconA(wc.hInstance, kClassName);
    // IDC_ARROW is a number dressed as a string pointer, and its type follows the UNICODE setting.
    // The cast lets the A function take it in either build.
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = kClassName;
    return RegisterClassA(&wc) != 0;
  }

  // This fails while a window of the class still exists, so destroy the window first. The instance
  // must be the one used to register.
  void mfUnregisterClass(void* instance) override { UnregisterClassA(kClassName, Instance(instance)); }

  void* mfCreateWindow(void* instance, const char* title, int x, int y, int width, int height,
                       bool fullScreen) override
  {
    const DWORD exStyle = fullScreen ? WS_EX_TOPMOST : 0;
    const DWORD style = fullScreen ? (WS_POPUP | WS_VISIBLE) : (WS_CAPTION | WS_VISIBLE);
    RECT rect = {0, 0, width, height};
    // The caller's width and height mean the client area. The call grows the rectangle outwards by
    // the frame, so left and top go negative: {-3, -22, 643, 483} for a 640 x 480 client makes a
    // window of 646 x 505. A full screen popup has no frame and keeps its size.
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    HWND window = CreateWindowExA(exStyle, kClassName, title, style, fullScreen ? 0 : x, fullScreen ? 0 : y,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                  Instance(instance), nullptr);
    if (!window)
      return nullptr;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetForegroundWindow(window);
    SetFocus(window);
    return window;
  }

  // Windows lets only the thread that created a window destroy it.
  void mfDestroyWindow(void* window) override { DestroyWindow(static_cast<HWND>(window)); }

  TD3DResult mfEnumDirectDraws(TfnD3DDDrawDevice fn, void* context) override
  {
    SEnum e = {reinterpret_cast<void*>(fn), context};
    // The system lists the primary display in any case; the flags add secondary displays, attached
    // or not, and devices that drive no display. The call returns when the listing is over, so the
    // SEnum can live on the stack.
    return mfnEnumerate(
        [](GUID* guid, LPSTR description, LPSTR driver, LPVOID ctx, HMONITOR) -> BOOL {
          const SEnum& en = *static_cast<SEnum*>(ctx);
          // The caller's answer goes straight back as the BOOL: nonzero goes on, zero stops. The
          // primary display comes with a null guid, which is passed on as null.
          return reinterpret_cast<TfnD3DDDrawDevice>(en.mpFn)(en.mpContext, reinterpret_cast<const uint8_t*>(guid),
                                                              description, driver);
        },
        &e, DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_DETACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES);
  }

  // A null guid asks for the active display driver. Otherwise the bytes are copied into a real
  // GUID, because the caller's byte array need not have a GUID's alignment.
  TD3DResult mfCreateDirectDraw(const uint8_t* guid, TD3DHandle* out) override
  {
    GUID copy;
    if (guid)
      memcpy(&copy, guid, sizeof copy);
    return mfnCreate(guid ? &copy : nullptr, out, IID_IDirectDraw7, nullptr);
  }

  // Both results are written even when the call fails. The structures are cleared first so that a
  // failure does not hand out whatever was on the stack.
  TD3DResult mfGetCaps(TD3DHandle ddraw, SDDrawCaps* hardware, SDDrawCaps* emulation) override
  {
    DDCAPS hw, hel;
    memset(&hw, 0, sizeof hw);
    memset(&hel, 0, sizeof hel);
    hw.dwSize = hel.dwSize = sizeof hw;
    const HRESULT result = As<IDirectDraw7>(ddraw)->GetCaps(&hw, &hel);
    *hardware = {hw.dwCaps, hw.dwCaps2, hw.dwVidMemTotal, hw.dwVidMemFree};
    *emulation = {hel.dwCaps, hel.dwCaps2, hel.dwVidMemTotal, hel.dwVidMemFree};
    return result;
  }

  TD3DResult mfGetDeviceIdentifier(TD3DHandle ddraw, SD3DIdentifier* out) override
  {
    DDDEVICEIDENTIFIER2 id;
    memset(&id, 0, sizeof id);
    const HRESULT result = As<IDirectDraw7>(ddraw)->GetDeviceIdentifier(&id, 0);
    // On failure the caller's structure is left as it was.
    if (FAILED(result))
      return result;
    memset(out, 0, sizeof *out);
    memcpy(out->mszDriver, id.szDriver, sizeof id.szDriver);
    memcpy(out->mszDescription, id.szDescription, sizeof id.szDescription);
    // The driver version is four 16-bit parts in 64 bits. Version 4.14.10.1234 has 0x0004000E as
    // its high half and 0x000A04D2 as its low half. HighPart is signed in the header, hence the
    // cast.
    out->mnVersionHigh = (uint32_t)id.liDriverVersion.HighPart;
    out->mnVersionLow = id.liDriverVersion.LowPart;
    out->mnVendorId = id.dwVendorId;
    out->mnDeviceId = id.dwDeviceId;
    out->mnSubSysId = id.dwSubSysId;
    out->mnRevision = id.dwRevision;
    return result;
  }

  TD3DResult mfEnumDisplayModes(TD3DHandle ddraw, TfnD3DMode fn, void* context) override
  {
    SEnum e = {reinterpret_cast<void*>(fn), context};
    // The null description asks for modes of every size and depth. With no flags, modes that
    // differ only in refresh rate are not listed apart.
    return As<IDirectDraw7>(ddraw)->EnumDisplayModes(
        0, nullptr, &e, [](LPDDSURFACEDESC2 desc, LPVOID ctx) -> HRESULT {
          const SEnum& en = *static_cast<SEnum*>(ctx);
          const SD3DDisplayMode mode = {(int)desc->dwWidth, (int)desc->dwHeight, FormatOf(desc->ddpfPixelFormat)};
          return reinterpret_cast<TfnD3DMode>(en.mpFn)(en.mpContext, mode) ? DDENUMRET_OK : DDENUMRET_CANCEL;
        });
  }

  TD3DResult mfSetCooperativeLevel(TD3DHandle ddraw, void* window, uint32_t flags) override
  {
    return As<IDirectDraw7>(ddraw)->SetCooperativeLevel(static_cast<HWND>(window), flags);
  }
  TD3DResult mfTestCooperativeLevel(TD3DHandle ddraw) override { return As<IDirectDraw7>(ddraw)->TestCooperativeLevel(); }
  TD3DResult mfSetDisplayMode(TD3DHandle ddraw, int width, int height, int bits) override
  {
    // The first zero leaves the refresh rate to the driver; the second is the mode flags.
    return As<IDirectDraw7>(ddraw)->SetDisplayMode((DWORD)width, (DWORD)height, (DWORD)bits, 0, 0);
  }
  TD3DResult mfRestoreDisplayMode(TD3DHandle ddraw) override { return As<IDirectDraw7>(ddraw)->RestoreDisplayMode(); }
  TD3DResult mfFlipToGDISurface(TD3DHandle ddraw) override { return As<IDirectDraw7>(ddraw)->FlipToGDISurface(); }

  // With zero back buffers this makes a lone primary, the kind that mfBltToWindow can draw to.
  // With more it makes a flipping chain in one call, and its back buffers belong to the primary
  // and go when it goes.
  TD3DResult mfCreatePrimary(TD3DHandle ddraw, int backBuffers, TD3DHandle* out) override
  {
    DDSURFACEDESC2 desc = Desc(DDSD_CAPS);
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
    if (backBuffers)
    {
      desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
      desc.dwBackBufferCount = (DWORD)backBuffers;
      desc.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    }
    return As<IDirectDraw7>(ddraw)->CreateSurface(&desc, reinterpret_cast<IDirectDrawSurface7**>(out), nullptr);
  }

  // This needs a primary made with back buffers. The surface comes with a reference of its own,
  // which the caller must release.
  TD3DResult mfGetBackBuffer(TD3DHandle primary, TD3DHandle* out) override
  {
    DDSCAPS2 caps;
    memset(&caps, 0, sizeof caps);
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    return As<IDirectDrawSurface7>(primary)->GetAttachedSurface(&caps, reinterpret_cast<IDirectDrawSurface7**>(out));
  }

  // An offscreen surface that Direct3D can render to. It serves where there is no flipping chain,
  // and mfBltToWindow can bring its picture to the screen.
  TD3DResult mfCreateRenderTarget(TD3DHandle ddraw, int width, int height, TD3DHandle* out) override
  {
    DDSURFACEDESC2 desc = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT);
    desc.dwWidth = (DWORD)width;
    desc.dwHeight = (DWORD)height;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    return As<IDirectDraw7>(ddraw)->CreateSurface(&desc, reinterpret_cast<IDirectDrawSurface7**>(out), nullptr);
  }

  // The clipper follows the window, so blits to the primary stay within its visible part even when
  // it moves or is covered.
  TD3DResult mfAttachClipper(TD3DHandle ddraw, TD3DHandle primary, void* window) override
  {
    IDirectDrawClipper* clipper = nullptr;
    HRESULT result = As<IDirectDraw7>(ddraw)->CreateClipper(0, &clipper, nullptr);
    if (FAILED(result))
      return result;
    result = clipper->SetHWnd(0, static_cast<HWND>(window));
    if (!FAILED(result))
      result = As<IDirectDrawSurface7>(primary)->SetClipper(clipper);
    // The primary took its own reference in SetClipper. Ours is dropped here on success and
    // failure alike, so the clipper lives exactly as long as the surface needs it.
    clipper->Release();
    return result;
  }

  TD3DResult mfCreateZBuffer(TD3DHandle ddraw, const SD3DPixelFormat& format, int width, int height,
                             ED3DMemory memory, TD3DHandle* out) override
  {
    DDSURFACEDESC2 desc = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT);
    desc.dwWidth = (DWORD)width;
    desc.dwHeight = (DWORD)height;
    // Only eD3DMemVideo asks for video memory. Any other kind, eD3DMemManaged included, puts the
    // depth buffer in system memory.
    desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | (memory == eD3DMemVideo ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    desc.ddpfPixelFormat = PixelFormat(format);
    return As<IDirectDraw7>(ddraw)->CreateSurface(&desc, reinterpret_cast<IDirectDrawSurface7**>(out), nullptr);
  }

  // Attach a depth buffer before mfCreateDevice. Direct3D 7 looks for it on the target when the
  // device is made, and does not notice one added later unless the target is set again.
  TD3DResult mfAttachSurface(TD3DHandle surface, TD3DHandle attached) override
  {
    return As<IDirectDrawSurface7>(surface)->AddAttachedSurface(As<IDirectDrawSurface7>(attached));
  }

  TD3DResult mfLock(TD3DHandle surface, SD3DLocked* out) override
  {
    DDSURFACEDESC2 desc = Desc(0);
    // The null rectangle locks the whole surface, and DDLOCK_WAIT keeps trying while the hardware
    // is busy. Step from row to row by the pitch, not by the width: a row of 640 pixels at 16 bits
    // holds 1280 bytes, but the pitch may be larger.
    const HRESULT result = As<IDirectDrawSurface7>(surface)->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    if (FAILED(result))
      return result;
    *out = {static_cast<uint8_t*>(desc.lpSurface), (int)desc.lPitch, (int)desc.dwWidth, (int)desc.dwHeight};
    return result;
  }

  // Null matches the whole-surface lock that mfLock takes.
  TD3DResult mfUnlock(TD3DHandle surface) override { return As<IDirectDrawSurface7>(surface)->Unlock(nullptr); }
  TD3DResult mfFlip(TD3DHandle primary, uint32_t flags) override
  {
    return As<IDirectDrawSurface7>(primary)->Flip(nullptr, flags);
  }

  TD3DResult mfBltToWindow(TD3DHandle primary, TD3DHandle back, void* window) override
  {
    DDSURFACEDESC2 desc = Desc(0);
    HRESULT result = As<IDirectDrawSurface7>(back)->GetSurfaceDesc(&desc);
    if (FAILED(result))
      return result;
    // The primary covers the whole screen, so the target must be in screen coordinates. With the
    // client area at (100, 120) and a 640 x 480 back surface the target is (100, 120, 740, 600).
    // It has the size of the source, so nothing is stretched.
    POINT origin = {0, 0};
    ClientToScreen(static_cast<HWND>(window), &origin);
    RECT target = {origin.x, origin.y, origin.x + (LONG)desc.dwWidth, origin.y + (LONG)desc.dwHeight};
    return As<IDirectDrawSurface7>(primary)->Blt(&target, As<IDirectDrawSurface7>(back), nullptr, DDBLT_WAIT, nullptr);
  }

  // The gamma control is another interface of the primary surface and holds a reference to it, so
  // it must be released too.
  TD3DResult mfGetGammaControl(TD3DHandle primary, TD3DHandle* out) override
  {
    return As<IDirectDrawSurface7>(primary)->QueryInterface(IID_IDirectDrawGammaControl, out);
  }
  // The 768 words are 256 each for red, green and blue, in that order, as DDGAMMARAMP lays them
  // out.
  TD3DResult mfGetGammaRamp(TD3DHandle gamma, uint16_t ramp[768]) override
  {
    DDGAMMARAMP table;
    const HRESULT result = As<IDirectDrawGammaControl>(gamma)->GetGammaRamp(0, &table);
    memcpy(ramp, &table, sizeof table);
    return result;
  }
  TD3DResult mfSetGammaRamp(TD3DHandle gamma, const uint16_t ramp[768]) override
  {
    DDGAMMARAMP table;
    // The size is taken from the table because an array parameter is really a pointer, and its
    // sizeof would be that of a pointer.
    memcpy(&table, ramp, sizeof table);
    return As<IDirectDrawGammaControl>(gamma)->SetGammaRamp(0, &table);
  }

  TD3DResult mfQueryDirect3D(TD3DHandle ddraw, TD3DHandle* out) override
  {
    return As<IDirectDraw7>(ddraw)->QueryInterface(IID_IDirect3D7, out);
  }

  TD3DResult mfEnumDevices(TD3DHandle d3d, TfnD3DDevice fn, void* context) override
  {
    SEnum e = {reinterpret_cast<void*>(fn), context};
    return As<IDirect3D7>(d3d)->EnumDevices(
        [](LPSTR, LPSTR, LPD3DDEVICEDESC7 desc, LPVOID ctx) -> HRESULT {
          const SEnum& en = *static_cast<SEnum*>(ctx);
          SD3DDeviceDesc copy;
          // A null description is passed on as null, and the copy is then neither filled nor
          // shown. A real one lasts only for this callback, so the caller must copy what it wants
          // to keep.
          if (desc)
            copy = DescOf(*desc);
          return reinterpret_cast<TfnD3DDevice>(en.mpFn)(en.mpContext, desc ? &copy : nullptr) ? D3DENUMRET_OK
                                                                                                : D3DENUMRET_CANCEL;
        },
        &e);
  }

  TD3DResult mfEnumZBufferFormats(TD3DHandle d3d, ED3DDevice device, TfnD3DFormat fn, void* context) override
  {
    // EnumTextureFormats further down uses the same callback and the same slot, since both hand
    // over a DDPIXELFORMAT.
    return As<IDirect3D7>(d3d)->EnumZBufferFormats(GuidOf(device), FormatCallback, Enum(fn, context));
  }

  TD3DResult mfCreateDevice(TD3DHandle d3d, ED3DDevice device, TD3DHandle target, TD3DHandle* out) override
  {
    return As<IDirect3D7>(d3d)->CreateDevice(GuidOf(device), As<IDirectDrawSurface7>(target),
                                             reinterpret_cast<IDirect3DDevice7**>(out));
  }

  TD3DResult mfGetDeviceCaps(TD3DHandle device, SD3DDeviceDesc* out) override
  {
    D3DDEVICEDESC7 desc;
    memset(&desc, 0, sizeof desc);
    const HRESULT result = As<IDirect3DDevice7>(device)->GetCaps(&desc);
    // The caller's structure changes only on success.
    if (!FAILED(result))
      *out = DescOf(desc);
    return result;
  }

  TD3DResult mfEnumTextureFormats(TD3DHandle device, TfnD3DFormat fn, void* context) override
  {
    return As<IDirect3DDevice7>(device)->EnumTextureFormats(FormatCallback, Enum(fn, context));
  }

  TD3DResult mfCreateVertexBuffer(TD3DHandle d3d, uint32_t fvf, int count, TD3DHandle* out) override
  {
    D3DVERTEXBUFFERDESC desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    // The whole code is compared, not one bit. D3DFVF_XYZRHW alone (0x004) goes to system memory,
    // while the same with a diffuse colour (0x044) becomes write-only, and write-only buffers must
    // not be read back.
    desc.dwCaps = fvf == D3DFVF_XYZRHW ? D3DVBCAPS_SYSTEMMEMORY : D3DVBCAPS_WRITEONLY;
    desc.dwFVF = fvf;
    desc.dwNumVertices = (DWORD)count;
    return As<IDirect3D7>(d3d)->CreateVertexBuffer(&desc, reinterpret_cast<IDirect3DVertexBuffer7**>(out), 0);
  }

  TD3DResult mfCreateCubeMap(TD3DHandle ddraw, const SD3DPixelFormat& format, int size, ED3DMemory memory,
                             TD3DHandle* out) override
  {
    DDSURFACEDESC2 desc = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT);
    // One size serves for both sides, because cube faces are square.
    desc.dwWidth = desc.dwHeight = (DWORD)size;
    desc.ddpfPixelFormat = PixelFormat(format);
    // A managed texture must carry neither memory flag, or DirectDraw refuses it. So only
    // eD3DMemSystem names its memory here, eD3DMemManaged sets its own bit in dwCaps2, and video
    // leaves the choice to the driver.
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_COMPLEX | (memory == eD3DMemSystem ? DDSCAPS_SYSTEMMEMORY : 0);
    desc.ddsCaps.dwCaps2 = DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES |
                           (memory == eD3DMemManaged ? DDSCAPS2_TEXTUREMANAGE : 0);
    return As<IDirectDraw7>(ddraw)->CreateSurface(&desc, reinterpret_cast<IDirectDrawSurface7**>(out), nullptr);
  }

  TD3DResult mfGetCubeFace(TD3DHandle cube, int face, TD3DHandle* out) override
  {
    IDirectDrawSurface7* root = As<IDirectDrawSurface7>(cube);
    // The cube's root surface is itself the positive X face and cannot be found among its
    // attachments. AddRef makes it behave like the other five, so the caller releases every face
    // in the same way.
    if (face == 0)
    {
      root->AddRef();
      *out = root;
      return DD_OK;
    }
    // The face number, 0 to 5, is the index: face 3 is negative Y. The first entry only keeps the
    // numbers in step, since face 0 has already returned.
    static const DWORD kFaces[] = {DDSCAPS2_CUBEMAP_POSITIVEX, DDSCAPS2_CUBEMAP_NEGATIVEX, DDSCAPS2_CUBEMAP_POSITIVEY,
                                   DDSCAPS2_CUBEMAP_NEGATIVEY, DDSCAPS2_CUBEMAP_POSITIVEZ, DDSCAPS2_CUBEMAP_NEGATIVEZ};
    DDSCAPS2 caps;
    memset(&caps, 0, sizeof caps);
    caps.dwCaps = DDSCAPS_TEXTURE;
    caps.dwCaps2 = DDSCAPS2_CUBEMAP | kFaces[face];
    return root->GetAttachedSurface(&caps, reinterpret_cast<IDirectDrawSurface7**>(out));
  }

  // The numbers become unsigned, so none may be negative: an x of -1 would turn into 4294967295.
  TD3DResult mfSetViewport(TD3DHandle device, int x, int y, int width, int height, float minZ, float maxZ) override
  {
    D3DVIEWPORT7 viewport = {(DWORD)x, (DWORD)y, (DWORD)width, (DWORD)height, minZ, maxZ};
    return As<IDirect3DDevice7>(device)->SetViewport(&viewport);
  }

  TD3DResult mfSetClipStatus(TD3DHandle device, float x0, float y0, float x1, float y1) override
  {
    D3DCLIPSTATUS status;
    memset(&status, 0, sizeof status);
    // This flag says that only the 2D extents are meant, so minz and maxz stay zero.
    status.dwFlags = D3DCLIPSTATUS_EXTENTS2;
    status.minx = x0;
    status.miny = y0;
    status.maxx = x1;
    status.maxy = y1;
    return As<IDirect3DDevice7>(device)->SetClipStatus(&status);
  }

  TD3DResult mfSetRenderState(TD3DHandle device, uint32_t state, uint32_t value) override
  {
    return As<IDirect3DDevice7>(device)->SetRenderState((D3DRENDERSTATETYPE)state, value);
  }
  TD3DResult mfSetTextureStageState(TD3DHandle device, int stage, uint32_t state, uint32_t value) override
  {
    return As<IDirect3DDevice7>(device)->SetTextureStageState((DWORD)stage, (D3DTEXTURESTAGESTATETYPE)state, value);
  }
  TD3DResult mfSetTransform(TD3DHandle device, int kind, const float matrix[16]) override
  {
    D3DMATRIX m;
    // The sixteen floats keep their order, row by row, so matrix[12] to matrix[14] become _41 to
    // _43, the translation.
    memcpy(&m, matrix, sizeof m);
    return As<IDirect3DDevice7>(device)->SetTransform((D3DTRANSFORMSTATETYPE)kind, &m);
  }
  // A null texture empties the stage. The device holds a reference to a texture while it is set,
  // so one that is still on a stage outlives the caller's mfRelease.
  TD3DResult mfSetTexture(TD3DHandle device, int stage, TD3DHandle texture) override
  {
    return As<IDirect3DDevice7>(device)->SetTexture((DWORD)stage, As<IDirectDrawSurface7>(texture));
  }
  TD3DResult mfBeginScene(TD3DHandle device) override { return As<IDirect3DDevice7>(device)->BeginScene(); }
  TD3DResult mfEndScene(TD3DHandle device) override { return As<IDirect3DDevice7>(device)->EndScene(); }
  TD3DResult mfClear(TD3DHandle device, uint32_t flags, uint32_t color, float z, uint32_t stencil) override
  {
    // A count of zero with no rectangles clears the whole viewport rather than nothing.
    return As<IDirect3DDevice7>(device)->Clear(0, nullptr, flags, color, z, stencil);
  }

  // Every COM interface starts with IUnknown's methods, so this works for any handle the layer
  // gives out. It drops one reference, and the object goes with the last. The handle must not be
  // null.
  void mfRelease(TD3DHandle object) override { As<IUnknown>(object)->Release(); }

private:
  // Windows finds a class by name and module together. Registering, creating and unregistering all
  // come through here, so a null instance means the program's own module in each of them.
  static HINSTANCE Instance(void* instance)
  {
    return instance ? static_cast<HINSTANCE>(instance) : GetModuleHandleA(nullptr);
  }

  // This is static because Direct3D calls it as a plain function with no object. Everything it
  // needs comes in through ctx.
  static HRESULT CALLBACK FormatCallback(LPDDPIXELFORMAT format, LPVOID ctx)
  {
    const SEnum& en = *static_cast<SEnum*>(ctx);
    return reinterpret_cast<TfnD3DFormat>(en.mpFn)(en.mpContext, FormatOf(*format)) ? D3DENUMRET_OK
                                                                                     : D3DENUMRET_CANCEL;
  }

  // The slot is a member so that its address stays good after this method returns. The enumeration
  // is over when the system call returns, so the next one may overwrite it. A format callback must
  // not start another format enumeration.
  SEnum* Enum(TfnD3DFormat fn, void* context)
  {
    mEnum = {reinterpret_cast<void*>(fn), context};
    return &mEnum;
  }

  HMODULE mhLibrary = nullptr;
  TfnCreate mfnCreate = nullptr;
  TfnEnumerate mfnEnumerate = nullptr;
  SEnum mEnum{};
};
}  // namespace

CD3DLayer* D3DSystemLayer()
{
  // The layer is built on the first call and is the same object on every later one. The caller
  // gets a plain pointer and must not delete it.
  static CSystemLayer layer;
  return &layer;
}
