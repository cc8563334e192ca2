// Our thin layer over DirectDraw 7 and Direct3D 7. Every call the back-end
// makes to the device goes through CD3DLayer, so the set-up decisions, the
// pixel conversions and the state mapping above it are plain code: Windows
// implements the layer with "ddraw.dll" (D3DLayerWin.cpp), the native tests
// with a recording fake. Objects are opaque handles the layer hands out;
// records and numbers keep the values and layouts of the DirectX 7 headers
// (the Windows layer checks that at compile time).
#pragma once

#include <cstdint>

using TD3DHandle = void*;
using TD3DResult = int32_t;

inline constexpr TD3DResult kD3DOk = 0;
inline bool D3DFailed(TD3DResult result)
{
  return result < 0;
}

// Result codes the back-end reacts to.
inline constexpr TD3DResult kDDErrGeneric = (TD3DResult)0x80004005u;
inline constexpr TD3DResult kDDErrUnsupported = (TD3DResult)0x80004001u;
inline constexpr TD3DResult kDDErrOutOfMemory = (TD3DResult)0x8007000Eu;
inline constexpr TD3DResult kDDErrSurfaceLost = (TD3DResult)0x887601C2u;
inline constexpr TD3DResult kDDErrNoExclusiveMode = (TD3DResult)0x887600E1u;
inline constexpr TD3DResult kDDErrWrongMode = (TD3DResult)0x8876024Bu;

// The pixel format record (32 bytes). For z-buffer formats the first mask
// is the stencil depth; for bump formats the masks are du, dv, luminance.
struct SD3DPixelFormat
{
  uint32_t mnSize;
  uint32_t mnFlags;
  uint32_t mnFourCC;
  uint32_t mnBits;
  uint32_t mnRMask;  // stencil bit depth of a z format; du mask of a bump format
  uint32_t mnGMask;  // dv mask of a bump format
  uint32_t mnBMask;  // luminance mask of a bump format
  uint32_t mnAMask;
};
static_assert(sizeof(SD3DPixelFormat) == 32);

inline constexpr uint32_t kDDPFAlphaPixels = 0x1;
inline constexpr uint32_t kDDPFFourCC = 0x4;
inline constexpr uint32_t kDDPFRGB = 0x40;
inline constexpr uint32_t kDDPFZBuffer = 0x400;
inline constexpr uint32_t kDDPFBumpDuDv = 0x80000;

inline constexpr uint32_t D3DFourCC(char a, char b, char c, char d)
{
  return (uint32_t)(uint8_t)a | (uint32_t)(uint8_t)b << 8 | (uint32_t)(uint8_t)c << 16 | (uint32_t)(uint8_t)d << 24;
}

struct SD3DDisplayMode
{
  int mnWidth;
  int mnHeight;
  SD3DPixelFormat mFormat;
};

// What the set-up reads of the DirectDraw capability record.
struct SDDrawCaps
{
  uint32_t mnCaps;
  uint32_t mnCaps2;
  uint32_t mnVidMemTotal;
  uint32_t mnVidMemFree;
};
inline constexpr uint32_t kDDCapsCanBltSysMem = 0x80000000u;
inline constexpr uint32_t kDDCaps2PrimaryGamma = 0x00020000;
inline constexpr uint32_t kDDCaps2CanRenderWindowed = 0x00080000;
inline constexpr uint32_t kDDCaps2NoPageLockRequired = 0x00000800;

struct SD3DIdentifier
{
  char mszDriver[512];
  char mszDescription[512];
  uint32_t mnVersionHigh;  // product (high 16 bits), version (low)
  uint32_t mnVersionLow;   // sub-version, build
  uint32_t mnVendorId;
  uint32_t mnDeviceId;
  uint32_t mnSubSysId;
  uint32_t mnRevision;
};

// The Direct3D devices by their GUID.
enum ED3DDevice
{
  eD3DDeviceRGB,
  eD3DDeviceMMX,
  eD3DDeviceRef,
  eD3DDeviceHAL,
  eD3DDeviceTnLHAL,
  eD3DDeviceUnknown,
};

// What the back-end reads of the Direct3D 7 device description.
struct SD3DDeviceDesc
{
  ED3DDevice meDevice;
  uint32_t mnDevCaps;
  uint32_t mnRasterCaps;
  uint32_t mnShadeCaps;
  uint32_t mnTextureCaps;
  uint32_t mnTextureFilterCaps;
  uint32_t mnStencilCaps;
  uint32_t mnTextureOpCaps;
  int mnMinTextureWidth, mnMinTextureHeight;
  int mnMaxTextureWidth, mnMaxTextureHeight;
  int mnMaxTextureAspectRatio;
  int mnMaxAnisotropy;
  int mnMaxTextureBlendStages;
  int mnMaxSimultaneousTextures;
};

// Capability bits.
inline constexpr uint32_t kD3DPTFilterMipNearest = 0x4;
inline constexpr uint32_t kD3DPTFilterMipLinear = 0x8;
inline constexpr uint32_t kD3DPTFilterLinearMipNearest = 0x10;
inline constexpr uint32_t kD3DPTFilterLinearMipLinear = 0x20;
inline constexpr uint32_t kD3DPTFilterMagFlatCubic = 0x08000000;
inline constexpr uint32_t kD3DPTFilterMagGaussianCubic = 0x10000000;
inline constexpr uint32_t kD3DPShadeSpecularGouraudRGB = 0x200;
inline constexpr uint32_t kD3DPTexturePow2 = 0x2;
inline constexpr uint32_t kD3DPTextureSquareOnly = 0x20;
inline constexpr uint32_t kD3DPTextureAlphaPalette = 0x80;
inline constexpr uint32_t kD3DPTextureCubeMap = 0x800;
inline constexpr uint32_t kD3DPRasterMipMapLodBias = 0x2000;
inline constexpr uint32_t kD3DPRasterZBias = 0x4000;
inline constexpr uint32_t kD3DPRasterAnisotropy = 0x20000;
inline constexpr uint32_t kD3DPRasterWBuffer = 0x40000;
inline constexpr uint32_t kD3DStencilKeep = 0x1;
inline constexpr uint32_t kD3DStencilIncrSat = 0x8;
inline constexpr uint32_t kD3DStencilDecrSat = 0x10;

// Texture operations; the capability bit of operation n is 1 << (n - 1).
enum ED3DTextureOp
{
  eD3DTopDisable = 1,
  eD3DTopSelectArg1 = 2,
  eD3DTopSelectArg2 = 3,
  eD3DTopModulate = 4,
  eD3DTopModulate2X = 5,
  eD3DTopModulate4X = 6,
  eD3DTopAdd = 7,
  eD3DTopAddSigned = 8,
  eD3DTopAddSigned2X = 9,
  eD3DTopBlendDiffuseAlpha = 12,
  eD3DTopBlendTextureAlpha = 13,
  eD3DTopModulateAlphaAddColor = 18,
  eD3DTopModulateColorAddAlpha = 19,
  eD3DTopBumpEnvMap = 22,
  eD3DTopBumpEnvMapLuminance = 23,
  eD3DTopDotProduct3 = 24,
};
inline constexpr uint32_t D3DTexOpCap(int op)
{
  return 1u << (op - 1);
}

// Render states and their values.
enum ED3DRenderState
{
  eD3DRSAntialias = 2,
  eD3DRSTexturePerspective = 4,
  eD3DRSZEnable = 7,
  eD3DRSFillMode = 8,
  eD3DRSShadeMode = 9,
  eD3DRSZWriteEnable = 14,
  eD3DRSAlphaTestEnable = 15,
  eD3DRSSrcBlend = 19,
  eD3DRSDestBlend = 20,
  eD3DRSCullMode = 22,
  eD3DRSZFunc = 23,
  eD3DRSAlphaRef = 24,
  eD3DRSAlphaFunc = 25,
  eD3DRSDitherEnable = 26,
  eD3DRSAlphaBlendEnable = 27,
  eD3DRSFogEnable = 28,
  eD3DRSSpecularEnable = 29,
  eD3DRSFogColor = 34,
  eD3DRSFogTableMode = 35,
  eD3DRSFogStart = 36,
  eD3DRSFogEnd = 37,
  eD3DRSFogDensity = 38,
  eD3DRSZBias = 47,
  eD3DRSClipping = 136,
  eD3DRSLighting = 137,
  eD3DRSExtents = 138,
  eD3DRSClipPlaneEnable = 152,
};
enum ED3DBlend
{
  eD3DBlendZero = 1,
  eD3DBlendOne = 2,
  eD3DBlendSrcColor = 3,
  eD3DBlendInvSrcColor = 4,
  eD3DBlendSrcAlpha = 5,
  eD3DBlendInvSrcAlpha = 6,
  eD3DBlendDestAlpha = 7,
  eD3DBlendInvDestAlpha = 8,
  eD3DBlendDestColor = 9,
  eD3DBlendInvDestColor = 10,
  eD3DBlendSrcAlphaSat = 11,
};
enum ED3DCmp
{
  eD3DCmpLess = 2,
  eD3DCmpEqual = 3,
  eD3DCmpLessEqual = 4,
  eD3DCmpGreater = 5,
  eD3DCmpNotEqual = 6,
  eD3DCmpGreaterEqual = 7,
};
inline constexpr uint32_t kD3DCullNone = 1, kD3DCullCW = 2, kD3DCullCCW = 3;
inline constexpr uint32_t kD3DFillWireframe = 2, kD3DFillSolid = 3;
inline constexpr uint32_t kD3DShadeGouraud = 2;
inline constexpr uint32_t kD3DFogNone = 0, kD3DFogExp = 1, kD3DFogExp2 = 2, kD3DFogLinear = 3;
inline constexpr uint32_t kD3DZBTrue = 1, kD3DZBUseW = 2;

// Texture-stage states and their values.
enum ED3DStageState
{
  eD3DTSSColorOp = 1,
  eD3DTSSColorArg1 = 2,
  eD3DTSSColorArg2 = 3,
  eD3DTSSAlphaOp = 4,
  eD3DTSSAlphaArg1 = 5,
  eD3DTSSAlphaArg2 = 6,
  eD3DTSSTexCoordIndex = 11,
  eD3DTSSAddress = 12,
  eD3DTSSMagFilter = 16,
  eD3DTSSMinFilter = 17,
  eD3DTSSMipFilter = 18,
  eD3DTSSMaxAnisotropy = 21,
};
inline constexpr uint32_t kD3DTACurrent = 1, kD3DTATexture = 2, kD3DTADiffuse = 0;
inline constexpr uint32_t kD3DTAddressWrap = 1, kD3DTAddressClamp = 3;
inline constexpr uint32_t kD3DTFGLinear = 2, kD3DTFGAnisotropic = 5;
inline constexpr uint32_t kD3DTFNLinear = 2, kD3DTFNAnisotropic = 3;
inline constexpr uint32_t kD3DTFPNone = 1, kD3DTFPPoint = 2, kD3DTFPLinear = 3;

inline constexpr uint32_t kD3DClearTarget = 1, kD3DClearZBuffer = 2, kD3DClearStencil = 4;
inline constexpr uint32_t kDDFlipWait = 1, kDDFlipNoVSync = 8;
inline constexpr uint32_t kDDSclFullScreen = 0x813, kDDSclWindowed = 0x808;

// Where a surface lives.
enum ED3DMemory
{
  eD3DMemSystem,
  eD3DMemVideo,
  eD3DMemManaged,  // a texture managed by the driver
};

// A locked surface.
struct SD3DLocked
{
  uint8_t* mpBits;
  int mnPitch;
  int mnWidth;
  int mnHeight;
};

// Enumeration callbacks: return true to go on.
using TfnD3DDDrawDevice = bool (*)(void* context, const uint8_t* guid, const char* description, const char* driver);
using TfnD3DMode = bool (*)(void* context, const SD3DDisplayMode& mode);
using TfnD3DFormat = bool (*)(void* context, const SD3DPixelFormat& format);
using TfnD3DDevice = bool (*)(void* context, const SD3DDeviceDesc* desc);

class CD3DLayer
{
public:
  // COM, the library and its two entry points.
  virtual TD3DResult mfCoInitialize() = 0;
  virtual void mfCoUninitialize() = 0;
  virtual bool mfLoadLibrary() = 0;
  virtual bool mfFindEntries() = 0;
  virtual void mfUnloadLibrary() = 0;

  // The window of class "TavroClassD3D"; null when it cannot be made.
  virtual bool mfRegisterClass(void* instance, void* windowProc) = 0;
  virtual void mfUnregisterClass(void* instance) = 0;
  virtual void* mfCreateWindow(void* instance, const char* title, int x, int y, int width, int height,
                               bool fullScreen) = 0;
  virtual void mfDestroyWindow(void* window) = 0;

  // DirectDraw. guid: 16 bytes, or null for the primary display driver.
  virtual TD3DResult mfEnumDirectDraws(TfnD3DDDrawDevice fn, void* context) = 0;
  virtual TD3DResult mfCreateDirectDraw(const uint8_t* guid, TD3DHandle* out) = 0;
  virtual TD3DResult mfGetCaps(TD3DHandle ddraw, SDDrawCaps* hardware, SDDrawCaps* emulation) = 0;
  virtual TD3DResult mfGetDeviceIdentifier(TD3DHandle ddraw, SD3DIdentifier* out) = 0;
  virtual TD3DResult mfEnumDisplayModes(TD3DHandle ddraw, TfnD3DMode fn, void* context) = 0;
  virtual TD3DResult mfSetCooperativeLevel(TD3DHandle ddraw, void* window, uint32_t flags) = 0;
  virtual TD3DResult mfTestCooperativeLevel(TD3DHandle ddraw) = 0;
  virtual TD3DResult mfSetDisplayMode(TD3DHandle ddraw, int width, int height, int bits) = 0;
  virtual TD3DResult mfRestoreDisplayMode(TD3DHandle ddraw) = 0;
  virtual TD3DResult mfFlipToGDISurface(TD3DHandle ddraw) = 0;

  // Surfaces. backBuffers 0: a windowed primary surface.
  virtual TD3DResult mfCreatePrimary(TD3DHandle ddraw, int backBuffers, TD3DHandle* out) = 0;
  virtual TD3DResult mfGetBackBuffer(TD3DHandle primary, TD3DHandle* out) = 0;
  virtual TD3DResult mfCreateRenderTarget(TD3DHandle ddraw, int width, int height, TD3DHandle* out) = 0;
  // A clipper bound to the window and attached to the primary surface,
  // which keeps it.
  virtual TD3DResult mfAttachClipper(TD3DHandle ddraw, TD3DHandle primary, void* window) = 0;
  virtual TD3DResult mfCreateZBuffer(TD3DHandle ddraw, const SD3DPixelFormat& format, int width, int height,
                                     ED3DMemory memory, TD3DHandle* out) = 0;
  virtual TD3DResult mfAttachSurface(TD3DHandle surface, TD3DHandle attached) = 0;
  virtual TD3DResult mfLock(TD3DHandle surface, SD3DLocked* out) = 0;
  virtual TD3DResult mfUnlock(TD3DHandle surface) = 0;
  virtual TD3DResult mfFlip(TD3DHandle primary, uint32_t flags) = 0;
  // The whole back surface into the window's client area, waiting.
  virtual TD3DResult mfBltToWindow(TD3DHandle primary, TD3DHandle back, void* window) = 0;
  virtual TD3DResult mfGetGammaControl(TD3DHandle primary, TD3DHandle* out) = 0;
  virtual TD3DResult mfGetGammaRamp(TD3DHandle gamma, uint16_t ramp[768]) = 0;
  virtual TD3DResult mfSetGammaRamp(TD3DHandle gamma, const uint16_t ramp[768]) = 0;

  // Direct3D.
  virtual TD3DResult mfQueryDirect3D(TD3DHandle ddraw, TD3DHandle* out) = 0;
  virtual TD3DResult mfEnumDevices(TD3DHandle d3d, TfnD3DDevice fn, void* context) = 0;
  virtual TD3DResult mfEnumZBufferFormats(TD3DHandle d3d, ED3DDevice device, TfnD3DFormat fn, void* context) = 0;
  virtual TD3DResult mfCreateDevice(TD3DHandle d3d, ED3DDevice device, TD3DHandle target, TD3DHandle* out) = 0;
  virtual TD3DResult mfGetDeviceCaps(TD3DHandle device, SD3DDeviceDesc* out) = 0;
  virtual TD3DResult mfEnumTextureFormats(TD3DHandle device, TfnD3DFormat fn, void* context) = 0;
  virtual TD3DResult mfCreateVertexBuffer(TD3DHandle d3d, uint32_t fvf, int count, TD3DHandle* out) = 0;
  virtual TD3DResult mfCreateCubeMap(TD3DHandle ddraw, const SD3DPixelFormat& format, int size, ED3DMemory memory,
                                     TD3DHandle* out) = 0;
  // Face f (0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z) of a cube map.
  virtual TD3DResult mfGetCubeFace(TD3DHandle cube, int face, TD3DHandle* out) = 0;
  virtual TD3DResult mfSetViewport(TD3DHandle device, int x, int y, int width, int height, float minZ,
                                   float maxZ) = 0;
  virtual TD3DResult mfSetClipStatus(TD3DHandle device, float x0, float y0, float x1, float y1) = 0;
  virtual TD3DResult mfSetRenderState(TD3DHandle device, uint32_t state, uint32_t value) = 0;
  virtual TD3DResult mfSetTextureStageState(TD3DHandle device, int stage, uint32_t state, uint32_t value) = 0;
  // kind: 1 world, 2 view, 3 projection (a row-major 4 x 4 matrix).
  virtual TD3DResult mfSetTransform(TD3DHandle device, int kind, const float matrix[16]) = 0;
  // A texture (null: none) on a stage.
  virtual TD3DResult mfSetTexture(TD3DHandle device, int stage, TD3DHandle texture) = 0;
  virtual TD3DResult mfBeginScene(TD3DHandle device) = 0;
  virtual TD3DResult mfEndScene(TD3DHandle device) = 0;
  virtual TD3DResult mfClear(TD3DHandle device, uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;

  // Every handle the layer gave out is released through here.
  virtual void mfRelease(TD3DHandle object) = 0;

protected:
  ~CD3DLayer() = default;
};

// The layer the back-end uses: the system's on Windows; elsewhere none until
// a program installs one.
CD3DLayer* D3DLayer();
void D3DSetLayer(CD3DLayer* layer);
