// Opening and closing against faked3d: which device is tried, what is held,
// and that a failed or closed display leaves nothing behind.
#include "D3DTest.h"
#include "RenderDll/Quarn_dll/D3DSetup.h"

namespace
{
// The pointer leads into a static string: it stays valid after the return, but the next call
// replaces the text.
const char* kTry(const std::string& description)
{
  static std::string line;
  line = "  *** Try DDraw Device '" + description + "' ***\n";
  return line.c_str();
}
}  // namespace

class CD3DOpen : public CD3DTest
{
protected:
  // Checks three separate things a failed or closed display could leave behind: live handles, COM
  // initialisations without their counterpart, and the loaded library.
  void mfExpectNothingHeld()
  {
    EXPECT_EQ(mFake.mfLiveHandles(), 0u);
    EXPECT_EQ(mFake.mfCOMDepth(), 0);
    EXPECT_FALSE(mFake.mfLibraryLoaded());
  }
};

TEST_F(CD3DOpen, WindowedOpenHoldsTheDeviceAndCloseReleasesAllOfIt)
{
  ASSERT_EQ(mfOpen(), 1) << mHost.mLog.mfLastFatal();
  EXPECT_EQ(mpD3D->mbOpened, 1);
  EXPECT_EQ(mFake.mfCallsOf("SetCooperativeLevel"), TLines{"SetCooperativeLevel null 0x808"});
  // The number counts back buffers. A window has none on its primary surface and copies from a
  // separate one; full screen uses 1, or 2 with triple buffering.
  EXPECT_EQ(mFake.mfCallsOf("CreatePrimary"), TLines{"CreatePrimary 0"});
  EXPECT_EQ(mFake.mfCallsOf("CreateZBuffer"), TLines{"CreateZBuffer 24/8 640x480 video"});
  EXPECT_EQ(mFake.mfCallsOf("CreateDevice"), TLines{"CreateDevice " + std::to_string(eD3DDeviceHAL)});
  EXPECT_EQ(mFake.mfCallsOf("CreateVertexBuffer"), (TLines{"CreateVertexBuffer 0x1E2 256", "CreateVertexBuffer 0x4 512"}));
  EXPECT_EQ(mpD3D->mnStencilBits, 8);
  EXPECT_TRUE(mfLogged("D3D Driver: Creating ZBuffer (24 bits), StencilBuffer (8 bits)\n"));
  // mphWnd is a pointer to the window handle and may be null, hence the test before reading
  // through it.
  EXPECT_EQ(gHost.mphWnd ? *gHost.mphWnd : nullptr, mFake.mfWindow());

  mpD3D->mfClose(0);
  mfExpectNothingHeld();
  EXPECT_FALSE(mFake.mfClassRegistered());
  EXPECT_EQ(mpD3D->mbOpened, 0);
  // A closed display opens again from nothing.
  mFake.mfClearCalls();
  // With the recorded calls cleared, the single CreateDevice below belongs to this second open.
  ASSERT_EQ(mfOpen(), 1);
  EXPECT_EQ(mFake.mfCallsOf("CreateDevice").size(), 1u);
}

TEST_F(CD3DOpen, AutomaticModeTriesEveryDeviceInTurn)
{
  // The first device refuses, so automatic mode has to log the failure and go on to the second.
  mFake.mDDraws[0].mbRefuse = true;
  ASSERT_EQ(mfOpen("Quarn.auto"), 1);
  EXPECT_EQ(mfCount(kTry("Primary Display Driver")), 1);
  EXPECT_EQ(mfCount(kTry("Fake 3D Card")), 1);
  EXPECT_TRUE(mfLogged("DirectDrawCreateEx failed (DDERR_GENERIC)\n"));
  EXPECT_EQ(D3DText(mpD3D->mszDescription), std::string("Fake 3D Card"));
  mpD3D->mfClose(0);

  // Now both devices refuse, and the open gives up with 0 after trying each of them.
  mFake.mDDraws[1].mbRefuse = true;
  // The first open logged the same "Try" lines, which would otherwise be counted again.
  mHost.mLog.mfClear();
  EXPECT_EQ(mfOpen("Quarn.auto"), 0);
  EXPECT_EQ(mfCount(kTry("Primary Display Driver")) + mfCount(kTry("Fake 3D Card")), 2);
  mfExpectNothingHeld();
}

TEST_F(CD3DOpen, ANumberPastTheEndUsesThePrimaryDevice)
{
  // After the swap the primary device is at index 1. The fallback must find it by its missing
  // GUID, since taking index 0 would open the other card.
  std::swap(mFake.mDDraws[0], mFake.mDDraws[1]);
  ASSERT_EQ(mfOpen("Quarn.5"), 1);
  EXPECT_TRUE(mfLogged("Can't find 5 DirectDraw device (Use primary)\n"));
  EXPECT_EQ(mFake.mfCallsOf("DirectDrawCreateEx"), TLines{"DirectDrawCreateEx 1"})
      << "the device without a GUID, the primary display driver";
  EXPECT_EQ(D3DText(mpD3D->mszDescription), std::string("Primary Display Driver"));
}

TEST_F(CD3DOpen, DeviceNameSelectors)
{
  struct SCase
  {
    const char* mszName;
    EDeviceChoice meChoice;
    int mnNumber;
  };
  // The part after the dot decides, in either case of letters, and a name without a dot is read
  // whole. "3dfx" must be matched as a word before it is read as a number, or it would mean device
  // 3. Negative numbers and unknown words end as number 0.
  const SCase kCases[] = {
      {"Quarn.auto", eChooseAuto, 0}, {"Quarn.AUTO", eChooseAuto, 0},     {"Quarn.Primary", eChooseNumber, 0},
      {"Quarn.3dfx", eChoose3dfx, 0}, {"Quarn.12", eChooseNumber, 12},    {"Quarn.-3", eChooseNumber, 0},
      {"Quarn.other", eChooseNumber, 0}, {"auto", eChooseAuto, 0},       {"2", eChooseNumber, 2},
      {"Quarn", eChooseNumber, 0},    {"", eChooseNumber, 0},
  };
  for (const SCase& c : kCases)
  {
    const SD3DChoice choice = D3DParseDeviceName(c.mszName);
    EXPECT_EQ(choice.meChoice, c.meChoice) << c.mszName;
    EXPECT_EQ(choice.mnNumber, c.mnNumber) << c.mszName;
  }
}

TEST_F(CD3DOpen, FullScreenTakesTheNearestModeAndPutsTheDesktopBack)
{
  mFake.mModes = {{800, 600, FakeRGB(16, 0, 0, 0, 0)}, {1024, 768, FakeRGB(32, 0, 0, 0, 0)}};
  mfSet("vid_fullscreen", "1");
  mfSet("vid_width", "800");
  mfSet("vid_height", "600");
  ASSERT_EQ(mfOpen(), 1);
  // The size fits exactly, so the whole error of 16 is the difference in colour depth.
  EXPECT_TRUE(mfLogged("Best-match display mode: 800x600x16 (Error=16)\n"));
  // The depth that was found is written back to the variable, and the depth buffer follows it:
  // 16/0 here instead of the 24/8 of a 32-bit display.
  EXPECT_EQ(HostVarInt("vid_colordepth"), 16);
  EXPECT_EQ(mFake.mfCallsOf("SetDisplayMode"), TLines{"SetDisplayMode 800x600x16"});
  EXPECT_EQ(mFake.mfCallsOf("SetCooperativeLevel"), TLines{"SetCooperativeLevel window 0x813"});
  EXPECT_EQ(mFake.mfCallsOf("CreatePrimary"), TLines{"CreatePrimary 1"});
  EXPECT_EQ(mFake.mfCallsOf("CreateZBuffer"), TLines{"CreateZBuffer 16/0 800x600 video"});
  mpD3D->mfClose(0);
  EXPECT_EQ(mFake.mfCallsOf("RestoreDisplayMode").size(), 1u);
  EXPECT_EQ(mFake.mfCallsOf("FlipToGDISurface").size(), 1u);
}

TEST_F(CD3DOpen, ModeChoiceSkipsModesThatCannotRender)
{
  TArray<SD3DDisplayMode> modes;
  // Both of these modes have exactly the size asked for, so only their 8 bits and their non-RGB
  // format can rule them out. With nothing else in the list the answer is -1.
  modes.AddElem({640, 480, FakeRGB(8, 0, 0, 0, 0)});
  modes.AddElem({640, 480, {32, 0x20, 0, 16, 0, 0, 0, 0}});  // not RGB
  int error = -1;
  EXPECT_EQ(D3DBestMode(modes, 640, 480, 16, &error), -1);
  modes.AddElem({1280, 1024, FakeRGB(24, 0, 0, 0, 0)});
  modes.AddElem({1280, 1024, FakeRGB(32, 0, 0, 0, 0)});
  // 28 bits is 4 away from both 24 and 32, a tie. The result is an index into the full list, so
  // the two skipped modes still count and the 24-bit mode is 2.
  EXPECT_EQ(D3DBestMode(modes, 1280, 1024, 28, &error), 2) << "the first of equal errors";
  EXPECT_EQ(error, 4);
  modes.Free();
}

TEST_F(CD3DOpen, TripleBufferingFallsBackToDoubleBuffering)
{
  mfSet("vid_fullscreen", "1");
  mfSet("d3d_UseTriplebuffering", "1");
  // The failure is limited to one call: the attempt with two back buffers fails and the next, with
  // one, goes through.
  mFake.mfFail("CreatePrimary", kDDErrOutOfMemory, 1);
  ASSERT_EQ(mfOpen(), 1);
  EXPECT_TRUE(mfLogged("CreateSurface failed for primary triple-buffer, trying double-buffer\n"));
  EXPECT_EQ(mFake.mfCallsOf("CreatePrimary"), (TLines{"CreatePrimary 2", "CreatePrimary 1"}));
}

TEST_F(CD3DOpen, DeviceChoiceByName)
{
  TArray<SD3DDeviceDesc> both, onlySoftware;
  SD3DDeviceDesc desc{};
  for (ED3DDevice kind : {eD3DDeviceRGB, eD3DDeviceHAL, eD3DDeviceTnLHAL})
  {
    desc.meDevice = kind;
    both.AddElem(desc);
  }
  desc.meDevice = eD3DDeviceRGB;
  onlySoftware.AddElem(desc);
  struct SCase
  {
    const char* mszName;
    const TArray<SD3DDeviceDesc>* mpDevices;
    ED3DDevice meDevice;
    int mbHardware;
  };
  // RGB, MMX and the reference device are taken by name even where the list lacks them, as "mmx"
  // and "RefRast" show. "Best" and "Auto" search the list and give eD3DDeviceUnknown when it holds
  // only software; an unknown name means HAL.
  const SCase kCases[] = {
      {"RGB", &both, eD3DDeviceRGB, 0},         {"mmx", &both, eD3DDeviceMMX, 0},
      {"RefRast", &both, eD3DDeviceRef, 0},     {"TnLHAL", &both, eD3DDeviceTnLHAL, 1},
      {"best", &both, eD3DDeviceTnLHAL, 1},     {"Auto", &both, eD3DDeviceTnLHAL, 1},
      {"HAL", &both, eD3DDeviceHAL, 1},         {"anything", &both, eD3DDeviceHAL, 1},
      {"Best", &onlySoftware, eD3DDeviceUnknown, 0},
  };
  for (const SCase& c : kCases)
  {
    // -1 is neither expected value, so a function that left the flag unwritten would fail.
    int hardware = -1;
    EXPECT_EQ(D3DChooseDevice(c.mszName, *c.mpDevices, &hardware), c.meDevice) << c.mszName;
    EXPECT_EQ(hardware, c.mbHardware) << c.mszName;
  }
  // A transform-and-lighting device wins whatever the order.
  SD3DDeviceDesc first = both[1];
  // Exchanges the last two entries, which puts the transform-and-lighting device before the plain
  // HAL.
  both[1] = both[2];
  both[2] = first;
  int hardware = 0;
  EXPECT_EQ(D3DChooseDevice("Best", both, &hardware), eD3DDeviceTnLHAL);
  both.Free();
  onlySoftware.Free();

  // Only the first device is kept, which "Best" does not accept as hardware, so the whole open
  // fails and has to release what it already held.
  mFake.mDevices = {mFake.mDevices[0]};
  mfSet("d3d_DeviceIID", "Best");
  EXPECT_EQ(mfOpen(), 0);
  EXPECT_TRUE(mfLogged("Can't find any hardware device\n (DDERR_GENERIC)\n"));
  EXPECT_EQ(mFake.mfLiveHandles(), 0u);
}

TEST_F(CD3DOpen, DepthFormatChoice)
{
  // Gives the chosen format as depth bits / stencil bits, or "none" for a negative index. In a
  // depth format mnRMask holds the stencil bits, so FakeZ(24, 8) reads "24/8".
  auto choose = [](std::initializer_list<SD3DPixelFormat> list, int colorBits, int vendor = 0, int device = 0) {
    TArray<SD3DPixelFormat> formats;
    for (const SD3DPixelFormat& f : list)
      formats.AddElem(f);
    const int chosen = D3DChooseZFormat(formats, colorBits, vendor, device);
    const std::string text =
        chosen < 0 ? "none" : std::to_string(formats[chosen].mnBits) + "/" + std::to_string(formats[chosen].mnRMask);
    formats.Free();
    return text;
  };
  const auto mixed = {FakeZ(16, 0), FakeZ(24, 0), FakeZ(24, 8), FakeZ(32, 0)};
  // The stencil counts for more than depth here: 24/8 is preferred to 32/0.
  EXPECT_EQ(choose(mixed, 32), "24/8");
  EXPECT_EQ(choose(mixed, 16), "16/0");
  EXPECT_EQ(choose(mixed, 16, 0x102B, 0x525), "24/8") << "the card that needs a deep buffer at 16 bits";
  // Without any stencil format the choice drops to 16 bits, although deeper ones are offered.
  EXPECT_EQ(choose({FakeZ(16, 0), FakeZ(24, 0), FakeZ(32, 0)}, 32), "16/0");
  EXPECT_EQ(choose({}, 32), "none");
}

TEST_F(CD3DOpen, EveryFailedStepIsReportedOnceAndLeavesNothingHeld)
{
  struct SCase
  {
    const char* mszCall;
    std::string mLine;
  };
  // Each row names the call that is made to fail and the complete line expected for it. The count
  // must be exactly 1, so a failure reported again further up would show as 2.
  const SCase kCases[] = {
      {"CoInitialize", "CoInitialize failed (DDERR_GENERIC)\n"},
      {"GetProcAddress", "DirectDraw GetProcAddress failed (DDERR_GENERIC)\n"},
      {"DirectDrawEnumerateEx", "No DirectDraw drivers found\n (DDERR_GENERIC)\n"},
      {"GetCaps", "IDirectDraw failed GetCaps (DDERR_GENERIC)\n"},
      {"QueryDirect3D", "IDirectDraw7 failed query for IDirect3D7\n (DDERR_GENERIC)\n"},
      {"SetCooperativeLevel", "SetCooperativeLevel failed\n (DDERR_GENERIC)\n"},
      {"CreatePrimary", "CreateSurface failed for primary (DDERR_GENERIC)\n"},
      {"CreateRenderTarget", "CreateSurface failed for back\n (DDERR_GENERIC)\n"},
      {"AttachClipper", "CreateClipper failed\n (DDERR_GENERIC)\n"},
      {"CreateZBuffer", "CreateSurface failed for Z (DDERR_GENERIC)\n"},
      {"AddAttachedSurface", "AddAttachedSurface failed for Z (DDERR_GENERIC)\n"},
      {"CreateDevice", "CreateDevice failed (DDERR_GENERIC)\n"},
      {"SetViewport", "SetViewport failed (DDERR_GENERIC)\n"},
      {"CreateVertexBuffer", "CreateVertexBuffer (DDERR_GENERIC)\n"},
  };
  for (const SCase& c : kCases)
  {
    // A fresh fake for each row keeps one row's failure and leftover handles out of the next. The
    // renderer reaches the layer both through D3DSetLayer and through mpLayer, so both are
    // switched.
    CFakeD3D fake;
    D3DSetLayer(&fake);
    mpD3D->mpLayer = &fake;
    fake.mfFail(c.mszCall);
    mHost.mLog.mfClear();
    EXPECT_EQ(mfOpen(), 0) << c.mszCall;
    EXPECT_EQ(mfCount(c.mLine), 1) << c.mszCall;
    EXPECT_EQ(fake.mfLiveHandles(), 0u) << c.mszCall;
    EXPECT_EQ(fake.mfCOMDepth(), 0) << c.mszCall;
    // Both pointers go back before the local fake is destroyed at the end of the pass, as they
    // would otherwise dangle.
    mpD3D->mpLayer = &mFake;
    D3DSetLayer(&mFake);
  }
  // The one failure in this test that the open survives: it is logged and the description becomes
  // "Unknown".
  mFake.mfFail("GetDeviceIdentifier", kDDErrSurfaceLost);
  ASSERT_EQ(mfOpen(), 1) << "an unreadable identifier is not a failure";
  EXPECT_TRUE(mfLogged("GetDeviceIdentifier failed (DDERR_SURFACELOST)\n"));
  EXPECT_EQ(D3DText(mpD3D->mszDescription), std::string("Unknown"));
}

TEST_F(CD3DOpen, AWindowOnAFullScreenOnlyDevice)
{
  mFake.mDDraws[1].mHardware.mnCaps2 &= ~kDDCaps2CanRenderWindowed;
  EXPECT_EQ(mfOpen("Quarn.1"), 0);
  EXPECT_TRUE(mfLogged("D3D Device: Fullscreen only\n"));
  EXPECT_TRUE(mfLogged("Can't render to window (DDERR_GENERIC)\n"));
  // Chosen as the secondary device, d3d_3DFXAllowWindow lets it open.
  ASSERT_EQ(mfOpen("Quarn.3dfx"), 1);
  EXPECT_EQ(mpD3D->mbFullScreenOnly, 1);
  mpD3D->mfClose(0);
  // With the permission withdrawn, the 3dfx choice is refused just as the numbered one was.
  mfSet("d3d_3DFXAllowWindow", "0");
  EXPECT_EQ(mfOpen("Quarn.3dfx"), 0);
}

TEST_F(CD3DOpen, NoDisplayOpensWithoutADevice)
{
  gHost.mbNoDisplay = 1;
  EXPECT_EQ(mfOpen(), 1);
  // Put back before the checks, since gHost is global and outlasts this test.
  gHost.mbNoDisplay = 0;
  // With no device to ask, the texture limit is a fixed 256 and not the 2048 of the fake.
  EXPECT_EQ(mpD3D->mnMaxTextureSize, 256);
  EXPECT_TRUE(mFake.mfCallsOf("DirectDrawCreateEx").empty());
}

TEST_F(CD3DOpen, FontsThatCannotLoadCloseTheDisplayAgain)
{
  // The device itself opens without trouble here. Only the fonts fail, and mfOpen must then undo
  // the finished set-up before it returns 0.
  std::filesystem::remove(std::filesystem::path(mDirs.mEffectorsDir) / "fonts.tes");
  EXPECT_EQ(mfOpen(), 0);
  EXPECT_TRUE(mfLogged("...Error loading fonts!\n"));
  EXPECT_EQ(mpD3D->mbOpened, 0);
  EXPECT_EQ(mFake.mfLiveHandles(), 0u);
}

TEST_F(CD3DOpen, ResultNames)
{
  EXPECT_STREQ(D3DResultName(0), "DD_OK");
  EXPECT_STREQ(D3DResultName(kDDErrSurfaceLost), "DDERR_SURFACELOST");
  EXPECT_STREQ(D3DResultName(kDDErrUnsupported), "DDERR_UNSUPPORTED");
  // The literals have their top bit set and are cast to the result type. A code without a name is
  // shown in hexadecimal.
  EXPECT_STREQ(D3DResultName((TD3DResult)0x887600FFu), "DDERR_NOTFOUND");
  EXPECT_STREQ(D3DResultName((TD3DResult)0x88760827u), "Unknown D3D error (88760827)");
}
