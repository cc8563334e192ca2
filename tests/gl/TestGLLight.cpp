// Lightmap upload and update, and the stencil-shadow switches, against
// fakegl.
#include "GLRBTest.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLLight.h"
#include "RenderDll/Lumex_dll/GLShadows.h"

namespace
{
using TLines = std::vector<std::string>;

using CGLLightTest = CGLRBTest;

TEST_F(CGLLightTest, UploadsTakeNamesInTurnUpToTheLimit)
{
  CLightOGL& lights = *mpGL->mpLights;
  std::vector<uint8_t> pixels(kLightmapSize * kLightmapSize * 4, 100);
  STexture* first = lights.mfUploadBlock(pixels.data());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->mnGLId, 4352);
  EXPECT_EQ(first->mnLightmap, 0);
  EXPECT_EQ(mfCallsNamed({"glBindTexture", "glTexImage2D"}),
            (TLines{"glBindTexture (0xde1, 0x1100)", "glTexImage2D (0xde1, 0, 3, 128, 128, 0, 0x1908, 0x1401, MEM)"}));
  lights.mnUploaded = kLightmapMax;
  EXPECT_THROW(lights.mfUploadBlock(pixels.data()), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "CLightOGL::mfUploadBlock() - MAX_LIGHTSURFS exceeded\n");
  lights.mfResetBlocks();
  EXPECT_EQ(lights.mnNextName, 4352);
  EXPECT_EQ(lights.mnUploaded, 0);
}

// Samples of w x h texels, each (r, g, b) = (value, value / 2, 0).
std::vector<uint8_t> Samples(int width, int height, uint8_t value)
{
  std::vector<uint8_t> samples;
  for (int i = 0; i < width * height; i++)
    samples.insert(samples.end(), {value, uint8_t(value / 2), 0});
  return samples;
}

struct SClipCase
{
  const char* mszWhat;
  int mnX, mnY, mnWidth, mnHeight;
  bool mbChanged;
  SLightRect mRect;
};

TEST(GLLightmapUpdate, RectanglesAreClippedToTheLightmap)
{
  const SClipCase kCases[] = {
      {"inside", 10, 20, 4, 2, true, {10, 20, 4, 2}},
      {"past the right and bottom", 120, 124, 16, 16, true, {120, 124, 8, 4}},
      {"before the left and top", -4, -2, 8, 8, true, {0, 0, 4, 6}},
      {"outside", 128, 0, 4, 4, false, {}},
      {"negative size", 10, 10, -4, 4, false, {}},
  };
  for (const SClipCase& c : kCases)
  {
    const SLightChange change = {{1, 1, 1}, c.mnX, c.mnY, c.mnWidth, c.mnHeight, nullptr, nullptr};
    SLightRect rect{};
    EXPECT_EQ(CLightOGL::mfChangedRect(&change, rect), c.mbChanged) << c.mszWhat;
    if (c.mbChanged)
    {
      EXPECT_EQ((std::vector<int>{rect.mnX, rect.mnY, rect.mnWidth, rect.mnHeight}),
                (std::vector<int>{c.mRect.mnX, c.mRect.mnY, c.mRect.mnWidth, c.mRect.mnHeight}))
          << c.mszWhat;
    }
  }
}

TEST(GLLightmapUpdate, ChangesAddToTheStoredTexelsAndSaturateByHue)
{
  std::vector<uint8_t> stored(kLightmapSize * kLightmapSize * 4, 0);
  for (size_t i = 0; i < stored.size(); i += 4)
    stored[i] = 200;
  // Hangs over the top-left corner by 2 texels each way: its samples start
  // two rows and two columns in.
  std::vector<uint8_t> samples = Samples(4, 4, 0);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
      samples[size_t(y * 4 + x) * 3] = uint8_t(x + 10 * y);
  const SLightChange corner = {{1, 1, 1}, -2, -2, 4, 4, samples.data(), nullptr};
  const std::vector<uint8_t> bright = Samples(1, 1, 100);
  const SLightChange over = {{1, 1, 1}, 1, 1, 1, 1, bright.data(), const_cast<SLightChange*>(&corner)};
  const std::vector<uint8_t> dark = Samples(1, 1, 255);
  const SLightChange negative = {{-2, 0, 0}, 0, 1, 1, 1, dark.data(), const_cast<SLightChange*>(&over)};
  SLightRect rect{};
  ASSERT_TRUE(CLightOGL::mfChangedRect(&negative, rect));
  EXPECT_EQ((std::vector<int>{rect.mnX, rect.mnY, rect.mnWidth, rect.mnHeight}), (std::vector<int>{0, 0, 2, 2}));
  std::vector<uint8_t> out(size_t(rect.mnWidth * rect.mnHeight) * 4);
  CLightOGL::mfCompose(stored.data(), &negative, rect, out.data());
  auto texel = [&](int x, int y) {
    const uint8_t* t = &out[size_t(y * rect.mnWidth + x) * 4];
    return std::vector<int>{t[0], t[1], t[2], t[3]};
  };
  EXPECT_EQ(texel(0, 0), (std::vector<int>{222, 0, 0, 255})) << "200 + sample (2, 2)";
  EXPECT_EQ(texel(1, 0), (std::vector<int>{223, 0, 0, 255}));
  EXPECT_EQ(texel(0, 1), (std::vector<int>{0, 0, 0, 255})) << "200 + 32 - 510 is below 0";
  // 200 + 33 + 100 = 333 red, 50 green: scaled by 255 / 333.
  EXPECT_EQ(texel(1, 1), (std::vector<int>{255, int(50.0f * (255.0f / 333.0f)), 0, 255}));
}

TEST_F(CGLLightTest, UpdateUploadsOnlyTheClippedRectangle)
{
  CLightOGL& lights = *mpGL->mpLights;
  std::vector<uint8_t> stored(kLightmapSize * kLightmapSize * 4, 10);
  lights.mfSetLevelTexels(stored.data(), 1);
  const std::vector<uint8_t> samples = Samples(16, 16, 20);
  const SLightChange change = {{1, 1, 1}, 120, 124, 16, 16, samples.data(), nullptr};
  lights.mfUpdateBlock(0, &change);
  EXPECT_EQ(mfCallsNamed({"glTexSubImage2D"}),
            (TLines{"glTexSubImage2D (0xde1, 0, 120, 124, 8, 4, 0x1908, 0x1401, MEM)"}));
  const SLightChange outside = {{1, 1, 1}, 200, 0, 16, 16, samples.data(), nullptr};
  lights.mfUpdateBlock(0, &outside);
  EXPECT_TRUE(mfCallsNamed({"glTexSubImage2D"}).empty());
  // A pending change reaches the driver through the texture slot's bind.
  SEfTexSlot slot{};
  STexture lightmap{};
  lightmap.mbLoaded = 1;
  lightmap.mnLightmap = 0;
  lightmap.mnGLId = 4352;
  slot.mpTexture = &lightmap;
  slot.mbLightmap = 1;
  SLightChange pending = change;
  lights.mfSetPending(0, &pending);
  EXPECT_EQ(slot.mfSet(-1), 1);
  EXPECT_EQ(mfCallsNamed({"glBindTexture", "glTexSubImage2D"}),
            (TLines{"glBindTexture (0xde1, 0x1100)", "glTexSubImage2D (0xde1, 0, 120, 124, 8, 4, 0x1908, 0x1401, MEM)"}));
  EXPECT_EQ(lights.mfPending(0), nullptr);
}

// --- Stencil shadow switches -----------------------------------------------

class CGLShadowSwitchTest : public CGLRBTest
{
protected:
  void mfTurnOn()
  {
    HostVarSet("r_Shadows", "1");
    CV_r_Shadows.mnFlags |= kVarModified;
    mpGL->mfCheckShadows(true);
  }
};

TEST_F(CGLShadowSwitchTest, WithoutStencilBitsShadowsTurnThemselvesOff)
{
  mpGL->mnStencilBits = 0;
  mfTurnOn();
  EXPECT_EQ(CV_r_Shadows.mnValue, 0);
  EXPECT_TRUE(mHost.mLog.mfContains("Stencil shadows is disabled (No Stencil buffer)\n", eLogWarning));
}

TEST_F(CGLShadowSwitchTest, ASlowTestVolumeMeansSoftwareStencil)
{
  mpGL->mnStencilBits = 8;
  mfTurnOn();
  SGLShadowState& state = *mpGL->mpShadows;
  EXPECT_TRUE(state.mbTestPending);
  // A slow volume, and a change of r_Shadows arriving before the frame
  // begin judged it: the verdict comes first.
  state.mbTestTimed = true;
  state.mdTestTime = -1e30;
  mfTurnOn();
  EXPECT_EQ(state.meVerdict, eStencilSoftware);
  EXPECT_EQ(CV_r_Shadows.mnValue, 0);
  EXPECT_TRUE(mHost.mLog.mfContains("Stencil shadows is disabled (Stencil buffer isn't hardware)\n", eLogWarning));
  // The verdict stays: turning them on again is refused.
  mfTurnOn();
  EXPECT_EQ(CV_r_Shadows.mnValue, 0);
  EXPECT_TRUE(mHost.mLog.mfContains("Stencil shadows is disabled (No Stencil buffer)\n", eLogWarning));
}

// A test volume timed in one frame gets its verdict at the next frame
// begin, also when the host changes r_Shadows in that frame; the verdict
// then stands: a hardware display is not tested again, a software one keeps
// shadows off.
TEST_F(CGLShadowSwitchTest, TheVerdictSurvivesAChangeInTheSameFrame)
{
  const struct
  {
    const char* mszWhat;
    bool mbSlow;
    const char* mszChange;  // r_Shadows as the host sets it in the timed frame
    int meVerdict;
    int mnShadows;          // after the next frame begin
  } kCases[] = {
      {"fast, changed to 2", false, "2", eStencilHardware, 2},
      {"fast, turned off", false, "0", eStencilHardware, 0},
      {"slow, changed to 2", true, "2", eStencilSoftware, 0},
      {"slow, turned off", true, "0", eStencilSoftware, 0},
  };
  mpGL->mnStencilBits = 8;
  SGLShadowState& state = *mpGL->mpShadows;
  for (const auto& c : kCases)
  {
    state.meVerdict = eStencilUnknown;
    HostVarSet("r_Shadows", "1");
    CV_r_Shadows.mnFlags |= kVarModified;
    mpGL->mfBeginFrame();
    ASSERT_TRUE(state.mbTestPending) << c.mszWhat;
    // The frame's test volume stops and is timed; the host changes r_Shadows.
    state.mbTestTimed = true;
    state.mdTestTime = c.mbSlow ? -1e30 : 1e30;
    HostVarSet("r_Shadows", c.mszChange);
    CV_r_Shadows.mnFlags |= kVarModified;
    mHost.mLog.mfClear();
    mpGL->mfBeginFrame();
    EXPECT_EQ(state.meVerdict, c.meVerdict) << c.mszWhat;
    EXPECT_EQ(CV_r_Shadows.mnValue, c.mnShadows) << c.mszWhat;
    EXPECT_FALSE(state.mbTestPending) << c.mszWhat;
    EXPECT_EQ(mHost.mLog.mfContains("Stencil shadows is disabled (Stencil buffer isn't hardware)\n", eLogWarning),
              c.mbSlow)
        << c.mszWhat;
    // Turned on again later: no new test; on a software display, refused.
    HostVarSet("r_Shadows", "1");
    CV_r_Shadows.mnFlags |= kVarModified;
    mpGL->mfBeginFrame();
    EXPECT_FALSE(state.mbTestPending) << c.mszWhat;
    EXPECT_EQ(CV_r_Shadows.mnValue, c.mbSlow ? 0 : 1) << c.mszWhat;
    EXPECT_EQ(mHost.mLog.mfContains("Stencil shadows is disabled (No Stencil buffer)\n", eLogWarning), c.mbSlow)
        << c.mszWhat;
  }
}
}  // namespace
