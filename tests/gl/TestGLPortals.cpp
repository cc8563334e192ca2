// A portal's screen bounds from feedback mode, and the states a portal's
// view is drawn in, against fakegl: the feedback the driver hands back
// bounds the portal, an overflowing buffer falls back to the view's scissor
// rectangle, and the view behind the portal gets its own depth slice, the
// portal's rectangle and the clip plane, which the cover drawn after it
// leaves behind.
#include <algorithm>

#include "GLRBTest.h"
#include "RenderDll/Common/Renderer/RenderPortals.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"

namespace
{
using TLines = std::vector<std::string>;

class CGLPortalTest : public CGLRBTest
{
protected:
  CREFlatSurf mFace;
  SPortal mPortal{};

  void SetUp() override
  {
    CGLRBTest::SetUp();
    // A mirror on the plane x = 100, facing the eye at the origin.
    for (const float y : {-50.0f, 50.0f})
      for (const float z : {-50.0f, 50.0f})
      {
        SLevelVertex v{};
        v.mPos[0] = 100, v.mPos[1] = y, v.mPos[2] = z;
        mFace.mVerts.AddElem(v);
      }
    for (int i : {0, 1, 3, 0, 3, 2})
      mFace.mIndices.AddElem(i);
    mFace.mPlane.mNormal = {-1, 0, 0};
    mFace.mPlane.mfDist = -100;
    mFace.mpEffector = &mEffector.mEf;
    mEffector.mEf.mnSort = eS_Portal;
    mEffector[0].mPortalState = kStateDepthWrite | 0x21;  // ONE, ONE over the view
    mPortal.mPlane = mFace.mPlane;
    mPortal.mnObject = -1;
    mPortal.mnSurfaces = 1;
    mPortal.mpSurfaces[0] = &mFace;

    SRenderView view{};
    view.mnWidth = 640;
    view.mnHeight = 480;
    view.mfFovX = 90;
    view.mfFovY = 73.74f;
    view.mnFlags = kViewNoWorld;
    mpGL->mPipe.mHostView = view;
    mpGL->mfBuildView(view);
    mpGL->mbViewSetThisFrame = 1;
    mFake.mfClearCalls();
  }

  // Where each of `lines` is first met, in order; -1 for one not met after
  // the one before.
  static std::vector<int> InOrder(const TLines& calls, const TLines& lines)
  {
    std::vector<int> at;
    auto from = calls.begin();
    for (const std::string& line : lines)
    {
      from = std::find(from, calls.end(), line);
      at.push_back(from == calls.end() ? -1 : int(from - calls.begin()));
      if (from != calls.end())
        ++from;
    }
    return at;
  }
};

TEST_F(CGLPortalTest, BoundsComeFromTheFeedback)
{
  const struct
  {
    const char* mszFeedback;
    int mnResult;
    int mRect[4];
  } kCases[] = {
      // A polygon token (0x703), three window vertices x, y, depth.
      {"1795 3  10.4 0.0005 0.5  200.2 30 0.5  50 300.7 0.5", 1, {10, 0, 191, 301}},
      {"1795 3  0.0009 12 0.5  7.5 12 0.5  7.5 40 0.5", 1, {0, 12, 8, 28}},
      {"", 0, {}},  // no vertices: the rectangle is left alone
      // More than the buffer holds: the whole view may show the portal.
      {"overflow", 1, {0, 0, 640, 480}},
  };
  for (const auto& c : kCases)
  {
    ASSERT_TRUE(mFake.mfConfigure("feedback", c.mszFeedback)) << c.mszFeedback;
    int rect[4] = {};
    float bounds[4];
    EXPECT_EQ(mpGL->mfProjectBounds(&mPortal, rect, bounds), c.mnResult) << c.mszFeedback;
    EXPECT_EQ(std::vector<int>(rect, rect + 4), std::vector<int>(c.mRect, c.mRect + 4)) << c.mszFeedback;
  }
  // The surfaces reach the driver as triangles between the mode changes.
  const TLines calls = mfTakeCalls();
  const std::vector<int> at = InOrder(calls, {"glFeedbackBuffer (9216, 0x601, MEM)", "glRenderMode (0x1c01)",
                                              "glBegin (0x4)", "glVertex3fv (MEM)", "glEnd ()",
                                              "glRenderMode (0x1c00)"});
  EXPECT_EQ(std::count(at.begin(), at.end(), -1), 0) << ::testing::PrintToString(calls);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "glVertex3fv (MEM)"), 4 * 6);
}

// The portal's view: its depth slice, its rectangle and the clip plane on;
// then the cover over it in the near half without the clip plane, and the
// view as it was.
TEST_F(CGLPortalTest, PortalViewGetsItsSliceRectangleAndClipPlane)
{
  ASSERT_TRUE(mFake.mfConfigure("feedback", "1795 3  100 50 0.5  540 50 0.5  540 400 0.5"));
  mpGL->mPipe.mnPortalViews = mpGL->mPipe.mnPortalIndex = 1;
  mpGL->mView.mnPortalViews = 1;
  SViewState saved = mpGL->mView;
  ASSERT_EQ(mpGL->mfRenderWarpZone(&mPortal, &saved), 1);
  const TLines calls = mfTakeCalls();
  const std::vector<int> at =
      InOrder(calls, {"glRenderMode (0x1c00)", "glScissor (100, 50, 440, 350)", "glDepthRange (0.5, 1)",
                      "glClipPlane (0x3000, MEM)", "glEnable (0x3000)", "glScissor (0, 0, 640, 480)",
                      "glDepthRange (0, 0.5)", "glDisable (0x3000)", "glDrawElements (0x4, 6, 0x1405, MEM)"});
  EXPECT_EQ(std::count(at.begin(), at.end(), -1), 0) << ::testing::PrintToString(calls);
  EXPECT_EQ(mpGL->mPipe.mnPortalIndex, 0) << "counted down";
  EXPECT_EQ(mpGL->mView.mbPortal, 0) << "the view as it was";
  EXPECT_EQ(mpGL->mView.mbMirror, 0);

  // A portal whose surfaces show nowhere draws no view.
  ASSERT_TRUE(mFake.mfConfigure("feedback", ""));
  EXPECT_EQ(mpGL->mfRenderWarpZone(&mPortal, &saved), 0);
  mPortal.mnSurfaces = 0;
  EXPECT_EQ(mpGL->mfRenderWarpZone(&mPortal, &saved), 0);
}
}  // namespace
