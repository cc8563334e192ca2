// The host's own services, as the plug-in and the tests rely on them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/Host.h"

namespace
{
class HostTest : public ::testing::Test
{
protected:
  // A host of the test's own, made current for the table's plain functions
  // and handed back to the shared test host afterwards.
  CHost* mpPrevious = CHost::gpCurrent;
  // Must stay below mpPrevious: members are built in the order they are declared, so the old
  // pointer is saved before this host makes itself current.
  CHost mHost;
  void SetUp() override { mHost.mLog.mfSetPrintLevel(-1); }
  // Runs before the members are destroyed, so the shared pointer is back in place while this host
  // still exists.
  void TearDown() override { CHost::gpCurrent = mpPrevious; }
};

TEST_F(HostTest, ConsoleFindsNamesIgnoringCaseAndFillsValuesAtRegistration)
{
  SConsoleVar var{};
  var.mszName = "gl_Driver";
  var.mszDefault = "opengl32";
  // The table holds plain functions without a host argument; they work on the current host, which
  // is why the fixture has to switch it.
  SPackageInterface table = mHost.mfMakeTable();
  table.mfnRegisterVar(&var);

  EXPECT_EQ(table.mfnFindVar("gl_driver"), &var);
  EXPECT_EQ(table.mfnFindVar("GL_DRIVER"), &var);
  EXPECT_STREQ(var.mszValue, "opengl32");

  SConsoleVar number{};
  number.mszName = "r_ZFar";
  number.mszDefault = "32768.5";
  table.mfnRegisterVar(&number);
  EXPECT_FLOAT_EQ(number.mfValue, 32768.5f);
  // The integer value drops the fraction, so 32768.5 reads as 32768.
  EXPECT_EQ(number.mnValue, 32768);

  // The console keeps the address of the record, so a local one has to be unregistered before it
  // goes out of scope.
  table.mfnUnregisterVar(&var);
  table.mfnUnregisterVar(&number);
  EXPECT_EQ(table.mfnFindVar("gl_driver"), nullptr);
}

TEST_F(HostTest, SettingAVariableMarksItModifiedOnlyWhenTheTextChanges)
{
  SConsoleVar var{};
  var.mszName = "r_Shininess";
  var.mszDefault = "15";
  mHost.mConsole.mfRegister(&var);

  // Upper case is used here to show that setting finds names without regard to case, just as
  // looking them up does.
  mHost.mConsole.mfSet("R_SHININESS", "15");
  EXPECT_EQ(var.mnFlags & kVarModified, 0) << "same text is no change";
  mHost.mConsole.mfSet("r_shininess", "30");
  EXPECT_NE(var.mnFlags & kVarModified, 0);
  EXPECT_EQ(var.mnValue, 30);
  EXPECT_STREQ(var.mszValue, "30");
  mHost.mConsole.mfUnregister(&var);
}

TEST_F(HostTest, SavedSettingsWinOverDefaultsAndSurviveReregistration)
{
  // Saved before the variable exists, so the host must hold the text by name until a record
  // registers.
  mHost.mConsole.mfSetSaved("r_TextureBits", "16");
  SConsoleVar var{};
  var.mszName = "r_TextureBits";
  var.mszDefault = "0";
  mHost.mConsole.mfRegister(&var);
  EXPECT_EQ(var.mnValue, 16);

  mHost.mConsole.mfSet("r_texturebits", "32");
  mHost.mConsole.mfUnregister(&var);
  EXPECT_STREQ(var.mszValue, "0") << "an unregistered record must not point at host storage";
  // The 32 set earlier comes back, so the host remembered it under the name while no record was
  // registered.
  mHost.mConsole.mfRegister(&var);
  EXPECT_EQ(var.mnValue, 32);
  mHost.mConsole.mfUnregister(&var);
}

TEST_F(HostTest, DisplayVariablesAreTheHostsOwn)
{
  for (const auto& pair : CHostConsole::kHostVars)
  {
    SConsoleVar* var = mHost.mConsole.mfFind(pair[0]);
    ASSERT_NE(var, nullptr) << pair[0];
    EXPECT_STREQ(var->mszValue, pair[1]);
  }
  EXPECT_EQ(mHost.mConsole.mnRegisterCalls, 0) << "the host's own registrations are not counted as the plug-in's";
}

TEST_F(HostTest, AllocatorTracksTagsAndReportsLeaks)
{
  void* a = mHost.mMemory.mfAlloc(10, "TArray");
  void* b = mHost.mMemory.mfAlloc(20, "malloc");
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag("TArray"), 1);
  EXPECT_EQ(mHost.mMemory.mfLiveBytes(), 30u);

  // The block may move, so the returned address replaces the old one, which must not be used
  // again.
  a = mHost.mMemory.mfRealloc(a, 100, "TArray");
  EXPECT_EQ(mHost.mMemory.mfFind(a)->mnSize, 100u);
  mHost.mMemory.mfFree(b);
  // Reporting frees nothing: the block is still there and is released by hand below.
  EXPECT_EQ(mHost.mMemory.mfReportLeaks(), 1u);
  EXPECT_TRUE(mHost.mLog.mfContains("100 bytes 'TArray'", 3));
  mHost.mMemory.mfFree(a);
  EXPECT_EQ(mHost.mMemory.mfLiveBlocks(), 0u);
}

TEST_F(HostTest, AllocatorFailuresAreRaisedOrNullAsAsked)
{
  // One more allocation succeeds, the second fails, and the third works again.
  mHost.mMemory.mfFailAfter(1);
  void* first = mHost.mMemory.mfAlloc(8, "new");
  EXPECT_THROW(mHost.mMemory.mfAlloc(8, "new"), CHostError);
  EXPECT_NE(mHost.mLog.mfLastFatal().find("Out of memory"), std::string::npos);
  void* after = mHost.mMemory.mfAlloc(8, "new");
  EXPECT_NE(after, nullptr) << "injection is one-shot";

  // With false the failure comes back as a null pointer instead of an exception, for callers that
  // check the result.
  mHost.mMemory.mfFailTag("HashMapHash", false);
  EXPECT_EQ(mHost.mMemory.mfAlloc(8, "HashMapHash"), nullptr);
  mHost.mMemory.mfFree(first);
  mHost.mMemory.mfFree(after);
}

TEST_F(HostTest, FreeingABlockTheHostNeverGaveIsAnError)
{
  // A stack address is valid memory but no block of this allocator, so it must be refused and not
  // passed on.
  int local = 0;
  EXPECT_THROW(mHost.mMemory.mfFree(&local), CHostError);
}

TEST_F(HostTest, LogKeepsLevelsAndFatalClearsTheUnwindHistory)
{
  mHost.mLog.mfLog(4, "OpenGL driver is opening...\n");
  mHost.mLog.mfPrintf("plain %d", 7);
  EXPECT_TRUE(mHost.mLog.mfContains("opening", 4));
  // The level has to match exactly; a message logged at 4 is not found at 3.
  EXPECT_FALSE(mHost.mLog.mfContains("opening", 3));
  EXPECT_TRUE(mHost.mLog.mfContains("plain 7", kLogNoLevel));

  mHost.mLog.mfUnwind("%s", "stale");
  EXPECT_THROW(mHost.mLog.mfFatal("GL_LoadTexture: too many textures"), CHostError);
  EXPECT_TRUE(mHost.mLog.mfUnwindHistory().empty()) << "a new error starts a new history";
  // Entries are added after the throw, as the error passes each function, so those of the latest
  // error remain readable.
  mHost.mLog.mfUnwind("%s", "CTest::mfA");
  EXPECT_EQ(mHost.mLog.mfUnwindHistory().back(), "CTest::mfA");
}

TEST_F(HostTest, MakePathJoinsWithOneSeparatorAndRefusesWhatDoesNotFit)
{
  struct SCase
  {
    const char *mszName, *mszDir, *mszExpected;
  } cases[] = {
      {"a.tes", "effectors", "effectors/a.tes"}, {"a.tes", "effectors/", "effectors/a.tes"},
      {"", "maps", "maps"},                      {"/abs/x.tlv", "maps", "/abs/x.tlv"},
      {"x.tlv", "", "x.tlv"},
  };
  for (const SCase& c : cases)
  {
    char out[kHostPathSize];
    mHost.mFiles.mfMakePath(c.mszName, c.mszDir, out);
    EXPECT_STREQ(out, c.mszExpected) << c.mszName;
  }
  // The buffer's last byte is a guard: the host writes at most kHostPathSize.
  std::vector<char> out(kHostPathSize + 1, '#');
  // Four characters for "dir/", kHostPathSize - 5 for the name and one for the NUL fill the buffer
  // exactly.
  const std::string fits(kHostPathSize - 5, 'n');  // "dir/" + name + NUL
  mHost.mFiles.mfMakePath(fits.c_str(), "dir", out.data());
  EXPECT_EQ(strlen(out.data()), size_t(kHostPathSize - 1));
  EXPECT_EQ(out[kHostPathSize], '#');
  const std::string tooLong = fits + "n";
  mHost.mFiles.mfMakePath(tooLong.c_str(), "dir", out.data());
  // One character more gives an empty string and not a shortened path, which could name some other
  // file.
  EXPECT_STREQ(out.data(), "");
  EXPECT_EQ(out[kHostPathSize], '#');
}

TEST_F(HostTest, MaterialsAreFoundByNameAndTheListPointerFollowsGrowth)
{
  SPackageInterface table = mHost.mfMakeTable();
  ASSERT_EQ(*table.mpnMaterials, 1) << "the default material comes first";
  EXPECT_EQ(table.mfnFindMaterial("metal", 0), nullptr);
  auto* metal = static_cast<SHostMaterial*>(table.mfnFindMaterial("metal", 1));
  ASSERT_NE(metal, nullptr);
  // The second argument asks for creation when the name is missing. With 0 this call can only
  // find, so it must return the same record, whatever the case of the letters.
  EXPECT_EQ(table.mfnFindMaterial("METAL", 0), metal);
  EXPECT_EQ(*table.mpnMaterials, 2);
  // The list is read through the table's pointer each time, because growing may move it; a copy of
  // the array's address could go stale.
  EXPECT_EQ((*table.mppMaterials)[1], metal);
  // Pins the memory layout: the name starts 4 bytes into the record, so a field added before it
  // would break readers that rely on this offset.
  EXPECT_STREQ(reinterpret_cast<const char*>(metal) + 4, "metal");
}

TEST_F(HostTest, TracesHitNothingWithoutAWorld)
{
  SPackageInterface table = mHost.mfMakeTable();
  STraceResult result;
  // Fills the result with junk first, so a field the trace forgot to write would not pass as 1.0
  // or null by chance.
  memset(&result, 0x7f, sizeof(result));
  float start[3] = {0, 0, 0}, end[3] = {100, 0, 0}, zero[3] = {0, 0, 0};
  EXPECT_EQ(table.mfnTrace(&result, start, zero, zero, end, nullptr, 0x119), &result);
  EXPECT_FLOAT_EQ(result.mfFraction, 1.0f);
  EXPECT_EQ(result.mpSurface, nullptr);
  EXPECT_GT(table.mdSecondsPerCycle, 0.0);
}
}  // namespace
