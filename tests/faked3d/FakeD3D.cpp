/*
 * Answers device calls from plain tables and memory blocks, and writes each one to a log as a line
 * of text. The calls pass through mfCall, which adds the line first and then looks for an injected
 * fault under the call's name; methods that create objects return on a failure before they touch
 * their output. mfMake builds an object, uses its address as the handle and enters it in mObjects
 * and mLive, while mfRelease takes it out of mLive alone, so its pixels can still be read. A
 * DirectDraw device has to be created before its caps or identifier are asked for, because both
 * come from the entry that mnCurrentDDraw selects.
 */
#include "FakeD3D.h"

#include <cstdio>
#include <cstring>

namespace
{
// Upper-case digits without padding, so 31 becomes "0x1F". Tests that compare logged flags depend
// on this form.
std::string Hex(uint32_t value)
{
  char text[16];
  snprintf(text, sizeof text, "0x%X", value);
  return text;
}

SD3DDeviceDesc CapableDevice(ED3DDevice kind)
{
  // Value-initialised, so a field that is not set below reads as zero.
  SD3DDeviceDesc desc{};
  desc.meDevice = kind;
  desc.mnRasterCaps = kD3DPRasterZBias | kD3DPRasterMipMapLodBias | kD3DPRasterAnisotropy;
  desc.mnShadeCaps = kD3DPShadeSpecularGouraudRGB;
  desc.mnTextureCaps = kD3DPTexturePow2 | kD3DPTextureCubeMap | kD3DPTextureAlphaPalette;
  desc.mnTextureFilterCaps = kD3DPTFilterMipNearest | kD3DPTFilterMipLinear | kD3DPTFilterLinearMipNearest |
                             kD3DPTFilterLinearMipLinear;
  desc.mnStencilCaps = kD3DStencilKeep | kD3DStencilIncrSat | kD3DStencilDecrSat;
  desc.mnTextureOpCaps = 0xFFFFFF;
  desc.mnMinTextureWidth = desc.mnMinTextureHeight = 1;
  desc.mnMaxTextureWidth = desc.mnMaxTextureHeight = 2048;
  desc.mnMaxTextureAspectRatio = 0;
  desc.mnMaxAnisotropy = 16;
  desc.mnMaxTextureBlendStages = 8;
  desc.mnMaxSimultaneousTextures = 8;
  return desc;
}
}  // namespace

// The alpha flag follows the mask: with `a` zero the format reports no alpha pixels. The
// parameters start with alpha, but the structure holds it last.
SD3DPixelFormat FakeRGB(uint32_t bits, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
  return {32, kDDPFRGB | (a ? kDDPFAlphaPixels : 0), 0, bits, r, g, b, a};
}

// The du, dv and luminance masks go into the fields that FakeRGB fills with red, green and blue.
// The flag stays the same with or without luminance.
SD3DPixelFormat FakeBump(uint32_t du, uint32_t dv, uint32_t luminance)
{
  return {32, kDDPFBumpDuDv, 0, 16, du, dv, luminance, 0};
}

// `code` must have at least four characters, as the first four are read without a length check.
SD3DPixelFormat FakeFourCC(const char* code)
{
  return {32, kDDPFFourCC, D3DFourCC(code[0], code[1], code[2], code[3]), 0, 0, 0, 0, 0};
}

// The stencil depth sits in the red mask field, which is where mfCreateZBuffer reads it for its
// log line.
SD3DPixelFormat FakeZ(uint32_t depth, uint32_t stencil)
{
  return {32, kDDPFZBuffer, 0, depth, stencil, 0, 0, 0};
}

CFakeD3D::CFakeD3D()
{
  // The primary driver is the entry without a GUID, and the card keeps the default of having one.
  // mfCreateDirectDraw relies on this to find the primary when it is given a null GUID.
  SFakeDDraw primary;
  primary.mDescription = "Primary Display Driver";
  primary.mDriver = "display";
  primary.mbHasGuid = false;
  SFakeDDraw card;
  card.mDescription = "Fake 3D Card";
  card.mDriver = "fake3d.dll";
  mDDraws = {primary, card};
  // The depth is the outer loop, so both 16-bit modes are reported before the 32-bit ones.
  for (int bits : {16, 32})
    for (auto size : {std::pair{640, 480}, std::pair{1024, 768}})
      mModes.push_back({size.first, size.second, FakeRGB((uint32_t)bits, 0, 0, 0, 0)});
  mDevices = {CapableDevice(eD3DDeviceRGB), CapableDevice(eD3DDeviceHAL), CapableDevice(eD3DDeviceTnLHAL)};
  mCaps = CapableDevice(eD3DDeviceHAL);
  mZFormats = {FakeZ(16, 0), FakeZ(24, 8)};
  mTextureFormats = {FakeRGB(32, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF), FakeRGB(16, 0xF000, 0x0F00, 0x00F0, 0x000F),
                     FakeRGB(16, 0, 0xF800, 0x07E0, 0x001F), FakeBump(0xFF, 0xFF00, 0),
                     FakeBump(0x001F, 0x03E0, 0xFC00)};
  // An identity ramp: three runs of 256 entries, each rising from 0 to full scale. Multiplying by
  // 257 stretches 8 bits over 16, so 1 gives 257 and 255 gives 65535; entry 256 starts again at 0.
  for (int i = 0; i < 768; i++)
    mGammaRamp[i] = (uint16_t)((i & 255) * 257);
  memset(mLastRamp, 0, sizeof mLastRamp);
}

CFakeD3D::~CFakeD3D() = default;

void CFakeD3D::mfFail(const std::string& call, TD3DResult result, int times, int after)
{
  // Replaces an earlier fault for the same name and sets its count of seen calls to 0, so `after`
  // counts from here and not from the start of the test.
  mFaults[call] = {result, times, after, 0};
}

TD3DResult CFakeD3D::mfCall(const std::string& name, const std::string& args)
{
  // Logged before the fault is looked up, so a call that fails still shows in the log. Faults are
  // keyed by the name alone, whatever the arguments.
  mCalls.push_back(args.empty() ? name : name + " " + args);
  auto found = mFaults.find(name);
  if (found == mFaults.end())
    return kD3DOk;
  SFault& fault = found->second;
  // The count goes up on each call, even when the fault does not apply. With mnAfter 2 the first
  // two calls see 0 and 1 and pass, and the third fails. A count of 0 in mnTimes means the fault
  // is used up.
  if (fault.mnSeen++ < fault.mnAfter || fault.mnTimes == 0)
    return kD3DOk;
  // A negative count is left as it is, so the fault never runs out.
  if (fault.mnTimes > 0)
    fault.mnTimes--;
  return fault.mnResult;
}

TD3DHandle CFakeD3D::mfMake(const std::string& kind, int width, int height, int bytesPerPixel)
{
  // The pixels start as zeroes. With the default size of 0 x 0 the object has none, and mfLock
  // refuses it.
  auto surface = std::make_unique<SFakeSurface>();
  surface->mKind = kind;
  surface->mnWidth = width;
  surface->mnHeight = height;
  surface->mnBytesPerPixel = bytesPerPixel;
  surface->mBits.assign((size_t)width * (size_t)height * (size_t)bytesPerPixel, 0);
  // Taken before the move; the object itself stays where it is, so the address remains good.
  // Entries are not removed from mObjects, so a handle is not reused while this fake exists.
  TD3DHandle handle = surface.get();
  mObjects[handle] = std::move(surface);
  mLive.insert(handle);
  return handle;
}

SFakeSurface* CFakeD3D::mfSurface(TD3DHandle handle) const
{
  // Also finds objects that have been released; null means the handle was not made here.
  auto found = mObjects.find(handle);
  return found == mObjects.end() ? nullptr : found->second.get();
}

std::vector<std::string> CFakeD3D::mfCallsOf(const std::string& name) const
{
  std::vector<std::string> found;
  // The space after the name keeps longer names out: "SetTexture" matches "SetTexture 1 null" but
  // not "SetTextureStageState 0 ...".
  for (const std::string& call : mCalls)
    if (call == name || call.rfind(name + " ", 0) == 0)
      found.push_back(call);
  return found;
}

int64_t CFakeD3D::mfRenderState(uint32_t state) const
{
  // The 64-bit result keeps "never set" apart from a stored 0xFFFFFFFF, which comes back as
  // 4294967295 and not as -1.
  auto found = mRenderStates.find(state);
  return found == mRenderStates.end() ? -1 : (int64_t)found->second;
}

int64_t CFakeD3D::mfStageState(int stage, uint32_t state) const
{
  auto found = mStageStates.find({stage, state});
  return found == mStageStates.end() ? -1 : (int64_t)found->second;
}

void CFakeD3D::mfClearStates()
{
  // The states read as -1 again afterwards. The call log and the live handles are not touched.
  mRenderStates.clear();
  mStageStates.clear();
}

TD3DResult CFakeD3D::mfCoInitialize()
{
  const TD3DResult result = mfCall("CoInitialize");
  // Only a successful start counts, so a depth of 0 at the end means that starts and stops were
  // balanced.
  if (!D3DFailed(result))
    mnCOM++;
  return result;
}

void CFakeD3D::mfCoUninitialize()
{
  mfCall("CoUninitialize");
  mnCOM--;
}

bool CFakeD3D::mfLoadLibrary()
{
  // mfCall comes first in the condition, so the attempt is logged even when mbNoLibrary makes it
  // fail.
  if (D3DFailed(mfCall("LoadLibrary", "ddraw.dll")) || mbNoLibrary)
    return false;
  mbLibrary = true;
  return true;
}

bool CFakeD3D::mfFindEntries()
{
  return !D3DFailed(mfCall("GetProcAddress"));
}

void CFakeD3D::mfUnloadLibrary()
{
  mfCall("FreeLibrary");
  mbLibrary = false;
}

bool CFakeD3D::mfRegisterClass(void*, void*)
{
  mbClass = !D3DFailed(mfCall("RegisterClass", "TavroClassD3D"));
  return mbClass;
}

void CFakeD3D::mfUnregisterClass(void*)
{
  mfCall("UnregisterClass");
  mbClass = false;
}

void* CFakeD3D::mfCreateWindow(void*, const char* title, int x, int y, int width, int height, bool fullScreen)
{
  // Gives a line such as "CreateWindow Title 0 0 640x480 windowed".
  if (D3DFailed(mfCall("CreateWindow", std::string(title) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                                           std::to_string(width) + "x" + std::to_string(height) +
                                           (fullScreen ? " full" : " windowed"))))
    return nullptr;
  // The window is an ordinary fake object, so it counts among the live handles until it is
  // destroyed.
  mpWindow = mfMake("window");
  return mpWindow;
}

void CFakeD3D::mfDestroyWindow(void* window)
{
  mfCall("DestroyWindow");
  // Adds a second line, "Release window", after "DestroyWindow". Tests that count releases have to
  // allow for it.
  mfRelease(window);
  mpWindow = nullptr;
}

TD3DResult CFakeD3D::mfEnumDirectDraws(TfnD3DDDrawDevice fn, void* context)
{
  const TD3DResult result = mfCall("DirectDrawEnumerateEx", "7");
  if (D3DFailed(result))
    return result;
  for (size_t i = 0; i < mDDraws.size(); i++)
  {
    // Lives for one round of the loop, so a callback that needs the GUID later must copy it.
    uint8_t guid[16] = {};
    // The position plus one, which mfCreateDirectDraw turns back into an index: the second device
    // gets 2 and is found at 1.
    guid[0] = (uint8_t)(i + 1);
    if (!fn(context, mDDraws[i].mbHasGuid ? guid : nullptr, mDDraws[i].mDescription.c_str(),
            mDDraws[i].mDriver.c_str()))
      break;
  }
  return kD3DOk;
}

TD3DResult CFakeD3D::mfCreateDirectDraw(const uint8_t* guid, TD3DHandle* out)
{
  // The primary display driver is the device without a GUID.
  int index = guid ? guid[0] - 1 : 0;
  // Runs only for a null GUID. If no entry lacks a GUID, the index stays at 0. A GUID that is
  // passed in must come from mfEnumDirectDraws, as its index is used unchecked.
  for (size_t i = 0; !guid && i < mDDraws.size(); i++)
    if (!mDDraws[i].mbHasGuid)
    {
      index = (int)i;
      break;
    }
  TD3DResult result = mfCall("DirectDrawCreateEx", std::to_string(index));
  // An injected fault comes first; mbRefuse matters only when mfCall has let the call through.
  if (!D3DFailed(result) && mDDraws[(size_t)index].mbRefuse)
    result = kDDErrGeneric;
  if (D3DFailed(result))
    return result;
  // Set on success only, so a refused device leaves the earlier choice in force for mfDDraw.
  mnCurrentDDraw = index;
  *out = mfMake("ddraw");
  return kD3DOk;
}

TD3DResult CFakeD3D::mfGetCaps(TD3DHandle, SDDrawCaps* hardware, SDDrawCaps* emulation)
{
  const TD3DResult result = mfCall("GetCaps");
  if (D3DFailed(result))
    return result;
  *hardware = mfDDraw().mHardware;
  *emulation = mfDDraw().mEmulation;
  return kD3DOk;
}

TD3DResult CFakeD3D::mfGetDeviceIdentifier(TD3DHandle, SD3DIdentifier* out)
{
  const TD3DResult result = mfCall("GetDeviceIdentifier");
  if (D3DFailed(result))
    return result;
  // Clears the fields that are not filled below. The two strings are then cut to fit their
  // buffers, with a terminator.
  memset(out, 0, sizeof *out);
  snprintf(out->mszDriver, sizeof out->mszDriver, "%s", mfDDraw().mDriver.c_str());
  snprintf(out->mszDescription, sizeof out->mszDescription, "%s", mfDDraw().mDescription.c_str());
  // The four 16-bit halves are 4, 5, 6 and 7, all different, so swapping any two of them gives a
  // visibly different version.
  out->mnVersionHigh = 0x00040005;
  out->mnVersionLow = 0x00060007;
  out->mnVendorId = mfDDraw().mnVendorId;
  out->mnDeviceId = mfDDraw().mnDeviceId;
  out->mnSubSysId = 3;
  out->mnRevision = 2;
  return kD3DOk;
}

TD3DResult CFakeD3D::mfEnumDisplayModes(TD3DHandle, TfnD3DMode fn, void* context)
{
  const TD3DResult result = mfCall("EnumDisplayModes");
  if (D3DFailed(result))
    return result;
  for (const SD3DDisplayMode& mode : mModes)
    if (!fn(context, mode))
      break;
  return kD3DOk;
}

TD3DResult CFakeD3D::mfSetCooperativeLevel(TD3DHandle, void* window, uint32_t flags)
{
  // The log tells only whether a window was given, since its address would differ from run to run.
  return mfCall("SetCooperativeLevel", std::string(window ? "window " : "null ") + Hex(flags));
}

TD3DResult CFakeD3D::mfTestCooperativeLevel(TD3DHandle)
{
  const TD3DResult result = mfCall("TestCooperativeLevel");
  // A lost display outranks an injected result, but the call is still logged and still counts
  // towards its fault.
  return mbLost ? kDDErrNoExclusiveMode : result;
}

TD3DResult CFakeD3D::mfSetDisplayMode(TD3DHandle, int width, int height, int bits)
{
  return mfCall("SetDisplayMode", std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bits));
}

TD3DResult CFakeD3D::mfRestoreDisplayMode(TD3DHandle)
{
  return mfCall("RestoreDisplayMode");
}

TD3DResult CFakeD3D::mfFlipToGDISurface(TD3DHandle)
{
  return mfCall("FlipToGDISurface");
}

TD3DResult CFakeD3D::mfCreatePrimary(TD3DHandle, int backBuffers, TD3DHandle* out)
{
  // The surface made here is 64 x 64 whatever the display mode, and so is the back buffer; a
  // render target takes the size asked for.
  const TD3DResult result = mfCall("CreatePrimary", std::to_string(backBuffers));
  if (D3DFailed(result))
    return result;
  *out = mfMake("primary", 64, 64);
  return kD3DOk;
}

TD3DResult CFakeD3D::mfGetBackBuffer(TD3DHandle, TD3DHandle* out)
{
  // Each call makes a new handle, and each of these has to be released for the live count to
  // return to zero.
  const TD3DResult result = mfCall("GetBackBuffer");
  if (D3DFailed(result))
    return result;
  *out = mfMake("back", 64, 64);
  return kD3DOk;
}

TD3DResult CFakeD3D::mfCreateRenderTarget(TD3DHandle, int width, int height, TD3DHandle* out)
{
  const TD3DResult result = mfCall("CreateRenderTarget", std::to_string(width) + "x" + std::to_string(height));
  if (D3DFailed(result))
    return result;
  *out = mfMake("target", width, height);
  return kD3DOk;
}

TD3DResult CFakeD3D::mfAttachClipper(TD3DHandle, TD3DHandle, void* window)
{
  return mfCall("AttachClipper", window ? "window" : "null");
}

TD3DResult CFakeD3D::mfCreateZBuffer(TD3DHandle, const SD3DPixelFormat& format, int width, int height,
                                     ED3DMemory memory, TD3DHandle* out)
{
  // Logs a line such as "CreateZBuffer 24/8 640x480 video", with depth and stencil bits first.
  // Pixel size comes from the depth bits alone, so a 24/8 buffer takes 3 bytes per pixel here.
  const TD3DResult result =
      mfCall("CreateZBuffer", std::to_string(format.mnBits) + "/" + std::to_string(format.mnRMask) + " " +
                                  std::to_string(width) + "x" + std::to_string(height) +
                                  (memory == eD3DMemVideo ? " video" : " system"));
  if (D3DFailed(result))
    return result;
  *out = mfMake("z", width, height, (int)format.mnBits / 8);
  return kD3DOk;
}

TD3DResult CFakeD3D::mfAttachSurface(TD3DHandle, TD3DHandle)
{
  return mfCall("AddAttachedSurface");
}

TD3DResult CFakeD3D::mfLock(TD3DHandle handle, SD3DLocked* out)
{
  // Looked up before the call so that the log can name the kind of surface; an unknown handle is
  // logged as "?".
  SFakeSurface* surface = mfSurface(handle);
  const TD3DResult result = mfCall("Lock", surface ? surface->mKind : "?");
  if (D3DFailed(result))
    return result;
  // Objects without pixels, such as windows, devices and vertex buffers, cannot be locked. For the
  // others the pitch is width times bytes per pixel with no padding: 64 * 4 = 256 for the primary.
  if (!surface || surface->mBits.empty())
    return kDDErrGeneric;
  *out = {surface->mBits.data(), surface->mnWidth * surface->mnBytesPerPixel, surface->mnWidth, surface->mnHeight};
  return kD3DOk;
}

TD3DResult CFakeD3D::mfUnlock(TD3DHandle handle)
{
  // No lock count is kept, so whether locks and unlocks pair up can be seen only in the log.
  SFakeSurface* surface = mfSurface(handle);
  return mfCall("Unlock", surface ? surface->mKind : "?");
}

TD3DResult CFakeD3D::mfFlip(TD3DHandle, uint32_t flags)
{
  return mfCall("Flip", std::to_string(flags));
}

TD3DResult CFakeD3D::mfBltToWindow(TD3DHandle, TD3DHandle, void*)
{
  return mfCall("BltToWindow");
}

TD3DResult CFakeD3D::mfGetGammaControl(TD3DHandle, TD3DHandle* out)
{
  const TD3DResult result = mfCall("GetGammaControl");
  if (D3DFailed(result))
    return result;
  *out = mfMake("gamma");
  return kD3DOk;
}

TD3DResult CFakeD3D::mfGetGammaRamp(TD3DHandle, uint16_t ramp[768])
{
  const TD3DResult result = mfCall("GetGammaRamp");
  // The size is taken from the member because `ramp` is a pointer here, and its sizeof would not
  // be that of 768 entries.
  if (!D3DFailed(result))
    memcpy(ramp, mGammaRamp, sizeof mGammaRamp);
  return result;
}

TD3DResult CFakeD3D::mfSetGammaRamp(TD3DHandle, const uint16_t ramp[768])
{
  const TD3DResult result = mfCall("SetGammaRamp");
  if (!D3DFailed(result))
  {
    // From this copy on, mfLastRamp returns the ramp instead of null. A failed call leaves the
    // earlier ramp in place.
    memcpy(mLastRamp, ramp, sizeof mLastRamp);
    mbRampSet = true;
  }
  return result;
}

TD3DResult CFakeD3D::mfQueryDirect3D(TD3DHandle, TD3DHandle* out)
{
  const TD3DResult result = mfCall("QueryDirect3D");
  if (D3DFailed(result))
    return result;
  *out = mfMake("d3d");
  return kD3DOk;
}

TD3DResult CFakeD3D::mfEnumDevices(TD3DHandle, TfnD3DDevice fn, void* context)
{
  const TD3DResult result = mfCall("EnumDevices");
  if (D3DFailed(result))
    return result;
  for (const SD3DDeviceDesc& desc : mDevices)
    if (!fn(context, &desc))
      break;
  return kD3DOk;
}

TD3DResult CFakeD3D::mfEnumZBufferFormats(TD3DHandle, ED3DDevice device, TfnD3DFormat fn, void* context)
{
  // The device kind is only logged; the same list of formats is given for each kind.
  const TD3DResult result = mfCall("EnumZBufferFormats", std::to_string((int)device));
  if (D3DFailed(result))
    return result;
  for (const SD3DPixelFormat& format : mZFormats)
    if (!fn(context, format))
      break;
  return kD3DOk;
}

TD3DResult CFakeD3D::mfCreateDevice(TD3DHandle, ED3DDevice device, TD3DHandle, TD3DHandle* out)
{
  const TD3DResult result = mfCall("CreateDevice", std::to_string((int)device));
  if (D3DFailed(result))
    return result;
  // Overwrites the kind a test may have put in mCaps, so mfGetDeviceCaps reports the device that
  // was asked for with the other caps unchanged.
  mCaps.meDevice = device;
  *out = mfMake("device");
  return kD3DOk;
}

TD3DResult CFakeD3D::mfGetDeviceCaps(TD3DHandle, SD3DDeviceDesc* out)
{
  const TD3DResult result = mfCall("GetDeviceCaps");
  if (!D3DFailed(result))
    *out = mCaps;
  return result;
}

TD3DResult CFakeD3D::mfEnumTextureFormats(TD3DHandle, TfnD3DFormat fn, void* context)
{
  const TD3DResult result = mfCall("EnumTextureFormats");
  if (D3DFailed(result))
    return result;
  for (const SD3DPixelFormat& format : mTextureFormats)
    if (!fn(context, format))
      break;
  return kD3DOk;
}

TD3DResult CFakeD3D::mfCreateVertexBuffer(TD3DHandle, uint32_t fvf, int count, TD3DHandle* out)
{
  const TD3DResult result = mfCall("CreateVertexBuffer", Hex(fvf) + " " + std::to_string(count));
  if (D3DFailed(result))
    return result;
  *out = mfMake("vb");
  return kD3DOk;
}

TD3DResult CFakeD3D::mfCreateCubeMap(TD3DHandle, const SD3DPixelFormat&, int size, ED3DMemory memory, TD3DHandle* out)
{
  // Any memory kind other than managed is logged as "system". The six faces are stacked in one
  // block at 4 bytes per pixel whatever the format, so size 8 gives 8 x 48 pixels.
  const TD3DResult result =
      mfCall("CreateCubeMap", std::to_string(size) + (memory == eD3DMemManaged ? " managed" : " system"));
  if (D3DFailed(result))
    return result;
  *out = mfMake("cube", size, size * 6);
  return kD3DOk;
}

TD3DResult CFakeD3D::mfGetCubeFace(TD3DHandle cube, int face, TD3DHandle* out)
{
  const TD3DResult result = mfCall("GetCubeFace", std::to_string(face));
  if (D3DFailed(result))
    return result;
  // `cube` must be a handle made by this fake, because the result is used without a null check.
  SFakeSurface* whole = mfSurface(cube);
  // A face is a window on its cube's pixels: a handle of its own with the
  // rows of that face.
  TD3DHandle handle = mfMake("face");
  SFakeSurface* surface = mfSurface(handle);
  surface->mnWidth = surface->mnHeight = whole->mnWidth;
  // The face starts as zeroes, and what is written to it reaches the cube only when mfRelease is
  // called on the face.
  surface->mBits.assign((size_t)whole->mnWidth * (size_t)whole->mnWidth * 4, 0);
  mFaces[handle] = {cube, face};
  *out = handle;
  return kD3DOk;
}

TD3DResult CFakeD3D::mfSetViewport(TD3DHandle, int x, int y, int width, int height, float minZ, float maxZ)
{
  char text[96];
  // %g drops trailing zeroes, so a depth range of 0.0 to 1.0 is logged as "0 1".
  snprintf(text, sizeof text, "%d %d %d %d %g %g", x, y, width, height, minZ, maxZ);
  return mfCall("SetViewport", text);
}

TD3DResult CFakeD3D::mfSetClipStatus(TD3DHandle, float x0, float y0, float x1, float y1)
{
  char text[96];
  snprintf(text, sizeof text, "%g %g %g %g", x0, y0, x1, y1);
  return mfCall("SetClipStatus", text);
}

TD3DResult CFakeD3D::mfSetRenderState(TD3DHandle, uint32_t state, uint32_t value)
{
  // Stored before the fault is looked up, so mfRenderState gives the value last asked for even
  // when the call failed. Stage states work the same way.
  mRenderStates[state] = value;
  return mfCall("SetRenderState", std::to_string(state) + " " + std::to_string(value));
}

TD3DResult CFakeD3D::mfSetTextureStageState(TD3DHandle, int stage, uint32_t state, uint32_t value)
{
  mStageStates[{stage, state}] = value;
  return mfCall("SetTextureStageState", std::to_string(stage) + " " + std::to_string(state) + " " +
                                            std::to_string(value));
}

TD3DResult CFakeD3D::mfSetTransform(TD3DHandle, int kind, const float*)
{
  // The matrix is not recorded, so a test can see which transform was set but not its contents.
  return mfCall("SetTransform", std::to_string(kind));
}

TD3DResult CFakeD3D::mfSetTexture(TD3DHandle, int stage, TD3DHandle texture)
{
  return mfCall("SetTexture", std::to_string(stage) + (texture ? " texture" : " null"));
}

TD3DResult CFakeD3D::mfBeginScene(TD3DHandle)
{
  const TD3DResult result = mfCall("BeginScene");
  // Checked after mfCall, so each failed try is in the log. While the counter is above zero it
  // overrides the result of an injected fault.
  if (mnBeginSceneFailures > 0)
  {
    mnBeginSceneFailures--;
    return kDDErrGeneric;
  }
  return result;
}

TD3DResult CFakeD3D::mfEndScene(TD3DHandle)
{
  return mfCall("EndScene");
}

TD3DResult CFakeD3D::mfClear(TD3DHandle, uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
  char text[96];
  // The colour is padded to eight digits, as in 0x00FF0000, unlike the output of Hex. The flags
  // and the stencil value are in decimal.
  snprintf(text, sizeof text, "%u 0x%08X %g %u", flags, color, z, stencil);
  return mfCall("Clear", text);
}

void CFakeD3D::mfRelease(TD3DHandle object)
{
  SFakeSurface* surface = mfSurface(object);
  // The result is ignored, so an injected fault cannot keep a handle alive.
  mfCall("Release", surface ? surface->mKind : "?");
  auto face = mFaces.find(object);
  if (face != mFaces.end())
  {
    // The face's pixels go back into its cube.
    SFakeSurface* cube = mfSurface(face->second.first);
    // Faces lie one after another, so the offset is the face's byte size times its number: an 8 x
    // 8 face has 256 bytes, and face 3 starts at 768. This works even if the cube was released
    // first, since its pixels are still held.
    if (cube)
      memcpy(cube->mBits.data() + surface->mBits.size() * (size_t)face->second.second, surface->mBits.data(),
             surface->mBits.size());
    // Without this, a second release of the face would copy its pixels into the cube again.
    mFaces.erase(face);
  }
  // Only the live set shrinks. The object stays in mObjects, so a test can still inspect a
  // released surface.
  mLive.erase(object);
}
