// The model registry: the null model, kinds from names, one load per
// record, the messages of files that cannot be loaded.
#include "LevelTest.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Models/ModelKinds.h"
#include "RenderDll/Common/Resources/ResFile.h"

namespace
{
// Gives each test an empty registry by moving the global list aside and back. Indexes are
// therefore predictable: the null model takes 0 and the first record a test makes takes 1.
class CModelRegistry : public CLevelTest
{
protected:
  void SetUp() override
  {
    CLevelTest::SetUp();
    // These tests see the registry from its first use.
    mSaved = std::move(gModels);
    // The count kept by the base class has to match the list that was just emptied.
    mnSavedModels = 0;
  }
  void TearDown() override
  {
    // The base class cleans up while gModels still holds the test's own records. Restoring the
    // saved list first would have it work on the wrong ones.
    CLevelTest::TearDown();
    gModels = std::move(mSaved);
  }
  TArray<CModel*> mSaved;
};

TEST_F(CModelRegistry, FirstUseMakesTheNullModel)
{
  // The 3 in the name has no bearing on the record's number: the lookup puts the null model at 0
  // and this record at 1.
  CModel* sub = CModel::mfFindName("*3");
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(gModels.Num(), 2);
  EXPECT_STREQ(gModels[0]->mszName, "NULL model");
  EXPECT_EQ(gModels[0]->meKind, eMK_Null);
  EXPECT_EQ(gModels[0]->mnNumber, 0);
  EXPECT_EQ(sub->mnNumber, 1);
  EXPECT_EQ(ModelNumber(sub), 1);
  EXPECT_EQ(CModel::mfForName("NULL model", 0), nullptr) << "the null model is never loaded";
}

struct SNameKind
{
  const char* mName;
  int meKind;  // -1: no record
};

TEST_F(CModelRegistry, KindsComeFromTheNamesEnding)
{
  // The last two names show that the ending needs its dot and must close the name: "tlv" and
  // "a.tlvx" both give no record. The first entry must stay first, as the check after the loop
  // expects it at index 1.
  const SNameKind cases[] = {
      {"maps/one.tlv", eMK_Level}, {"MAPS/TWO.TLV", eMK_Level}, {"mesh.tmm", eMK_Mesh}, {"Mesh2.TMM", eMK_Mesh},
      {"man.tmd", eMK_Motion},     {"*12", eMK_SubModel},       {"picture.tga", -1},    {"tlv", -1},
      {"a.tlvx", -1},
  };
  for (const SNameKind& c : cases)
  {
    const int before = gModels.Num();
    CModel* model = CModel::mfFindName(c.mName);
    if (c.meKind < 0)
    {
      EXPECT_EQ(model, nullptr) << c.mName;
      EXPECT_EQ(gModels.Num(), before ? before : 1) << c.mName << ": nothing but the null model is made";
      continue;
    }
    ASSERT_NE(model, nullptr) << c.mName;
    EXPECT_EQ(model->meKind, c.meKind) << c.mName;
    EXPECT_STREQ(model->mszName, c.mName);
    // A lookup only makes the record; mfForName does the loading.
    EXPECT_TRUE(model->mbLoadPending);
    EXPECT_FALSE(model->mbValid);
  }
  EXPECT_EQ(CModel::mfFindName("maps/ONE.tlv"), gModels[1]) << "names are found ignoring case";
}

TEST_F(CModelRegistry, EmptyAndOverlongNames)
{
  EXPECT_THROW(CModel::mfFindName(""), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "CModel::mfFindName: NULL name\n");
  const std::string longName = std::string(300, 'a') + ".tlv";
  // At 304 characters the name is refused with a warning and null, although its ending is valid.
  // Only the empty name is fatal.
  EXPECT_EQ(CModel::mfFindName(longName.c_str()), nullptr);
  EXPECT_TRUE(mHost.mLog.mfContains("is too long", eLogWarning));
}

TEST_F(CModelRegistry, ALevelLoadsOnce)
{
  const CLevelFixture level = LevelTwoRooms();
  CModel* first = Load(level);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->mbValid);
  EXPECT_FALSE(first->mbLoadPending);
  EXPECT_EQ(gpCurWorld, first);
  EXPECT_EQ(mpRender->mPipe.mpWorldModel, first);
  // Clears the messages of the first load, so "Faces loaded" could only come from a second one.
  mHost.mLog.mfClear();
  EXPECT_EQ(CModel::mfForName(mName.c_str(), 1), first);
  EXPECT_FALSE(mHost.mLog.mfContains("Faces loaded")) << "loaded once";
  for (int slot = 0; slot < kResCacheSlots; slot++)
    EXPECT_EQ(std::string(gResCache[slot].mszPath).find(mName), std::string::npos) << "the pack's slot is released";
}

TEST_F(CModelRegistry, DestroyingTheWorldForgetsIt)
{
  CModel* level = Load(LevelTwoRooms());
  ASSERT_NE(level, nullptr);
  // Shows that the lightmaps were there, without which the zero after the destruction would prove
  // nothing.
  EXPECT_NE(gnEfLevelLightmaps, 0);
  level->mfDestroy(1);
  // The level sits at index 1, behind the null model. Taking it out leaves no destroyed record in
  // the list for TearDown to meet.
  gModels.Remove(1, 1);
  EXPECT_EQ(gpCurWorld, nullptr);
  EXPECT_EQ(mpRender->mPipe.mpWorldModel, nullptr);
  EXPECT_EQ(gnEfLevelLightmaps, 0);
}

struct SMissing
{
  const char* mName;
  const char* mMessage;
};

// A file that is not there: a warning with the path, or the fatal error a
// caller asks for; the record stays pending, so a later lookup tries again.
TEST_F(CModelRegistry, MissingFilesByKind)
{
  const SMissing cases[] = {
      {"gone.tlv", "Can't load BSP model '/tmp"},
      {"gone.tmm", "Can't load Mesh model '"},
      {"gone.tmd", "Can't load Motion model '"},
  };
  for (const SMissing& c : cases)
  {
    EXPECT_EQ(CModel::mfForName(c.mName, 0), nullptr);
    EXPECT_TRUE(mHost.mLog.mfContains(c.mMessage, eLogWarning)) << c.mName;
    // Together with the check above this pins down both ends of the message, the kind at the start
    // and the file's name before the closing quote, whatever folder stands between them.
    EXPECT_TRUE(mHost.mLog.mfContains((std::string(c.mName) + "'\n").c_str(), eLogWarning)) << c.mName;
    EXPECT_TRUE(CModel::mfFindName(c.mName)->mbLoadPending);
    // The same name now throws, so the failed first attempt was not remembered as a result and the
    // load really ran again.
    EXPECT_THROW(CModel::mfForName(c.mName, 1), CHostError);
    EXPECT_NE(mHost.mLog.mfLastFatal().find("CModel::mfLoadModel: <"), std::string::npos);
  }
}

TEST_F(CModelRegistry, SubModelsAreValidWithoutAFile)
{
  CModel* sub = CModel::mfForName("*2", 1);
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->mbValid);
  EXPECT_FALSE(sub->mbLoadPending);
}

// The host calls these through the record's table by slot number.
TEST_F(CModelRegistry, VisibilitySlotsSitAt26To29)
{
  CModel* level = Load(LevelTwoRooms());
  ASSERT_NE(level, nullptr);
  // Reads the table pointer from the start of the object. This relies on a compiler that keeps it
  // there and passes the object as an ordinary first argument. Adding, removing or reordering
  // virtual methods ahead of these shifts the entries and fails the test.
  void** table = *reinterpret_cast<void***>(level);
  // Slot n is entry n - 1; slot 1 is an ordinary operation.
  using TPointInLeaf = SLevelLeaf* (*)(CModel*, const float*);
  using TCluster = uint8_t* (*)(CModel*, int);
  const float point[3] = {5, 0, 0};
  EXPECT_EQ(reinterpret_cast<TPointInLeaf>(table[26])(level, point), level->mfPointInLeaf(point));
  // A row holds one bit per cluster, so 0x03 marks clusters 0 and 1. The row unpacked below has
  // only bit 0 set.
  EXPECT_EQ(reinterpret_cast<TCluster>(table[27])(level, 1)[0], 0x03);
  EXPECT_EQ(reinterpret_cast<TCluster>(table[28])(level, 0)[0], 0x03);
  using TDecompress = int (*)(CModel*, const uint8_t*, uint8_t*);
  uint8_t row[kVisRowBytes + kVisRowSpare] = {};
  CModelBsp* bsp = static_cast<CModelBsp*>(level);
  EXPECT_EQ(reinterpret_cast<TDecompress>(table[25])(level, bsp->mpVisData + bsp->mpVis->mfOffset(0, 0), row), 1);
  EXPECT_EQ(row[0], 0x01);
}
}  // namespace
