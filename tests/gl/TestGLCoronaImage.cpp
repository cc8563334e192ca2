// Corona visibility on the system's OpenGL: the depth under a corona's
// centre decides whether it is seen, and the fade follows the view's time
// (the tests set it as a stub clock).
#include "GLImageTest.h"
#include "RenderDll/Common/Renderer/RenderVars.h"

namespace
{
class CGLCoronaSystem : public CGLImageTest
{
protected:
  SRenderObject mCorona{};

  // A frame of the worldless view (eye at the origin looking down +x) for
  // the view's matrices; then the depth buffer holds `depth` everywhere, or
  // that of a surface `distance` ahead.
  void mfViewWithDepth(float depth, float distance = 0.0f)
  {
    SRenderView view = mfWorldlessView();
    mfClear(kImgBlack);
    mpGL->mfRenderFrame(&view);
    gGL.glClearDepth(distance > 0.0f ? mfDepthAt(distance) : depth);
    mpGL->mfClearScreen(0, 0, 0, 1, 2);
    gGL.glClearDepth(1.0);
  }

  // The window depth of a surface `distance` in front of the eye.
  float mfDepthAt(float distance) const
  {
    const float* p = mpGL->mView.mProjMatrix;
    const float ndc = (p[14] - p[10] * distance) / distance;
    return (ndc + 1.0f) * 0.5f;
  }

  float mfFadeAt(float time, float x, float y, float z)
  {
    mpGL->mPipe.mHostView.mfTime = time;
    mCorona.mOrigin[0] = x, mCorona.mOrigin[1] = y, mCorona.mOrigin[2] = z;
    float color[4] = {1, 1, 1, 1};
    mpGL->mfCoronaVisibility(color, &mCorona);
    return color[3];
  }
};

TEST_F(CGLCoronaSystem, AHiddenCoronaFadesOutInAnEighthOfASecondAndBackIn)
{
  mfOpenFrame();
  mfViewWithDepth(1.0f);
  // Nothing in front: seen from its first frame, it fades in.
  EXPECT_NEAR(mfFadeAt(10.0f, 200, 0, 0), 0.008f, 1e-4f);
  EXPECT_FLOAT_EQ(mfFadeAt(10.2f, 200, 0, 0), 1.0f);
  // A surface in front of it: 1 to 0 in 1 / r_CoronaFade (8) seconds.
  mfViewWithDepth(0.0f);
  const struct
  {
    float mfTime, mfFade;
  } kFadeOut[] = {{11.0f, 0.992f}, {11.0615f, 0.5f}, {11.124f, 0.0f}, {12.0f, 0.0f}};
  for (const auto& step : kFadeOut)
    EXPECT_NEAR(mfFadeAt(step.mfTime, 200, 0, 0), step.mfFade, 1e-3f) << step.mfTime;
  mfViewWithDepth(1.0f);
  EXPECT_NEAR(mfFadeAt(13.0f, 200, 0, 0), 0.008f, 1e-4f);
  EXPECT_NEAR(mfFadeAt(13.0615f, 200, 0, 0), 0.5f, 1e-3f);
}

TEST_F(CGLCoronaSystem, OnlyASurfaceWellInFrontHidesItAndOffWindowPointsAreHidden)
{
  mfOpenFrame();
  struct SCase
  {
    const char* mszWhat;
    float mPos[3];
    float mfSurface;  // distance of the surface under the corona, 0 for none
    bool mbSeen;
  };
  const SCase kCases[] = {
      {"a surface 20 units in front", {200, 0, 0}, 180, true},
      {"30 units in front", {200, 0, 0}, 170, false},
      {"a surface behind it", {200, 0, 0}, 400, true},
      {"far in front", {200, 0, 0}, 50, false},
      // The depth is never read off the window, nor behind the eye.
      {"left of the window", {100, 150, 0}, 0, false},
      {"above the window", {100, 0, 90}, 0, false},
      {"behind the eye", {-200, 0, 0}, 0, false},
      {"low in the window", {100, 0, -60}, 0, true},
  };
  float time = 20.0f;
  for (const SCase& c : kCases)
  {
    mfViewWithDepth(1.0f, c.mfSurface);
    // A visible one is faded in fully, a hidden one stays out, half a
    // second on.
    mfFadeAt(time, c.mPos[0], c.mPos[1], c.mPos[2]);
    EXPECT_FLOAT_EQ(mfFadeAt(time + 0.5f, c.mPos[0], c.mPos[1], c.mPos[2]), c.mbSeen ? 1.0f : 0.0f) << c.mszWhat;
    time += 1.0f;
  }
}
}  // namespace
