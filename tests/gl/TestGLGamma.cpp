// Gamma: the curve from vid_gamma, the device ramp, gamma.dat, the restore at
// close and software gamma.
#include <fstream>

#include "GLRendererTest.h"
#include "RenderDll/Common/Renderer/RenderGamma.h"

namespace
{
// A device with a ramp of its own that records what is loaded into it.
struct SFakeRamp
{
  // Red, green and blue follow each other, 256 entries apiece, so entry i of channel c is at c *
  // 256 + i. Loads do not change it.
  uint16_t mRamp[768];
  // When false, GetRamp reports failure and leaves the caller's buffer untouched.
  bool mbReadable = true;
  int mnReads = 0;
  // Each load in order: the device context it went to and a copy of the 768 entries.
  std::vector<std::pair<void*, std::vector<uint16_t>>> mLoads;
};
// Global because the device is a pair of plain functions with no argument for a test's own state.
SFakeRamp gRamp;

// Counts the attempt before looking at mbReadable, so a count of 0 proves that the device was not
// asked at all.
bool GetRamp(void*, uint16_t ramp[768])
{
  gRamp.mnReads++;
  if (gRamp.mbReadable)
    memcpy(ramp, gRamp.mRamp, sizeof gRamp.mRamp);
  return gRamp.mbReadable;
}

// Copies the ramp, so the record does not depend on the caller's buffer staying alive.
bool SetRamp(void* dc, const uint16_t ramp[768])
{
  gRamp.mLoads.emplace_back(dc, std::vector<uint16_t>(ramp, ramp + 768));
  return true;
}

const SGammaDevice kFakeDevice = {GetRamp, SetRamp};
// A made-up handle that is only compared, never dereferenced. It must not be null, since null
// stands for the desktop in the restore test.
void* const kWindowDC = reinterpret_cast<void*>(uintptr_t(0xdc));

class CGLGammaTest : public CGLRendererTest
{
protected:
  void SetUp() override
  {
    CGLRendererTest::SetUp();
    // The global outlives each test, so loads and counts of the previous one must go.
    gRamp = SFakeRamp();
    // Rises in each channel, so it counts as usable, yet differs per channel and from the identity
    // i * 257. A restored ramp therefore cannot be mistaken for a loaded one.
    for (int c = 0; c < 3; c++)
      for (int i = 0; i < 256; i++)
        gRamp.mRamp[c * 256 + i] = uint16_t(i * 256 + c);  // a desktop ramp of its own
    GLSetGammaDevice(&kFakeDevice);
    mpGL->mGLC.mhDC = kWindowDC;
  }

  // Hardware gamma in use, as after an open on a sound device.
  void mfOpenHardware()
  {
    // A failed ASSERT here leaves only this helper, not the calling test.
    mpGL->mfInitGamma();
    ASSERT_EQ(mpGL->mbHWGamma, 1);
  }
};

TEST_F(CGLGammaTest, TablesStartAsIdentity)
{
  for (int i = 0; i < 256; i++)
  {
    ASSERT_EQ(mpGL->mfGetGammaTable()[i], i);
    ASSERT_EQ(mpGL->mfGetGammaTable2()[i], i);
  }
  EXPECT_FLOAT_EQ(mpGL->mfLightScale, 1.0f);
}

TEST_F(CGLGammaTest, CurveFromVidGamma)
{
  // Entry i = trunc(255 (i/255)^(1/g) + 0.5), worked out separately.
  const struct
  {
    // The variable is limited to 0.5 to 3 and rewritten only when outside: "5" becomes "3.0",
    // while "3" keeps its own spelling. For gamma 2, entry 64 is 255 * sqrt(64/255) + 0.5 =
    // 128.25, cut to 128.
    const char* mszSet;
    const char* mszStored;
    uint8_t mEntries[5];  // at 0, 1, 64, 128, 255
  } kCases[] = {
      {"1", "1", {0, 1, 64, 128, 255}},
      {"5", "3.0", {0, 40, 161, 203, 255}},
      {"3", "3", {0, 40, 161, 203, 255}},
      {"0.2", "0.5", {0, 0, 16, 64, 255}},
      {"2", "2", {0, 16, 128, 181, 255}},
  };
  const int kAt[5] = {0, 1, 64, 128, 255};
  for (const auto& c : kCases)
  {
    HostVarSet("vid_gamma", c.mszSet);
    mpGL->mfSetGamma();
    EXPECT_STREQ(HostVarString("vid_gamma"), c.mszStored) << c.mszSet;
    for (int k = 0; k < 5; k++)
      EXPECT_EQ(mpGL->mGammaTable[kAt[k]], c.mEntries[k]) << c.mszSet << " at " << kAt[k];
  }
  // vid_gamma shapes the first table only.
  for (int i = 0; i < 256; i++)
    ASSERT_EQ(mpGL->mGammaTable2[i], i);
}

TEST_F(CGLGammaTest, IntensityOfOneOrLessIsSetToOne)
{
  HostVarSet("r_Intensity", "0.5");
  mpGL->mfSetGamma();
  EXPECT_STREQ(HostVarString("r_intensity"), "1");
  HostVarSet("r_Intensity", "2");
  mpGL->mfSetGamma();
  EXPECT_STREQ(HostVarString("r_intensity"), "2");
}

// The bits need hardware gamma and the overbright flag; the display's depth
// bounds them.
TEST_F(CGLGammaTest, OverbrightBitsAndLightScale)
{
  // The upper bound is 2 bits at depth 32 and 1 at depth 16; negative values become 0. Without
  // hardware gamma or the flag the result is 0 whatever was asked.
  const struct
  {
    int mbHardware;
    int mbOverbright;
    const char* mszBits;
    const char* mszDepth;
    int mnBits;
  } kCases[] = {
      {1, 1, "1", "32", 1}, {1, 1, "3", "32", 2}, {1, 1, "3", "16", 1}, {1, 1, "-1", "32", 0},
      {0, 1, "1", "32", 0}, {1, 0, "2", "32", 0},
  };
  mfOpenHardware();
  for (const auto& c : kCases)
  {
    mpGL->mbHWGamma = c.mbHardware;
    mpGL->mbOverbright = c.mbOverbright;
    HostVarSet("r_OverbrightBits", c.mszBits);
    HostVarSet("vid_colordepth", c.mszDepth);
    mpGL->mfSetGamma();
    const float scale = 1.0f / float(1 << c.mnBits);
    EXPECT_EQ(mpGL->mnOverbrightBits, c.mnBits) << c.mszBits << " " << c.mszDepth;
    EXPECT_FLOAT_EQ(mpGL->mfLightScale, scale);
    // Truncated, not rounded: 1 bit gives 127 and 2 bits give 63.
    EXPECT_EQ(mpGL->mnLightScaleByte, int(scale * 255));
    // vid_gamma 1: the identity shifted by the bits and clamped.
    EXPECT_EQ(mpGL->mGammaTable[100], std::min(100 << c.mnBits, 255));
    // With 1 bit, 200 becomes 400 and is held at 255, while entry 100 still fits as 200.
    EXPECT_EQ(mpGL->mGammaTable[200], std::min(200 << c.mnBits, 255));
  }
}

TEST_F(CGLGammaTest, HardwareRampIsLoadedIntoTheWindow)
{
  mfOpenHardware();
  HostVarSet("vid_gamma", "2");
  mpGL->mfSetGamma();
  ASSERT_EQ(gRamp.mLoads.size(), 1u);
  EXPECT_EQ(gRamp.mLoads[0].first, kWindowDC);
  const std::vector<uint16_t>& ramp = gRamp.mLoads[0].second;
  for (int c = 0; c < 3; c++)
  {
    // A table byte is widened by 257, which repeats it in both halves: 181 (0xB5) becomes 0xB5B5
    // and 255 reaches exactly 0xFFFF.
    EXPECT_EQ(ramp[c * 256 + 128], 181 * 257) << c;
    EXPECT_EQ(ramp[c * 256 + 255], 0xFFFF) << c;
  }

  // Three tables, one per channel.
  uint8_t red[256], green[256], blue[256];
  // Three unlike tables, so swapped or repeated channels would show.
  for (int i = 0; i < 256; i++)
  {
    red[i] = uint8_t(i);
    green[i] = 0;
    blue[i] = 255;
  }
  mpGL->mfSetGammaRamp(red, green, blue);
  ASSERT_EQ(gRamp.mLoads.size(), 2u);
  EXPECT_EQ(gRamp.mLoads[1].second[10], 10 * 257);
  EXPECT_EQ(gRamp.mLoads[1].second[256 + 10], 0);
  EXPECT_EQ(gRamp.mLoads[1].second[512 + 10], 0xFFFF);
}

TEST_F(CGLGammaTest, NoRampIsLoadedWithoutHardwareGammaOrWindow)
{
  const uint8_t* table = mpGL->mGammaTable;
  mpGL->mfSetGammaRamp(table, table, table);  // software gamma
  mfOpenHardware();
  mpGL->mGLC.mhDC = nullptr;
  mpGL->mfSetGammaRamp(table, table, table);
  // The window is put back so that r_NoHWgamma alone blocks the next load.
  mpGL->mGLC.mhDC = kWindowDC;
  HostVarSet("r_NoHWgamma", "1");
  mpGL->mfSetGammaRamp(table, table, table);
  EXPECT_TRUE(gRamp.mLoads.empty());
  mpGL->mfRestoreGamma();
  EXPECT_TRUE(gRamp.mLoads.empty()) << "nothing was loaded, so nothing is restored";
}

// The desktop's ramp comes back even when r_NoHWgamma was set after loading.
TEST_F(CGLGammaTest, LoadedRampIsRestoredWhateverNoHWgammaSays)
{
  // Taken before anything is loaded, as the reference for the restore.
  std::vector<uint16_t> desktop(gRamp.mRamp, gRamp.mRamp + 768);
  mfOpenHardware();
  mpGL->mfSetGamma();
  HostVarSet("r_NoHWgamma", "1");
  mpGL->mfRestoreGamma();
  ASSERT_EQ(gRamp.mLoads.size(), 2u);
  EXPECT_EQ(gRamp.mLoads[1].first, nullptr) << "the desktop";
  EXPECT_EQ(gRamp.mLoads[1].second, desktop);
  // The first restore ends the loaded state, so a second one must not touch the device.
  mpGL->mfRestoreGamma();
  EXPECT_EQ(gRamp.mLoads.size(), 2u) << "restored once";
}

TEST_F(CGLGammaTest, UnreadableRampMeansSoftwareGamma)
{
  gRamp.mbReadable = false;
  mpGL->mfInitGamma();
  EXPECT_EQ(mpGL->mbHWGamma, 0);
  EXPECT_EQ(mpGL->mfIsHWGamma(), 0);
}

TEST_F(CGLGammaTest, BrokenRampWritesGammaDatAndFallsBack)
{
  // gamma.dat goes to the current directory, so the test works in a temporary one.
  CTempCurrentDir dir("tavro_gamma_dat");
  // A channel whose last entry is no higher than its first makes the whole ramp unusable.
  gRamp.mRamp[256 + 255] = gRamp.mRamp[256];  // green: entry 255 as entry 0
  mpGL->mfInitGamma();
  EXPECT_EQ(mpGL->mbHWGamma, 0);
  EXPECT_TRUE(mHost.mLog.mfContains("device has broken gamma support, generated 'gamma.dat'\n", 3));

  std::ifstream in(dir.mfDir() / "gamma.dat");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  // One line per entry, with red, green and blue as four hex digits; the altered green value shows
  // up in the last line.
  ASSERT_EQ(lines.size(), 256u);
  EXPECT_EQ(lines[0], "0000 0001 0002");
  EXPECT_EQ(lines[1], "0100 0101 0102");
  EXPECT_EQ(lines[255], "ff00 0001 ff02");

  // Software gamma from now on: the device is never loaded.
  mpGL->mfSetGamma();
  EXPECT_TRUE(gRamp.mLoads.empty());
}

TEST_F(CGLGammaTest, RampsThatDoNotRiseAreUnusable)
{
  // The high bytes decide: the last entry's must exceed the first's. 0x00FF to 0x01FE passes (0 <
  // 1), but 0x0100 to 0x01FF fails (1 = 1) although both rise by 0xFF.
  const struct
  {
    int mnChannel;
    uint16_t mnFirst;
    uint16_t mnLast;
    bool mbUsable;
  } kCases[] = {
      {0, 0x0000, 0xFFFF, true},  {1, 0x00FF, 0x01FE, true},  {2, 0x0100, 0x01FF, false},
      {0, 0xFF00, 0x0000, false}, {2, 0x1234, 0x1234, false},
  };
  for (const auto& c : kCases)
  {
    uint16_t ramp[768];
    for (int i = 0; i < 768; i++)
      ramp[i] = uint16_t((i % 256) * 257);
    // Only the ends of one channel change; the other two stay usable, so one bad channel is enough
    // to refuse the ramp.
    ramp[c.mnChannel * 256] = c.mnFirst;
    ramp[c.mnChannel * 256 + 255] = c.mnLast;
    EXPECT_EQ(GammaRampUsable(ramp), c.mbUsable) << c.mnChannel << " " << c.mnFirst << " " << c.mnLast;
  }
}

// With r_NoHWgamma the device is never asked, and textures take the curve.
TEST_F(CGLGammaTest, NoHWgammaDarkensOrBrightensTexturesInstead)
{
  // Must be set before mfInitGamma, which is where the device's ramp would be read.
  HostVarSet("r_NoHWgamma", "1");
  HostVarSet("vid_gamma", "2");
  mpGL->mfInitGamma();
  mpGL->mfSetGamma();
  EXPECT_EQ(gRamp.mnReads, 0);
  EXPECT_TRUE(gRamp.mLoads.empty());
  uint8_t pixels[8] = {128, 64, 0, 77, 255, 1, 200, 128};
  // Colours go through the gamma 2 curve (128 to 181, 64 to 128, 1 to 16); the fourth byte of each
  // pixel, 77 and 128, stays as it is.
  mpGL->mfApplyGamma(2, 1, pixels, 1);
  const uint8_t kExpected[8] = {181, 128, 0, 77, 255, 16, 226, 128};
  EXPECT_TRUE(std::equal(pixels, pixels + 8, kExpected));
  mpGL->mfRestoreGamma();
  EXPECT_TRUE(gRamp.mLoads.empty());
}

// Which tables software gamma applies, told apart by two tables that do not
// commute: A = 255 - i, B = i / 2 (A after B gives 255 - i/2).
TEST_F(CGLGammaTest, ApplyGammaTables)
{
  for (int i = 0; i < 256; i++)
  {
    mpGL->mGammaTable[i] = uint8_t(255 - i);
    mpGL->mGammaTable2[i] = uint8_t(i / 2);
  }
  // For 100: software with the flag uses A alone, 155; hardware with it changes nothing; hardware
  // without it uses B alone, 50; software without it applies B and then A, 255 - 50 = 205. The
  // reverse order would give 155 / 2 = 77.
  const struct
  {
    int mbHardware;
    int mnFlag;
    uint8_t mnOut;  // for 100
  } kCases[] = {{0, 1, 155}, {1, 1, 100}, {1, 0, 50}, {0, 0, 205}};
  for (const auto& c : kCases)
  {
    mpGL->mbHWGamma = c.mbHardware;
    uint8_t pixel[4] = {100, 100, 100, 100};
    mpGL->mfApplyGamma(1, 1, pixel, c.mnFlag);
    const uint8_t kExpected[4] = {c.mnOut, c.mnOut, c.mnOut, 100};
    EXPECT_TRUE(std::equal(pixel, pixel + 4, kExpected)) << c.mbHardware << " " << c.mnFlag;
  }
}
}  // namespace
