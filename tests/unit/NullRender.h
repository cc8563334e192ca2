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

  // An effector that mfForName gives for `name` (case ignored) from now on;
  // the renderer owns it. A zero image size means no first layer.
  CEffector* mfAddEffector(const char* name, int id, int imageWidth = 0, int imageHeight = 0,
                           bool hasScript = true);

  std::vector<SNullCall> mCalls;
  // The recorded calls of one kind, in order.
  std::vector<SNullCall> mfCallsOf(const char* kind) const;
  // The kinds of every recorded call, in order.
  std::vector<std::string> mfKinds() const;

protected:
  ~CRender3DNull();

private:
  std::deque<CEffector> mEffectors;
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
