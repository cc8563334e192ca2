// Operations whose work belongs to parts of the renderer that are not in
// this build yet (the OpenGL driver, the pipeline, textures, effectors,
// procedures, portals). Each answers as an absent feature does: nothing
// drawn, null or 0 returned, one warning per operation so the host can see
// what it asked for.
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Render3D.h"

// Logs on every call; the once-only rule lives in TAVRO_ABSENT, so a direct call from elsewhere
// would repeat the warning each time.
void CRender3D::mfNotAvailable(const char* operation)
{
  // The name goes in as a %s argument rather than as the format, so a percent sign in it would be
  // printed and not interpreted.
  HostLog(eLogWarning, "%s is not available in this build\n", operation);
}

// Each place the macro is expanded gets its own static flag, which starts false and stays true
// after the first pass. The flag belongs to the function and not to the object, so a second
// CRender3D in the same process adds no further warning. The do/while (0) keeps the expansion a
// single statement, closed by the caller's semicolon.
#define TAVRO_ABSENT(name)          \
  do                                \
  {                                 \
    static bool sbSaid;             \
    if (!sbSaid)                    \
      mfNotAvailable(name);         \
    sbSaid = true;                  \
  } while (0)

// The macro has to stand before the return, or the warning would never be reached.
int CRender3D::mfOpen(const char*) { TAVRO_ABSENT("mfOpen"); return 0; }
void CRender3D::mfClose(int) { TAVRO_ABSENT("mfClose"); }
void CRender3D::mfLock(int, float, float) { TAVRO_ABSENT("mfLock"); }
void CRender3D::mfUnLock() { TAVRO_ABSENT("mfUnLock"); }
void CRender3D::mfSetFog(const SFogParams*) { TAVRO_ABSENT("mfSetFog"); }
void CRender3D::mfRB_Init() { TAVRO_ABSENT("mfRB_Init"); }
void CRender3D::mfClearScreen(float, float, float, float, int) { TAVRO_ABSENT("mfClearScreen"); }
void CRender3D::mfDrawPoints(const float*, int, const float*, int) { TAVRO_ABSENT("mfDrawPoints"); }
void CRender3D::mfDrawLineStrip(const float*, int, const float*, int) { TAVRO_ABSENT("mfDrawLineStrip"); }
int CRender3D::mfDrawPicForName(const char*, int, int, int, int, int) { TAVRO_ABSENT("mfDrawPicForName"); return 0; }
int CRender3D::mfDrawPicForNum(int, int, int, int, int, int) { TAVRO_ABSENT("mfDrawPicForNum"); return 0; }
int CRender3D::mfDrawPicForTex(STexture*, int, int, int, int, int) { TAVRO_ABSENT("mfDrawPicForTex"); return 0; }
// This overload has its own flag but passes the same name as the STexture version, so the log can
// show that line twice, once for each overload.
int CRender3D::mfDrawPicForTex(int, int, int, int, int) { TAVRO_ABSENT("mfDrawPicForTex"); return 0; }
int CRender3D::mfDrawPartialPicForTex(STexture*, const int*, const int*, const float*, int)
{
  TAVRO_ABSENT("mfDrawPartialPicForTex");
  return 0;
}
int CRender3D::mfDrawPartialPicForNum(int, const int*, const int*, const float*, int)
{
  TAVRO_ABSENT("mfDrawPartialPicForNum");
  return 0;
}
void CRender3D::mfRB_End() { TAVRO_ABSENT("mfRB_End"); }
// mfWalkItems and mfFlushItems start and end a batch at every change of key, so without the flag
// one frame could log this many times.
void CRender3D::mfRB_Start(CEffector*, SLevelFog*) { TAVRO_ABSENT("mfRB_Start"); }
void CRender3D::mfRB_CheckOverflow(int, int) { TAVRO_ABSENT("mfRB_CheckOverflow"); }
// 0 means no texture to mfDrawBorders, which then gives up before drawing. With a 320 x 240 view
// at the corner of a 640 x 480 screen, the top strip has height 0 and is skipped, the bottom one
// asks for the texture, gets 0, and the function returns.
int CRender3D::mfGetTexNumForName(const char*, int) { TAVRO_ABSENT("mfGetTexNumForName"); return 0; }
// The output pointers are not written, so a caller has to test the result before reading them.
int CRender3D::mfGetPicForNum(int, uint8_t**, int*, int*, int*) { TAVRO_ABSENT("mfGetPicForNum"); return 0; }
void CRender3D::mfReadPixels(uint8_t*) { TAVRO_ABSENT("mfReadPixels"); }
STexture* CRender3D::mfLoadTexture(const char*, int, int) { TAVRO_ABSENT("mfLoadTexture"); return nullptr; }
STexture* CRender3D::mfLoadProcTexture(const char*, int, int, int) { TAVRO_ABSENT("mfLoadProcTexture"); return nullptr; }
int CRender3D::mfUpdateTexture(STexture*, const uint8_t*, int, int) { TAVRO_ABSENT("mfUpdateTexture"); return 0; }
int CRender3D::mfUpdateTexture2(STexture*, const uint8_t*, int, int) { TAVRO_ABSENT("mfUpdateTexture2"); return 0; }
void CRender3D::mfBindTexture(STexture*, int) { TAVRO_ABSENT("mfBindTexture"); }
// Returns 0 without a warning, unlike its neighbours.
int CRender3D::mfReserved51(int, int, int, int, int, int) { return 0; }
int CRender3D::mfCreateVideoSurface(int, int, int, int) { TAVRO_ABSENT("mfCreateVideoSurface"); return 0; }
void CRender3D::mfDeleteTexture(STexture*) { TAVRO_ABSENT("mfDeleteTexture"); }
int CRender3D::mfUpdateVideoSurface(const void*, int, int) { TAVRO_ABSENT("mfUpdateVideoSurface"); return 0; }
void CRender3D::mfTouchTextures() { TAVRO_ABSENT("mfTouchTextures"); }
CProcedure* CRender3D::mfProcForName(const char*, int) { TAVRO_ABSENT("mfProcForName"); return nullptr; }
// The result is a null function pointer, which must be tested before it is called.
TfnDrawLayer CRender3D::mfGetDrawFunc(int) { TAVRO_ABSENT("mfGetDrawFunc"); return nullptr; }
void CRender3D::mfBuildDefault() { TAVRO_ABSENT("mfBuildDefault"); }
void CRender3D::mfFreeResources(int) { TAVRO_ABSENT("mfFreeResources"); }
void CRender3D::mfCoronaVisibility(float*, SRenderObject*) { TAVRO_ABSENT("mfCoronaVisibility"); }
void CRender3D::mfSetupView(int) { TAVRO_ABSENT("mfSetupView"); }
int CRender3D::mfProjectBounds(SPortal*, int*, float*) { TAVRO_ABSENT("mfProjectBounds"); return 0; }
void CRender3D::mfDrawLine(SDebugLine*, int) { TAVRO_ABSENT("mfDrawLine"); }
void CRender3D::mfSetMaterial(SLightMaterial*, int) { TAVRO_ABSENT("mfSetMaterial"); }
void CRender3D::mfEnableLighting(int) { TAVRO_ABSENT("mfEnableLighting"); }
void CRender3D::mfPrintTextureStats() { TAVRO_ABSENT("mfPrintTextureStats"); }

// Edit records exist only in edit mode, which the effector compiler brings.
void* CRender3D::mfGetEditRecords() { return nullptr; }
// Silent like mfGetEditRecords, so null is an ordinary answer here and leaves nothing in the log.
void* CRender3D::mfGetEditProcs() { return nullptr; }
