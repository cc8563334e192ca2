// What the set-up reads of the device: texture formats, the card, the
// capabilities it turns features off by, bump mapping and the report.
#include <cmath>

#include "D3DTest.h"
#include "RenderDll/Quarn_dll/D3DSetup.h"
#include "RenderDll/Quarn_dll/D3DTextures.h"

// The tests shape the faked device and the host variables first, then call mfOpen and read back
// what the set-up made of them: log lines, variables it rewrote, fields of mpD3D and calls the
// fake recorded. That order matters, because the device is read while it is opened. A test that
// opens more than once closes with mfClose(0) in between, so each open reads the device afresh.
// mfRecognised joins the linked list of formats into one string, so one comparison checks both
// which formats were found and their order.
class CD3DCaps : public CD3DTest
{
protected:
  std::string mfRecognised() const
  {
    std::string names;
    // A space goes before every name but the first, so an empty list gives an empty string and
    // nothing trails.
    for (SPixFormat* f = mpD3D->mpPixFormats; f; f = f->mpNext)
      names += std::string(names.empty() ? "" : " ") + f->mszName;
    return names;
  }
};

TEST_F(CD3DCaps, TheReportInItsOrder)
{
  // The report prints this number as "Yes (2 texture(s))".
  mFake.mCaps.mnMaxSimultaneousTextures = 2;
  ASSERT_EQ(mfOpen(), 1);
  const TLines lines = mfLines();
  auto first = std::find(lines.begin(), lines.end(), "\n ****** D3D Render Stats ******\n");
  ASSERT_NE(first, lines.end());
  // Fourteen lines of report and the first line after it, which shows that nothing slips in
  // between. The range needs at least fifteen lines from the heading on.
  const TLines report(first, first + 15);
  const TLines expected = {
      "\n ****** D3D Render Stats ******\n",
      " Driver description: Primary Display Driver\n",
      " Hardware acceleration: Yes\n",
      " Full screen only: No\n",
      " Detail textures: No\n",
      " Use multitexture mode: Yes (2 texture(s))\n",
      " Use bumpmapping : No\n",
      " Current Resolution: 640x480x32 Windowed\n",
      " Maximum Resolution: 1024x768\n",
      " Maximum Texture size: 2048x2048 (Max Aspect: 2)\n",
      " Use trilinear texture filter: No\n",
      " Use 32 bits textures\n",
      " Gamma control: Hardware\n",
      " *****************************************\n\n",
      "\nRender subsystem init...\n",
  };
  EXPECT_EQ(report, expected);
}

TEST_F(CD3DCaps, IdentifierAndCapabilityLines)
{
  ASSERT_EQ(mfOpen(), 1);
  // Vendor 4318 is 0x10DE in decimal, the id that yields "NVidia video card" here and in
  // CardDetection.
  for (const char* line :
       {"D3D Device 32768K vram, 16384K free\n", "D3D Device: szDriver=display\n", "D3D Device: wProduct=4\n",
        "D3D Device: wVersion=5\n", "D3D Device: wSubVersion=6\n", "D3D Device: wBuild=7\n",
        "D3D Device: dwVendorId=4318\n", "D3D Device: dwDeviceId=1024\n", "D3D Detected: NVidia video card\n",
        "D3D Driver: Device GUID - IID_IDirect3DHALDevice\n", "D3D Driver: wMaxSimultaneousTextures=8\n",
        "D3D Driver: Supports trilinear\n", "D3D Driver: Supports specular gouraud\n",
        "D3D Driver: Supports D3DTOP_DOTPRODUCT3\n", "D3D Driver: Supports MaxAnisotropy level 16\n",
        "D3D Driver: Supports Stencil shadows\n", "D3D Driver: Textures (1x1)-(2048x2048), Max aspect 2048\n",
        "  Using '8888' pixel texture format\n", "  Using 'BumpU8V8' pixel texture format\n"})
    EXPECT_TRUE(mfLogged(line)) << line;
  EXPECT_FALSE(mfLogged("D3D Driver: Supports non-power-of-2 textures\n"));
  EXPECT_EQ(mpD3D->mnMaxTextureSize, 2048);
  // The log gives the device's own range, textures from 1x1 and an aspect of 2048. The fields hold
  // the narrower limits the renderer works with: aspect 2, as in the report, and a least width of
  // 4.
  EXPECT_EQ(mpD3D->mnMaxAspect, 2);
  EXPECT_EQ(mpD3D->mnMinTexWidth, 4);
}

TEST_F(CD3DCaps, MissingCapabilitiesTurnFeaturesOff)
{
  mFake.mCaps.mnTextureFilterCaps = 0;
  // Assigning the whole word also drops the other texture bits, so the set-up both requires square
  // textures, hence the aspect of 1 below, and reports non-power-of-2 support.
  mFake.mCaps.mnTextureCaps = kD3DPTextureSquareOnly;
  mFake.mCaps.mnRasterCaps = 0;
  mFake.mCaps.mnStencilCaps = 0;
  mFake.mCaps.mnShadeCaps = 0;
  // Only the gamma bit goes. The same word holds kDDCaps2CanRenderWindowed, and a windowed open is
  // refused without it.
  mFake.mDDraws[0].mHardware.mnCaps2 &= ~kDDCaps2PrimaryGamma;
  ASSERT_EQ(mfOpen(), 1);
  EXPECT_EQ(HostVarInt("d3d_UseMipmapping"), 0);
  EXPECT_TRUE(mfLogged("D3D Driver: Mipmapping not available with this driver\n"));
  EXPECT_EQ(HostVarInt("d3d_UseAlphaPalettes"), 0);
  EXPECT_TRUE(mfLogged("D3D Driver: Requires square textures\n"));
  EXPECT_TRUE(mfLogged("D3D Driver: Supports non-power-of-2 textures\n"));
  EXPECT_TRUE(mfLogged("D3D Driver: Gamma control not available. Brightness adjustment won't work.\n"));
  EXPECT_TRUE(mfLogged(" Gamma control: Software\n"));
  EXPECT_EQ(mpD3D->mnMaxAspect, 1);
  EXPECT_EQ(mpD3D->mnMaxAnisotropy, 1);
  EXPECT_EQ(mpD3D->mnStencilBits, 0);
  // The missing filter must reach the device's stage state too, not just the variable and the log.
  EXPECT_EQ(mFake.mfStageState(0, eD3DTSSMipFilter), kD3DTFPNone);
}

TEST_F(CD3DCaps, CardDetection)
{
  // A null mszCardLine or mszMaxMode means that the row expects nothing particular there.
  struct SCase
  {
    uint32_t mnVendor, mnDevice;
    const char* mszVendorLine;
    const char* mszCardLine;
    const char* mszMaxMode;
  };
  const SCase kCases[] = {
      {0x121A, 2, "D3D Detected: 3dfx video card\n", "D3D Detected: 3dfx Voodoo2\n", " Maximum Resolution: 800x600\n"},
      {0x121A, 1, "D3D Detected: 3dfx video card\n", "D3D Detected: 3dfx Voodoo\n", " Maximum Resolution: 640x480\n"},
      {0x1002, 0x4742, "D3D Detected: ATI video card\n", "D3D Detected: ATI Rage Pro\n", nullptr},
      {0x10DE, 0x152, "D3D Detected: NVidia video card\n", "D3D Detected: GeForce256 (or higher)\n", nullptr},
      {0x12D2, 0x19, "D3D Detected: NVidia video card\n", "D3D Detected: Riva 128\n", nullptr},
      {0x102B, 0x525, "D3D Detected: Matrox video card\n", "D3D Detected: Matrox G400\n", nullptr},
      {0x8086, 0x7800, "D3D Detected: Intel video card\n", "D3D Detected: Intel i740\n", nullptr},
      {0x5333, 1, "D3D Detected: Generic 3D accelerator\n", nullptr, nullptr},
  };
  for (const SCase& c : kCases)
  {
    // Set again for every row, because the 0x4742 row turns it off and the rows after it expect 1.
    mfSet("d3d_UsePalettes", "1");
    mFake.mDDraws[0].mnVendorId = c.mnVendor;
    mFake.mDDraws[0].mnDeviceId = c.mnDevice;
    // Several rows share a vendor line, so a line left from an earlier open would hide a failed
    // detection.
    mHost.mLog.mfClear();
    ASSERT_EQ(mfOpen(), 1) << c.mszVendorLine;
    EXPECT_TRUE(mfLogged(c.mszVendorLine)) << c.mnDevice;
    if (c.mszCardLine)
    {
      EXPECT_TRUE(mfLogged(c.mszCardLine)) << c.mszCardLine;
    }
    if (c.mszMaxMode)
    {
      EXPECT_TRUE(mfLogged(c.mszMaxMode)) << c.mszMaxMode;
    }
    // The device number alone is enough to tell the row apart, as 0x4742 occurs once in the table.
    EXPECT_EQ(HostVarInt("d3d_UsePalettes"), c.mnDevice == 0x4742 ? 0 : 1);
    mpD3D->mfClose(0);
  }
  // The fake still has the ids of the last row, which logged the generic line. Its absence below
  // therefore shows that identification was skipped.
  mfSet("d3d_NoDeviceID", "1");
  mHost.mLog.mfClear();
  ASSERT_EQ(mfOpen(), 1);
  EXPECT_TRUE(mfLogged("D3D Detected: -nodeviceid specified, 3D device identification skipped\n"));
  EXPECT_FALSE(mfLogged("D3D Detected: Generic 3D accelerator\n"));
}

TEST_F(CD3DCaps, OldCardsAskForLowDetail)
{
  struct SCase
  {
    uint32_t mnVendor, mnDevice;
    int mbWorld, mbSkins;
  };
  // The rows cover both flags set, skins alone and neither: 0x20 asks for both, 0x29 for skins
  // only, 0x100 for nothing.
  for (const SCase& c : {SCase{0x10DE, 0x20, 1, 1}, SCase{0x121A, 1, 1, 1}, SCase{0x10DE, 0x29, 0, 1},
                         SCase{0x10DE, 0x100, 0, 0}})
  {
    // Both start at 0, so a 1 is the set-up's doing. Without this the third row would inherit the
    // world flag of the second and fail.
    mfSet("d3d_LowDetailWorld", "0");
    mfSet("d3d_LowDetailSkins", "0");
    mFake.mDDraws[0].mnVendorId = c.mnVendor;
    mFake.mDDraws[0].mnDeviceId = c.mnDevice;
    ASSERT_EQ(mfOpen(), 1);
    EXPECT_EQ(HostVarInt("d3d_LowDetailWorld"), c.mbWorld) << c.mnDevice;
    EXPECT_EQ(HostVarInt("d3d_LowDetailSkins"), c.mbSkins) << c.mnDevice;
    mpD3D->mfClose(0);
  }
}

TEST_F(CD3DCaps, FormatsAndFillersOfA32BitDisplay)
{
  mFake.mTextureFormats.push_back(FakeFourCC("DXT1"));
  mFake.mTextureFormats.push_back(FakeFourCC("DXT5"));
  ASSERT_EQ(mfOpen(), 1);
  EXPECT_EQ(mfRecognised(), "BumpU5V5L6 BumpU8V8 8888");
  EXPECT_TRUE(mfLogged("D3D Driver: Supports FOURCC DXT1\n"));
  // The device offers both compressed formats and the log names DXT1, but the mask stays 0 and the
  // list leaves them out until d3d_Compressed_Textures is set.
  EXPECT_EQ(mpD3D->mnCompressedMask, 0);
  CD3DTexFiller* filler8888 = mpD3D->mpFillers[ePF8888];
  ASSERT_NE(filler8888, nullptr);
  // Asking for sixteen bits changes nothing here, since neither 0565 nor 4444 was recognised on
  // this display.
  for (bool sixteen : {false, true})
  {
    EXPECT_EQ(mpD3D->mfFillerFor(eVariantColor, sixteen), filler8888);
    EXPECT_EQ(mpD3D->mfFillerFor(eVariantAlpha, sixteen), filler8888);
    // Heights go to a bump format only, never through the 8888 filler.
    EXPECT_EQ(mpD3D->mfFillerFor(eVariantBump, sixteen), mpD3D->mpFillers[ePFBumpU8V8]);
  }
  mpD3D->mfClose(0);

  mfSet("d3d_Compressed_Textures", "1");
  ASSERT_EQ(mfOpen(), 1);
  // Two formats were added and two bits are set, 1 | 4 = 5; bit 2 stays clear.
  EXPECT_EQ(mpD3D->mnCompressedMask, 1 | 4);
  // DXT5 precedes DXT1 although it was added later, so the list does not follow the device's
  // order.
  EXPECT_EQ(mfRecognised(), "DXT5 DXT1 BumpU5V5L6 BumpU8V8 8888");
}

TEST_F(CD3DCaps, A16BitDisplayTakesThe16BitFormats)
{
  mfSet("vid_colordepth", "16");
  ASSERT_EQ(mfOpen(), 1);
  EXPECT_EQ(mpD3D->mnTextureBits, 16);
  EXPECT_EQ(mfRecognised(), "BumpU5V5L6 BumpU8V8 0565 4444");
  EXPECT_EQ(mpD3D->mfFillerFor(eVariantAlpha, true), mpD3D->mpFillers[ePF4444]);
  EXPECT_EQ(mpD3D->mfFillerFor(eVariantColor, true), mpD3D->mpFillers[ePF0565]);
  mpD3D->mfClose(0);

  // Without 4444 the alpha textures fall back to 0565.
  mFake.mTextureFormats.erase(mFake.mTextureFormats.begin() + 1);
  mHost.mLog.mfClear();
  ASSERT_EQ(mfOpen(), 1);
  // Losing 4444 is only a warning, as 0565 can stand in and the open still succeeds.
  EXPECT_TRUE(mfLogged("Can't find Pixel formats with alpha components\n", eLogWarning));
  EXPECT_EQ(mpD3D->mfFillerFor(eVariantAlpha, true), mpD3D->mpFillers[ePF0565]);
  mpD3D->mfClose(0);

  // With a bump format alone there is nothing left for alpha textures to fall back on, and mfOpen
  // throws instead of returning 0.
  mFake.mTextureFormats = {FakeBump(0xFF, 0xFF00, 0)};
  EXPECT_THROW(mfOpen(), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "Can't find alpha pixel formats\n");
}

TEST_F(CD3DCaps, DotProductBumpMappingBuildsTheNormalisationCubeMap)
{
  mfSet("r_UseBumpmap", "1");
  mfSet("d3d_BumpType", "1");
  ASSERT_EQ(mfOpen(), 1);
  EXPECT_EQ(mpD3D->mbBump, 1);
  EXPECT_TRUE(mfLogged(" Use bumpmapping : Yes (DOT3)\n"));
  EXPECT_EQ(mFake.mfCallsOf("CreateCubeMap"), TLines{"CreateCubeMap 256 managed"});
  // +Z at its corner (s = t = -1) points along (-1, 1, 1) / sqrt(3).
  EXPECT_EQ(D3DNormCubeTexel(4, 0, 0), 0x0035C9C9u);
  // -X at its centre row and column is close to (-1, 0, 0).
  EXPECT_EQ(D3DNormCubeTexel(1, 128, 128) >> 16, 0u);
  TD3DHandle cube = mpD3D->mD3D.mNormCubeMap;
  SFakeSurface* surface = mFake.mfSurface(cube);
  ASSERT_NE(surface, nullptr);
  // The second and third points have unequal coordinates, so swapping rows and columns would show.
  for (int face : {0, 3, 5})
    for (auto xy : {std::pair{0, 0}, std::pair{255, 17}, std::pair{100, 255}})
    {
      uint32_t texel;
      // The faces lie one after another, 256 x 256 texels of four bytes. Face 3 at (255, 17) is
      // texel 3 * 65536 + 17 * 256 + 255 = 201215, at byte 804860.
      memcpy(&texel, surface->mBits.data() + ((size_t)face * 256 * 256 + (size_t)xy.second * 256 + (size_t)xy.first) * 4,
             4);
      EXPECT_EQ(texel, D3DNormCubeTexel(face, xy.first, xy.second)) << face;
    }
  mpD3D->mfClose(0);

  // Environment-mapped bump mapping needs more than two blend stages.
  mfSet("d3d_BumpType", "0");
  mFake.mCaps.mnMaxTextureBlendStages = 2;
  ASSERT_EQ(mfOpen(), 1);
  // Lacking stages switches bump mapping off but does not fail the open.
  EXPECT_EQ(mpD3D->mbBump, 0);
  EXPECT_TRUE(mfLogged(" Use bumpmapping : No\n"));
}

TEST_F(CD3DCaps, InitialStatesAndStages)
{
  mFake.mCaps.mnMaxSimultaneousTextures = 3;
  mfSet("d3d_UseTrilinear", "1");
  ASSERT_EQ(mfOpen(), 1);
  EXPECT_EQ(mFake.mfRenderState(eD3DRSAlphaRef), 0x7F);
  EXPECT_EQ(mFake.mfRenderState(eD3DRSAlphaFunc), eD3DCmpGreater);
  EXPECT_EQ(mFake.mfRenderState(eD3DRSZEnable), 0) << "turned on per draw";
  EXPECT_EQ(mFake.mfRenderState(eD3DRSZFunc), eD3DCmpLessEqual);
  const float end = 65535.0f;
  uint32_t endBits;
  // Render states are 32-bit words and the fog end travels as the bits of a float, so 65535.0f is
  // expected as 0x477FFF00 and not as the integer 65535.
  memcpy(&endBits, &end, 4);
  EXPECT_EQ(mFake.mfRenderState(eD3DRSFogEnd), endBits);
  EXPECT_EQ(mFake.mfStageState(0, eD3DTSSColorOp), eD3DTopModulate);
  EXPECT_EQ(mFake.mfStageState(0, eD3DTSSMipFilter), kD3DTFPLinear);
  for (int stage : {1, 2})
  {
    EXPECT_EQ(mFake.mfStageState(stage, eD3DTSSColorOp), eD3DTopDisable);
    EXPECT_EQ(mFake.mfStageState(stage, eD3DTSSTexCoordIndex), 1);
    EXPECT_EQ(mFake.mfStageState(stage, eD3DTSSColorArg2), kD3DTACurrent);
  }
  // Three simultaneous textures mean stages 0 to 2. No colour operation is -1, so stage 3 was left
  // alone.
  EXPECT_EQ(mFake.mfStageState(3, eD3DTSSColorOp), -1);
  // The caches know what the stages hold: setting the same again is not a call.
  mFake.mfClearCalls();
  mpD3D->mfSetColorOp(eD3DTopDisable, 2);
  mpD3D->mfSetColorOp(eD3DTopModulate, 0);
  EXPECT_TRUE(mFake.mfCallsOf("SetTextureStageState").empty());
}
