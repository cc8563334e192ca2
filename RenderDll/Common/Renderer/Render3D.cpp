#include "RenderDll/Common/Renderer/Render3D.h"

#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Package/HostServices.h"

CRender3D* gRenderer;
int gRendererKind = kRendererKindNone;
int gColorsBGR;

CRender3D::CRender3D(int a, int b)
{
}

CRender3D::~CRender3D()
{
}

void CRender3D::mfNotAvailable(const char* operation)
{
  HostLog(eLogWarning, "%s is not available in this build\n", operation);
}

void CRender3D::mfCalcFrustum(SRenderView*) { mfNotAvailable("mfCalcFrustum"); }
char** CRender3D::mfSplitText(const char*, int, int*) { mfNotAvailable("mfSplitText"); return nullptr; }
int CRender3D::mfPrintText(const char*, int, int) { mfNotAvailable("mfPrintText"); return 0; }
char** CRender3D::mfMeasureText(const char*, int, int*, int*) { mfNotAvailable("mfMeasureText"); return nullptr; }
int CRender3D::mfPrintChar(int, int, int, const float*) { mfNotAvailable("mfPrintChar"); return 0; }
int CRender3D::mfSetFont(int) { mfNotAvailable("mfSetFont"); return 0; }
int CRender3D::mfGetFont() { mfNotAvailable("mfGetFont"); return 0; }
SFont* CRender3D::mfGetFontInfo() { mfNotAvailable("mfGetFontInfo"); return nullptr; }
int CRender3D::mfGetCharSize(int, int*, int*) { mfNotAvailable("mfGetCharSize"); return 0; }
int CRender3D::mfGetCharWidth(int) { mfNotAvailable("mfGetCharWidth"); return 0; }
int CRender3D::mfGetCharHeight(int) { mfNotAvailable("mfGetCharHeight"); return 0; }
int CRender3D::mfOpen(const char*) { mfNotAvailable("mfOpen"); return 0; }
void CRender3D::mfClose(int) { mfNotAvailable("mfClose"); }
void CRender3D::mfLock(int, float, float) { mfNotAvailable("mfLock"); }
void CRender3D::mfUnLock() { mfNotAvailable("mfUnLock"); }
void CRender3D::mfSetFog(SFogParams*) { mfNotAvailable("mfSetFog"); }
void CRender3D::mfRB_Init() { mfNotAvailable("mfRB_Init"); }
void CRender3D::mfRenderFrame(SRenderView*) { mfNotAvailable("mfRenderFrame"); }

int CRender3D::mfGetRendererKind()
{
  return gRendererKind;
}

CModel* CRender3D::mfLoadModel(const char* name, int flag)
{
  TGUARD("CRender3D::mfLoadModel")
  return ModelForName(name, !flag);
  TUNGUARD
}
