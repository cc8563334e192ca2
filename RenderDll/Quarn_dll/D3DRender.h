// The Direct3D renderer of Quarn.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Quarn_dll/D3DLayer.h"
#include "Shared/TArray.h"

inline constexpr int kRendererKindD3D = 3;
inline constexpr float kD3DDriverVersion = 1.10f;
inline constexpr const char* kD3DLogFileName = "Direct3D.log";

// One enumerated DirectDraw device; an absent string is stored empty.
struct SDDrawDevice
{
  uint8_t mGuid[16];  // all zero for the primary display driver
  bool mbHasGuid;
  TArray<char> mszDescription;
  TArray<char> mszDriver;
};

class CD3DTexFiller;

// A texture format this back-end can use.
struct SPixFormat
{
  SD3DPixelFormat mFormat;
  SPixFormat* mpNext;  // the next recognised format
  const char* mszName;
  int mnBits;
  int mnMaxWidth;
  int mnMaxHeight;
  int mnFrameCounters[5];  // cleared at each frame's start
};

// The ten formats, in the order of the record table.
enum EPixFormat
{
  ePF8888,
  ePF1555,
  ePF0555,
  ePF4444,
  ePF0565,
  ePFBumpU8V8,
  ePFBumpU5V5L6,
  ePFDXT1,
  ePFDXT3,
  ePFDXT5,
  ePFCount,
};

// Binding variants (the index into the filler tables).
enum ETexVariant
{
  eVariantColor,
  eVariantAlpha,
  eVariantBump,
  eVariantCount,
};

// How the device number of the device name was chosen.
enum EDeviceChoice
{
  eChooseNumber,  // a number, "primary" or anything else
  eChooseAuto,    // each device in turn
  eChoose3dfx,    // the first device that is not the primary one
};

// Device-side state of the set-up, released as a whole by mfUnSetRes.
struct SD3DDevice
{
  TD3DHandle mDirectDraw7;
  TD3DHandle mDirect3D7;
  TD3DHandle mPrimarySurface7;
  TD3DHandle mBackSurface7;
  TD3DHandle mZSurface7;
  TD3DHandle mDirect3DDevice7;
  TD3DHandle mGammaControl;
  TD3DHandle mVertexBuffer7;      // the lit-vertex buffer
  TD3DHandle mTransformBuffer7;   // transformed vertices
  TD3DHandle mNormCubeMap;        // the normalisation cube map (DOT3 bump)
};

class CRender3DD3D final : public CRender3D
{
public:
  CRender3DD3D(int a, int b);

  CRender3D* mfDestroy(int deleteFlag) override;                // 11
  int mfOpen(const char* name) override;                        // 12
  void mfClose(int keep) override;                              // 13
  void mfLock(int frame, float eye, float time) override;       // 15
  void mfUnLock() override;                                     // 16
  void mfClearScreen(float r, float g, float b, float a, int flags) override;  // 22
  void mfBuildDefault() override;                               // 69
  void mfFreeResources(int flags) override;                     // 70
  int mfBackEndOp(int mode, SEfLayer* layer, CEffector* ef) override;  // 90
  int mfDisplayOverbrightBits() override { return mnOverbrightBits; }

  void mfRegisterVariables();
  void mfUnRegisterVariables();

  // --- Set-up (D3DSetup*.cpp) ---
  int mfSetRes();
  int mfUnSetRes();
  // Logs "message (result)" when there is a message, releases everything; 0.
  int mfError(const char* message, TD3DResult result);
  int mfSetWindow(int width, int height, int fullScreen);
  void mfFlush();
  // The stage caches and the preload count, without the gamma ramp.
  void mfFlushCaches();
  // One attempt on device `number` (past the end: -1 in automatic mode).
  int mfTryDevice(int number, EDeviceChoice choice);
  int mfLoadDDraw();
  int mfEnumDirectDraws();
  int mfCheckWindowedCaps(EDeviceChoice choice);
  void mfReadIdentifier();
  int mfEnumDisplayModes();
  int mfGetDirect3D();
  int mfSetCooperative();
  int mfSetFullScreenMode();
  int mfChooseDevice();
  int mfCreateSurfaces();
  int mfCreateZBuffer();
  int mfCreateDevice();
  int mfReadDriverCaps();
  int mfCreateVertexBuffers();
  // Formats, card, capabilities, states and fillers: the rest of an attempt.
  int mfFinishSetup();
  void mfFindPixelFormats();
  void mfRecognizePixelFormat(EPixFormat which, const SD3DPixelFormat& format, int bits, const char* name);
  void mfDetectCard();
  void mfSetProjectionDepth();
  void mfCheckCaps();
  void mfSetDepthMode();
  void mfSetupBump();
  int mfFillNormCubeMap();
  void mfInitGammaControl();
  void mfInitRenderState();
  void mfInitTextureStageState();
  void mfPrintReport();
  void mfCloseWindow();
  // Gives back the device: its resources, the window and the lists the
  // set-up enumerated. Shared by the close and the destructor.
  void mfReleaseDevice();

  // --- Gamma (D3DGamma.cpp) ---
  void mfSetGamma();
  void mfRestoreGamma();

  // --- Frame (D3DFrame*.cpp) ---
  int mfBeginFrame();
  void mfEndFrame();
  int mfSwapBuffers();
  void mfLogFrameLines(const char* const* lines, int count);
  void mfApplyLogVariable();

  // --- Draw state (D3DState.cpp) ---
  void mfState(int state);
  void mfSetColorOp(int op, int stage);
  static int mfColorOpOfLayer(int colorOp);

  // --- Textures (D3DTextures*.cpp) ---
  // The filler tables from the recognised formats (fatal without usable ones).
  void mfCreateFillers();
  void mfFreeFillers();
  void mfReleaseTexSurfs();
  CD3DTexFiller* mfFillerFor(int variant, bool sixteenBits) const;

  CD3DLayer* mpLayer;
  SD3DDevice mD3D;
  TArray<char> mszDescription;
  const char* mszWindowTitle;
  void* mhWnd;
  SD3DIdentifier mIdentifier;
  int mnProduct, mnVersion, mnSubVersion, mnBuild;
  SD3DDeviceDesc mDeviceCaps;
  SDDrawCaps mDDCaps;
  TArray<SD3DPixelFormat> mTextureFormats;
  TArray<SD3DPixelFormat> mZBufferFormats;
  TArray<SD3DDisplayMode> mDisplayModes;
  TArray<SDDrawDevice> mDDrawDevices;
  TArray<SD3DDeviceDesc> mD3DDevices;  // the temporary device list of the set-up
  uint16_t mSavedRamp[768];
  int mbSavedRampValid;  // the ramp read back is one that can be restored
  // Flags.
  int mbCOMInitialised;
  int mbCoopLevelSet;
  int mbModeChanged;
  int mbFullScreenOnly;
  int mbWBuffer;
  int mbHardware;
  int mbAnisotropic;
  int mbFlatCubic;
  int mbGaussianCubic;
  int mbSpecularGouraud;
  int mbDetailTextures;
  int mbLibraryLoaded;
  int mbClassRegistered;
  int mnMaxAnisotropy;
  int mnBumpType;
  int mnMaxModeWidth, mnMaxModeHeight;
  int mnVendorId, mnDeviceId;
  int mnTextureBits;
  int mnColorBits;
  int mbFullScreen;
  ED3DDevice meDevice;
  int mnMaxAspect;
  int mnMinTexWidth, mnMinTexHeight, mnMaxTexWidth, mnMaxTexHeight;
  SPixFormat mPixFormats[ePFCount];
  SPixFormat* mpPixFormats;  // the recognised ones, newest first
  int mnCompressedMask;      // 1 DXT1, 2 DXT3, 4 DXT5
  CD3DTexFiller* mpFillers[ePFCount];
  CD3DTexFiller* mpFillers32[eVariantCount];
  CD3DTexFiller* mpFillers16[eVariantCount];
  // Per texture stage: the bound texture and the mip filter set.
  STexture* mpStageTexture[kTextureUnits];
  int mnStageMipFilter[kTextureUnits];
  int mnStageColorOp[kTextureUnits];
  int mnCurState;
  // Gamma.
  int mnOverbrightBits;
  float mfLightScale;
  int mnLightScaleByte;
  // Frames.
  int mbDisplayLost;  // the cooperative level tested lost: no frame until it comes back
  int mbInFrame;      // a scene has begun and not ended
  int mbKeepOnClose;  // the keep flag of the last close
  float mProjection[16];
  int mbPrecache;
  int mnPrecacheBytes;

protected:
  ~CRender3DD3D();
};

// The blend-variant class of a blend state's low byte (0 colour, 1 alpha, 2 bump).
extern uint8_t gD3DBlendClass[256];
void D3DFillBlendClasses();
void D3DFreeDevices(TArray<SDDrawDevice>& devices);
// The name of a result code ("DD_OK", a DirectDraw identifier, or
// "Unknown D3D error (%08X)").
const char* D3DResultName(TD3DResult result);
