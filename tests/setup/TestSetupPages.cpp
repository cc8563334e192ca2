/*
 * Checks the three setup pages as wholes, on fake controls and a document in memory. Opening a
 * page fills its controls from the document, and applying it checks them and writes its keys back.
 * The tests compare the full document text where they can, so the order of sections, the number
 * format and the kept comments are covered along with the values. A refused value must leave the
 * document as it was, with one prompt for the control at fault.
 */
#include "setup/SetupIds.h"
#include "tests/setup/SetupTest.h"

#include <gtest/gtest.h>

namespace
{
// Every key of the three pages with its default, in the pages' order.
const char kUntouchedPages[] = R"([Engine]
RenderDevice = Auto
AudioDevice = Auto

[Video]
FullScreen = 0
Width = 640
Height = 480
ColorDepth = 16
ZDepth = 16
Gamma = 1.000

[Sound]
SFXVolume = 1.000
CDVolume = 1.000
Frequency = 22050
Bits = 16
Channels = 20
NoSound = 0

[DirectSound3D]
DopplerFactor = 0.000
RolloffFactor = 0.000
DistanceFactor = 1.000
MinDistance = 400.000
MaxDistance = 1000.000
UseEAX = 1.000
EAXEnvironment = 1.000

[A3D]
DopplerFactor = 0.000
RolloffFactor = 0.000
Distance = 100.000
MinDistance = 3.000
MaxDistance = 1000.000
UseReflections = 1
UseOcclusions = 1
Geometry = 1
RefDelay = 2.000
RefGain = 0.400
NumPolys = 400
Bloat = 2.000
OccFactor = 0.250
Occ_Eq = 1.000
PolySize = 1000
PolyReflectSize = 1000
FogEq = 0.800
WaterEq = 0.200

[Render]
Coronas = 1
DetailTextures = 1
SkyFlat = 0
SunFlares = 1
UseMultitexture = 1
UseBumpmap = 1
NoPortals = 0
NoFog = 0
DynamicLights = 1
Curves = 1
TexProcedures = 1
TexResolution = 1
SkyQuality = 1
MotModelLodBias = 250
CurveLodBias = 300
CurveSubdivisions = 4.000
DetailDistance = 300
DetailScale = 12.000
DetailNums = 2

[OpenGL]
AllowSoftware = 0
UseExtensions = 1
EXT_compiled_vertex_array = 1
EXT_compress_textures = 1
EXT_multitexture = 1
NV_texture_env_combine4 = 1
TextureMode = GL_LINEAR_MIPMAP_NEAREST
SquareTextures = 1
MipProcedures = 0

[Direct3D]
DeviceIID = Best
MipBump = 1
SquareTextures = 1
MipProcedures = 0
UseVSync = 1
UseTrilinear = 1
UseMipmapping = 1
)";

TEST(SetupPages, UntouchedPagesOnAnEmptyDocumentWriteEveryDefault)
{
  // One document collects all three pages while the controls are new for each. The video and sound
  // pages both write into [Engine], which is why RenderDevice and AudioDevice stand together
  // although they come from different pages.
  CSetupIni ini;
  for (auto& page : MakeSetupPages())
  {
    CFakeControls controls;
    OpenPage(*page, ini, controls);
    ASSERT_TRUE(ApplyPage(*page, ini, controls));
    // Defaults must pass the pages' own range checks, or merely opening and applying a page would
    // raise a prompt.
    EXPECT_TRUE(controls.mPrompts.empty());
  }
  // The expected text begins right behind the opening parenthesis of the raw string, so it has no
  // empty first line, and Dos gives it the line ends of the written text.
  EXPECT_EQ(ini.mfText(), Dos(kUntouchedPages));
}

TEST(SetupPages, UnknownSectionsAndCommentsSurvive)
{
  // Holds what a save must not disturb: a section and a key the page does not know, comments in
  // several places, and "width" in its own spelling.
  const char start[] = "; Tavro settings\n[Game]\n; the player\nName = Somebody\n\n[Video]\n; mode\nwidth = 800\n"
                       "Custom = keep me\n; the end\n";
  // Keys that were missing go behind the last one of their section, so FullScreen follows Custom.
  // The new [Engine] section goes after [Video] with an empty line between, and "; the end" still
  // closes the text because it belongs to the document, not to a section.
  const char expected[] = "; Tavro settings\n[Game]\n; the player\nName = Somebody\n\n[Video]\n; mode\nwidth = 800\n"
                          "Custom = keep me\nFullScreen = 0\nHeight = 480\nColorDepth = 16\nZDepth = 16\n"
                          "Gamma = 1.000\n\n[Engine]\nRenderDevice = Auto\n; the end\n";
  CSetupIni ini;
  ini.mfParse(start);
  CVideoPage page;
  CFakeControls controls;
  OpenPage(page, ini, controls);
  EXPECT_EQ(controls.mTexts[IDC_WIDTH], "800");
  ASSERT_TRUE(ApplyPage(page, ini, controls));
  EXPECT_EQ(ini.mfText(), Dos(expected));
}

TEST(SetupPages, ShownValuesFollowTheDocument)
{
  CSetupIni ini;
  ini.mfParse("[Video]\nFullScreen=yes\nGamma=1.25\n[Sound]\nSFXVolume=0.5\nChannels=32\n"
              "[DirectSound3D]\nMinDistance=12.5\n[Render]\nSkyFlat=1\nNoFog=0\n");
  // Separate controls per page, so a value seen below can come from that page alone.
  CFakeControls video, sound, render;
  auto pages = MakeSetupPages();
  OpenPage(*pages[0], ini, video);
  OpenPage(*pages[1], ini, sound);
  OpenPage(*pages[2], ini, render);
  EXPECT_EQ(video.mChecks[IDC_FULLSCREEN], 1);
  // Gamma is shown with three decimals, whereas MinDistance further down appears as "12.5".
  EXPECT_EQ(video.mTexts[IDC_GAMMA], "1.250");
  EXPECT_EQ(video.mfComboText(IDC_COLORDEPTH), "16");
  // 0.5 of the 255 steps is 127.5, which rounds up to 128.
  EXPECT_EQ(sound.mSliders[IDC_SFXVOLUME], 128);
  EXPECT_EQ(sound.mRanges[IDC_SFXVOLUME], std::make_pair(0, 255));
  EXPECT_EQ(sound.mTexts[IDC_CHANNELS], "32");
  EXPECT_EQ(sound.mTexts[IDC_DS3D_MIN], "12.5");
  // The box says the opposite of the key: SkyFlat=1 means no textured sky, and NoFog=0 in the same
  // way means fog is on.
  EXPECT_EQ(render.mChecks[IDC_TEXTUREDSKY], 0);
  EXPECT_EQ(render.mChecks[IDC_FOG], 1);
  EXPECT_EQ(render.mEntries[IDC_D3D_DEVICE],
            (std::vector<std::string>{"Best", "HAL", "TnLHAL", "RGB", "MMX", "REF"}));
}

// The page number indexes the list from MakeSetupPages: 0 video, 1 sound, 2 render.
struct SRefusedCase
{
  int mnPage;
  int mnId;
  const char* mszText;
  const char* mszPrompt;
};

TEST(SetupPages, RefusedValuesPromptAndWriteNothing)
{
  // Text that is not a number of the right kind gets the short prompt, and a number outside the
  // limits gets the one that names them. "480x" and "2.5" count as no integer at all, so trailing
  // characters are not dropped here as they are when a stored value is read.
  const SRefusedCase cases[] = {
    {0, IDC_WIDTH, "5000", "Please enter an integer between 320 and 2048."},
    {0, IDC_WIDTH, "319", "Please enter an integer between 320 and 2048."},
    {0, IDC_HEIGHT, "abc", "Please enter an integer."},
    {0, IDC_HEIGHT, "480x", "Please enter an integer."},
    {0, IDC_GAMMA, "0.4", "Please enter a number between 0.5 and 3."},
    {0, IDC_GAMMA, "", "Please enter a number."},
    {1, IDC_CHANNELS, "257", "Please enter an integer between 8 and 256."},
    {1, IDC_A3D_OCCFACTOR, "1.5", "Please enter a number between 0 and 1."},
    {1, IDC_A3D_OCCEQ, "-0.1", "Please enter a number between 0 and 1."},
    {1, IDC_DS3D_MAX, "far", "Please enter a number."},
    {2, IDC_DETAILNUMS, "2.5", "Please enter an integer."},
  };
  for (const SRefusedCase& test : cases)
  {
    CSetupIni ini;
    ini.mfParse("[Video]\nWidth=800\n");
    // Taken through mfText, not from the parsed string, because writing changes the form:
    // "Width=800" becomes "Width = 800".
    std::string before = ini.mfText();
    auto pages = MakeSetupPages();
    CFakeControls controls;
    OpenPage(*pages[test.mnPage], ini, controls);
    controls.mTexts[test.mnId] = test.mszText;
    EXPECT_FALSE(ApplyPage(*pages[test.mnPage], ini, controls)) << test.mszText;
    // One refused control gives one prompt. The test stops here otherwise, since the next lines
    // read the first prompt.
    ASSERT_EQ(controls.mPrompts.size(), 1u) << test.mszText;
    EXPECT_EQ(controls.mPrompts[0].first, test.mnId);
    EXPECT_EQ(controls.mPrompts[0].second, test.mszPrompt);
    // Nothing may be written, including the page's other fields, whose defaults are missing from
    // this document and would show up at once.
    EXPECT_EQ(ini.mfText(), before);
  }
}

TEST(SetupPages, AcceptedEditsAreWritten)
{
  CSetupIni ini;
  CVideoPage page;
  CFakeControls controls;
  OpenPage(page, ini, controls);
  // Blanks around a number are accepted and not stored. 2048 and the 3 below are the upper limits
  // themselves, so both limits are inclusive.
  controls.mTexts[IDC_WIDTH] = " 2048 ";
  controls.mTexts[IDC_GAMMA] = "3";
  controls.mChecks[IDC_FULLSCREEN] = 1;
  // The selection is an index, not a value: entry 2 is written as "32".
  controls.mCombos[IDC_COLORDEPTH] = 2;
  ASSERT_TRUE(ApplyPage(page, ini, controls));
  EXPECT_EQ(ini.mfGetString("Video", "Width", ""), "2048");
  EXPECT_EQ(ini.mfGetString("Video", "Gamma", ""), "3.000");
  EXPECT_EQ(ini.mfGetString("Video", "FullScreen", ""), "1");
  EXPECT_EQ(ini.mfGetString("Video", "ColorDepth", ""), "32");
}
}  // namespace
