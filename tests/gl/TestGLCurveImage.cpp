// A curved patch of a level drawn through Lumex on the system's OpenGL: a
// bent sheet stands across a long dark hall, lit by a light in front of its
// middle, and is drawn with its lightmap; seen from near and far it is drawn
// with more and fewer columns.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "GLImageTest.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/CRECurve.h"
#include "tools/level/LevelCompile.h"

namespace
{
constexpr TRGB kClear = {0, 0, 255};

// The hall runs along +y; the sheet stands across it near the far end,
// its middle bent 50 units towards the eye (curve y from 1800 to 1750).
constexpr const char* kScene = R"(title curve test
ambient 0.05 0.05 0.05
luxel 32
room hall 0 0 0 512 2048 256 walls=Test/dark floor=Test/dark ceiling=Test/dark
light 256 1600 128 1 1 1 400 0.5
patch Test/arch 3 3
cp 128 1800  32    0   0
cp 256 1700  32   64   0
cp 384 1800  32  128   0
cp 128 1800 128    0  64
cp 256 1700 128   64  64
cp 384 1800 128  128  64
cp 128 1800 224    0 128
cp 256 1700 224   64 128
cp 384 1800 224  128 128
)";

class CGLCurveSystem : public CGLImageTest
{
protected:
  SConsoleVar mSavedCurves{}, mSavedBias{}, mSavedSubdivisions{};

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mSavedCurves = CV_r_Curves;
    mSavedBias = CV_r_CurveLodBias;
    mSavedSubdivisions = CV_r_CurveSubdivisions;
    mfSet(CV_r_CurveLodBias, 150);
    mfSet(CV_r_CurveSubdivisions, 4);
    mfWriteImage("dark", 4, 4, std::vector<uint32_t>(16, ImgArgb(kImgBlack)));
    std::ofstream script(std::filesystem::path(mEffectorsDir) / "curve.tes");
    script << ".StartScript\n"
              ".Effector 'Test/dark' { Layer { Map = dark } }\n"
              ".Effector 'Test/arch' { Params { Cull = None } Layer { Map = $Lightmap } }\n"
              ".EndScript\n";
  }

  void TearDown() override
  {
    for (int i = gModels.Num() - 1; i >= 0; i--)
      if (gModels[i])
        gModels[i]->mfDestroy(1);
    gModels.Free();
    remove((mTexDir + "/curve.tlv").c_str());
    CV_r_Curves = mSavedCurves;
    CV_r_CurveLodBias = mSavedBias;
    CV_r_CurveSubdivisions = mSavedSubdivisions;
    CGLImageTest::TearDown();
  }

  static void mfSet(SConsoleVar& var, int value)
  {
    var.mnValue = value;
    var.mfValue = (float)value;
  }

  CModelBsp* mfLoad()
  {
    level::SScene scene;
    std::map<std::string, std::vector<uint8_t>> members;
    std::string error;
    EXPECT_TRUE(level::ParseScene(kScene, scene, error)) << error;
    EXPECT_TRUE(level::CompileLevel(scene, members, error)) << error;
    EXPECT_TRUE(level::WriteLevelPack(mTexDir + "/curve.tlv", members, error)) << error;
    gHost.mszMapsPath = mTexDir.c_str();
    return static_cast<CModelBsp*>(mpGL->mfLoadModel("curve.tlv", 0));
  }

  // From (256, y, 128) looking down the hall (+y).
  void mfDraw(float y)
  {
    SRenderView view = mfWorldlessView();
    view.mnFlags = kViewRecomputeVis;
    view.mEye[0] = 256, view.mEye[1] = y, view.mEye[2] = 128;
    view.mAngles[1] = 90;
    mfClear(kClear);
    mpGL->mfRenderFrame(&view);
    mfRead();
  }

  // The screen column of world x at depth `ahead` (fov 90: x / depth is
  // the normalised offset).
  int mfColumn(float dx, float ahead) const
  {
    return int((1.0f + dx / ahead) * 0.5f * (float)mpGL->mnWidth);
  }
  int mfMidRow() const { return mpGL->mnHeight / 2; }

  static int Brightness(const TRGB& c) { return c[0] + c[1] + c[2]; }
};

// The sheet shows its lightmap: lit where the wall behind it is dark, and
// brightest in the middle, nearest the light; without r_Curves the wall
// shows through.
TEST_F(CGLCurveSystem, ArchIsDrawnWithItsLightmap)
{
  mfOpenFrame();
  ASSERT_NE(mfLoad(), nullptr) << mHost.mLog.mfLastFatal();
  mfSet(CV_r_Curves, 1);
  mfDraw(1450);
  // The middle lies 300 ahead; 100 to the side the curve is at about 1760.
  const TRGB middle = mfAt(mfColumn(0, 300), mfMidRow());
  const TRGB side = mfAt(mfColumn(-110, 315), mfMidRow());
  EXPECT_GT(Brightness(middle), 150) << "lit";
  EXPECT_GT(Brightness(middle), Brightness(side) + 20) << "brighter nearer the light";
  EXPECT_GT(Brightness(side), 30) << "the side is still the sheet";
  EXPECT_EQ(middle[0], middle[1]) << "a white light";
  mfSet(CV_r_Curves, 0);
  mfDraw(1450);
  EXPECT_TRUE(mfNear(mfColumn(0, 300), mfMidRow(), kImgBlack)) << "the dark wall behind";
}

// Near, the detail sphere is close enough for every column; from the hall's
// other end only the columns whose error the distance still allows.
TEST_F(CGLCurveSystem, DetailChangesWithDistance)
{
  mfOpenFrame();
  ASSERT_NE(mfLoad(), nullptr) << mHost.mLog.mfLastFatal();
  mfSet(CV_r_Curves, 1);
  mfDraw(1450);
  const int nearVerts = gCurveStats.mnVerts;
  EXPECT_EQ(gCurveStats.mnFills, 1);
  EXPECT_EQ(mpGL->mRBStats.mnCurveVerts, nearVerts) << "what the viewer prints";
  mfDraw(100);
  const int farVerts = gCurveStats.mnVerts;
  EXPECT_EQ(gCurveStats.mnFills, 1);
  EXPECT_EQ(nearVerts, 9 * 2) << "every column of the finest mesh, its two rows";
  EXPECT_EQ(farVerts, 5 * 2) << "the finest columns left out";
  EXPECT_GT(Brightness(mfAt(mfColumn(0, 1650), mfMidRow())), 100) << "still drawn, lit, from afar";
}
}  // namespace
