// Frames: begin and end, the loss of the display and its return, the log
// file, presenting, clearing and the gamma ramp.
#include <cmath>
#include <fstream>

#include "D3DTest.h"
#include "tests/support/TempDir.h"

// mfFrame runs one empty frame, mfLock and then mfUnLock, and the tests read from the fake's
// recorded calls what the frame did. Variables and the loss of the display are changed between
// frames without reopening, because the frame itself has to notice them. mfClearCalls is used
// where earlier calls, such as those of the open, would blur the count.
class CD3DFrame : public CD3DTest
{
protected:
  void mfFrame()
  {
    mpD3D->mfLock(1, 0.0f, 0.0f);
    mpD3D->mfUnLock();
  }
};

TEST_F(CD3DFrame, AFramePresentsTheBackSurface)
{
  ASSERT_EQ(mfOpen(), 1);
  mFake.mfClearCalls();
  mfFrame();
  EXPECT_EQ(mFake.mfCallsOf("BeginScene").size(), 1u);
  EXPECT_EQ(mFake.mfCallsOf("SetViewport"), TLines{"SetViewport 0 0 640 480 0 1"});
  EXPECT_EQ(mFake.mfCallsOf("SetClipStatus"), TLines{"SetClipStatus 0 0 640 480"});
  EXPECT_EQ(mFake.mfCallsOf("EndScene").size(), 1u);
  EXPECT_EQ(mFake.mfCallsOf("BltToWindow").size(), 1u);
  EXPECT_TRUE(mFake.mfCallsOf("Clear").empty());
  mfSet("d3d_Clear", "1");
  mfFrame();
  // The first frame's calls are still recorded, so a single entry means that only the second frame
  // cleared.
  EXPECT_EQ(mFake.mfCallsOf("Clear"), TLines{"Clear 3 0x00000000 1 0"});
}

TEST_F(CD3DFrame, FullScreenFlipsWithTheVerticalSyncAsAsked)
{
  mfSet("vid_fullscreen", "1");
  ASSERT_EQ(mfOpen(), 1);
  // 9 is 1 with bit 8 added, and only the frame without vertical sync carries it.
  for (auto [vsync, flip] : {std::pair{"1", "Flip 1"}, std::pair{"0", "Flip 9"}})
  {
    mfSet("d3d_UseVSync", vsync);
    mFake.mfClearCalls();
    mfFrame();
    EXPECT_EQ(mFake.mfCallsOf("Flip"), TLines{flip}) << vsync;
  }
}

TEST_F(CD3DFrame, ALostDisplayDrawsNothingUntilItComesBack)
{
  ASSERT_EQ(mfOpen(), 1);
  mFake.mbLost = true;
  mFake.mfClearCalls();
  mpD3D->mfLock(1, 0.0f, 0.0f);
  mpD3D->mfClearScreen(0, 0, 0, 1, 3);
  // mfUnLock still follows a lock that began no scene, and it must neither end a scene nor
  // present.
  mpD3D->mfUnLock();
  EXPECT_TRUE(mFake.mfCallsOf("BeginScene").empty());
  EXPECT_TRUE(mFake.mfCallsOf("Clear").empty());
  EXPECT_TRUE(mFake.mfCallsOf("EndScene").empty());
  EXPECT_TRUE(mFake.mfCallsOf("BltToWindow").empty());
  EXPECT_EQ(mpD3D->mbDisplayLost, 1);

  // Back again: the device is set up anew before the frame begins.
  mFake.mbLost = false;
  mFake.mfClearCalls();
  mfFrame();
  // The calls were cleared just before, so this counts one complete new set-up.
  EXPECT_EQ(mFake.mfCallsOf("DirectDrawCreateEx").size(), 1u);
  EXPECT_EQ(mFake.mfCallsOf("BeginScene").size(), 1u);
  EXPECT_EQ(mFake.mfCallsOf("BltToWindow").size(), 1u);
  EXPECT_EQ(mpD3D->mbDisplayLost, 0);
  mpD3D->mfClose(0);
  // Handles of the lost device count too: the renewal has to release them, or they would still be
  // live here.
  EXPECT_EQ(mFake.mfLiveHandles(), 0u);
}

TEST_F(CD3DFrame, ADisplayThatCannotBeSetUpAgainIsFatal)
{
  ASSERT_EQ(mfOpen(), 1);
  mFake.mbLost = true;
  // This frame lets the renderer notice the loss. Without it the next mfLock would have nothing to
  // set up again and would never reach the failing CreateDevice.
  mfFrame();
  mFake.mbLost = false;
  mFake.mfFail("CreateDevice");
  EXPECT_THROW(mpD3D->mfLock(2, 0.0f, 0.0f), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "Error Reset 3D environment\n");
}

TEST_F(CD3DFrame, BeginSceneIsTriedTwice)
{
  ASSERT_EQ(mfOpen(), 1);
  mFake.mnBeginSceneFailures = 1;
  mfFrame();
  EXPECT_EQ(mFake.mfCallsOf("EndScene").size(), 1u);
  // One failure is absorbed by the second attempt; two use up both attempts and the lock is fatal.
  mFake.mnBeginSceneFailures = 2;
  EXPECT_THROW(mpD3D->mfLock(2, 0.0f, 0.0f), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "Error Lock Scene");
  EXPECT_TRUE(mfLogged("BeginScene failed (DDERR_GENERIC)\n"));
}

TEST_F(CD3DFrame, ClearScreenClearsWhatItsFlagsAsk)
{
  ASSERT_EQ(mfOpen(), 1);
  // In this order red lands in bits 16 to 23: 1.0, 0.5, 0.0 with alpha 1.0 becomes 0xFFFF7F00,
  // where 0.5 * 255 = 127.5 is cut to 0x7F. The third clear has flags 0 and makes no call.
  gColorsBGR = 1;
  mpD3D->mfLock(1, 0.0f, 0.0f);
  mFake.mfClearCalls();
  mpD3D->mfClearScreen(1.0f, 0.5f, 0.0f, 1.0f, 1);
  mpD3D->mfClearScreen(0.0f, 0.0f, 0.0f, 0.0f, 2);
  mpD3D->mfClearScreen(0.0f, 0.0f, 1.0f, 0.0f, 0);
  mpD3D->mfUnLock();
  // A global, put back so that later tests see the usual order.
  gColorsBGR = 0;
  EXPECT_EQ(mFake.mfCallsOf("Clear"), (TLines{"Clear 1 0xFFFF7F00 1 0", "Clear 2 0x00000000 1 0"}));
}

TEST_F(CD3DFrame, TheLogFileFollowsItsVariable)
{
  // The log's name is relative, so the test works in a directory of its own.
  CTempCurrentDir dir("tavro_d3d_log");
  {
    std::ofstream old("Direct3D.log");
    old << std::string(70000, 'x');
  }
  ASSERT_EQ(mfOpen(), 1);
  HostVarSet("d3d_Log", "1");
  mfFrame();
  ASSERT_NE(mpD3D->mpLogFile, nullptr);
  mfFrame();
  EXPECT_TRUE(mfLogged("Direct3D log file 'Direct3D.log'\n", eLogLoading));
  HostVarSet("d3d_Log", "0");
  // This frame closes the file, so its closing line can be read below.
  mfFrame();
  EXPECT_EQ(mpD3D->mpLogFile, nullptr);
  std::ifstream in("Direct3D.log");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find('x'), std::string::npos) << "a log over 65536 bytes starts again empty";
  EXPECT_NE(text.find("Direct3D Log file open: "), std::string::npos);
  EXPECT_NE(text.find("*********** BeginFrame ************\n"), std::string::npos);
  EXPECT_NE(text.find("************ EndFrame *************\n"), std::string::npos);
  EXPECT_NE(text.find("Direct3D Log file close: "), std::string::npos);
}

TEST_F(CD3DFrame, ALogFileThatCannotBeOpenedTurnsLoggingOff)
{
  CTempCurrentDir dir("tavro_d3d_badlog");
  // A directory of that name makes opening the file fail.
  std::filesystem::create_directory("Direct3D.log");
  ASSERT_EQ(mfOpen(), 1);
  HostVarSet("d3d_Log", "1");
  mfFrame();
  EXPECT_EQ(mpD3D->mpLogFile, nullptr);
  // The variable is turned off as well, so it agrees with the missing file.
  EXPECT_EQ(HostVarInt("d3d_Log"), 0);
  EXPECT_TRUE(mfLogged("Can't open 'Direct3D.log', Direct3D log is off\n", eLogWarning));
}

TEST_F(CD3DFrame, GammaRampWithOverbrightBits)
{
  mfSet("vid_fullscreen", "1");
  ASSERT_EQ(mfOpen(), 1);
  const uint16_t* ramp = mFake.mfLastRamp();
  ASSERT_NE(ramp, nullptr);
  for (int i : {0, 1, 100, 127, 128, 255})
  {
    // Entries are doubled and clamped before scaling: 100 gives 200 * 256 = 51200, 127 gives 254 *
    // 256, and from 128 on all are 255 * 256.
    EXPECT_EQ(ramp[i], (i * 2 > 255 ? 255 : i * 2) * 256) << i;
    // The ramp holds three runs of 256 entries, one per colour; 512 starts the last.
    EXPECT_EQ(ramp[512 + i], ramp[i]);
  }
  EXPECT_EQ(mpD3D->mnOverbrightBits, 1);
  mpD3D->mfClose(0);

  mfSet("vid_fullscreen", "0");
  ASSERT_EQ(mfOpen(), 1);
  // Entry 200 tells the ramps apart, as doubling would have clamped it to 255 * 256.
  EXPECT_EQ(mFake.mfLastRamp()[200], 200 * 256) << "windowed: no overbright bits";

  // A changed vid_gamma is clamped and applied at the next frame.
  HostVarSet("vid_gamma", "4");
  mfFrame();
  EXPECT_STREQ(HostVarString("vid_gamma"), "3.0");
  // With the clamped gamma of 3, (128 / 255) ^ (1/3) * 255 is 202.66, which rounds to 203, so the
  // entry is 51968.
  EXPECT_EQ(mFake.mfLastRamp()[128], (int)(pow(128 / 255.0, 1 / 3.0) * 255 + 0.5) * 256);
}

TEST_F(CD3DFrame, TheDesktopRampGoesBackOnlyWhenItWasUsable)
{
  ASSERT_EQ(mfOpen(), 1);
  mpD3D->mfClose(0);
  // 255 * 257 is 65535, whereas the ramps computed here end at 255 * 256 = 65280, so the last
  // entry shows which one went back.
  EXPECT_EQ(mFake.mfLastRamp()[255], 255 * 257) << "the ramp read at open";

  // Read back as zeros (some drivers do): the identity ramp goes back instead.
  memset(mFake.mGammaRamp, 0, sizeof mFake.mGammaRamp);
  ASSERT_EQ(mfOpen(), 1);
  mpD3D->mfClose(0);
  EXPECT_EQ(mFake.mfLastRamp()[255], 255 * 256);
  EXPECT_EQ(mFake.mfLastRamp()[256 + 10], 10 * 256);
}
