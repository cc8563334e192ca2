// A renderer back-end that draws nothing and records what it is asked to do,
// so tests of the common renderer code see exactly what would be drawn. The
// common code still runs: partial draws and effector rectangles are recorded
// and then queued in the 2D polygon list as the real back-end queues them.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "CoreTest.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "RenderDll/Common/Textures/Texture.h"

// One batch of the render buffer: what it was started with (effector, the
// object set for drawing, the lightmap of the key) and what its elements
// filled.
struct SNullBatch
{
  CEffector* mpEffector = nullptr;
  SRenderObject* mpObject = nullptr;
  int mnLightmap = 0;
  int mnElements = 0;
  int mnVerts = 0;
  int mnIndices = 0;
  uint64_t mnLightMask = 0;
  bool mbEnded = false;
  CREBase* mpDirect = nullptr;  // the element that drew the batch itself
};

// One operation the back-end saw: its name, its name argument and effector
// when it has them, and its numeric arguments in call order (arrays
// flattened, integers as floats).
struct SNullCall
{
  std::string mKind;
  std::string mName;
  CEffector* mpEffector = nullptr;
  std::vector<float> mArgs;
};

class CRender3DNull : public CRender3D
{
public:
  // Made in a zero-filled host block, as the plug-in's export makes the real
  // renderer, with the given screen size. Destroy with mfDestroy(1).
  static CRender3DNull* mfCreate(int width, int height);
  CRender3DNull(int a, int b);

  CRender3D* mfDestroy(int deleteFlag) override;
  CEffector* mfForName(const char* name, int lightmap, int efClass, int createFlags) override;
  int mfDrawEf(CEffector* ef, float x, float y, float width, float height, const float* color) override;
  int mfDrawPartialEf(CEffector* ef, float x, float y, const float* src, const float* color, float scaleX,
                      float scaleY) override;
  // As the real ones: a flush ends by clearing, and clearing empties the
  // 2D polygons too.
  void mfClearItems() override;
  int mfFlushItems(int sort) override;
  // Records the texture (as its table slot) and the unit.
  void mfBindTexture(STexture* tex, int unit) override;
  STexture* mpLastBound = nullptr;
  // Records the texture by name and keeps a copy of the pixels.
  int mfUpdateTexture2(STexture* tex, const uint8_t* pixels, int width, int height) override;
  STexture* mpLastUpdated = nullptr;
  // Only a texture a test added with pixels loads as a procedural one.
  STexture* mfLoadProcTexture(const char* name, int flags, int oldName, int number) override;
  std::vector<uint8_t> mLastPixels;
  // Finds or makes a texture record of the renderer's own by name (case
  // ignored) and records the call. A name no test added gives a record
  // carrying mnMissingFlags, as the texture manager marks what it could not
  // load.
  STexture* mfLoadTexture(const char* name, int flags, int param) override;
  TfnDrawLayer mfGetDrawFunc(int kind) override;
  // Records each text with its flags and the cursor it starts from, then
  // prints it as the real renderer does.
  int mfPrintText(const char* text, int flags, int flush) override;
  struct SPrinted
  {
    std::string mText;
    int mnFlags, mnFlush, mnX, mnY;
  };
  std::vector<SPrinted> mPrinted;
  int mfIsBump() override { return mbBump; }
  int mfIsMultitexture() override { return mbMultitexture; }
  int mfHasCombine4() override { return mnCombine4; }
  int mnCombine4 = 0;
  // A texture that loads, of the given size.
  STexture* mfAddTexture(const char* name, int width = 64, int height = 64);
  // A texture the texture manager could not load (failed and not found).
  STexture* mfMissTexture(const char* name);
  uint32_t mnMissingFlags = 0x20000 | 0x4000;

  // An effector that mfForName gives for `name` (case ignored) from now on;
  // the renderer owns it. A zero image size means no first layer. Names
  // no test added go to the effector system once it has started.
  CEffector* mfAddEffector(const char* name, int id, int imageWidth = 0, int imageHeight = 0,
                           bool hasScript = true);

  // The render buffer: a small one of its own, so elements fill real
  // arrays; each batch is recorded when it starts and completed when it ends.
  void mfRB_Init() override;
  void mfRB_Start(CEffector* ef, SLevelFog* fog) override;
  void mfRB_CheckOverflow(int verts, int tris) override;
  // Limits below the arrays' size, so tests reach them with small elements.
  void mfSetRBLimits(int verts, int tris);
  void mfRB_End() override;
  std::vector<SNullBatch> mBatches;
  // What the buffer held when each batch ended: positions (x, y, z) and
  // texture coordinates (s, t) of every vertex, in order.
  std::vector<float> mFilledPositions;
  std::vector<float> mFilledTexCoords;
  // The view set-up and pictures the pipeline asks for, as calls.
  void mfSetupView(int clip) override;
  // Records kind, size, segment count and flags, then each segment's start
  // and end positions.
  void mfDrawLine(SDebugLine* line, int flags) override;
  // Records the group by its name.
  void mfDrawSunFlares(SFlareGroup* group) override;
  int mfGetTexNumForName(const char* name, int ignored) override;
  int mfDrawPartialPicForNum(int num, const int* dst, const int* src, const float* color, int flags) override;

  // A level's lightmap pages as uploaded (RGBA copies); each gets a texture
  // "$lightmap<n>".
  STexture* mfUploadLightmap(const uint8_t* pixels) override;
  int mfDisplayOverbrightBits() override { return mnDisplayOverbright; }
  int mnDisplayOverbright = 0;
  std::vector<std::vector<uint8_t>> mLightmapPages;

  std::vector<SNullCall> mCalls;
  // The recorded calls of one kind, in order.
  std::vector<SNullCall> mfCallsOf(const char* kind) const;
  // The kinds of every recorded call, in order.
  std::vector<std::string> mfKinds() const;

protected:
  ~CRender3DNull();

private:
  std::deque<CEffector> mEffectors;
  std::deque<STexture> mTextures;
  SRenderBuffer mRB{};
  std::vector<float> mRBPositions;
  std::vector<float> mRBNormals;
  std::vector<uint8_t> mRBColors;
  std::vector<float> mRBTexCoords;
  std::vector<float> mRBLmCoords;
  std::vector<uint32_t> mRBIndices;
  STexture* mfFindTexture(const char* name);
};

// A test with a null renderer of 640 x 480, an effector table of its own
// whose default effector sits in slot 1, and the host's text cursor at 0, 0.
// Everything global is given back afterwards, the 2D polygon storage too.
class CNullRenderTest : public CCoreTest
{
protected:
  static constexpr int kScreenWidth = 640;
  static constexpr int kScreenHeight = 480;
  static constexpr int kDefaultSlot = 1;

  CRender3DNull* mpRender = nullptr;
  CEffector mDefault{};
  std::vector<CEffector*> mTable = std::vector<CEffector*>(kEffectorSlots);

  void SetUp() override;
  void TearDown() override;

private:
  CEffector** mpSavedTable = nullptr;
  CEffector* mpSavedDefault = nullptr;
  CRender3D* mpSavedRenderer = nullptr;
};
