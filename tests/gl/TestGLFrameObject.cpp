// The OpenGL calls of the frame pipeline: the view's viewport and projection,
// and the depth range each object's items are drawn in.
#include "GLRendererTest.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
using TLines = std::vector<std::string>;

class CGLFrameObjectTest : public CGLRendererTest
{
protected:
  void SetUp() override
  {
    CGLRendererTest::SetUp();
    SViewState& view = mpGL->mView;
    const int viewport[4] = {40, 50, 560, 400};
    for (int i = 0; i < 4; i++)
      view.mViewport[i] = viewport[i];
    mFake.mfClearCalls();
  }
};

TEST_F(CGLFrameObjectTest, ProjectionLoadsTheViewportAndTheViewsMatrix)
{
  mpGL->mfSetProjection();
  EXPECT_EQ(mfTakeCalls(), (TLines{"glViewport (40, 50, 560, 400)", "glMatrixMode (0x1701)",
                                   "glLoadMatrixf (MEM)", "glMatrixMode (0x1700)"}));
}

// View models take the near 30% of the view's slice; the world and other
// objects the whole slice.
TEST_F(CGLFrameObjectTest, ViewModelsAreDrawnInTheNearPartOfTheDepthRange)
{
  struct SCase
  {
    int mnFlags;
    bool mbWorld;
    int mnPortalViews;
    const char* mszRange;
  } cases[] = {
      {0, true, 0, "glDepthRange (0, 1)"},
      {0, false, 0, "glDepthRange (0, 1)"},
      {kObjViewModel, false, 0, "glDepthRange (0, 0.3)"},
      {kObjViewModel, false, 2, "glDepthRange (0, 0.15)"},
      {0, false, 2, "glDepthRange (0, 0.5)"},
  };
  for (const SCase& c : cases)
  {
    SRenderObject object{};
    object.mnFlags = c.mnFlags;
    mpGL->mView.mnPortalViews = c.mnPortalViews;
    mpGL->mfSetObjectMatrix(c.mbWorld ? nullptr : &object);
    EXPECT_EQ(mfTakeCalls(), (TLines{c.mszRange, "glLoadMatrixf (MEM)"})) << c.mnFlags << " " << c.mbWorld;
  }
}
}  // namespace
