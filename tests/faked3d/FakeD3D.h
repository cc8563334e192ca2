// faked3d: a recording stand-in for DirectDraw 7 and Direct3D 7 behind the
// back-end's device layer. A test describes the machine (DirectDraw devices,
// display modes, Direct3D devices, depth and texture formats, capabilities,
// gamma ramp), injects faults (a call that fails, a device that refuses, a
// display that is lost) and reads back what the back-end did: every call as
// a line, the render and stage states last set, the handles still held and
// the pixels of any surface.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RenderDll/Quarn_dll/D3DLayer.h"

// One DirectDraw device of the machine and what it reports once created.
struct SFakeDDraw
{
  std::string mDescription;
  std::string mDriver;
  bool mbHasGuid = true;
  bool mbRefuse = false;  // DirectDrawCreateEx fails for it
  SDDrawCaps mHardware{0, kDDCaps2CanRenderWindowed | kDDCaps2PrimaryGamma, 32 << 20, 16 << 20};
  SDDrawCaps mEmulation{0, kDDCaps2CanRenderWindowed, 0, 0};
  uint32_t mnVendorId = 0x10DE;
  uint32_t mnDeviceId = 0x0400;
};

struct SFakeSurface
{
  std::string mKind;  // "primary", "back", "target", "z", "cube", "face", "vb", ...
  int mnWidth = 0;
  int mnHeight = 0;
  int mnBytesPerPixel = 4;
  std::vector<uint8_t> mBits;
  SD3DPixelFormat mFormat{};
};

class CFakeD3D final : public CD3DLayer
{
public:
  CFakeD3D();
  ~CFakeD3D();

  // The machine. Defaults: two devices (the primary display driver and a
  // card), modes 640x480 and 1024x768 at 16 and 32 bits, HAL and TnLHAL
  // devices with capable caps, depth formats 16/0 and 24/8, texture formats
  // 8888, 4444, 0565 and the two bump formats.
  std::vector<SFakeDDraw> mDDraws;
  std::vector<SD3DDisplayMode> mModes;
  std::vector<SD3DDeviceDesc> mDevices;
  std::vector<SD3DPixelFormat> mZFormats;
  std::vector<SD3DPixelFormat> mTextureFormats;
  SD3DDeviceDesc mCaps{};  // the caps of a created device (its kind is the one asked for)
  uint16_t mGammaRamp[768];
  bool mbLost = false;     // TestCooperativeLevel reports the display lost
  bool mbNoLibrary = false;
  int mnBeginSceneFailures = 0;  // BeginScene fails this many times

  // Faults: `call` (the name as recorded) fails with `result` from its
  // `after`-th call on, `times` times (-1: every time).
  void mfFail(const std::string& call, TD3DResult result = kDDErrGeneric, int times = -1, int after = 0);

  // What happened.
  const std::vector<std::string>& mfCalls() const { return mCalls; }
  void mfClearCalls() { mCalls.clear(); }
  std::vector<std::string> mfCallsOf(const std::string& name) const;
  // The value last set for a render state or a stage state; -1 when never set.
  int64_t mfRenderState(uint32_t state) const;
  int64_t mfStageState(int stage, uint32_t state) const;
  void mfClearStates();
  size_t mfLiveHandles() const { return mLive.size(); }
  int mfCOMDepth() const { return mnCOM; }
  bool mfLibraryLoaded() const { return mbLibrary; }
  SFakeSurface* mfSurface(TD3DHandle handle) const;
  // The last ramp set through a gamma control.
  const uint16_t* mfLastRamp() const { return mbRampSet ? mLastRamp : nullptr; }
  int mfDDrawCreated() const { return mnCurrentDDraw; }
  void* mfWindow() const { return mpWindow; }
  bool mfClassRegistered() const { return mbClass; }

  // The layer.
  TD3DResult mfCoInitialize() override;
  void mfCoUninitialize() override;
  bool mfLoadLibrary() override;
  bool mfFindEntries() override;
  void mfUnloadLibrary() override;
  bool mfRegisterClass(void* instance, void* windowProc) override;
  void mfUnregisterClass(void* instance) override;
  void* mfCreateWindow(void* instance, const char* title, int x, int y, int width, int height,
                       bool fullScreen) override;
  void mfDestroyWindow(void* window) override;
  TD3DResult mfEnumDirectDraws(TfnD3DDDrawDevice fn, void* context) override;
  TD3DResult mfCreateDirectDraw(const uint8_t* guid, TD3DHandle* out) override;
  TD3DResult mfGetCaps(TD3DHandle ddraw, SDDrawCaps* hardware, SDDrawCaps* emulation) override;
  TD3DResult mfGetDeviceIdentifier(TD3DHandle ddraw, SD3DIdentifier* out) override;
  TD3DResult mfEnumDisplayModes(TD3DHandle ddraw, TfnD3DMode fn, void* context) override;
  TD3DResult mfSetCooperativeLevel(TD3DHandle ddraw, void* window, uint32_t flags) override;
  TD3DResult mfTestCooperativeLevel(TD3DHandle ddraw) override;
  TD3DResult mfSetDisplayMode(TD3DHandle ddraw, int width, int height, int bits) override;
  TD3DResult mfRestoreDisplayMode(TD3DHandle ddraw) override;
  TD3DResult mfFlipToGDISurface(TD3DHandle ddraw) override;
  TD3DResult mfCreatePrimary(TD3DHandle ddraw, int backBuffers, TD3DHandle* out) override;
  TD3DResult mfGetBackBuffer(TD3DHandle primary, TD3DHandle* out) override;
  TD3DResult mfCreateRenderTarget(TD3DHandle ddraw, int width, int height, TD3DHandle* out) override;
  TD3DResult mfAttachClipper(TD3DHandle ddraw, TD3DHandle primary, void* window) override;
  TD3DResult mfCreateZBuffer(TD3DHandle ddraw, const SD3DPixelFormat& format, int width, int height,
                             ED3DMemory memory, TD3DHandle* out) override;
  TD3DResult mfAttachSurface(TD3DHandle surface, TD3DHandle attached) override;
  TD3DResult mfLock(TD3DHandle surface, SD3DLocked* out) override;
  TD3DResult mfUnlock(TD3DHandle surface) override;
  TD3DResult mfFlip(TD3DHandle primary, uint32_t flags) override;
  TD3DResult mfBltToWindow(TD3DHandle primary, TD3DHandle back, void* window) override;
  TD3DResult mfGetGammaControl(TD3DHandle primary, TD3DHandle* out) override;
  TD3DResult mfGetGammaRamp(TD3DHandle gamma, uint16_t ramp[768]) override;
  TD3DResult mfSetGammaRamp(TD3DHandle gamma, const uint16_t ramp[768]) override;
  TD3DResult mfQueryDirect3D(TD3DHandle ddraw, TD3DHandle* out) override;
  TD3DResult mfEnumDevices(TD3DHandle d3d, TfnD3DDevice fn, void* context) override;
  TD3DResult mfEnumZBufferFormats(TD3DHandle d3d, ED3DDevice device, TfnD3DFormat fn, void* context) override;
  TD3DResult mfCreateDevice(TD3DHandle d3d, ED3DDevice device, TD3DHandle target, TD3DHandle* out) override;
  TD3DResult mfGetDeviceCaps(TD3DHandle device, SD3DDeviceDesc* out) override;
  TD3DResult mfEnumTextureFormats(TD3DHandle device, TfnD3DFormat fn, void* context) override;
  TD3DResult mfCreateVertexBuffer(TD3DHandle d3d, uint32_t fvf, int count, TD3DHandle* out) override;
  TD3DResult mfCreateCubeMap(TD3DHandle ddraw, const SD3DPixelFormat& format, int size, ED3DMemory memory,
                             TD3DHandle* out) override;
  TD3DResult mfGetCubeFace(TD3DHandle cube, int face, TD3DHandle* out) override;
  TD3DResult mfSetViewport(TD3DHandle device, int x, int y, int width, int height, float minZ, float maxZ) override;
  TD3DResult mfSetClipStatus(TD3DHandle device, float x0, float y0, float x1, float y1) override;
  TD3DResult mfSetRenderState(TD3DHandle device, uint32_t state, uint32_t value) override;
  TD3DResult mfSetTextureStageState(TD3DHandle device, int stage, uint32_t state, uint32_t value) override;
  TD3DResult mfSetTransform(TD3DHandle device, int kind, const float matrix[16]) override;
  TD3DResult mfSetTexture(TD3DHandle device, int stage, TD3DHandle texture) override;
  TD3DResult mfBeginScene(TD3DHandle device) override;
  TD3DResult mfEndScene(TD3DHandle device) override;
  TD3DResult mfClear(TD3DHandle device, uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
  void mfRelease(TD3DHandle object) override;

private:
  struct SFault
  {
    TD3DResult mnResult;
    int mnTimes;
    int mnAfter;
    int mnSeen;
  };
  // Records the call; the fault's result when one applies, else kD3DOk.
  TD3DResult mfCall(const std::string& name, const std::string& args = "");
  TD3DHandle mfMake(const std::string& kind, int width = 0, int height = 0, int bytesPerPixel = 4);
  const SFakeDDraw& mfDDraw() const { return mDDraws[(size_t)mnCurrentDDraw]; }

  std::vector<std::string> mCalls;
  std::map<std::string, SFault> mFaults;
  std::map<uint32_t, uint32_t> mRenderStates;
  std::map<std::pair<int, uint32_t>, uint32_t> mStageStates;
  std::map<TD3DHandle, std::unique_ptr<SFakeSurface>> mObjects;
  std::set<TD3DHandle> mLive;
  std::map<TD3DHandle, std::pair<TD3DHandle, int>> mFaces;  // face -> cube, face number
  int mnCOM = 0;
  bool mbLibrary = false;
  bool mbClass = false;
  void* mpWindow = nullptr;
  int mnCurrentDDraw = -1;
  uint16_t mLastRamp[768];
  bool mbRampSet = false;
};

// Pixel formats as a device reports them.
SD3DPixelFormat FakeRGB(uint32_t bits, uint32_t a, uint32_t r, uint32_t g, uint32_t b);
SD3DPixelFormat FakeBump(uint32_t du, uint32_t dv, uint32_t luminance);
SD3DPixelFormat FakeFourCC(const char* code);
SD3DPixelFormat FakeZ(uint32_t depth, uint32_t stencil);
