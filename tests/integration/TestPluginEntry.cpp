// The host loads the real plug-in file and talks to it only through the
// export and the renderer's operations.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/Host.h"
#include "tests/integration/PluginTest.h"

namespace
{
// Sentinels in the words the renderer must leave alone.
void* Sentinel(uintptr_t n) { return reinterpret_cast<void*>(0x5e000000u + n); }

// Puts recognisable pointers into six words of the fresh table, so that a construction which
// writes to one of them is seen as a changed value. Tests that need further fields, such as the
// model folders, fill them in before they call mfConstruct, which receives the table.
class PluginEntry : public CPluginTest
{
protected:
  void SetUp() override
  {
    // The base goes first because it assigns mTable as a whole; sentinels written before it would
    // be lost.
    CPluginTest::SetUp();
    // The number is added to a fixed base, so each word gets a value of its own: Sentinel(40) is
    // 0x5e000028. A swap of two words would therefore be noticed as well as an overwrite.
    mTable.mpUnused4 = Sentinel(4);
    mTable.mpUnused40 = Sentinel(40);
    mTable.mpUnused48 = Sentinel(48);
    mTable.mpUnused56 = Sentinel(56);
    mTable.mpUnused76 = Sentinel(76);
    mTable.mpUnused180 = Sentinel(180);
  }
};

TEST_F(PluginEntry, WritesOutEntriesAndLeavesUnusedWordsAlone)
{
  CRender3D* renderer = mHost.mfConstruct(mTable);
  ASSERT_NE(renderer, nullptr);

  EXPECT_NE(mTable.mfnModelNumber, nullptr);
  // These stop the test on null, since the counts and the first texture entry are read through
  // such pointers below.
  ASSERT_NE(mTable.mppModels, nullptr);
  ASSERT_NE(mTable.mpnModels, nullptr);
  ASSERT_NE(mTable.mpTextures, nullptr);
  ASSERT_NE(mTable.mppEffectors, nullptr);
  ASSERT_NE(mTable.mpnEffectors, nullptr);
  EXPECT_EQ(*mTable.mpnModels, 0);
  EXPECT_EQ(mTable.mpTextures[0], nullptr);

  EXPECT_EQ(mTable.mpUnused4, Sentinel(4));
  EXPECT_EQ(mTable.mpUnused40, Sentinel(40));
  EXPECT_EQ(mTable.mpUnused48, Sentinel(48));
  EXPECT_EQ(mTable.mpUnused56, Sentinel(56));
  EXPECT_EQ(mTable.mpUnused76, Sentinel(76));
  EXPECT_EQ(mTable.mpUnused180, Sentinel(180));

  EXPECT_EQ(renderer->mfGetRendererKind(), 4);
}

TEST_F(PluginEntry, RendererAndUploaderComeFromTheHostAllocatorWithTheirTags)
{
  uint64_t allocsBefore = mHost.mMemory.mnAllocs;
  CRender3D* renderer = mHost.mfConstruct(mTable);
  ASSERT_NE(renderer, nullptr);

  // The block is looked up by the renderer's own address, which ties the tag to this object and
  // not merely to some allocation made during the construction.
  const CHostMemoryImpl::SBlock* block = mHost.mMemory.mfFind(renderer);
  ASSERT_NE(block, nullptr) << "the renderer must live in a host block";
  EXPECT_EQ(block->mTag, "new CRender3DOpenGL");
  // The tree-table initialiser and the lightmap uploader are made with new.
  EXPECT_GE(mHost.mMemory.mfLiveWithTag("new"), 2);
  EXPECT_GT(mHost.mMemory.mnAllocs, allocsBefore);
}

TEST_F(PluginEntry, PluginAllocatorDoesNotCaptureTheHostsOwn)
{
  ASSERT_NE(mHost.mfConstruct(mTable), nullptr);
  uint64_t allocsBefore = mHost.mMemory.mnAllocs;
  // The string object takes one allocation, and 200 characters are too many to be kept inside it,
  // so the text takes another. Neither may move the counter of the memory service that the plug-in
  // uses.
  auto hostObject = std::make_unique<std::string>(200, 'x');
  EXPECT_EQ(mHost.mMemory.mnAllocs, allocsBefore) << "the host's own new reached the plug-in's allocator";
}

TEST_F(PluginEntry, NullRendererAllocationStillFinishesTheRemainingSteps)
{
  // With false the tagged allocation answers null instead of raising. The plug-in then has no
  // renderer to return but must still fill in its table entries, and the model lookup has to be
  // callable without a renderer.
  mHost.mMemory.mfFailTag("new CRender3DOpenGL", false);
  EXPECT_EQ(mHost.mfConstruct(mTable), nullptr);
  EXPECT_NE(mTable.mfnModelNumber, nullptr);
  ASSERT_NE(mTable.mpnModels, nullptr);
  EXPECT_EQ(mTable.mfnModelNumber("any"), 0) << "no renderer: no model";
}

TEST_F(PluginEntry, RaisingAllocatorEndsTheCallWithTheHostsError)
{
  // With true the allocation raises. The error leaves the construction before the model lookup is
  // written to the table, so that entry is still null, unlike after a null allocation.
  mHost.mMemory.mfFailTag("new CRender3DOpenGL", true);
  EXPECT_THROW(mHost.mfConstruct(mTable), CHostError);
  EXPECT_EQ(mTable.mfnModelNumber, nullptr);
}

TEST_F(PluginEntry, ModelNumberOfAnUnknownNameIsZero)
{
  ASSERT_NE(mHost.mfConstruct(mTable), nullptr);
  EXPECT_EQ(mTable.mfnModelNumber("no/such/model.tmm"), 0);
  EXPECT_TRUE(mHost.mLog.mfContains("no/such/model.tmm", 3));
}

// The name's ending picks the kind, the kind the folder and the warning of
// a missing file; an ending no kind reads is no model and no message.
TEST_F(PluginEntry, AMissingModelIsReportedByItsKind)
{
  mTable.mszModelsPath = "models";
  mTable.mszMapsPath = "maps";
  CRender3D* renderer = mHost.mfConstruct(mTable);
  ASSERT_NE(renderer, nullptr);
  struct SCase
  {
    const char* mszName;
    const char* mszWarning;  // null: nothing logged
  };
  // The ending is matched whatever its case: gone.TMD is reported as a Motion model, with the name
  // printed as it was given. The .tlv name is the one looked for under the maps folder instead of
  // the models folder.
  const SCase cases[] = {
      {"gone.tmm", "Can't load Mesh model 'models/gone.tmm'\n"},
      {"gone.TMD", "Can't load Motion model 'models/gone.TMD'\n"},
      {"gone.tlv", "Can't load BSP model 'maps/gone.tlv'\n"},
      {"gone.txt", nullptr},
  };
  for (const SCase& c : cases)
  {
    // Cleared for each name, so the count of entries below covers this load alone.
    mHost.mLog.mfClear();
    // The second argument chooses how a missing file ends: 1 gives null and a warning, while 0
    // raises the host's error, as the tests further down use it.
    EXPECT_EQ(renderer->mfLoadModel(c.mszName, 1), nullptr) << c.mszName;
    const std::vector<SLogEntry>& entries = mHost.mLog.mfEntries();
    if (!c.mszWarning)
    {
      EXPECT_TRUE(entries.empty()) << c.mszName;
      continue;
    }
    // Must stop the test on a wrong count, because the first entry is read next.
    ASSERT_EQ(entries.size(), 1u) << c.mszName;
    EXPECT_EQ(entries[0].mnLevel, 3);
    EXPECT_EQ(entries[0].mText, c.mszWarning);
  }
}

TEST_F(PluginEntry, HostErrorCrossingGuardsLeavesEachNameInnermostFirst)
{
  CRender3D* renderer = mHost.mfConstruct(mTable);
  ASSERT_NE(renderer, nullptr);
  // The error starts in the innermost function and passes outwards through three guards. Each adds
  // its name to the history on the way, so the order of the list is the order of unwinding.
  EXPECT_THROW(renderer->mfLoadModel("missing.tmm", 0), CHostError);
  EXPECT_NE(mHost.mLog.mfLastFatal().find("CModel::mfLoadModel: <"), std::string::npos);
  EXPECT_EQ(mHost.mLog.mfUnwindHistory(),
            (std::vector<std::string>{"CModel::mfLoadModel", "CModel::mfForName", "CRender3D::mfLoadModel"}));
}

TEST_F(PluginEntry, TextErrorPassesGuardsUntouched)
{
  CRender3D* renderer = mHost.mfConstruct(mTable);
  ASSERT_NE(renderer, nullptr);
  // The host now raises its fatal error as a plain text pointer. The guards let that type through
  // without adding their names, which leaves the history empty.
  mHost.mLog.mfSetFatalAsText(true);
  EXPECT_THROW(renderer->mfLoadModel("missing.tmm", 0), const char*);
  EXPECT_TRUE(mHost.mLog.mfUnwindHistory().empty());
}

TEST_F(PluginEntry, PathsThatDoNotFitAreMissingFilesWithAWarning)
{
  ASSERT_NE(mHost.mfConstruct(mTable), nullptr);
  // 3004 characters with the ending. The lookup answers 0 as for a file that does not exist, and
  // the warning tells the two apart.
  std::string longName = std::string(3000, 'a') + ".tmm";
  EXPECT_EQ(mTable.mfnModelNumber(longName.c_str()), 0);
  EXPECT_TRUE(mHost.mLog.mfContains("is too long", 3));
}

// Uses no fixture, because CPluginTest's SetUp insists on opening the real plug-in file and this
// test needs a load that fails.
TEST(PluginLoad, MissingFileIsRefusedWithAReason)
{
  CHost host;
  host.mLog.mfSetPrintLevel(-1);
  EXPECT_EQ(host.mfLoadPlugin(CHost::mfPluginPath("NoSuchRenderer")), nullptr);
  EXPECT_TRUE(host.mLog.mfContains("Can't load renderer", 3));
}
}  // namespace
