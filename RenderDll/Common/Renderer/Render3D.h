// The common renderer: the host's only handle on the plug-in. The order of
// the virtual operations is a binary contract with the host (slot numbers in
// the comments). Slot 11 is an ordinary operation: a virtual destructor would
// take two slots, so the real destructor is not virtual. Operations of the
// back-end have a body here that answers "not available" until the back-end
// provides them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Shared/Interface/RenderRecords.h"
#include "RenderDll/Common/Renderer/RenderPipe.h"
#include "RenderDll/Common/Renderer/RenderStatus.h"

class CModel;
class CEffector;
class CProcedure;
class CREBase;
struct SRenderView;
struct SRenderObject;
struct STexture;
struct SEfTexSlot;
struct SLightMaterial;
struct SDebugLine;
struct SEfLayer;
struct SRendItem;
struct SLevelFog;
struct SRenderBuffer;
struct SLevelSurface;
struct SLevelTreeItem;
struct SPortal;
class CModelBsp;

// What the renderer reports as its kind before a back-end constructs it.
inline constexpr int kRendererKindNone = 2;
extern int gRendererKind;
// 1 when colours read from scripts are stored with red and blue exchanged.
extern int gColorsBGR;

inline constexpr int kFonts = 4;
// Texture units the renderer's caches cover (the driver may have fewer).
inline constexpr int kTextureUnits = 8;

enum EFogMode
{
  eFogNone = 0,
  eFogLinear = 1,
  eFogExp = 2,
  eFogExp2 = 3,
};

// Render-buffer counters of the status report, reset each frame.
struct SRenderStats
{
  int mnElements;       // render elements
  int mnEffectors;      // batches drawn
  int mnVerts;          // render vertexes
  int mnIndices;        // render indices
  int mnIndicesByPass;  // indices x passes
  int mnFences;         // batches in fast memory
  int mnFenceWaits;     // chunks that came round unfinished
  int mnCurveVerts;     // vertices of curved patches at their level of detail
};

// A render-buffer draw routine: draws one layer of the current effector.
using TfnDrawLayer = void (*)(SEfLayer* layer);

struct SFlareGroup;
class CRETreePart;

class CRender3D
{
public:
  CRender3D(int a, int b);

  // Text and fonts.
  virtual void mfCalcFrustum(SRenderView* view);                                                   // 0
  virtual char** mfSplitText(const char* text, int font, int* maxWidth);                           // 1
  virtual int mfPrintText(const char* text, int flags, int flush);                                 // 2
  virtual char** mfMeasureText(const char* text, int font, int* width, int* height);               // 3
  virtual int mfPrintChar(int ch, int x, int y, const float* color);                               // 4
  virtual int mfSetFont(int index);                                                                // 5
  virtual int mfGetFont();                                                                         // 6
  virtual SFont* mfGetFontInfo();                                                                  // 7
  virtual int mfGetCharSize(int ch, int* width, int* height);                                      // 8
  virtual int mfGetCharWidth(int ch);                                                              // 9
  virtual int mfGetCharHeight(int ch);                                                             // 10
  // Lifecycle and frames.
  virtual CRender3D* mfDestroy(int deleteFlag) = 0;                                                // 11
  virtual int mfOpen(const char* deviceName);                                                      // 12
  virtual void mfClose(int keep);                                                                  // 13
  virtual int mfGetRendererKind();                                                                 // 14
  virtual void mfLock(int frame, float eye, float time);                                           // 15
  virtual void mfUnLock();                                                                         // 16
  virtual void mfSetFog(const SFogParams* fog);                                                    // 17
  virtual void mfRB_Init();                                                                        // 18
  virtual void mfRenderFrame(SRenderView* view);                                                   // 19
  virtual CModel* mfLoadModel(const char* name, int flag);                                         // 20
  virtual int mfIsOpened();                                                                        // 21
  virtual void mfClearScreen(float r, float g, float b, float a, int flags);                       // 22
  virtual void mfPrintRenderStatus(SRenderView* view);                                             // 23
  virtual int mfPrintEchoReply(int value);                                                         // 24
  // 2D drawing. Rectangles are x, y, width, height; colours red, green, blue, alpha.
  virtual void mfDrawPoints(const float* points, int count, const float* color, int state);        // 25
  virtual void mfDrawLineStrip(const float* points, int count, const float* color, int state);     // 26
  virtual int mfDrawPicForName(const char* name, int x, int y, int width, int height, int flags);  // 27
  virtual int mfDrawPicForNum(int num, int x, int y, int width, int height, int flags);            // 28
  virtual int mfDrawPicForTex(STexture* tex, int x, int y, int width, int height, int flags);      // 29
  virtual int mfDrawPicForTex(int x, int y, int width, int height, int flags);                     // 30
  // Destination and source rectangles are four ints each.
  virtual int mfDrawPartialPicForTex(STexture* tex, const int* dst, const int* src, const float* color,
                                     int flags);                                                   // 31
  virtual int mfDrawPartialPicForNum(int num, const int* dst, const int* src, const float* color,
                                     int flags);                                                   // 32
  virtual int mfDrawEfForName(const char* name, float x, float y, float width, float height,
                              const float* color);                                                 // 33
  virtual int mfDrawEfForNum(int num, float x, float y, float width, float height, const float* color);  // 34
  virtual int mfDrawEf(CEffector* ef, float x, float y, float width, float height, const float* color);   // 35
  virtual int mfDrawPartialEfForName(const char* name, float x, float y, const float* src, const float* color,
                                     float scaleX, float scaleY);                                  // 36
  virtual int mfDrawPartialEfForNum(int num, float x, float y, const float* src, const float* color,
                                    float scaleX, float scaleY);                                   // 37
  virtual int mfDrawPartialEf(CEffector* ef, float x, float y, const float* src, const float* color,
                              float scaleX, float scaleY);                                         // 38
  // Effectors, items and the render buffer.
  virtual void mfPrepareEffector(CEffector* ef);                                                   // 39
  virtual void mfClearItems();                                                                     // 40
  virtual int mfFlushItems(int sort);                                                              // 41
  virtual void mfRB_End();                                                                         // 42
  // Textures.
  virtual int mfGetTexNumForName(const char* name, int ignored);                                   // 43
  virtual int mfGetPicForNum(int num, uint8_t** pixels, int* width, int* height, int* texId);      // 44
  virtual void mfReadPixels(uint8_t* buffer);                                                      // 45
  virtual STexture* mfLoadTexture(const char* name, int flags, int param);                         // 46
  virtual STexture* mfLoadProcTexture(const char* name, int flags, int oldName, int number);       // 47
  virtual int mfUpdateTexture(STexture* tex, const uint8_t* pixels, int width, int height);        // 48
  virtual int mfUpdateTexture2(STexture* tex, const uint8_t* pixels, int width, int height);       // 49
  virtual void mfBindTexture(STexture* tex, int unit);                                             // 50
  virtual int mfReserved51(int a, int b, int c, int d, int e, int f);                              // 51
  virtual int mfSetTexSequence(SEfTexSlot* slot, int notRead, int unit);                           // 52
  virtual int mfCreateVideoSurface(int width, int height, int bits, int flags);                    // 53
  virtual void mfDeleteTexture(STexture* tex);                                                     // 54
  virtual int mfUpdateVideoSurface(const void* pixels, int width, int bits);                       // 55
  // Capabilities and gamma.
  virtual int mfIsMultitexture();                                                                  // 56
  virtual int mfIsBump();                                                                          // 57
  virtual int mfIsHWGamma();                                                                       // 58
  virtual uint8_t* mfGetGammaTable();                                                              // 59
  virtual uint8_t* mfGetGammaTable2();                                                             // 60
  virtual void mfTouchTextures();                                                                  // 61
  // Effectors, procedures and 2D polygons.
  virtual CEffector* mfForName(const char* name, int lightmap, int efClass, int createFlags);       // 62
  virtual CEffector* mfCopyEffector(CEffector* ef);                                                // 63
  virtual void mfDeleteEffector(CEffector* ef);                                                    // 64
  virtual CProcedure* mfProcForName(const char* name, int flag);                                   // 65
  virtual void mfClearPolys();                                                                     // 66
  virtual int mfAddPoly(int efNum, int vertCount, const SPolyVert* verts);                         // 67
  virtual TfnDrawLayer mfGetDrawFunc(int kind);                                                    // 68
  virtual void mfBuildDefault();                                                                   // 69
  virtual void mfFreeResources(int flags);                                                         // 70
  virtual void mfCoronaVisibility(float* color, SRenderObject* object);                            // 71
  virtual char* mfGetDeviceName();                                                                 // 72
  virtual void mfSetDeviceName(const char* name);                                                  // 73
  virtual void* mfGetScriptNames();                                                                // 74
  virtual void* mfListScript(const char* scriptName);                                              // 75
  virtual void* mfGetEffectorData(int index);                                                      // 76
  virtual void* mfGetEffectorData2();                                                              // 77
  virtual void* mfGetEffectorData3();                                                              // 78
  // Views, portals, debug drawing and lighting.
  virtual void mfSetupView(int clip);                                                              // 79
  // The portal's window rectangle (x, y from the bottom, width, height) and
  // its float bounds (least x, y, greatest x, y); 0 when none of it shows.
  virtual int mfProjectBounds(SPortal* portal, int* rect, float* bounds);                          // 80
  // Draws the portal's view and its cover from `saved`; 0 when not drawn.
  virtual int mfRenderWarpZone(SPortal* portal, SViewState* saved);                                // 81
  virtual void mfDrawLine(SDebugLine* line, int flags);                                            // 82
  virtual CREBase* mfCreateClientEffect(int kind);                                                 // 83
  virtual void mfSetMaterial(SLightMaterial* material, int flag);                                  // 84
  virtual void mfEnableLighting(int flag);                                                         // 85
  virtual void* mfGetEditRecords();                                                                // 86
  virtual void* mfGetEditProcs();                                                                  // 87
  virtual void mfPrintTextureStats();                                                              // 88
  virtual int mfStencilShadows();                                                                  // 89
  // Slot 90 is the back-end's: Lumex answers whether textures are compressed
  // (its host asks without arguments, which that answer never reads); Quarn
  // sets its bump-mapping texture stages, called only from inside itself.
  virtual int mfBackEndOp(int mode, SEfLayer* layer, CEffector* ef);                               // 90
  // Our addition to the table: seeds the plug-in's random generators with
  // `seed` (they start from the clock), so a host can repeat a run exactly.
  virtual void mfSetRandomSeed(uint32_t seed);                                                     // 91

  // Whether textures are compressed (Lumex's slot 90; not asked of Quarn).
  int mfIsTexCompression() { return mbTexCompression; }

  // Not part of the host's table (after the last slot): the render buffer
  // as the frame pipeline and render elements drive it.
  // Begins a batch with an effector and an optional fog volume.
  virtual void mfRB_Start(CEffector* ef, SLevelFog* fog);
  // Before appending verts vertices and tris triangles: draws the batch and
  // starts it again when they would not fit.
  virtual void mfRB_CheckOverflow(int verts, int tris);

  // The frame pipeline's calls into the back-end (defaults do nothing).
  // Guard names of the pipeline's stages.
  virtual const SPipeNames& mfPipeNames() const;
  // Viewport and projection of the current view (mView).
  virtual void mfSetProjection() {}
  // The matrix (and depth range) of an object's items; null: the world's.
  virtual void mfSetObjectMatrix(SRenderObject*) {}
  // 2D projection and state for drawing between and after views.
  virtual void mfSet2D() {}
  // The sky of the view, before its other items.
  virtual void mfDrawSky() {}
  // Draws the flares of a group that mfPlaceSunFlares has placed.
  virtual void mfDrawSunFlares(SFlareGroup*) {}
  // The driver combines four inputs per unit (the detail pass needs it).
  virtual int mfHasCombine4() { return 0; }
  // After every item of a view: what the shadow volumes marked is darkened.
  virtual void mfDrawViewShadows() {}
  // A level's lightmaps: the uploader starts again from its first name and
  // keeps the level's texels (`count` RGBA pages; null: the level is gone),
  // takes the pages in order (the texture of each, or null) and ends.
  virtual void mfBeginLightmaps(const uint8_t*, int) {}
  virtual STexture* mfUploadLightmap(const uint8_t*) { return nullptr; }
  virtual void mfEndLightmaps() {}
  // The overbright bits the display applies to what it draws.
  virtual int mfDisplayOverbrightBits() { return 0; }
  // The lines of the texture statistics (slot 88 prints them), top first.
  virtual void mfTextureStatusLines(TfnStatusLine, void*) {}
  // The render buffer's batches go through fast memory with fences.
  virtual int mfRBFastMemory() { return 0; }
  // Fragments drawn since the frame's start, from the stencil count that
  // r_MeasureOverdraw keeps; 0 where it cannot be read.
  virtual int64_t mfReadOverdraw() { return 0; }
  // Procedural-tree elements: the back-end may compile an element's
  // geometry once when it is built (and again when its context changed),
  // draws it for one layer of its effector, and lets go of what it made
  // when the element goes.
  virtual void mfBuildTreePart(CRETreePart*) {}
  virtual void mfDrawTreePart(CRETreePart*, SEfLayer*) {}
  virtual void mfFreeTreePart(CRETreePart*) {}

  // Below the operations: the renderer's state. The object is zero-filled
  // before construction, so everything not set by a constructor starts at 0.
  int mnWidth;
  int mnHeight;
  int mnStencilBits;
  FILE* mpLogFile;
  SFont mFonts[kFonts];
  int mnCurFont;
  int meFogMode;
  float mFogColor[3];
  float mfFogDensity;
  int mnFogKey;  // cached fog key, -1 whenever the fog changes
  int mbOpened;
  int mbMultitexture;
  int mbTexCompression;
  int mbBump;
  int mbHWGamma;
  uint8_t mGammaTable[256];
  uint8_t mGammaTable2[256];
  STexture* mpCurTexture[kTextureUnits];
  int mnCurUnit;
  float mfEye;
  float mfFrameTime;  // seconds, from mfLock
  int mnFrame;
  int mnLastKey;      // the host's last key, copied at the frame's start
  int mnMaxTextureSize;
  // The render buffer (null until a back-end creates it) and its counters.
  SRenderBuffer* mpRB;
  SRenderStats mRBStats;
  // The object whose matrix is set for drawing (the batch walk sets it, the
  // back-end reads it while a batch is drawn), or null.
  SRenderObject* mpCurObject;

  // The frame pipeline (RenderFrame.cpp, RenderView.cpp, RenderOcclude.cpp,
  // RenderSprites.cpp, RenderDrawAll.cpp, RenderLighting.cpp).
  SViewState mView;
  SPipeState mPipe;
  // The status report's state (RenderStatus.cpp).
  SStatusReport mStatus;
  float mfStatusFrameTime();
  void mfPrintGeneralStatus();

  // The common start of a frame (mfLock): frame number, eye, animation time
  // and the host's last key, read once for the whole frame.
  void mfStartFrame(int frame, float eye, float time);

  // Reads the four fonts' offset files; true when at least one was read.
  bool mfLoadFonts();

  // --- Resource life (RenderResources.cpp) ---
  // Starts the effector system at an open; after a release only the system
  // effectors are built again.
  static void mfStartEffectors();
  // Bit 1 of a release: models, procedures, effectors, the world model.
  void mfClearLevelResources();
  // The end of a release: fonts again (bit 1, display open), the host's hit
  // surface, the pack cache.
  void mfEndFreeResources(int flags);
  // The renderer's end: everything the common renderer allocated.
  void mfFreeCommon();

  // --- The frame pipeline ---
  void mfStartRenderFrame();
  void mfBuildView(const SRenderView& view);
  // The frustum and view matrix of mView from its eye and axes (a portal
  // view narrows its frustum to the portal with r_PortalsClip).
  void mfFinishView();
  void mfRenderView();
  // Renders the views of the leading portal items (RenderPortalView.cpp);
  // how many items it consumed.
  int mfRenderPortals(SRendItem* items, int count);
  // The portal's surfaces over its view with their portal layers.
  void mfDrawPortalCover(SPortal& portal, SRenderObject* object);
  void mfEndRenderFrame();
  void mfDrawBorders();
  // Sorts and draws items [first, last) of the item list.
  void mfRB_DrawAll(int first, int last);
  // Draws sorted items in batches (guarded as the back-end's mfFillEffector).
  void mfWalkItems(const SRendItem* items, int count);
  // An object of the view (or one a model added) by its number; null for
  // the world.
  SRenderObject* mfObjectByNumber(int number);
  void mfOccludeBspWorld();
  void mfOccludeObjects();
  void mfOccludeObject(SRenderObject* object);
  void mfOccludeSprites();
  void mfOccludePolys();
  // Queues the faces of a visible leaf with the lights of `lightMask`.
  void mfQueueLeafFaces(CREBase* const* faces, int count, uint64_t lightMask);
  void mfQueueLeafFaces(SLevelSurface* const* faces, int count, uint64_t lightMask);
  // One face of a leaf (once per view).
  void mfQueueFace(CREBase* face, uint64_t lightMask);
  // Marks the level's visible leaves for the view unless the marks made
  // last still hold.
  void mfMarkWorldLeaves(CModelBsp& level);
  // Walks the marked tree from `item` with the frustum planes in `clip`
  // (bit i: plane i) and the lights of `lightMask`, queuing leaf faces.
  void mfWalkWorld(SLevelTreeItem* item, int clip, uint64_t lightMask);
  // Queues an element with the current object's number; false when refused.
  bool mfAddRendItem(CREBase* element, CEffector* ef, int lightmap, int dynLight);
  // The same for object number `object` (-1: the world).
  bool mfAddItemAs(int object, CREBase* element, CEffector* ef, int lightmap, int dynLight);
  // An object a model adds for the frame; it is occluded after the view's.
  void mfAddFrameObject(SRenderObject* object);
  // Takes the view's lights into the pipeline's array (at most 32).
  void mfTakeViewLights(const SRenderView& view);
  // Traces the sun and places the group's flares; false when none show.
  bool mfPlaceSunFlares(SFlareGroup* group);
  // The sun-flare step of a frame, with the current flare group.
  void mfSunFlares();
  // Makes an object (null: the world) current for drawing: matrix, light.
  void mfSetDrawObject(SRenderObject* object);
  // The light of an object from the level's light grid and the view's lights.
  void mfLightObject(SRenderObject* object);

protected:
  ~CRender3D();
  // Says that an operation comes with a later part of the back-end.
  void mfNotAvailable(const char* operation);
};

extern CRender3D* gRenderer;
