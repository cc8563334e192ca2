// A procedural tree drawn through Lumex into the system's OpenGL: a stem of
// the bark effector's picture with a leaf of the leaves effector's picture
// on top, the same whether its geometry is replayed from a display list or
// submitted each frame, and the same after a display reset that made the
// context anew.
#include <fstream>

#include "GLImageTest.h"
#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/ProcTree/ProcTree.h"
#include "RenderDll/Lumex_dll/GLVars.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
// A straight stem (balance 0) of ten unit segments, radius 0.3, and one
// leaf of size 1 on top, all ten times bigger. The siblings of the stem
// are leaves of no size.
const char* const kScript =
    ".StartScript\n"
    ".Effector 'Bark' { Params { Cull = None } Layer { Map = bark } }\n"
    ".Effector 'Leaves' { Params { Cull = None } Layer { Map = leaves } }\n"
    ".Effector 'Oak' { ClientEffect 'Tree' { EfBark = Bark EfLeaves = Leaves Balance = 0 Fullness = 0\n"
    "  TreeDepth = 10 BranchSize = 0.3 LeafSize = 1 Spread = 1 Scale = 10 } }\n"
    ".EndScript\n";

class CGLTreeSystem : public CGLImageTest
{
protected:
  SRenderObject mObject{};
  SRenderObject* mpObjects[1] = {&mObject};
  SRenderView mView{};
  CEffector* mpOak = nullptr;

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfWriteImage("bark", 4, 4, std::vector<uint32_t>(16, ImgArgb(kImgGreen)));
    mfWriteImage("leaves", 4, 4, std::vector<uint32_t>(16, ImgArgb(kImgRed)));
    std::ofstream(std::filesystem::path(mEffectorsDir) / "trees.tes") << kScript;
    mfOpenFrame();
    mpOak = mpGL->mfForName("Oak", -1, eEfWorldEffect, 0);
    ASSERT_NE(mpOak, nullptr);
    ASSERT_NE(dynamic_cast<CProcTree*>(mpOak->mpClientEffect), nullptr);
    // The foot of the tree 100 units ahead and 80 below the eye: the stem
    // rises through the middle of the view, the leaf spans 20-40 units up.
    mObject.mOrigin[0] = 100.0f;
    mObject.mOrigin[2] = -80.0f;
    for (int a = 0; a < 3; a++)
      mObject.mAxes[a][a] = 1.0f;
    mObject.mpEffector = mpOak;
    mView = mfWorldlessView();
    mView.mnObjects = 1;
    mView.mpObjects = mpObjects;
  }

  CProcTree* mfTree() const { return static_cast<CProcTree*>(mpOak->mpClientEffect); }

  void mfRenderAndRead()
  {
    mfClear(kImgBlue);
    mpGL->mfRenderFrame(&mView);
    mfRead();
  }

  // At 100 units 3.2 pixels a unit: the stem (3 units round) at the
  // centre column, the leaf from row 112 to 176 and 32 pixels each way.
  void mfExpectTree()
  {
    mfExpectProbes({{320, 240, kImgGreen, "the stem at eye height"},
                    {320, 400, kImgGreen, "the stem lower down"},
                    {320 + 20, 240, kImgBlue, "beside the stem"},
                    {320, 150, kImgRed, "the leaf"},
                    {300, 120, kImgRed, "the leaf's upper left"},
                    {320 + 45, 150, kImgBlue, "beside the leaf"},
                    {320, 90, kImgBlue, "above the leaf"}});
  }
};

TEST_F(CGLTreeSystem, StemAndLeafAreDrawnWithTheirEffectors)
{
  for (float prebuild : {1.0f, 0.0f})
  {
    SCOPED_TRACE(prebuild ? "from the display list" : "from the arrays");
    const SConsoleVar saved = CV_gl_PreBuildGeometry;
    CV_gl_PreBuildGeometry.mfValue = prebuild;
    CV_gl_PreBuildGeometry.mnValue = int(prebuild);
    mfRenderAndRead();
    CV_gl_PreBuildGeometry = saved;
    mfExpectTree();
    if (prebuild != 0.0f)
    {
      EXPECT_NE(mfTree()->mpBranches->mnPrebuilt, 0u);
    }
  }
}

// The effectors (and their trees) outlive a display reset, their display
// lists do not: the tree is compiled again in the new context.
TEST_F(CGLTreeSystem, ADisplayResetCompilesTheTreeAgain)
{
  mfRenderAndRead();
  mfExpectTree();
  const int before = gnGLContext;
  mpGL->mfEndFrame();
  mpGL->mfClose(1);
  mfOpenFrame();
  ASSERT_NE(gnGLContext, before);
  ASSERT_EQ(mpGL->mfForName("Oak", -1, eEfWorldEffect, 0), mpOak);
  mfRenderAndRead();
  mfExpectTree();
  EXPECT_EQ(mfTree()->mpBranches->mnPrebuiltContext, gnGLContext);
  EXPECT_EQ(mfTree()->mpLeaves->mnPrebuiltContext, gnGLContext);
}

// r_Trees 0 hides the tree.
TEST_F(CGLTreeSystem, TreesCanBeSwitchedOff)
{
  const SConsoleVar saved = CV_r_Trees;
  CV_r_Trees.mnValue = 0;
  CV_r_Trees.mfValue = 0;
  mfRenderAndRead();
  CV_r_Trees = saved;
  mfExpectProbes({{320, 240, kImgBlue, "no stem"}, {320, 150, kImgBlue, "no leaf"}});
}
}  // namespace
