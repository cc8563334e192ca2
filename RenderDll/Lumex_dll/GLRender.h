// The OpenGL renderer of Lumex.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "Shared/Util/Printf.h"

inline constexpr int kRendererKindOpenGL = 4;

struct SGLPixelFormat;
struct SGLRenderBuffer;
struct SGLShadowState;
class CLightOGL;
struct SGLRenderContext;

// Draw state word bits (the layer state plus polygons as lines).
inline constexpr int kStateBlendMask = 0xFF;       // source code bits 0-3, destination bits 4-7
inline constexpr int kStateBlendKeep = 0xFF;       // leave blending as it is
inline constexpr int kStateDepthWrite = 0x100;
inline constexpr int kStateLines = 0x1000;
inline constexpr int kStateClamp = 0x2000;
inline constexpr int kStateNoDepthTest = 0x10000;
inline constexpr int kStateDepthEqual = 0x100000;
inline constexpr int kStateAlphaMask = 0x70000000;
inline constexpr int kStateAlphaGreater0 = 0x10000000;
inline constexpr int kStateAlphaLess05 = 0x20000000;
inline constexpr int kStateAlphaGEqual05 = 0x40000000;
// SRC_ALPHA, ONE_MINUS_SRC_ALPHA, no depth test: 2D drawing.
inline constexpr int kState2D = 0x10065;
// What the initial state leaves: depth writes on, no depth test, no blending.
inline constexpr int kStateInitial = 0x10100;

// Cull modes of mfSetCull.
inline constexpr int kCullFront = 0;
inline constexpr int kCullBack = 1;
inline constexpr int kCullNone = 2;

inline constexpr int kTexEnvUnits = kTextureUnits;
// The cached texture-environment mode meaning GL_MODULATE.
inline constexpr int kTexEnvModulate = 1;

// The driver, window and context: written by the open sequence (GLSystem*.cpp),
// read by the frame end (swap), the draw buffer, gamma, the texture manager
// and the render buffer.
struct SGLContext
{
  void* mhLibHandle;         // the OpenGL library
  void* mhLibHandleGDI;      // the library of the pixel-format and context functions
  char* mszLibName;          // file name the library was loaded by (host block)
  const char* mszWindowTitle; // the name given to mfOpen, while it runs
  void* mhDC;                // the window's device context
  SGLRenderContext* mhRC;    // the rendering context
  void* mhWnd;               // the window
  void* mhInstance;          // the host's instance and window procedure
  void* mpfnWndProc;
  int mnOSVersion;           // recorded for the driver report only
  int mbClassRegistered;     // the window class "Tavro" is registered
  int mbFormatSet;           // the window has taken a pixel format (once per window)
  int mbDriverPixelFormat;   // the library's own pixel-format and swap functions are used
  int mbCDSActive;           // a full-screen display mode set by the open is in force
  int mbCDSAllowed;          // the driver family allows display-mode changes
  int mbAccept;              // a software pixel format may be accepted
  int mbStereo;              // a stereo pixel format is in use
  int mnDriverKind;          // eGLDriver* family
  // The driver's strings as it returned them (host blocks, null while closed).
  char* mszVendor;
  char* mszRenderer;
  char* mszVersion;
  char* mszExtensions;
  int mnMaxTexSize;          // what the driver reports
  int mnMaxActiveTextures;   // texture units (0 without multitexture)
  // Extensions in use.
  int mgl_Multitexture;
  int mgl_TexCompression;
  int* mpCompressedFormats;  // host block of mnCompressedFormats formats
  int mnCompressedFormats;
  int mgl_Anisotropic;
  int mgl_SecondaryColor;
  int mgl_RegCombiners;
  int mgl_CubeMap;
  int mgl_Combine4;
  int mgl_Dot3;              // dot3 and combine texture environments (the bump fallback)
  int mgl_Bump;
  int mnBumpType;            // 1 DOT3, 0 EMBM
  // Where the current window was made, so a retry can make it again.
  int mnWindowX, mnWindowY, mnWindowWidth, mnWindowHeight, mbWindowFullScreen;
};

// Driver families (mnDriverKind), from the renderer string.
inline constexpr int kGLDriver3dfx = 1;
inline constexpr int kGLDriver3dfxRush = 4;
inline constexpr int kGLDriverPcx2 = 0x20;
inline constexpr int kGLDriverPermedia = 0x100;
inline constexpr int kGLDriverGlint = 0x200;
inline constexpr int kGLDriverGlzicd = 0x1000;
inline constexpr int kGLDriverGdi = 0x1000000;
inline constexpr int kGLDriverOther = (int)0x80000000u;
// Families that must not change the display mode.
inline constexpr int kGLDriverNoCDSMask = 0x0F00;

// The texture upload format (GL_RGBA, or GL_BGRA_EXT with that extension),
// and the render buffer's fences (0, or 8 with NV fences over vertex array
// range); set by the extension check.
extern unsigned int gnGLTexUploadFormat;
// Counts the rendering contexts made in the process: what was compiled
// into one (display lists) is stale in any other.
extern int gnGLContext;
extern int gnGLRBFences;

// The fade of one corona object in one view level (the main view, then
// portal views by depth); the least recently used record is taken over.
inline constexpr int kMaxCoronas = 256;
struct SCoronaRecord
{
  const SRenderObject* mpObject;
  int mnLevel;
  int mbVisible;
  float mfChangeTime;  // the view time the visibility last changed
  float mfFade;
  int mnFrame;         // the frame that last asked
};

// The lightning of the sky: the flash flags (kLightningLit while a flash is
// lit), the bolt's direction and distance, and the schedule of the next
// flash and of the thunder.
inline constexpr int kLightningLit = 8;
struct SLightningState
{
  int mnFlags = 0;
  SVec3 mDir{};
  float mfDistance = 0.0f;
  float mfNextFlash = 0.0f;
  float mfFlashEnd = 0.0f;
  float mfThunderTime = 0.0f;
  float mfLastTime = 0.0f;
  int mbScheduled = 0;
  int mbThunderDue = 0;
  uint32_t mnSeed = 0x2F6B1D3u;
};

class CRender3DOpenGL final : public CRender3D
{
public:
  CRender3DOpenGL(int a, int b);

  CRender3D* mfDestroy(int deleteFlag) override;                // 11
  int mfOpen(const char* deviceName) override;                  // 12
  void mfClose(int keep) override;                              // 13
  void mfLock(int frame, float eye, float time) override;       // 15
  void mfUnLock() override;                                     // 16
  void mfBuildDefault() override;                               // 69
  void mfFreeResources(int flags) override;                     // 70

  // The common list (once per process), then the OpenGL list, in order.
  void mfRegisterVariables();
  void mfUnRegisterVariables();

  // The call log (GLLog.cpp): a formatted write to the open log file, and
  // the call-log wrappers installed (1) or removed (0).
  void mfLogPrintf(const char* fmt, ...) TAVRO_PRINTF(2, 3);
  void mfEnableCallLog(int flag);

  // --- Draw state (GLState.cpp) ---
  // Applies a draw state word; only the bits that differ from the current
  // word reach the driver.
  void mfState(int state);
  // 0 cull front faces, 1 back faces, 2 none; exchanged in a mirror view.
  void mfSetCull(int mode);
  // The initial GL state of a new context (called by the open sequence).
  void mfInitState();

  // --- Driver set-up (GLSystem*.cpp) ---
  // Opens with the library named in the device name; 1 when open.
  int mfOpenDrv();
  // Tries one device name: written into the device name, then mfOpenDrv.
  int mfTryDevice(const char* deviceName);
  // Every "*.dll" ("*.so" on Linux) of the current directory, after the
  // standard name.
  int mfSearchDevices();
  int mfLoadLibrary();
  // Binds every entry point: the library first, then the GDI library.
  int mfFindProcs(int extensions);
  int mfSetOSInfo(void* instance, void* windowProc);
  int mfSetMode();
  // 0 on success, 2 on failure.
  int mfCreateWindow(int fullScreen, int width, int height);
  int mfSetOpenGLWindow(int width, int height, int fullScreen);
  int mfMakeWindow();
  int mfInitGLContext();
  int mfChooseFormat(int alphaBits, SGLPixelFormat& chosen);
  int mfRecreateWindow();
  void mfPrintFormat(void* dc, int format);
  int mfDescribeFormat(void* dc, int format, SGLPixelFormat* out);
  void mfReadDriverStrings();
  void mfSetMaxTextureSize();
  void mfCheckExtensions();
  void mfPrintDriverStats();
  void mfSetDriverFamily();
  // Context, device context, window, class and display mode, each if there.
  void mfDestroyWindow();
  // Unbinds every entry point (call-log wrappers first), frees the
  // libraries and the driver's strings.
  void mfUnloadLibrary();
  void mfFreeDriverInfo();

  // --- Gamma (GLGamma.cpp) ---
  // Both tables identity: the first contents (constructor).
  void mfInitGammaTables();
  // Reads the desktop's ramp and decides hardware or software gamma
  // (open sequence, after the window exists).
  void mfInitGamma();
  // Computes the curve from vid_gamma and loads it (open, and vid_gamma changes).
  void mfSetGamma();
  void mfSetGammaRamp(const uint8_t* red, const uint8_t* green, const uint8_t* blue);
  // Puts the desktop's ramp back when this renderer loaded one (close).
  void mfRestoreGamma();
  // Software gamma on RGBA pixels (texture upload).
  void mfApplyGamma(int width, int height, uint8_t* pixels, int flag);

  // --- Frame and view set-up (GLFrame*.cpp) ---
  // Constructor: gamma tables, sky colour and the variable reactions.
  void mfInitFrameDefaults();
  // The GL side of mfLock after frame, eye and time are stored, and of mfUnLock.
  void mfBeginFrame();
  void mfEndFrame();
  void mfSwapBuffers();
  void mfSelectDrawBuffer();
  void mfSet2D() override;
  void mfSetupFog();
  static const char* mfGetGLErrorName(unsigned int error);

  void mfSetFog(const SFogParams* fog) override;                                          // 17
  void mfClearScreen(float r, float g, float b, float a, int flags) override;             // 22
  void mfDrawPoints(const float* points, int count, const float* color, int state) override;     // 25
  void mfDrawLineStrip(const float* points, int count, const float* color, int state) override;  // 26
  int mfDrawPicForName(const char* name, int x, int y, int width, int height, int flags) override;  // 27
  int mfDrawPicForNum(int num, int x, int y, int width, int height, int flags) override;            // 28
  int mfDrawPicForTex(STexture* tex, int x, int y, int width, int height, int flags) override;   // 29
  int mfDrawPicForTex(int x, int y, int width, int height, int flags) override;                  // 30
  int mfDrawPartialPicForTex(STexture* tex, const int* dst, const int* src, const float* color,
                             int flags) override;                                                // 31
  int mfDrawPartialPicForNum(int num, const int* dst, const int* src, const float* color,
                             int flags) override;  // 32
  void mfReadPixels(uint8_t* buffer) override;                                            // 45
  void mfSetupView(int clip) override;                                                    // 79
  int mfProjectBounds(SPortal* portal, int* rect, float* bounds) override;                // 80

  // --- The frame pipeline's back-end calls (GLFrameObject.cpp) ---
  const SPipeNames& mfPipeNames() const override;
  void mfSetProjection() override;
  // Loads view x object into the model-view matrix; view models are drawn
  // in the near part of the view's depth range.
  void mfSetObjectMatrix(SRenderObject* object) override;
  int mfHasCombine4() override;
  void mfDrawViewShadows() override;
  // GLLightLevel.cpp: a level's lightmaps through the uploader.
  void mfBeginLightmaps(const uint8_t* texels, int count) override;
  STexture* mfUploadLightmap(const uint8_t* pixels) override;
  int mfDisplayOverbrightBits() override { return mnOverbrightBits; }
  int mfRBFastMemory() override;
  int64_t mfReadOverdraw() override;
  // Corona visibility (GLCoronas.cpp): the depth under the corona's centre,
  // and its fade.
  void mfCoronaVisibility(float* color, SRenderObject* object) override;  // 71
  SCoronaRecord& mfCoronaRecord(const SRenderObject* object, int level);
  // The sky box of the view (GLSky.cpp), on the far plane before the items;
  // wanted unless r_SkyFlat, without a sky, or (r_SkyAlways 0) when no sky
  // surface was met this frame.
  void mfDrawSky() override;
  bool mfSkyWanted() const;
  // The cloud layers of the sky effector (GLSkyClouds.cpp); true when any
  // was drawn. `flash` brightens the smooth zones' colours.
  bool mfDrawClouds(CEffector* sky, float flash);
  // Lightning (GLSkyLightning.cpp): the next flash when it is due, the end
  // of a flash and the thunder after it, and the bolt of a lit flash.
  void mfUpdateLightning();
  void mfEndFlash();
  void mfDrawBolt();
  // The flares of the current group over the view (GLSunFlares.cpp).
  void mfDrawSunFlares(SFlareGroup* group) override;

  // Procedural trees (GLTrees.cpp).
  void mfBuildTreePart(CRETreePart* part) override;
  void mfDrawTreePart(CRETreePart* part, SEfLayer* layer) override;
  void mfFreeTreePart(CRETreePart* part) override;

  // --- Textures (GLTextures*.cpp) ---
  int mfGetTexNumForName(const char* name, int ignored) override;                          // 43
  int mfGetPicForNum(int num, uint8_t** pixels, int* width, int* height, int* texId) override;  // 44
  STexture* mfLoadTexture(const char* name, int flags, int param) override;                // 46
  STexture* mfLoadProcTexture(const char* name, int flags, int oldName, int number) override;  // 47
  int mfUpdateTexture(STexture* tex, const uint8_t* pixels, int width, int height) override;   // 48
  int mfUpdateTexture2(STexture* tex, const uint8_t* pixels, int width, int height) override;  // 49
  void mfBindTexture(STexture* tex, int unit) override;                                    // 50
  int mfCreateVideoSurface(int width, int height, int bits, int flags) override;           // 53
  void mfDeleteTexture(STexture* tex) override;                                            // 54
  int mfUpdateVideoSurface(const void* pixels, int width, int bits) override;              // 55
  void mfTouchTextures() override;                                                         // 61
  void mfPrintTextureStats() override;                                                     // 88
  void mfTextureStatusLines(TfnStatusLine print, void* context) override;
  // Applies a filter by name to the renderer and every loaded texture.
  void mfSetTextureFilter(const char* name);
  // After a display reset: every texture back into its slot.
  void mfReloadTextures();
  // The texture manager's part of the open: filters and reactions.
  void mfInitTextures();
  // Frees every texture; the records stay, default ones for mfBuildDefault.
  // `kept`: what draws with them stays, so each keeps its slot for a reload.
  void mfFreeTextures(bool kept);
  // Builds the normal map of w x h heights into the bound texture; flag 2:
  // one level with GL_LINEAR filters.
  void mfMakeNormalMap(const uint8_t* heights, int width, int height, float strength, int flags);

  // --- Render buffer (GLRB*.cpp) ---
  void mfRB_Init() override;                                     // 18
  void mfRB_End() override;                                      // 42
  TfnDrawLayer mfGetDrawFunc(int kind) override;                 // 68
  void mfDrawLine(SDebugLine* line, int flags) override;         // 82
  void mfRB_Start(CEffector* ef, SLevelFog* fog) override;
  void mfRB_CheckOverflow(int verts, int tris) override;
  void mfRB_Free();
  // The batch's dynamic lights and detail layers (GLDynLights.cpp), over
  // what its layers drew.
  void mfDynLightPass();
  // Additive glows at the view's dynamic lights (GLGlows.cpp), with
  // r_SmoothDlights at the start of each view.
  void mfDrawGlows();

  // --- Bump mapping and hardware lights (GLRenderBump, GLRegCombine,
  // GLNormalMap, GLHWLights) ---
  // The base texture, then the normal map's light term over it; called by
  // the layer routine for a layer with a texture in slot 2.
  void mfBumpPass(SEfLayer* layer);
  // Light 0 (the sun's place) and up to three of the batch's dynamic lights,
  // in the current object's space; returns the count.
  int mfBumpLights(SVec3* out);
  // Combiner program 0-5 with texture A on unit 0 and the cube map on unit
  // 1; modes outside 0-5 configure nothing.
  void mfSetCombiners(int mode, STexture* texA, unsigned int cubeMap);
  // The normalisation cube map (texture kGLNormCubeMapName).
  void mfMakeNormCubeMap(int size);
  void mfSetHWLight(int index, const float* position, const float* diffuse, const float* specular, float constant,
                    float linear, float quadratic);
  void mfEnableLighting(int flag) override;                          // 85
  void mfSetMaterial(SLightMaterial* material, int flag) override;   // 84

  // --- Stencil shadows (GLShadows*.cpp) ---
  // The shadow volume of a stencil-shadow batch into the stencil buffer.
  void mfDrawShadowVolume();
  // Darkens the pixels the volumes marked (after a view's items).
  void mfDarkenShadows();
  // r_Shadows changed (the frame begin's reaction) and, every frame, the
  // verdict of a pending hardware test.
  void mfCheckShadows(bool changed);

  SGLContext mGLC;
  int mnAlphaBits;  // alpha bits of the chosen pixel format
  // Draw state cache.
  int mnCurState;
  int mnCurCull;
  int mTexEnvModes[kTexEnvUnits];
  // Gamma: the desktop's ramp read at open, and whether this renderer put a
  // ramp of its own into the device (then it is restored at close).
  uint16_t mSavedRamp[768];
  int mbGammaRampLoaded;
  int mbOverbright;  // never set by this plug-in: overbright bits stay 0
  int mnOverbrightBits;
  float mfLightScale;
  int mnLightScaleByte;
  // Frame and view.
  float mSkyColor[4];
  int mbViewSetThisFrame;  // the first view of the frame has been set up
  // The video surface: its texture and the frame size it shows.
  STexture* mpVideoSurface;
  int mnVideoWidth;
  int mnVideoHeight;

  // Resource life: the texture count when resources were last freed (the
  // slots mfBuildDefault looks at), and a close that kept the effectors, so
  // the next open brings every texture back (a display reset).
  int mnTexturesAtFree;
  int mbDisplayReset;

  SCoronaRecord mCoronas[kMaxCoronas];
  SLightningState mLightning;
  int mnHWLights = 0;  // the OpenGL lights mfSetHWLight enabled (bit i: light i)

  // The render buffer and its fast memory (null while closed).
  SGLRenderBuffer* mpGLRB;
  SGLShadowState* mpShadows;
  CLightOGL* mpLights;

protected:
  ~CRender3DOpenGL();
};
