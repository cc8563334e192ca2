// The render status report as the host asks for it: nothing until the frame
// rate is known, then the page the host's variable chooses, the effector the
// host's trace hit and the eye's leaf, stacked upwards from the bottom left.
#include <regex>
#include <string>
#include <vector>

#include "PipelineTest.h"
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"

namespace
{
class CRenderStatus : public CPipelineTest
{
protected:
  void SetUp() override
  {
    CPipelineTest::SetUp();
    mpVar = mHost.mConsole.mfFind("scr_printrenderstatus");
    ASSERT_NE(mpVar, nullptr);
  }

  void mfSetPage(int value) { mHost.mConsole.mfSet("scr_printrenderstatus", std::to_string(value).c_str()); }

  // The texts of the report once the rate is known (ten calls print nothing).
  std::vector<std::string> mfReport()
  {
    for (int i = 0; i < 10; i++)
      mpRender->mfPrintRenderStatus(&mView);
    EXPECT_TRUE(mpRender->mPrinted.empty()) << "printed before a frame time existed";
    return mfReportAgain();
  }

  std::vector<std::string> mfReportAgain()
  {
    mpRender->mPrinted.clear();
    mpRender->mfPrintRenderStatus(&mView);
    std::vector<std::string> texts;
    for (const auto& printed : mpRender->mPrinted)
      texts.push_back(printed.mText);
    return texts;
  }

  SConsoleVar* mpVar = nullptr;
};

// Where the lines land on the screen is the image test's part.
TEST_F(CRenderStatus, CountersPrintUpwardsFromTheBottomLeftAndTheCursorIsGivenBack)
{
  mfSetPage(1);
  mpRender->mRBStats = {7, 3, 40, 60, 180, 0, 0, 0};
  mpRender->mfSetFont(2);
  mHost.mnTextX = 123;
  mHost.mnTextY = 45;
  std::vector<std::string> texts = mfReport();
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_TRUE(std::regex_match(texts[0], std::regex("Game fps: [0-9]+\\.[0-9]{6}\n"))) << texts[0];
  EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()),
            (std::vector<std::string>{"Render Elements: 7\n", "Render Effectors: 3\n", "Render vertexes: 40\n",
                                      "Render triangles: 60\n", "Render triangles by pass: 20\n",
                                      "\nGeneral status info:\n", "Leaf Occlude: -1\n"}));
  const auto& printed = mpRender->mPrinted;
  EXPECT_EQ(printed[0].mnY, mpRender->mnHeight) << "the first line starts at the bottom";
  for (size_t i = 0; i < printed.size(); i++)
  {
    EXPECT_EQ(printed[i].mnX, 4) << i;
    EXPECT_EQ(printed[i].mnFlags, 3) << i;
    EXPECT_EQ(printed[i].mnFlush, 1) << i;
  }
  EXPECT_EQ(mpRender->mfGetFont(), 2);
  EXPECT_EQ(mHost.mnTextX, 123);
  EXPECT_EQ(mHost.mnTextY, 45);
}

// Each value from 2 to 8 prints one kind's page, whose heading comes last.
TEST_F(CRenderStatus, EachValueChoosesItsPage)
{
  const struct
  {
    int mnValue;
    const char* mszHeading;
  } pages[] = {{2, "\nPolys status info:\n"},
               {3, "\nCurves status info:\n"},
               {4, "\nModel status info:\n"},
               {5, "\nClient Polygons status info:\n"},
               {6, "\nBlended Polygons status info:\n"},
               {7, "\nParticles status info:\n"},
               {8, "\nTriMeshs status info:\n"}};
  mfSetPage(0);
  mfReport();
  for (const auto& page : pages)
  {
    mfSetPage(page.mnValue);
    std::vector<std::string> texts = mfReportAgain();
    ASSERT_GE(texts.size(), 3u) << page.mnValue;
    EXPECT_EQ(texts[texts.size() - 2], page.mszHeading) << page.mnValue;
    EXPECT_EQ(texts[1], "Num Indices: 0\n") << page.mnValue;
  }
  gWorldSurfStats.mnFlatVisible = 5;
  mfSetPage(2);
  EXPECT_EQ(mfReportAgain()[5], "Num Rend Polys: 5\n");
}

// The host's hit surface names its effector in its twelfth word; the
// material is the effector's light material.
TEST_F(CRenderStatus, HitEffectorAndItsMaterial)
{
  mfSetPage(1);
  mfReport();
  SHitSurface hit{};
  hit.mszName = "textures/floor";
  mHost.mpHitSurface = &hit;
  EXPECT_EQ(mfReportAgain().size(), 8u) << "no effector, no line";
  hit.mpEffector = &mOpaque;
  std::vector<std::string> texts = mfReportAgain();
  ASSERT_EQ(texts.size(), 9u);
  EXPECT_EQ(texts[7], std::string("Hit Effector: ") + mOpaque.mName + ",     Material: NULL\n\n");
  SLightMaterial* material = SLightMaterial::mfAdd("stone");
  ASSERT_NE(material, nullptr);
  mOpaque.mpLightMaterial = material;
  EXPECT_EQ(mfReportAgain()[7], std::string("Hit Effector: ") + mOpaque.mName + ",     Material: stone\n\n");
  mOpaque.mpLightMaterial = nullptr;
  mHost.mpHitSurface = nullptr;
}

// Without the host's variable the report prints nothing at all.
TEST_F(CRenderStatus, NothingWithoutTheHostVariable)
{
  mHost.mConsole.mfUnregister(mpVar);
  for (int i = 0; i < 30; i++)
    mpRender->mfPrintRenderStatus(&mView);
  EXPECT_TRUE(mpRender->mPrinted.empty());
  mHost.mConsole.mfRegister(mpVar);
}
}  // namespace
