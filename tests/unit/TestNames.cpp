// The names table. It is process-wide and shared by every test of the
// program, so each test uses names of its own and never assumes which index
// a new name gets, except where it arranges that itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "Shared/Basic/Names.h"
#include "host/HostLog.h"
#include "tests/unit/CoreTest.h"

namespace
{

// These tests drive the process-wide CName table through lookup, adding, deletion, index reuse,
// hard-coded records and shutdown. They read its arrays and hash chains directly, because a
// returned index alone would not show a wrong flag, size or link. A failure raised by the host
// arrives as CHostError, and the fixture's helpers then compare the last fatal text in the log. As
// the table outlives each test, those that damage it or need a name to be missing put things back
// before they end. Only the shutdown test empties the whole table, and it does so in a child
// process.
class NamesTest : public CCoreTest
{
protected:
  static SNameEntry* Entry(int index) { return CName::mNames[index]; }

  // The expression must be spelled exactly as the asserting source spells it, spaces included. No
  // line number is passed, so the tests do not name the line of the assertion.
  void ExpectAssert(const std::function<void()>& call, const char* expression, const char* module)
  {
    EXPECT_THROW(call(), CHostError) << expression;
    EXPECT_TRUE(LastFatalIsAssert(expression, module)) << mHost.mLog.mfLastFatal();
  }

  // Compares the whole text, so a trailing newline in the message has to be part of the expected
  // text too.
  void ExpectFatal(const std::function<void()>& call, const std::string& text)
  {
    EXPECT_THROW(call(), CHostError) << text;
    EXPECT_EQ(mHost.mLog.mfLastFatal(), text);
  }
};

// Bitwise CRC-32 of the reflected polynomial over the ASCII-upper-cased
// bytes, no initial or final inversion, cut to 13 bits.
int ReferenceHash(const std::string& text)
{
  // Starting from zero makes the empty text hash to 0. For "a" the byte becomes 0x41, the eight
  // steps give 0x01DB7106, and the low 13 bits are 0x1106, or 4358.
  uint32_t crc = 0;
  for (unsigned char c : text)
  {
    crc ^= (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    for (int bit = 0; bit < 8; bit++)
      crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0u);
  }
  // The mask keeps the result in 0..8191, one value for each of the 8192 bins the display test
  // expects.
  return (int)(crc & 0x1FFF);
}

TEST_F(NamesTest, NoneInAnyCasingAndTheEmptyTextAreIndexZero)
{
  const char* texts[] = {"None", "none", "NONE", "nOnE", ""};
  const ENameFind modes[] = {NFM_Find, NFM_Add, NFM_Intrinsic};
  CName("None", NFM_Find);  // the table exists from here on
  // Counted only after a first lookup: if this test ran first, the entries that lookup builds
  // would otherwise look like names added by the loop.
  const int count = CName::mNames.Num();
  for (const char* text : texts)
    for (ENameFind mode : modes)
    {
      EXPECT_EQ(CName(text, mode).mfGetIndex(), 0) << text << " " << mode;
      EXPECT_EQ(CName::mNames.Num(), count);
    }
  EXPECT_STREQ(CName().mfGetText(), "None");
}

// A failed find is seen as index 0, the same index as None, so 0 can never mean a newly added
// name. Later spellings in another case give the first entry, whose text stays as first written.
TEST_F(NamesTest, FindAddsNothingAndAddPreservesTheFirstCase)
{
  const int count = CName::mNames.Num();
  EXPECT_EQ(CName("NamesTest_FindThenAdd", NFM_Find).mfGetIndex(), 0);
  EXPECT_EQ(CName::mNames.Num(), count);

  const CName added("NamesTest_FindThenAdd", NFM_Add);
  EXPECT_NE(added.mfGetIndex(), 0);
  EXPECT_EQ(CName("namestest_findthenadd", NFM_Find), added);
  EXPECT_EQ(CName("NAMESTEST_FINDTHENADD", NFM_Add), added);
  EXPECT_STREQ(added.mfGetText(), "NamesTest_FindThenAdd");
  // This longer name is not deleted. A repeated run simply finds it again, and it still differs
  // from the shorter one.
  EXPECT_NE(CName("NamesTest_FindThenAdd2", NFM_Add), added);

  const SNameEntry* entry = Entry(added.mfGetIndex());
  EXPECT_EQ(entry->mIndex, added.mfGetIndex());
  EXPECT_EQ(entry->mFlags, 0u);
  // An ASSERT, because the next two checks dereference the record found here.
  ASSERT_NE(mHost.mMemory.mfFind(entry), nullptr);
  EXPECT_EQ(mHost.mMemory.mfFind(entry)->mTag, "malloc");
  // An entry is allocated just long enough for its own text. The 21 characters here take 22 bytes
  // after the header, so nothing may write a longer text into an existing entry.
  EXPECT_EQ(mHost.mMemory.mfFind(entry)->mnSize, offsetof(SNameEntry, mText) + strlen(entry->mText) + 1);

  // Gone again, so a repeated run starts from a missing name.
  CName::mfDeleteEntry(added.mfGetIndex());
}

TEST_F(NamesTest, LongTextsCountByTheirFirst63Characters)
{
  std::string text = "NamesTest_Long_";
  // The prefix has 15 characters, so the filler starts at 'p' and runs on through the alphabet to
  // 100 characters, well past the cut.
  while (text.size() < 100)
    text += (char)('a' + text.size() % 26);
  const std::string kept = text.substr(0, 63);

  const CName name(text.c_str(), NFM_Add);
  EXPECT_EQ(std::string(name.mfGetText()), kept);
  // 63 characters and the terminating NUL make 64.
  EXPECT_EQ(mHost.mMemory.mfFind(Entry(name.mfGetIndex()))->mnSize, offsetof(SNameEntry, mText) + 64);
  EXPECT_EQ(CName(kept.c_str(), NFM_Find), name);
  // 67 characters with a tail unlike the original's: only the first 63 can decide the match.
  std::string otherTail = kept + "ZZZZ";
  EXPECT_EQ(CName(otherTail.c_str(), NFM_Find), name);
  // One character short of the cut is a different name, so the find fails with 0.
  std::string shorter = kept.substr(0, 62);
  EXPECT_EQ(CName(shorter.c_str(), NFM_Find).mfGetIndex(), 0);
}

TEST_F(NamesTest, HashIsCaseBlindCrcOfUnsignedBytes)
{
  const char* texts[] = {"", "a", "None", "textures/base/wall01", "\xE9t\xE9", "\x80\xFF\x7F", "MiXeD_CaSe_9"};
  for (const char* text : texts)
  {
    EXPECT_EQ(CName::mfNameHash(text), ReferenceHash(text)) << text;
    std::string lower = text;
    // Lowers ASCII letters only. Bytes above 127 fall outside A to Z whether char is signed or
    // not, and stay as they are.
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z')
        c = (char)(c - 'A' + 'a');
    EXPECT_EQ(CName::mfNameHash(lower.c_str()), CName::mfNameHash(text)) << text;
  }

  // Bytes above 127 are ordinary characters of a name.
  const CName high("NamesTest_\xE9\xC9\xFF", NFM_Add);
  EXPECT_NE(high.mfGetIndex(), 0);
  // Only the ASCII letters change case here; the high bytes are repeated exactly.
  EXPECT_EQ(CName("namestest_\xE9\xC9\xFF", NFM_Find), high);
}

// An intrinsic name cannot be deleted, so this one stays in the table for the rest of the process.
// The finds at the end show that the refused deletions left both entries linked.
TEST_F(NamesTest, IntrinsicNamesAreFlaggedAndCannotBeDeleted)
{
  const CName intrinsic("NamesTest_Intrinsic", NFM_Intrinsic);
  ASSERT_NE(intrinsic.mfGetIndex(), 0);
  EXPECT_EQ(Entry(intrinsic.mfGetIndex())->mFlags & NF_Intrinsic, (uint32_t)NF_Intrinsic);
  EXPECT_EQ(Entry(0)->mFlags & NF_Intrinsic, (uint32_t)NF_Intrinsic);

  for (int index : {0, intrinsic.mfGetIndex()})
    ExpectAssert([&] { CName::mfDeleteEntry(index); }, "!(sFNE->mFlags & NF_Intrinsic)",
                 "Shared/Basic/Names.cpp");
  EXPECT_EQ(CName("none", NFM_Find).mfGetIndex(), 0);
  EXPECT_EQ(CName("NamesTest_Intrinsic", NFM_Find), intrinsic);
}

// The free list is used as a stack. If its tail was 7, A is 20 and C is 22, the deletions make it
// 7, 20, 22; D then gets 22, E gets 20 and F gets 7.
TEST_F(NamesTest, DeletedIndicesAreReusedLastInFirstOut)
{
  const CName a("NamesTest_ReuseA"), b("NamesTest_ReuseB"), c("NamesTest_ReuseC");
  const int indexA = a.mfGetIndex(), indexC = c.mfGetIndex();
  // Indices other tests freed earlier come back after ours.
  const TArray<int>& available = CName::mAvailable;
  // Must be read before the deletions below push their own indices on top; -1 stands for an empty
  // list.
  const int older = available.Num() ? available[available.Num() - 1] : -1;
  const int liveNames = mHost.mMemory.mfLiveWithTag("malloc");
  CName::mfDeleteEntry(indexA);
  CName::mfDeleteEntry(indexC);
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag("malloc"), liveNames - 2);
  EXPECT_EQ(CName("NamesTest_ReuseA", NFM_Find).mfGetIndex(), 0);
  EXPECT_EQ(CName("NamesTest_ReuseB", NFM_Find), b);
  // A handle does not keep its name alive: once the slot is null, even asking for the index
  // asserts.
  ExpectAssert([&] { c.mfGetIndex(); }, "mNames[mNameIndex]", "Shared/Basic/Names.h");

  EXPECT_EQ(CName("NamesTest_ReuseD").mfGetIndex(), indexC);
  EXPECT_EQ(CName("NamesTest_ReuseE").mfGetIndex(), indexA);
  // With nothing older to reuse, F is appended, so its index is the current size. D and E filled
  // freed slots and did not change that size.
  const int next = older >= 0 ? older : CName::mNames.Num();
  EXPECT_EQ(CName("NamesTest_ReuseF").mfGetIndex(), next);

  for (const char* text : {"NamesTest_ReuseD", "NamesTest_ReuseE", "NamesTest_ReuseF"})
    CName::mfDeleteEntry(CName(text, NFM_Find).mfGetIndex());
}

TEST_F(NamesTest, BadTextsAndIndicesAreFatal)
{
  // Adding and deleting gives an index that is within range but whose slot is null.
  const int gone = CName("NamesTest_Gone").mfGetIndex();
  CName::mfDeleteEntry(gone);
  struct SCase
  {
    std::function<void()> mCall;
    const char* mExpression;
    const char* mModule;
  };
  // The last two cases sit just outside the valid range on either side: -1, and Num() itself.
  const SCase cases[] = {
      {[] { CName(nullptr, NFM_Find); }, "str", "Shared/Basic/Names.cpp"},
      {[&] { CName::mfDeleteEntry(gone); }, "sFNE", "Shared/Basic/Names.cpp"},
      {[] { CName::mfDeleteEntry(-1); }, "index>=0", "Shared/Basic/Names.cpp"},
      {[] { CName::mfDeleteEntry(CName::mNames.Num()); }, "index<mNames.Num()", "Shared/Basic/Names.cpp"},
  };
  for (const SCase& c : cases)
    ExpectAssert(c.mCall, c.mExpression, c.mModule);
  CName("NamesTest_GoneRefill");  // hands the freed index back out
}

TEST_F(NamesTest, DeletingAnEntryMissingFromItsChainIsFatal)
{
  const CName name("NamesTest_Unhashed");
  SNameEntry* entry = Entry(name.mfGetIndex());
  // A reference to the chain head, so the assignments below change the live table.
  SNameEntry*& head = CName::mNameHash[CName::mfNameHash(entry->mText)];
  ASSERT_EQ(head, entry);  // the newest entry heads its chain
  // Unlinks the entry from its chain but leaves it in mNames, so the deletion gets past its index
  // and flag checks before it misses the entry.
  head = entry->mHashNext;
  ExpectFatal([&] { CName::mfDeleteEntry(name.mfGetIndex()); }, "Unhashed name 'NamesTest_Unhashed'\n");
  // Relinking works only because the failed deletion has neither freed the entry nor touched its
  // link.
  head = entry;
  EXPECT_EQ(CName("NamesTest_Unhashed", NFM_Find), name);
}

// Hard-codes a record into the live table for the length of a test and takes
// it out again, so later tests see the table as it was.
class CHardcodedProbe
{
public:
  CHardcodedProbe(int index, const char* text) : mEntry{index, NF_Intrinsic, nullptr, {}}
  {
    snprintf(mEntry.mText, sizeof(mEntry.mText), "%s", text);
    // Taken before mfHardcode, which may grow the table; the destructor cuts back to this count.
    mnCount = CName::mNames.Num();
    mpPrevious = index < mnCount ? CName::mNames[index] : nullptr;
    // The table now refers to a record inside this object, so the probe must not be copied or
    // moved while it is registered.
    CName::mfHardcode(&mEntry);
  }
  ~CHardcodedProbe()
  {
    // Assumes the probe still heads its chain. A name added to the same bin during its life would
    // be dropped along with it.
    CName::mNameHash[CName::mfNameHash(mEntry.mText)] = mEntry.mHashNext;
    // Comes before the cut, since the probe's slot may be the very one that is removed next.
    CName::mNames[mEntry.mIndex] = mpPrevious;
    CName::mNames.Remove(mnCount, CName::mNames.Num() - mnCount);
    CName::mnDuplicate = 0;
  }

private:
  SNameEntry mEntry;
  SNameEntry* mpPrevious;
  int mnCount;
};

TEST_F(NamesTest, StaticInitReportsDuplicatesOrLogsSuccess)
{
  const CName taken("NamesTest_Taken");
  CName::mfStaticInit();
  EXPECT_TRUE(mHost.mLog.mfContains("Name subsystem initialized\n", eLogStartup));

  {
    // Same index but another text: the clash is reported by number.
    CHardcodedProbe probe(taken.mfGetIndex(), "NamesTest_TakenAgain");
    ExpectFatal([] { CName::mfStaticInit(); }, "Hardcoded name " + std::to_string(taken.mfGetIndex()) +
                                                  " was duplicated");
  }
  {
    // A fresh index but a text that differs only in case: the clash is reported by name.
    CHardcodedProbe probe(CName::mNames.Num(), "NAMESTEST_TAKEN");
    ExpectFatal([] { CName::mfStaticInit(); }, "Name 'NAMESTEST_TAKEN' was duplicated");
  }
  EXPECT_EQ(CName::mnDuplicate, 0);
  CName::mfStaticInit();
  EXPECT_EQ(CName("namestest_taken", NFM_Find), taken);
}

TEST_F(NamesTest, DisplayHashCountsEveryNameAndUsedBin)
{
  CName("NamesTest_Display");
  int names = 0;
  std::set<int> bins;
  // Freed slots are null and count neither as names nor as bins. Two names sharing a bin add two
  // to the first number and one to the second.
  for (int i = 0; i < CName::mNames.Num(); i++)
    if (SNameEntry* entry = Entry(i))
    {
      names++;
      bins.insert(ReferenceHash(entry->mText));
    }
  CName::mfDisplayHash();
  const std::string expected =
      "Hash: " + std::to_string(names) + " names, " + std::to_string(bins.size()) + "/8192 hash bins";
  EXPECT_TRUE(mHost.mLog.mfContains(expected.c_str(), eLogLoading)) << expected;
}

// Frees the run-time names and leaves an unbuilt table that the next lookup
// builds again. Runs in a child process: other tests' names stay untouched.
bool StaticExitFreesNamesAndLeavesAnUsableTable(CHost& host)
{
  const CName plain("NamesTest_ExitPlain");
  const CName kept("NamesTest_ExitKept", NFM_Intrinsic);
  int freed = 0;
  for (int i = 0; i < CName::mNames.Num(); i++)
    freed += CName::mNames[i] && !(CName::mNames[i]->mFlags & NF_Intrinsic);
  const int live = host.mMemory.mfLiveWithTag("malloc");
  // Fetched now, because the table is empty after the shutdown while the intrinsic entry itself
  // must still be allocated.
  const SNameEntry* keptEntry = CName::mNames[kept.mfGetIndex()];

  CName::mfStaticExit();
  bool ok = host.mMemory.mfLiveWithTag("malloc") == live - freed;
  ok = ok && host.mMemory.mfFind(keptEntry) != nullptr;
  ok = ok && host.mLog.mfContains("  Name subsystem shutdown\n", eLogStartup);
  ok = ok && CName::mNames.Num() == 0;
  ok = ok && CName("NONE", NFM_Find).mfGetIndex() == 0;
  ok = ok && CName("NamesTest_ExitPlain", NFM_Find).mfGetIndex() == 0;
  // The rebuilt table holds None at 0 and has no freed indices, so the first name added gets 1.
  ok = ok && CName("NamesTest_ExitAgain").mfGetIndex() == 1;

  // A handle kept from before now lies past the table.
  try
  {
    // In a table that began with None alone, the plain name had 1 and this one 2. The rebuilt
    // table has two entries, so index 2 is out of range.
    kept.mfGetIndex();
    ok = false;
  }
  catch (const CHostError&)
  {
    // rfind from position 0 is a prefix test; what follows the expression is not compared.
    ok = ok && host.mLog.mfLastFatal().rfind("Assert: Tavro fatal error <mNameIndex < mNames.Num()>", 0) == 0;
  }
  return ok;
}

TEST_F(NamesTest, StaticExitFreesRunTimeNames)
{
  // The threadsafe style starts the test program anew for the child, so the shutdown never touches
  // the parent's table.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // _Exit skips static destructors and exit handlers, which would otherwise run against the table
  // just torn down.
  EXPECT_EXIT(std::_Exit(StaticExitFreesNamesAndLeavesAnUsableTable(mHost) ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
