// The common renderer: the host's only handle on the plug-in. The order of
// the virtual operations is a binary contract with the host; slot 11 is an
// ordinary operation (a virtual destructor would take two slots), and the
// real destructor is not virtual.
#pragma once

#include <cstdint>

class CModel;
struct SRenderView;
struct SFont;
struct SFogParams;

// What the renderer reports as its kind before a back-end constructs it.
inline constexpr int kRendererKindNone = 2;
extern int gRendererKind;
// 1 when colours read from scripts are stored with red and blue exchanged.
extern int gColorsBGR;

class CRender3D
{
public:
  CRender3D(int a, int b);

  virtual void mfCalcFrustum(SRenderView* view);                                          // 0
  virtual char** mfSplitText(const char* text, int font, int* maxWidth);                  // 1
  virtual int mfPrintText(const char* text, int flags, int flush);                        // 2
  virtual char** mfMeasureText(const char* text, int font, int* width, int* height);      // 3
  virtual int mfPrintChar(int ch, int x, int y, const float* color);                      // 4
  virtual int mfSetFont(int index);                                                       // 5
  virtual int mfGetFont();                                                                // 6
  virtual SFont* mfGetFontInfo();                                                         // 7
  virtual int mfGetCharSize(int ch, int* width, int* height);                             // 8
  virtual int mfGetCharWidth(int ch);                                                     // 9
  virtual int mfGetCharHeight(int ch);                                                    // 10
  virtual CRender3D* mfDestroy(int deleteFlag) = 0;                                       // 11
  virtual int mfOpen(const char* deviceName);                                             // 12
  virtual void mfClose(int keep);                                                         // 13
  virtual int mfGetRendererKind();                                                        // 14
  virtual void mfLock(int frame, float eye, float time);                                  // 15
  virtual void mfUnLock();                                                                // 16
  virtual void mfSetFog(SFogParams* fog);                                                 // 17
  virtual void mfRB_Init();                                                               // 18
  virtual void mfRenderFrame(SRenderView* view);                                          // 19
  virtual CModel* mfLoadModel(const char* name, int flag);                                // 20

  int mnWidth;
  int mnHeight;
  int mbOpened;

protected:
  ~CRender3D();
  // Says once per operation that a later part of the renderer provides it.
  void mfNotAvailable(const char* operation);
};

extern CRender3D* gRenderer;
