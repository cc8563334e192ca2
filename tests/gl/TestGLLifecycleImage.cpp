// The renderer's resource life on the system's OpenGL: a scene of text, a
// picture and two effector rectangles draws the same pixels after the
// display is closed and opened again (at the same size and another one),
// after a display reset that keeps the effectors, and after a level change;
// and cycle after cycle the host's live bytes come back to one figure.
#include <functional>
#include <set>

#include "GLImageTest.h"
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Models/Model.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "Shared/Basic/Names.h"

namespace
{
constexpr TRGB kYellow = {255, 255, 0};
constexpr TRGB kCyan = {0, 255, 255};
constexpr TRGB kMagenta = {255, 0, 255};
constexpr TRGB kOrange = {255, 128, 0};
constexpr TRGB kGrey = {128, 128, 128};

// Where the scene puts each part (top left corners) and the sizes drawn.
constexpr int kTextX = 100, kTextY = 50;
constexpr int kPicX = 200, kPicY = 100, kPicSize = 32;
constexpr int kPanelX = 300, kPanelY = 200, kPanelSize = 64;
constexpr int kCrateX = 400, kCrateY = 300, kCrateSize = 64;
constexpr int kImageSize = 16;

const std::string kSystemDevice = "Lumex.opengl32";

class CGLLifecycleSystem : public CGLImageTest
{
protected:
  std::string mDevice = kSystemDevice;

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfInstallBlockFont();
    // The picture: left half yellow, right half cyan. The panel (a picture
    // effector): top half magenta, bottom half white. The crate (a model
    // skin, so its texture is no default texture): left orange, right grey.
    mfWriteImage("pic", kImageSize, kImageSize, mfHalves(kYellow, kCyan, true));
    mfWriteImage("panel", kImageSize, kImageSize, mfHalves(kMagenta, kImgWhite, false));
    mfWriteImage("crate", kImageSize, kImageSize, mfHalves(kOrange, kGrey, true));
    mfWriteImage("other", kImageSize, kImageSize, mfHalves(kImgBlack, kImgBlack, true));
    std::ofstream script(std::filesystem::path(mEffectorsDir) / "scene.tes");
    script << ".StartScript\n"
              ".Effector 'Panel' { Layer { Map = panel } }\n"
              ".Effector 'Crate' { Layer { Map = crate } }\n"
              ".Effector 'Other' { Layer { Map = other } }\n"
              ".Effector 'SunFlares' { SunFlares 'Sun' { Flare { Name = flare Location = 1 Scale = 0.5 } }\n"
              "  CurFlare = Sun }\n"
              ".EndScript\n";
  }

  void TearDown() override
  {
    HostVarSet("vid_width", "640");
    HostVarSet("vid_height", "480");
    CGLImageTest::TearDown();
  }

  static std::vector<uint32_t> mfHalves(const TRGB& first, const TRGB& second, bool leftRight)
  {
    std::vector<uint32_t> pixels(size_t(kImageSize) * kImageSize);
    for (int y = 0; y < kImageSize; y++)
      for (int x = 0; x < kImageSize; x++)
        pixels[size_t(y) * kImageSize + x] = ImgArgb((leftRight ? x : y) < kImageSize / 2 ? first : second);
    return pixels;
  }

  CEffector* mfCrate() { return mpGL->mfForName("Crate", -1, eEfSkin, 0); }

  void mfDrawCrate()
  {
    const float white[4] = {1, 1, 1, 1};
    ASSERT_EQ(mpGL->mfDrawEf(mfCrate(), kCrateX, kCrateY, kCrateSize, kCrateSize, white), 1);
    mpGL->mfFlushItems(0);
  }

  // Text, a picture, a picture effector and a model-skin effector over blue,
  // each found by its name as a host would after any change; then the frame
  // read back when `read` is set.
  void mfDrawScene(bool read = true)
  {
    mfClear(kImgBlue);
    mpGL->mfSetFont(0);
    mfPrint("AB", kTextX, kTextY);
    ASSERT_EQ(mpGL->mfDrawPicForName("pic", kPicX, kPicY, kPicSize, kPicSize, 1), 1);
    const float white[4] = {1, 1, 1, 1};
    ASSERT_EQ(mpGL->mfDrawEfForName("Panel", kPanelX, kPanelY, kPanelSize, kPanelSize, white), 1);
    mpGL->mfFlushItems(0);
    mfDrawCrate();
    if (read)
      mfRead();
  }

  std::vector<SImgProbe> mfCrateProbes() const
  {
    const int y = kCrateY + kCrateSize / 2;
    return {
        {kCrateX + kCrateSize / 4, y, kOrange, "crate, left half"},
        {kCrateX + 3 * kCrateSize / 4, y, kGrey, "crate, right half"},
    };
  }

  // The middle of each glyph, half, and quarter of what mfDrawScene draws;
  // blue around them.
  void mfExpectScene()
  {
    const int row = kTextY + kGlyphHeight / 2;
    const int glyphB = kTextX + kGlyphA.mnWidth + 2;  // A's width and the spacing
    const int picRow = kPicY + kPicSize / 2;
    const int panelColumn = kPanelX + kPanelSize / 2;
    std::vector<SImgProbe> probes = {
        {kTextX + kGlyphA.mnWidth / 2, row, kImgRed, "glyph A"},
        {glyphB + kGlyphB.mnWidth / 2, row, kImgGreen, "glyph B"},
        {glyphB + kGlyphB.mnWidth + 4, row, kImgBlue, "after the text"},
        {kPicX + kPicSize / 4, picRow, kYellow, "picture, left half"},
        {kPicX + 3 * kPicSize / 4, picRow, kCyan, "picture, right half"},
        {kPicX - 4, picRow, kImgBlue, "left of the picture"},
        {panelColumn, kPanelY + kPanelSize / 4, kMagenta, "panel, top half"},
        {panelColumn, kPanelY + 3 * kPanelSize / 4, kImgWhite, "panel, bottom half"},
        {panelColumn, kPanelY + kPanelSize + 4, kImgBlue, "below the panel"},
    };
    for (const SImgProbe& probe : mfCrateProbes())
      probes.push_back(probe);
    mfExpectProbes(probes);
  }

  // Ends the frame, closes (keeping resources or not), opens at the size
  // given and begins a frame.
  void mfReopen(int keep, int width = 640, int height = 480)
  {
    mpGL->mfEndFrame();
    mpGL->mfClose(keep);
    HostVarSet("vid_width", std::to_string(width).c_str());
    HostVarSet("vid_height", std::to_string(height).c_str());
    mfOpenFrame();
  }

  // Opens on this fixture's device and begins a frame.
  void mfOpenFrame()
  {
    ASSERT_EQ(mfOpen(mDevice), 1) << mHost.mLog.mfLastFatal();
    mpGL->mfEye = 0;
    mpGL->mfBeginFrame();
    mbFrame = true;
  }

  void mfLevelChange()
  {
    mpGL->mfFreeResources(1);
    mpGL->mfBuildDefault();
  }
};

TEST_F(CGLLifecycleSystem, TheScenesPixelsSurviveReopeningAndALevelChange)
{
  mfOpenFrame();
  mfDrawScene();
  {
    SCOPED_TRACE("first open");
    mfExpectScene();
  }
  struct SStep
  {
    const char* mszWhat;
    std::function<void()> mfnChange;
    int mnWidth;
  };
  const SStep steps[] = {
      {"closed and opened again", [this] { mfReopen(0); }, 640},
      {"opened at another size", [this] { mfReopen(0, 800, 600); }, 800},
      {"a display reset (closed keeping the effectors)", [this] { mfReopen(1, 640, 480); }, 640},
      {"a level change", [this] { mfLevelChange(); }, 640},
      {"a display reset after a level change", [this] { mfReopen(1); }, 640},
  };
  for (const SStep& step : steps)
  {
    SCOPED_TRACE(step.mszWhat);
    step.mfnChange();
    ASSERT_TRUE(mpGL->mbOpened);
    EXPECT_EQ(mpGL->mnWidth, step.mnWidth);
    mfDrawScene();
    mfExpectScene();
  }
}

// The effectors stay through a display reset and every texture that was
// loaded comes back into its own slot under its old OpenGL name, before
// anything else can take the slot; a record that was already free stays free.
TEST_F(CGLLifecycleSystem, ADisplayResetReloadsEveryLoadedTextureIntoItsSlot)
{
  mfOpenFrame();
  mfCrate();
  STexture* other = mpGL->mfForName("Other", -1, eEfSkin, 0)->mLayers[0].mSlots[0].mpTexture;
  ASSERT_TRUE(other && other->mbLoaded);
  mfLevelChange();  // the next level uses the crate again, "other" no more
  CEffector* crate = mfCrate();
  STexture* tex = crate->mLayers[0].mSlots[0].mpTexture;
  ASSERT_TRUE(tex && tex->mbLoaded);
  ASSERT_NE(tex, other);
  ASSERT_FALSE(other->mbLoaded);
  const int number = tex->mnNumber;
  const int glName = tex->mnGLId;

  mfReopen(1);
  EXPECT_EQ(mfCrate(), crate) << "the effector was kept";
  EXPECT_EQ(crate->mLayers[0].mSlots[0].mpTexture, tex);
  EXPECT_EQ(gTextures[number], tex);
  EXPECT_TRUE(tex->mbLoaded);
  EXPECT_EQ(tex->mnGLId, glName);
  EXPECT_FALSE(other->mbLoaded) << "free before the reset, free after it";
  STexture* later = mpGL->mfLoadTexture("later", 0, 0);
  EXPECT_NE(later, tex) << "a texture loaded after the reset takes a slot of its own";

  mfClear(kImgBlue);
  mfDrawCrate();
  mfRead();
  mfExpectProbes(mfCrateProbes());
}

// A cycle is what a game does over and over: change level, draw, close the
// display (keeping the effectors every other time, as a display reset does),
// open it again and draw. After the first two cycles the host's live bytes
// are the same figure after every cycle: a few dozen cycles on the system's
// OpenGL, which draws the scene right at the end, and a few hundred on
// fakegl, where an open costs little.
TEST_F(CGLLifecycleSystem, LiveBytesComeBackToOneFigureCycleAfterCycle)
{
  struct SRun
  {
    const char* mszWhat;
    std::string mDevice;
    int mnCycles;
  };
  const SRun runs[] = {{"the system's OpenGL", kSystemDevice, 20}, {"fakegl", mfFakeDevice(), 300}};
  for (const SRun& run : runs)
  {
    SCOPED_TRACE(run.mszWhat);
    mDevice = run.mDevice;
    mfOpenFrame();
    auto cycle = [this](int i) {
      mfLevelChange();
      mfDrawScene(false);
      mfReopen(i % 2);
      mfDrawScene(false);
      mFake.mfClearCalls();
    };
    cycle(0);
    cycle(1);
    const size_t bytes = mHost.mMemory.mfLiveBytes();
    const size_t blocks = mHost.mMemory.mfLiveBlocks();
    for (int i = 2; i < run.mnCycles && !HasFatalFailure(); i++)
    {
      cycle(i);
      ASSERT_EQ(mHost.mMemory.mfLiveBytes(), bytes) << "after cycle " << i;
      ASSERT_EQ(mHost.mMemory.mfLiveBlocks(), blocks) << "after cycle " << i;
    }
    if (mDevice == kSystemDevice)
    {
      mfDrawScene();
      mfExpectScene();
    }
    mpGL->mfEndFrame();
    mbFrame = false;
    mpGL->mfClose(0);
  }
}

// A model that counts its deletions.
class CCountedModel final : public CModel
{
public:
  int mnDestroyed = 0;
  CModel* mfDestroy(int) override
  {
    mnDestroyed++;
    return this;
  }
  void mfLoadModel() override {}
};

// A level change frees what the level made: models, the world model, every
// effector (the fonts come back, the display being open), the current flare
// group, the host's hit surface; building the defaults makes the system
// effectors again, and with them the flare group.
TEST_F(CGLLifecycleSystem, ALevelChangeLeavesNoModelEffectorOrFlareGroupBehind)
{
  mDevice = mfFakeDevice();
  mfOpenFrame();
  ASSERT_NE(gpCurFlare, nullptr);
  mfCrate();
  CCountedModel model;
  gModels.AddElem(&model);
  mpGL->mPipe.mpWorldModel = &model;
  mHost.mpHitSurface = &model;
  const uint64_t checkpoints = mHost.mMemory.mnCheckpoints;

  mpGL->mfFreeResources(1);
  EXPECT_EQ(model.mnDestroyed, 1);
  EXPECT_EQ(gModels.Num(), 0);
  EXPECT_EQ(mpGL->mPipe.mpWorldModel, nullptr);
  EXPECT_EQ(mHost.mpHitSurface, nullptr);
  EXPECT_EQ(gpCurFlare, nullptr);
  EXPECT_EQ(gpDefaultEffector, nullptr);
  EXPECT_EQ(mHost.mMemory.mnCheckpoints, checkpoints + 1) << "once, as the textures are freed";
  for (int i = 0; i < kEffectorSlots; i++)
  {
    const CEffector* ef = gpEffectors[i];
    EXPECT_TRUE(!ef || std::string(ef->mName).rfind("Font_", 0) == 0) << ef->mName;
  }
  EXPECT_NE(mpGL->mFonts[0].mpEffector, nullptr) << "the fonts were loaded again";

  mpGL->mfBuildDefault();
  EXPECT_NE(gpDefaultEffector, nullptr);
  const TLines startup = mfLines();
  EXPECT_EQ(std::count(startup.begin(), startup.end(), "Construct Effector '<Default>'..."), 1)
      << "the system effectors log their start-up once";
  ASSERT_NE(gpCurFlare, nullptr) << "compiling \"SunFlares\" again makes its group current";
  ASSERT_EQ(gpCurFlare->mnFlares, 1);
  ASSERT_NE(gpCurFlare->mpFlares[0].mpTexture, nullptr);
  EXPECT_TRUE(gpCurFlare->mpFlares[0].mpTexture->mbLoaded);
}

// What the renderer allocated goes back to the host when it is destroyed,
// but for the names it interned: the names table lives as long as the
// plug-in.
TEST_F(CGLLifecycleSystem, DestructionReturnsEverythingButInternedNames)
{
  const uint64_t start = mHost.mMemory.mfSerial();
  mfOpenFrame();
  mfDrawScene();
  mfLevelChange();
  mfDrawScene();
  mpGL->mfEndFrame();
  mbFrame = false;
  mpGL->mfClose(0);
  mpGL->mfDestroy(0);
  mpGL = nullptr;
  EfShutdown();

  std::set<const void*> names = {CName::mNames.mpData, CName::mAvailable.mpData};
  for (int i = 0; i < CName::mNames.Num(); i++)
    names.insert(CName::mNames[i]);
  for (const void* block : mHost.mMemory.mfLiveAfter(start))
    EXPECT_TRUE(names.count(block)) << "a block tagged '" << mHost.mMemory.mfFind(block)->mTag << "' is still live";
}
}  // namespace
