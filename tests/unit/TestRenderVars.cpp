// The common console variables, the host's variables by name, and the work
// tied to a variable's change at the start of a frame.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CoreTest.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "tests/support/ExpectedConsoleVars.h"

namespace
{
// The tests register variable records with the test host's console, change them by name and check
// what the records, the host and the reactions then show. The console outlives a single test, so
// the fixtures reset values and marks on the way in and unregister or restore on the way out.
// VarReactionsTest adds back-end records and replaces the reactions with recorders, so a test can
// set variables, call RenderApplyModifiedVariables and read the calls from two global vectors.
std::vector<std::string> ExpectedNames()
{
  std::vector<std::string> names;
  for (const SExpectedVar& expected : kExpectedCommonVars)
    names.push_back(expected.mszName);
  return names;
}

class RenderVarsTest : public CCoreTest
{
protected:
  void SetUp() override
  {
    CCoreTest::SetUp();
    // The test host lives for the whole program and keeps values across
    // registrations; start every test from the defaults with no marks.
    for (const SExpectedVar& expected : kExpectedCommonVars)
      mHost.mConsole.mfSetSaved(expected.mszName, expected.mszDefault);
    // The records outlive their registration. A mark left by an earlier test would spoil the
    // comparison of flags or set off a reaction nobody asked for.
    for (SConsoleVar* var : CommonVarList())
      var->mnFlags &= ~kVarModified;
    // The host's order lists keep growing from test to test, so a test looks just at the names
    // added after these positions.
    mnRegisterBefore = mHost.mConsole.mRegisterOrder.size();
    mnUnregisterBefore = mHost.mConsole.mUnregisterOrder.size();
  }

  void TearDown() override
  {
    // Some tests never register the common list and others may already have unregistered it.
    if (CommonVarsRegistered())
      UnregisterCommonVars();
  }

  std::vector<std::string> RegisteredSince() const
  {
    const auto& order = mHost.mConsole.mRegisterOrder;
    return {order.begin() + (long)mnRegisterBefore, order.end()};
  }
  std::vector<std::string> UnregisteredSince() const
  {
    const auto& order = mHost.mConsole.mUnregisterOrder;
    return {order.begin() + (long)mnUnregisterBefore, order.end()};
  }

  size_t mnRegisterBefore = 0, mnUnregisterBefore = 0;
};

TEST_F(RenderVarsTest, CommonListHasEveryNameDefaultAndFlagInOrder)
{
  RegisterCommonVars();
  EXPECT_EQ(RegisteredSince(), ExpectedNames());

  TVarList list = CommonVarList();
  ASSERT_EQ(list.size(), std::size(kExpectedCommonVars));
  for (size_t i = 0; i < list.size(); i++)
  {
    const SExpectedVar& expected = kExpectedCommonVars[i];
    SConsoleVar* var = mHost.mConsole.mfFind(expected.mszName);
    ASSERT_NE(var, nullptr) << expected.mszName;
    // The same pointer means that the host works on our record itself, so a change made by name is
    // seen by code that reads the CV_ variable.
    EXPECT_EQ(var, list[i]) << expected.mszName;
    EXPECT_STREQ(var->mszName, expected.mszName);
    EXPECT_STREQ(var->mszDefault, expected.mszDefault) << expected.mszName;
    EXPECT_EQ(var->mnFlags, expected.mnFlags) << expected.mszName;
    // The value equals the default because SetUp stored the defaults as the host's saved values.
    EXPECT_STREQ(var->mszValue, expected.mszDefault) << expected.mszName;
  }
  // Readers reach records by the variable's name.
  EXPECT_EQ(&CV_r_Shininess, mHost.mConsole.mfFind("r_Shininess"));
  EXPECT_EQ(CV_r_Shininess.mnValue, 15);
  EXPECT_FLOAT_EQ(CV_r_AmbientLightScale.mfValue, 0.5f);
  EXPECT_STREQ(VarString(CV_r_BorderTexture), "Detail/darkgrn");
}

TEST_F(RenderVarsTest, CommonListRegistersOncePerProcessUntilUnregistered)
{
  RegisterCommonVars();
  RegisterCommonVars();
  EXPECT_EQ(RegisteredSince(), ExpectedNames()) << "a second renderer must not register the common list again";
  EXPECT_TRUE(CommonVarsRegistered());

  UnregisterCommonVars();
  EXPECT_EQ(UnregisteredSince(), ExpectedNames()) << "every record once, in registration order";
  EXPECT_FALSE(CommonVarsRegistered());
  EXPECT_EQ(mHost.mConsole.mfFind("r_Hand"), nullptr);
  EXPECT_FALSE(mHost.mLog.mfContains("was not registered", 3));

  // Moving the start forward leaves just the names of the next registration; otherwise the list
  // would hold them twice.
  mnRegisterBefore = mHost.mConsole.mRegisterOrder.size();
  RegisterCommonVars();
  EXPECT_EQ(RegisteredSince(), ExpectedNames()) << "after unregistering, the next renderer registers again";
}

TEST_F(RenderVarsTest, StringWithoutHostTextReadsAsDefault)
{
  // VarString falls back in steps: the value text, then the default, then an empty string. The
  // three checks take the record through these steps, so a caller gets a usable string even when
  // both pointers are null.
  SConsoleVar var = MakeConsoleVar("r_Test", "Black", 0);
  EXPECT_STREQ(VarString(var), "Black");
  var.mszDefault = nullptr;
  EXPECT_STREQ(VarString(var), "");
  var.mszValue = "Red";
  EXPECT_STREQ(VarString(var), "Red");

  // The same for a host record found by name.
  SConsoleVar* host = HostVar("vid_gamma");
  ASSERT_NE(host, nullptr);
  // The record belongs to the host and is used by later tests, so its value pointer is put back
  // after the check.
  const char* saved = host->mszValue;
  host->mszValue = nullptr;
  EXPECT_STREQ(HostVarString("vid_gamma"), "1.0");
  host->mszValue = saved;
}

TEST_F(RenderVarsTest, HostVariablesAreReadAndSetByNameIgnoringCase)
{
  EXPECT_EQ(HostVarInt("vid_width"), 640);
  EXPECT_EQ(HostVarInt("VID_HEIGHT"), 480);
  EXPECT_FLOAT_EQ(HostVarFloat("vid_gamma"), 1.0f);
  EXPECT_STREQ(HostVarString("vid_colordepth"), "32");

  // A negative number keeps its sign both as an integer and as text.
  HostVarSetInt("vid_width", -800);
  EXPECT_EQ(HostVarInt("vid_width"), -800);
  EXPECT_STREQ(HostVarString("vid_width"), "-800");
  HostVarSet("vid_width", "640");
  EXPECT_EQ(HostVarInt("vid_width"), 640);
  // Setting the width marked it as changed; the mark would otherwise outlive this test.
  HostVar("vid_width")->mnFlags &= ~kVarModified;

  // A variable the host does not have reads as zero.
  EXPECT_EQ(HostVar("vid_nosuch"), nullptr);
  // The readers return 0, 0.0 and an empty string, not a null pointer, so callers need no check of
  // their own.
  EXPECT_EQ(HostVarInt("vid_nosuch"), 0);
  EXPECT_EQ(HostVarFloat("vid_nosuch"), 0.0f);
  EXPECT_STREQ(HostVarString("vid_nosuch"), "");
}

TEST_F(RenderVarsTest, OwnVariablesSetByLowerCaseNameReachTheRecords)
{
  RegisterCommonVars();
  const struct
  {
    // Lower case on purpose: the lookup ignores case, so these names must find records registered
    // with capitals.
    const char* mszName;
    SConsoleVar* mpRecord;
    const char* mszValue;
  } cases[] = {
      {"r_intensity", &CV_r_Intensity, "1.5"},
      {"r_shadows", &CV_r_Shadows, "1"},
      {"r_measureoverdraw", &CV_r_MeasureOverdraw, "1"},
      {"r_monolightmap", &CV_r_MonoLightmap, "A"},
  };
  for (const auto& c : cases)
  {
    HostVarSet(c.mszName, c.mszValue);
    EXPECT_STREQ(VarString(*c.mpRecord), c.mszValue) << c.mszName;
    EXPECT_NE(c.mpRecord->mnFlags & kVarModified, 0) << c.mszName;
  }
}

// Reactions record what ran, in order, and with which renderer.
std::vector<int> gReactions;
// Runs parallel to gReactions: entry i of both vectors comes from the same call.
std::vector<CRender3D*> gReactionRenderers;

// A reaction receives the renderer and nothing else, so its number has to be built into the
// function. One instance per reaction gives every recorder its own number.
template <EVarReaction R>
void RecordReaction(CRender3D* renderer)
{
  gReactions.push_back(R);
  gReactionRenderers.push_back(renderer);
}

// Writes its own variable back, as a reaction that switches off a feature
// the display cannot do.
void SwitchShadowsOff(CRender3D* renderer)
{
  // The call is recorded before the write, and the write marks r_shadows again while the marks are
  // still being worked through.
  RecordReaction<eReactShadows>(renderer);
  HostVarSet("r_shadows", "0");
}

// Expands to one RenderSetReaction call for each number in the sequence, 0 to eReactCount - 1.
template <int... R>
void InstallRecorders(std::integer_sequence<int, R...>)
{
  (RenderSetReaction((EVarReaction)R, RecordReaction<(EVarReaction)R>), ...);
}

// Back-end records stand in for the OpenGL list, which this program does not
// link.
SConsoleVar gTextureFilter = MakeConsoleVar("gl_TextureFilter", "GL_LINEAR_MIPMAP_NEAREST", 0);
SConsoleVar gAnisotropic = MakeConsoleVar("GL_EXT_texture_filter_anisotropic", "0", 0);
SConsoleVar gSwapInterval = MakeConsoleVar("gl_SwapInterval", "0", 0);
SConsoleVar gCallLog = MakeConsoleVar("gl_Log", "0", 0);
SConsoleVar* const kBackEndVars[] = {&gTextureFilter, &gAnisotropic, &gSwapInterval, &gCallLog};

class VarReactionsTest : public RenderVarsTest
{
protected:
  // A made-up address that must not be dereferenced. The recorders merely store it, so the tests
  // can check that it was passed on unchanged.
  CRender3D* const mpRenderer = reinterpret_cast<CRender3D*>(uintptr_t{0x1000});

  void SetUp() override
  {
    RenderVarsTest::SetUp();
    RegisterCommonVars();
    // The saved values must be in place before RegisterVarList, or a value left by an earlier test
    // would be taken up at registration.
    for (SConsoleVar* var : kBackEndVars)
      mHost.mConsole.mfSetSaved(var->mszName, var->mszDefault);
    RegisterVarList(kBackEndVars);
    // Two records share one reaction, so a change to either or both leads to a single call.
    RenderWatchVars(eReactTextureFilter, &gTextureFilter, &gAnisotropic);
    RenderWatchVars(eReactSwapInterval, &gSwapInterval);
    RenderWatchVars(eReactCallLog, &gCallLog);
    InstallRecorders(std::make_integer_sequence<int, eReactCount>());
    // This variable is the host's own and is not covered by the base fixture's reset.
    HostVar("vid_gamma")->mnFlags &= ~kVarModified;
    gReactions.clear();
    gReactionRenderers.clear();
  }

  void TearDown() override
  {
    for (int r = 0; r < eReactCount; r++)
      RenderSetReaction((EVarReaction)r, nullptr);
    // The watches are dropped before the records leave the host, so no reaction stays tied to an
    // unregistered record.
    RenderWatchVars(eReactTextureFilter, nullptr);
    RenderWatchVars(eReactSwapInterval, nullptr);
    RenderWatchVars(eReactCallLog, nullptr);
    UnregisterVarList(kBackEndVars);
    mHost.mConsole.mfSet("vid_gamma", "1.0");
    // Must follow the line above, because setting the value marks the variable again.
    HostVar("vid_gamma")->mnFlags &= ~kVarModified;
    RenderVarsTest::TearDown();
  }

  int Calls(EVarReaction reaction) const { return (int)std::count(gReactions.begin(), gReactions.end(), reaction); }
};

TEST_F(VarReactionsTest, ChangedVariablesReactInFixedOrderOnceAndAreCleared)
{
  // Changed in an order unlike the reaction order.
  const char* const changes[][2] = {
      {"vid_gamma", "1.3"},      {"gl_log", "1"},         {"r_measureoverdraw", "1"},
      {"r_shininess", "30"},     {"r_shadows", "1"},      {"gl_swapinterval", "1"},
      {"r_skycolor", "Red"},     {"gl_texturefilter", "GL_LINEAR"},
  };
  for (const auto& change : changes)
    mHost.mConsole.mfSet(change[0], change[1]);

  RenderApplyModifiedVariables(mpRenderer);
  // The order is the reactions' own: gamma was changed first and comes last, the texture filter
  // was changed last and comes first.
  const std::vector<int> expected = {eReactTextureFilter, eReactSkyColor, eReactSwapInterval, eReactShadows,
                                     eReactShininess,     eReactMeasureOverdraw, eReactCallLog, eReactGamma};
  EXPECT_EQ(gReactions, expected);
  EXPECT_EQ(gReactionRenderers, std::vector<CRender3D*>(expected.size(), mpRenderer));
  for (const auto& change : changes)
    EXPECT_EQ(HostVar(change[0])->mnFlags & kVarModified, 0) << change[0];

  RenderApplyModifiedVariables(mpRenderer);
  EXPECT_EQ(gReactions.size(), expected.size()) << "a taken mark does not react again";
}

TEST_F(VarReactionsTest, ValueIsReadAtOnceWhileItsReactionWaitsForTheNextFrame)
{
  mHost.mConsole.mfSet("r_shininess", "30");
  EXPECT_EQ(CV_r_Shininess.mnValue, 30);
  EXPECT_FLOAT_EQ(CV_r_Shininess.mfValue, 30.0f);
  // Setting a value does not call the reaction; that waits for RenderApplyModifiedVariables.
  EXPECT_EQ(Calls(eReactShininess), 0);

  RenderApplyModifiedVariables(mpRenderer);
  EXPECT_EQ(Calls(eReactShininess), 1);
  EXPECT_EQ(CV_r_Shininess.mnFlags, 0) << "the mark is cleared, the registration flags kept";
  RenderApplyModifiedVariables(mpRenderer);
  EXPECT_EQ(Calls(eReactShininess), 1);
  EXPECT_EQ(gReactions.size(), 1u) << "nothing else changed";
}

TEST_F(VarReactionsTest, EitherFilterVariableSetsTheFiltersOnce)
{
  mHost.mConsole.mfSet("GL_EXT_texture_filter_anisotropic", "1");
  RenderApplyModifiedVariables(mpRenderer);
  EXPECT_EQ(Calls(eReactTextureFilter), 1);

  mHost.mConsole.mfSet("gl_texturefilter", "GL_NEAREST");
  mHost.mConsole.mfSet("GL_EXT_texture_filter_anisotropic", "0");
  RenderApplyModifiedVariables(mpRenderer);
  EXPECT_EQ(Calls(eReactTextureFilter), 2) << "two changes to one concern make one reaction";
  EXPECT_EQ(gTextureFilter.mnFlags & kVarModified, 0);
  EXPECT_EQ(gAnisotropic.mnFlags & kVarModified, 0);
}

TEST_F(VarReactionsTest, ValueWrittenBackByItsReactionIsSeenNextFrame)
{
  // The first pass takes the mark of "1" and the reaction writes "0", which marks the variable
  // anew. The second pass runs the reaction for that mark; it writes "0" over "0", which is no
  // change, so the third pass does nothing. The mark has to be cleared before the reaction runs,
  // or the mark of the write-back would be lost.
  RenderSetReaction(eReactShadows, SwitchShadowsOff);
  mHost.mConsole.mfSet("r_shadows", "1");
  RenderApplyModifiedVariables(mpRenderer);
  EXPECT_EQ(CV_r_Shadows.mnValue, 0);
  EXPECT_EQ(Calls(eReactShadows), 1);

  RenderApplyModifiedVariables(mpRenderer);
  EXPECT_EQ(Calls(eReactShadows), 2) << "the switch-off is a change of its own";
  RenderApplyModifiedVariables(mpRenderer);
  EXPECT_EQ(Calls(eReactShadows), 2);
}

TEST_F(VarReactionsTest, MarkIsTakenEvenWithoutAReaction)
{
  // With no reaction installed the mark must still be cleared, or it would wait and fire once a
  // reaction is set later.
  RenderSetReaction(eReactSkyColor, nullptr);
  mHost.mConsole.mfSet("r_skycolor", "Blue");
  RenderApplyModifiedVariables(mpRenderer);
  EXPECT_EQ(CV_r_SkyColor.mnFlags & kVarModified, 0);
  EXPECT_TRUE(gReactions.empty());
}
}  // namespace
