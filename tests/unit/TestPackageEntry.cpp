// The plug-in entry's common steps and the host-service conventions, with
// the core linked directly and a renderer of the test's own.
#include <cstring>
#include <string>

#include "CoreTest.h"
#include "RenderDll/Common/Package/PackageEntry.h"
#include "RenderDll/Common/Package/PluginMemory.h"
#include "RenderDll/Common/Package/ProcTreeInit.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "TavroDll/Geometry/MathLib.h"

namespace
{
// The first tests run PackageConstruct with a small back-end whose renderer notes, while it is
// being constructed, which steps have already happened. The notes go to one global, and the tests
// read them once construction has returned. The package fixture then releases the renderer,
// uploader and tree data that the entry left in globals. The other tests need only the core
// fixture and cover plug-in allocation, exception guards, fatal errors, assertions, and the bounds
// on paths and device names.
struct SSeen
{
  bool mbTableBuilt = false;
  bool mbHostCopied = false;
  int mnKindDuringConstruction = -1;
};
// Global because the construct callback receives only a block and two integers. Each construction
// overwrites all three fields.
SSeen gSeen;

class CTestRenderer : public CRender3D
{
public:
  CTestRenderer(int a, int b) : CRender3D(a, b)
  {
    gRenderer = this;
    gSeen.mbTableBuilt = FastSqrtTableBuilt();
    gSeen.mbHostCopied = gHost.mpMemory == &TestHost().mMemory;
    gSeen.mnKindDuringConstruction = gRendererKind;
  }
  // The renderer was placed in a block from the host, so it is destroyed by hand and the block
  // goes back through HostFree; a plain delete would use the wrong allocator. With a flag of 0 the
  // block stays with the caller. After a freeing call the result is only an address.
  CRender3D* mfDestroy(int deleteFlag) override
  {
    this->~CTestRenderer();
    if (deleteFlag)
      HostFree(this);
    return this;
  }
};

CRender3D* ConstructTest(void* block, int32_t a, int32_t b) { return new (block) CTestRenderer(a, b); }
void* CreateUploader() { return PluginNew(4); }
// The tests rely on these values: the text becomes the allocation tag, 7 the renderer kind and 1
// the colour order flag.
const SBackEnd kTestBackEnd = {"new CTestRenderer", sizeof(CTestRenderer), ConstructTest, 7, 1, CreateUploader,
                              nullptr};

class PackageEntryTest : public CCoreTest
{
protected:
  SPackageInterface mTable{};
  void SetUp() override
  {
    CCoreTest::SetUp();
    mTable = mHost.mfMakeTable();
  }
  // Each pointer is cleared after its release, so the next test does not free it again. The
  // uploader came from PluginNew and has to go back through PluginDelete.
  void TearDown() override
  {
    if (gRenderer)
      gRenderer->mfDestroy(1);
    gRenderer = nullptr;
    PluginDelete(gpLightUploader);
    gpLightUploader = nullptr;
    delete gpProcTreeInit;
    gpProcTreeInit = nullptr;
  }
};

TEST_F(PackageEntryTest, StepsRunInOrderAndTheTableIsBuiltOncePerProcess)
{
  // An earlier construction may have left 7 here, which would hide whether the kind is set before
  // or after the constructor runs.
  gRendererKind = kRendererKindNone;
  CRender3D* renderer = PackageConstruct(0, 0, &mTable, kTestBackEnd);
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(gSeen.mbTableBuilt) << "the table must exist before the renderer registers variables";
  EXPECT_TRUE(gSeen.mbHostCopied) << "host services must be copied before construction";
  EXPECT_EQ(gSeen.mnKindDuringConstruction, kRendererKindNone) << "the kind is set after construction";
  EXPECT_EQ(gRendererKind, 7);
  EXPECT_EQ(gColorsBGR, 1);
  EXPECT_EQ(mHost.mMemory.mfFind(renderer)->mTag, "new CTestRenderer");

  // Mark one entry; a second construction must not build the table again.
  uint32_t saved = FastSqrtTable[12345];
  // Flipping the lowest bit gives a value that a rebuild would overwrite, so finding it afterwards
  // proves the table was left alone.
  FastSqrtTable[12345] = saved ^ 1u;
  // The second construction fills the same globals again, so the first set is released by hand
  // here; TearDown sees only the second.
  renderer->mfDestroy(1);
  PluginDelete(gpLightUploader);
  gpLightUploader = nullptr;
  delete gpProcTreeInit;
  ASSERT_NE(PackageConstruct(0, 0, &mTable, kTestBackEnd), nullptr);
  EXPECT_EQ(FastSqrtTable[12345], saved ^ 1u);
  // The table is shared by the whole process, so the true value has to be put back.
  FastSqrtTable[12345] = saved;
}

// The host's allocator with every new block filled with a pattern, as a
// host's recycled memory would be: a zero renderer must come from the entry.
class CPatternMemory final : public CHostMemory
{
public:
  explicit CPatternMemory(CHostMemory& real) : mReal(real) {}
  void* mfAlloc(size_t size, const char* tag) override
  {
    // The real allocator still makes and records the block; the pattern only replaces its
    // contents. A failed allocation passes through as null.
    void* block = mReal.mfAlloc(size, tag);
    if (block)
      memset(block, 0xA5, size);
    return block;
  }
  void* mfRealloc(void* block, size_t size, const char* tag) override { return mReal.mfRealloc(block, size, tag); }
  void mfFree(void* block) override { mReal.mfFree(block); }
  void mfReserved3() override {}
  int mfCheckpoint() override { return mReal.mfCheckpoint(); }

private:
  CHostMemory& mReal;
};

TEST_F(PackageEntryTest, RendererBlockIsZeroFilledBeforeConstruction)
{
  static CPatternMemory patterned(mHost.mMemory);  // outlives the renderer freed in TearDown
  // Must be set before PackageConstruct, which copies the host services from this table.
  mTable.mpMemory = &patterned;
  CRender3D* renderer = PackageConstruct(0, 0, &mTable, kTestBackEnd);
  ASSERT_NE(renderer, nullptr);
  // Fields no constructor sets, from the first to the last of the state.
  EXPECT_EQ(renderer->mnWidth, 0);
  EXPECT_EQ(renderer->mnHeight, 0);
  EXPECT_EQ(renderer->mbOpened, 0);
  EXPECT_EQ(renderer->mpCurTexture[kTextureUnits - 1], nullptr);
  EXPECT_EQ(renderer->mPipe.mpViewer, nullptr);
  EXPECT_EQ(renderer->mPipe.mnCurLightmap, 0);
}

TEST_F(CCoreTest, NewOfZeroBytesAndDeleteOfNullNeverCallTheHost)
{
  // Both counters are read first, since only an unchanged count shows that the host was not asked.
  uint64_t allocs = mHost.mMemory.mnAllocs, frees = mHost.mMemory.mnFrees;
  EXPECT_EQ(PluginNew(0), nullptr);
  PluginDelete(nullptr);
  EXPECT_EQ(mHost.mMemory.mnAllocs, allocs);
  EXPECT_EQ(mHost.mMemory.mnFrees, frees);

  void* block = PluginNew(24);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(mHost.mMemory.mfFind(block)->mTag, "new");
  EXPECT_EQ(mHost.mMemory.mfFind(block)->mnSize, 24u);
  PluginDelete(block);
  EXPECT_EQ(mHost.mMemory.mfFind(block), nullptr);
}

// Three guarded levels, the innermost raising what it is given.
template <class E>
void Inner(E error)
{
  TGUARD("CTest::mfInner")
  throw error;
  TUNGUARD
}
template <class E>
void Middle(E error)
{
  TGUARD("CTest::mfMiddle")
  Inner(error);
  TUNGUARD
}
template <class E>
void Outer(E error)
{
  TGUARD("CTest::mfOuter")
  Middle(error);
  TUNGUARD
}

TEST_F(CCoreTest, GuardsNameThemselvesInnermostFirstForAnythingButText)
{
  EXPECT_THROW(Outer(42), int);
  // The exception passes the innermost guard first, so the names appear in unwinding order, not in
  // call order.
  const std::vector<std::string> expected = {"CTest::mfInner", "CTest::mfMiddle", "CTest::mfOuter"};
  EXPECT_EQ(mHost.mLog.mfUnwindHistory(), expected);

  mHost.mLog.mfClear();
  const char* message = "text";
  try
  {
    Outer(message);
    FAIL() << "nothing raised";
  }
  catch (const char* caught)
  {
    // Compares the two pointers, not the characters: the very same address has to arrive.
    EXPECT_EQ(caught, message) << "a text must pass unchanged";
  }
  char writable[] = "writable text";
  // char* and const char* are different types to a handler, so a guard that rethrew the text as
  // const char* would fail here. The empty history below covers both texts.
  EXPECT_THROW(Outer(static_cast<char*>(writable)), char*);
  EXPECT_TRUE(mHost.mLog.mfUnwindHistory().empty());
}

TEST_F(CCoreTest, HostFatalCrossesGuardsAsTheHostsError)
{
  // The guard sits in a function of its own, so the error has to cross it before the test catches
  // it.
  auto fail = [] {
    TGUARD("CTest::mfFail")
    HostFatal("Can't allocate buffers for RB");
    TUNGUARD
  };
  EXPECT_THROW(fail(), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "Can't allocate buffers for RB");
  EXPECT_EQ(mHost.mLog.mfUnwindHistory(), std::vector<std::string>{"CTest::mfFail"});
}

TEST_F(CCoreTest, FailedAssertionReportsExpressionModuleAndLine)
{
  int mnMax = 1, mnUse = 2;
  // Holds only while the assertion stands on the very next line; nothing may be inserted between
  // them.
  const int line = __LINE__ + 1;
  // Written without spaces because the reported text must equal the expected one exactly;
  // reformatting this line would break the test.
  EXPECT_THROW(TASSERT(mnMax>=mnUse), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), AssertText("mnMax>=mnUse", "tests/unit/TestPackageEntry.cpp", line));
}

TEST_F(CCoreTest, MakePathIsBoundedAndATooLongPathIsAMissingFile)
{
  THostPath path;
  EXPECT_TRUE(HostMakePath("a.tmm", "models", path));
  EXPECT_STREQ(path, "models/a.tmm");
  // An empty name gives the folder alone, with no separator after it.
  EXPECT_TRUE(HostMakePath("", "models", path));
  EXPECT_STREQ(path, "models");

  // "models", a separator, the name and the NUL: a name of kHostPathSize - 8
  // fills the buffer exactly; one more character is never asked of the host.
  const std::string fits(kHostPathSize - 8, 'n');
  EXPECT_TRUE(HostMakePath(fits.c_str(), "models", path));
  // Six characters of "models", one separator and kHostPathSize - 8 more come to kHostPathSize -
  // 1, which leaves one byte for the NUL.
  EXPECT_EQ(strlen(path), size_t(kHostPathSize - 1));
  const int calls = mHost.mFiles.mnMakePathCalls;
  const std::string tooLong = fits + "n";
  EXPECT_FALSE(HostMakePath(tooLong.c_str(), "models", path));
  // The refused path is emptied, so a caller that ignores the result does not open a name left
  // from the previous call.
  EXPECT_STREQ(path, "");
  EXPECT_EQ(mHost.mFiles.mnMakePathCalls, calls) << "a path that could overflow never reaches the host";
  EXPECT_TRUE(mHost.mLog.mfContains("too long", 3));
}

TEST_F(CCoreTest, DeviceNameStaysInsideItsBufferAndIsAlwaysTerminated)
{
  // The eight spare bytes lie past the size the function may use, and the fill below makes a write
  // into them visible. It also means the terminator has to come from the function itself.
  char buffer[kDeviceNameSize + 8];
  memset(buffer, 'Z', sizeof(buffer));
  gHost.mszDeviceName = buffer;

  HostSetDeviceName("Lumex.opengl32");
  EXPECT_STREQ(buffer, "Lumex.opengl32");
  EXPECT_FALSE(mHost.mLog.mfContains("cut", 3));

  const std::string longName(kDeviceNameSize + 5, 'd');
  HostSetDeviceName(longName.c_str());
  EXPECT_EQ(strlen(buffer), (size_t)kDeviceNameSize - 1);
  EXPECT_EQ(buffer[kDeviceNameSize], 'Z') << "wrote past the buffer";
  EXPECT_TRUE(mHost.mLog.mfContains("cut", 3));
  // The buffer is local to this test, so the global must not keep pointing at it.
  gHost.mszDeviceName = nullptr;
}
}  // namespace
