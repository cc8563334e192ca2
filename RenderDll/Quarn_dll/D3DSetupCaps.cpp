// The end of a set-up attempt: texture formats, the card, the device's
// capabilities, depth and bump mapping, and the limits the texture code uses.
#include <cmath>
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Quarn_dll/D3DRender.h"
#include "RenderDll/Quarn_dll/D3DSetup.h"
#include "RenderDll/Quarn_dll/D3DVars.h"

namespace
{
// The context is the array mfFinishSetup passes in; formats are appended in the order they are
// reported.
bool AddFormat(void* context, const SD3DPixelFormat& format)
{
  static_cast<TArray<SD3DPixelFormat>*>(context)->AddElem(format);
  return true;
}

// The match is exact, bit count and masks alike. An alpha mask of 0 demands a format without the
// alpha flag, so a 32-bit format with unused top bits does not pass as 8888.
bool IsRGB(const SD3DPixelFormat& f, uint32_t bits, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
  if (!(f.mnFlags & kDDPFRGB) || f.mnBits != bits || f.mnRMask != r || f.mnGMask != g || f.mnBMask != b)
    return false;
  return a ? (f.mnFlags & kDDPFAlphaPixels) && f.mnAMask == a : !(f.mnFlags & kDDPFAlphaPixels);
}

// DirectDraw stores the du, dv and luminance masks of a bump format in the fields used for red,
// green and blue. A luminance mask of 0 therefore means the format has no luminance bits.
bool IsBump(const SD3DPixelFormat& f, uint32_t du, uint32_t dv, uint32_t luminance)
{
  return (f.mnFlags & kDDPFBumpDuDv) && f.mnBits == 16 && f.mnRMask == du && f.mnGMask == dv && f.mnBMask == luminance;
}

struct SCard
{
  int mnDevice;
  const char* mszMessage;
};

// The vendor message is filled in on every path, while the result is null when the device is not
// recognised. An unknown vendor leaves the generic message; a known vendor with an unknown device
// still gets its own.
const char* CardName(int vendor, int device, const char** vendorMessage)
{
  static const SCard kAti[] = {{0x4742, "ATI Rage Pro"}, {0x5246, "ATI Rage 128"}};
  static const SCard k3dfx[] = {{1, "3dfx Voodoo"}, {2, "3dfx Voodoo2"}, {3, "3dfx Voodoo Banshee"}, {5, "3dfx Voodoo3"}};
  static const SCard kIntel[] = {{0x7800, "Intel i740"}};
  static const SCard kNVidia[] = {{0x20, "Riva TNT"}, {0x28, "Riva TNT2"}, {0x29, "Riva TNT2 Ultra"}};
  static const SCard kNVidiaOld[] = {{0x18, "Riva 128"}, {0x19, "Riva 128"}};
  static const SCard kMatrox[] = {{0x521, "Matrox G200"}, {0x525, "Matrox G400"}};
  struct SVendor
  {
    int mnVendor;
    const char* mszMessage;
    const SCard* mpCards;
    int mnCards;
  };
  static const SVendor kVendors[] = {
      {0x1002, "ATI video card", kAti, 2},       {0x121A, "3dfx video card", k3dfx, 4},
      {0x8086, "Intel video card", kIntel, 1},   {0x10DE, "NVidia video card", kNVidia, 3},
      {0x12D2, "NVidia video card", kNVidiaOld, 2}, {0x102B, "Matrox video card", kMatrox, 2},
  };
  *vendorMessage = "Generic 3D accelerator";
  for (const SVendor& v : kVendors)
  {
    if (v.mnVendor != vendor)
      continue;
    *vendorMessage = v.mszMessage;
    for (int i = 0; i < v.mnCards; i++)
      if (v.mpCards[i].mnDevice == device)
        return v.mpCards[i].mszMessage;
    // These devices are matched by range: 0x101 splits into 0x100 and 1 and is accepted, while
    // 0x104 has a low digit above 3 and is not.
    const int low = device & 0xFFF0, sub = device & 0xF;
    if (vendor == 0x10DE && (low == 0x100 || low == 0x110 || low == 0x150) && sub <= 3)
      return "GeForce256 (or higher)";
  }
  return nullptr;
}

const char* YesNo(int value)
{
  return value ? "Yes" : "No";
}
}  // namespace

// Texel coordinates 0 to 255 map to -1 to 1, the face fixes one axis at 1 or -1, and the direction
// is scaled to unit length. Faces 0 to 5 are +X, -X, +Y, -Y, +Z and -Z. Face 0 at (0, 0) gives (1,
// 1, 1), each component becomes 0.577, and the texel is 0xC9C9C9.
uint32_t D3DNormCubeTexel(int face, int x, int y)
{
  const float s = 2.0f * (float)x / 255.0f - 1.0f;
  const float t = 2.0f * (float)y / 255.0f - 1.0f;
  float v[3];
  switch (face)
  {
    case 0: v[0] = 1; v[1] = -t; v[2] = -s; break;
    case 1: v[0] = -1; v[1] = -t; v[2] = s; break;
    case 2: v[0] = s; v[1] = 1; v[2] = t; break;
    case 3: v[0] = s; v[1] = -1; v[2] = -t; break;
    case 4: v[0] = s; v[1] = -t; v[2] = 1; break;
    default: v[0] = -s; v[1] = -t; v[2] = -1; break;
  }
  const float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  uint32_t texel = 0;
  for (int i = 0; i < 3; i++)
  {
    // This maps -1 to 0, 0 to 127 and 1 to 255. A value above 255 would spill into the
    // neighbouring colour's byte. Red lands in bits 16 to 23, blue in the lowest byte, and the
    // alpha byte stays 0.
    int c = (int)((v[i] / length + 1.0f) * 127.5f);
    c = c > 255 ? 255 : c;
    texel |= (uint32_t)c << (16 - 8 * i);
  }
  return texel;
}

// Needs mDeviceCaps already filled, since the size limits are copied from it. The name is kept as
// a pointer, so it must outlive the record, and a non-null name also marks the format as
// recognised for mfSetupBump.
void CRender3DD3D::mfRecognizePixelFormat(EPixFormat which, const SD3DPixelFormat& format, int bits, const char* name)
{
  SPixFormat& record = mPixFormats[which];
  memset(&record, 0, sizeof record);
  record.mFormat = format;
  record.mnMaxWidth = mDeviceCaps.mnMaxTextureWidth;
  record.mnMaxHeight = mDeviceCaps.mnMaxTextureHeight;
  record.mnBits = bits;
  record.mszName = name;
  record.mpNext = mpPixFormats;
  mpPixFormats = &record;
  HostLog(eLogStartup, "  Using '%s' pixel texture format\n", name);
}

// Expects mfFinishSetup to have emptied the records, the list and the compressed mask. Colour
// formats are either 8888 or the 16-bit pair 4444 and 0565, never both; bump and compressed
// formats are looked for in either case.
void CRender3DD3D::mfFindPixelFormats()
{
  TGUARD("FindPixelFormats")
  if (mnTextureBits >= 24)
    for (int i = 0; i < mTextureFormats.Num(); i++)
      if (IsRGB(mTextureFormats[i], 32, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF))
        mfRecognizePixelFormat(ePF8888, mTextureFormats[i], 32, "8888");
  // Read once, before the second loop adds to the same list. Asking for 32 bits on a device
  // without 8888 leaves the list empty, so mnTextureBits drops to 16 and the 16-bit formats are
  // accepted.
  const bool sixteen = !mpPixFormats;
  if (sixteen)
    mnTextureBits = 16;
  for (int i = 0; i < mTextureFormats.Num(); i++)
  {
    const SD3DPixelFormat& format = mTextureFormats[i];
    if (sixteen && IsRGB(format, 16, 0xF000, 0x0F00, 0x00F0, 0x000F))
      mfRecognizePixelFormat(ePF4444, format, 16, "4444");
    else if (sixteen && IsRGB(format, 16, 0, 0xF800, 0x07E0, 0x001F))
      mfRecognizePixelFormat(ePF0565, format, 16, "0565");
    else if (IsBump(format, 0xFF, 0xFF00, 0))
      mfRecognizePixelFormat(ePFBumpU8V8, format, 16, "BumpU8V8");
    else if (IsBump(format, 0x001F, 0x03E0, 0xFC00))
      mfRecognizePixelFormat(ePFBumpU5V5L6, format, 16, "BumpU5V5L6");
    if (!(format.mnFlags & kDDPFFourCC))
      continue;
    char text[] = "XXXX";
    // The four code bytes replace the X characters and leave the terminator in place, so the text
    // can be logged.
    memcpy(text, &format.mnFourCC, 4);
    HostLog(eLogStartup, "D3D Driver: Supports FOURCC %s\n", text);
    // The variable blocks only the use of compressed formats; the codes are logged regardless.
    if (!CV_d3d_Compressed_Textures.mnValue)
      continue;
    static const char* const kNames[] = {"DXT1", "DXT3", "DXT5"};
    for (int k = 0; k < 3; k++)
      if (format.mnFourCC == D3DFourCC(kNames[k][0], kNames[k][1], kNames[k][2], kNames[k][3]))
      {
        // Relies on the three DXT values being consecutive in EPixFormat and in the same order as
        // kNames. For DXT5, k is 2, which selects ePFDXT5 and mask bit 4.
        mfRecognizePixelFormat(EPixFormat(ePFDXT1 + k), format, 8, kNames[k]);
        mnCompressedMask |= 1 << k;
      }
  }
  TUNGUARD
}

// Skipping identification also skips the limits set below for particular cards, not just the log
// lines.
void CRender3DD3D::mfDetectCard()
{
  if (CV_d3d_NoDeviceID.mnValue)
  {
    HostLog(eLogStartup, "D3D Detected: -nodeviceid specified, 3D device identification skipped\n");
    return;
  }
  const char* vendor = nullptr;
  const char* card = CardName(mnVendorId, mnDeviceId, &vendor);
  HostLog(eLogStartup, "D3D Detected: %s\n", vendor);
  if (card)
    HostLog(eLogStartup, "D3D Detected: %s\n", card);
  if (mnVendorId == 0x1002 && mnDeviceId == 0x4742)
    HostVarSet("d3d_usepalettes", "0");
  if (mnVendorId == 0x121A)
  {
    if (mnDeviceId == 1 || mnDeviceId == 2)
    {
      mnMaxModeWidth = mnDeviceId == 1 ? 640 : 800;
      mnMaxModeHeight = mnDeviceId == 1 ? 480 : 600;
    }
    // Replaces the aspect mfFinishSetup copied from the device. It is not final: mfCheckCaps may
    // change it, and mfFinishSetup later caps it at 2.
    mnMaxAspect = 8;
  }
}

// Fills in only the depth terms, leaving the x and y scales 0. With near 1 and far 5, element 10
// is 1.25 and element 14 is -1.25: depth 1 gives 0, and depth 5 gives 5, which is 1 after division
// by w. Near and far must differ.
void CRender3DD3D::mfSetProjectionDepth()
{
  const float n = CV_r_ZNear.mfValue, f = CV_r_ZFar.mfValue;
  memset(mProjection, 0, sizeof mProjection);
  mProjection[10] = f / (f - n);
  mProjection[11] = 1.0f;
  mProjection[14] = -n * f / (f - n);
  mProjection[15] = 0.0f;
}

// Reconciles the user's variables and the renderer's limits with the reported capabilities. It
// runs after mfDetectCard so that the device's own restrictions can override the card's aspect.
void CRender3DD3D::mfCheckCaps()
{
  const SD3DDeviceDesc& caps = mDeviceCaps;
  const uint32_t mipFilters = kD3DPTFilterMipNearest | kD3DPTFilterMipLinear | kD3DPTFilterLinearMipNearest |
                              kD3DPTFilterLinearMipLinear;
  // Trilinear is examined only when this test fails, so a device with no mip filter at all has
  // just its mipmapping variable turned off here.
  if (CV_d3d_UseMipmapping.mnValue && !(caps.mnTextureFilterCaps & mipFilters))
  {
    HostVarSet("d3d_usemipmapping", "0");
    HostLog(eLogStartup, "D3D Driver: Mipmapping not available with this driver\n");
  }
  else if (!(caps.mnTextureFilterCaps & kD3DPTFilterLinearMipLinear))
    HostVarSet("d3d_usetrilinear", "0");
  else
    HostLog(eLogStartup, "D3D Driver: Supports trilinear\n");
  if (caps.mnShadeCaps & kD3DPShadeSpecularGouraudRGB)
  {
    HostLog(eLogStartup, "D3D Driver: Supports specular gouraud\n");
    mbSpecularGouraud = 1;
  }
  mbDetailTextures = 0;
  if (caps.mnTextureOpCaps & D3DTexOpCap(eD3DTopBlendDiffuseAlpha))
    HostLog(eLogStartup, "D3D Driver: Supports BLENDDIFFUSEALPHA\n");
  if (caps.mnTextureOpCaps & D3DTexOpCap(eD3DTopBlendTextureAlpha))
    HostLog(eLogStartup, "D3D Driver: Supports BLENDTEXTUREALPHA\n");
  if (caps.mnTextureCaps & kD3DPTextureAlphaPalette)
    HostLog(eLogStartup, "D3D Driver: Supports alpha palettes\n");
  else
    HostVarSet("d3d_usealphapalettes", "0");
  if (caps.mnTextureCaps & kD3DPTextureSquareOnly)
  {
    mnMaxAspect = 1;
    HostLog(eLogStartup, "D3D Driver: Requires square textures\n");
  }
  else if (!caps.mnMaxTextureAspectRatio)
  {
    const int larger = mnMaxTexWidth > mnMaxTexHeight ? mnMaxTexWidth : mnMaxTexHeight;
    mnMaxAspect = larger < 1 ? 1 : larger;
  }
  if (!(caps.mnTextureCaps & kD3DPTexturePow2))
    HostLog(eLogStartup, "D3D Driver: Supports non-power-of-2 textures\n");
  if (caps.mnRasterCaps & kD3DPRasterMipMapLodBias)
    HostLog(eLogStartup, "D3D Driver: Supports LOD biasing\n");
  if (caps.mnRasterCaps & kD3DPRasterZBias)
    HostLog(eLogStartup, "D3D Driver: Supports Z biasing\n");
  static const struct
  {
    int mnOp;
    const char* mszName;
  } kOps[] = {{eD3DTopAddSigned2X, "D3DTOP_ADDSIGNED2X"},
              {eD3DTopBumpEnvMap, "D3DTOP_BUMPENVMAP"},
              {eD3DTopBumpEnvMapLuminance, "D3DTOP_BUMPENVMAPLUMINANCE"},
              {eD3DTopDotProduct3, "D3DTOP_DOTPRODUCT3"},
              {eD3DTopModulateAlphaAddColor, "D3DTOP_MODULATEALPHA_ADDCOLOR"},
              {eD3DTopModulateColorAddAlpha, "D3DTOP_MODULATECOLOR_ADDALPHA"}};
  for (const auto& op : kOps)
    if (caps.mnTextureOpCaps & D3DTexOpCap(op.mnOp))
      HostLog(eLogStartup, "D3D Driver: Supports %s\n", op.mszName);
  // A level of 1 stands for no anisotropic filtering and remains when the capability is missing.
  mnMaxAnisotropy = 1;
  if (caps.mnRasterCaps & kD3DPRasterAnisotropy)
  {
    mnMaxAnisotropy = caps.mnMaxAnisotropy;
    HostLog(eLogStartup, "D3D Driver: Supports MaxAnisotropy level %d\n", mnMaxAnisotropy);
    mbAnisotropic = 1;
  }
  if (caps.mnTextureFilterCaps & kD3DPTFilterMagFlatCubic)
  {
    HostLog(eLogStartup, "D3D Driver: Supports FlatCubic Filter\n");
    mbFlatCubic = 1;
  }
  if (caps.mnTextureFilterCaps & kD3DPTFilterMagGaussianCubic)
  {
    HostLog(eLogStartup, "D3D Driver: Supports GaussianCubic Filter\n");
    mbGaussianCubic = 1;
  }
  // With the bits at 0, ReactShadows turns r_shadows off when it next runs with shadows enabled.
  if (!(caps.mnStencilCaps & (kD3DStencilKeep | kD3DStencilIncrSat | kD3DStencilDecrSat)))
    mnStencilBits = 0;
  else
    HostLog(eLogStartup, "D3D Driver: Supports Stencil shadows\n");
  HostLog(eLogStartup, "D3D Driver: Textures (%ix%i)-(%ix%i), Max aspect %i\n", mnMinTexWidth, mnMinTexHeight,
          mnMaxTexWidth, mnMaxTexHeight, mnMaxAspect);
}

// Prefers a w-buffer where the device offers one, except for vendor 0x10DE at colour depths other
// than 16, which keeps the z-buffer. The Direct3D device must exist, as the mode is set on it at
// once.
void CRender3DD3D::mfSetDepthMode()
{
  uint32_t mode = kD3DZBTrue;
  if ((mDeviceCaps.mnRasterCaps & kD3DPRasterWBuffer) && !(mnVendorId == 0x10DE && mnColorBits != 16))
  {
    mode = kD3DZBUseW;
    mbWBuffer = 1;
    HostLog(eLogStartup, "D3D Driver: Supports w-buffering\n");
  }
  mpLayer->mfSetRenderState(mD3D.mDirect3DDevice7, eD3DRSZEnable, mode);
}

// Bump mapping stays off unless every requirement of the chosen type is met. It must follow
// mfFindPixelFormats, because the DOT3 path needs the 8888 record.
void CRender3DD3D::mfSetupBump()
{
  mbBump = 0;
  if (!CV_r_UseBumpmap.mnValue || !mbMultitexture)
    return;
  mnBumpType = CV_d3d_BumpType.mnValue ? 1 : 0;
  const uint32_t ops = mDeviceCaps.mnTextureOpCaps;
  if (mnBumpType == 0)
  {
    // More than two blend stages are required, so a device with exactly two gets no environment
    // bump mapping.
    mbBump = (ops & D3DTexOpCap(eD3DTopBumpEnvMap)) && mDeviceCaps.mnMaxTextureBlendStages > 2;
    return;
  }
  // The cube map is written as 32-bit texels, so DOT3 is unavailable when the set-up fell back to
  // 16-bit textures.
  if (!(ops & D3DTexOpCap(eD3DTopDotProduct3)) || !(mDeviceCaps.mnTextureCaps & kD3DPTextureCubeMap) ||
      mPixFormats[ePF8888].mszName == nullptr)
    return;
  // The edge of 256 matches D3DNormCubeTexel, which divides coordinates by 255 to reach both ends
  // of the range.
  const TD3DResult result = mpLayer->mfCreateCubeMap(mD3D.mDirectDraw7, mPixFormats[ePF8888].mFormat, 256,
                                                     mbHardware ? eD3DMemManaged : eD3DMemSystem, &mD3D.mNormCubeMap);
  if (D3DFailed(result))
    return;
  // If filling fails, bump mapping is off but the cube map stays in mD3D, to be released with the
  // rest by mfUnSetRes.
  mbBump = mfFillNormCubeMap();
}

// Stops at the first face that cannot be obtained or locked and returns 0. Each face surface
// obtained is released on both paths, and unlocked only if the lock succeeded.
int CRender3DD3D::mfFillNormCubeMap()
{
  for (int face = 0; face < 6; face++)
  {
    TD3DHandle surface = nullptr;
    SD3DLocked locked{};
    if (D3DFailed(mpLayer->mfGetCubeFace(mD3D.mNormCubeMap, face, &surface)))
      return 0;
    if (D3DFailed(mpLayer->mfLock(surface, &locked)))
    {
      mpLayer->mfRelease(surface);
      return 0;
    }
    for (int y = 0; y < 256 && y < locked.mnHeight; y++)
    {
      // The pitch is in bytes and can exceed width times 4, so each row is located from the pitch
      // rather than by running on from the previous one.
      uint32_t* row = reinterpret_cast<uint32_t*>(locked.mpBits + (size_t)y * (size_t)locked.mnPitch);
      for (int x = 0; x < 256 && x < locked.mnWidth; x++)
        row[x] = D3DNormCubeTexel(face, x, y);
    }
    mpLayer->mfUnlock(surface);
    mpLayer->mfRelease(surface);
  }
  return 1;
}

// The order matters: limits are copied before mfDetectCard and mfCheckCaps adjust them, formats
// are found before mfSetupBump and mfCreateFillers use them, and the device must already exist
// with its capabilities read.
int CRender3DD3D::mfFinishSetup()
{
  {
    TGUARD("InitTextureFormats")
    memset(mPixFormats, 0, sizeof mPixFormats);
    mpPixFormats = nullptr;
    mnCompressedMask = 0;
    // AddFormat only appends, so formats left from an earlier attempt would otherwise be mixed
    // with those of this device.
    mTextureFormats.Free();
    TUNGUARD
  }
  {
    TGUARD("EnumTextureFormats")
    mpLayer->mfEnumTextureFormats(mD3D.mDirect3DDevice7, AddFormat, &mTextureFormats);
    TUNGUARD
  }
  mnMinTexWidth = mDeviceCaps.mnMinTextureWidth;
  mnMinTexHeight = mDeviceCaps.mnMinTextureHeight;
  mnMaxTexWidth = mDeviceCaps.mnMaxTextureWidth;
  mnMaxTexHeight = mDeviceCaps.mnMaxTextureHeight;
  mnMaxAspect = mDeviceCaps.mnMaxTextureAspectRatio;
  mfFindPixelFormats();
  mfDetectCard();
  mfSetProjectionDepth();
  mfCheckCaps();
  mfSetDepthMode();
  mfSetupBump();
  mfInitGammaControl();
  mfInitRenderState();
  mfInitTextureStageState();
  // These clamps come after mfCheckCaps, so its log line shows the unclamped limits while
  // mfPrintReport shows the final ones. An aspect of 2048 ends as 2, and a square-only device
  // keeps 1.
  if (mnMinTexWidth < 4)
    mnMinTexWidth = 4;
  if (mnMinTexHeight < 4)
    mnMinTexHeight = 4;
  if (mnMaxAspect > 2)
    mnMaxAspect = 2;
  // The smaller side is used so that a square texture of this size fits: 2048x1024 gives 1024.
  mnMaxTextureSize = mnMaxTexWidth < mnMaxTexHeight ? mnMaxTexWidth : mnMaxTexHeight;
  mD3DDevices.Free();
  mfCreateFillers();
  mfFlush();
  return 1;
}

// Meant to follow a successful mfSetRes, since it prints settled values, not requested ones. The
// bump type is consulted only when mbBump is set, because mfSetupBump can record a type and still
// leave bump mapping off.
void CRender3DD3D::mfPrintReport()
{
  const char* bump = !mbBump ? "No" : mnBumpType == 1 ? "Yes (DOT3)" : "Yes (EMBM)";
  HostLog(eLogStartup, "\n ****** D3D Render Stats ******\n");
  HostLog(eLogStartup, " Driver description: %s\n", D3DText(mszDescription));
  HostLog(eLogStartup, " Hardware acceleration: %s\n", YesNo(mbHardware));
  HostLog(eLogStartup, " Full screen only: %s\n", YesNo(mbFullScreenOnly));
  HostLog(eLogStartup, " Detail textures: %s\n", YesNo(mbDetailTextures));
  HostLog(eLogStartup, " Use multitexture mode: %s (%d texture(s))\n", YesNo(mbMultitexture),
          mDeviceCaps.mnMaxSimultaneousTextures);
  HostLog(eLogStartup, " Use bumpmapping : %s\n", bump);
  HostLog(eLogStartup, " Current Resolution: %dx%dx%d %s\n", mnWidth, mnHeight, mnColorBits,
          mbFullScreen ? "Full Screen" : "Windowed");
  HostLog(eLogStartup, " Maximum Resolution: %dx%d\n", mnMaxModeWidth, mnMaxModeHeight);
  HostLog(eLogStartup, " Maximum Texture size: %dx%d (Max Aspect: %d)\n", mnMaxTexWidth, mnMaxTexHeight, mnMaxAspect);
  HostLog(eLogStartup, " Use trilinear texture filter: %s\n", YesNo(CV_d3d_UseTrilinear.mnValue));
  HostLog(eLogStartup, " Use %d bits textures\n", mnTextureBits);
  HostLog(eLogStartup, " Gamma control: %s\n", mD3D.mGammaControl ? "Hardware" : "Software");
  HostLog(eLogStartup, " *****************************************\n\n");
}
