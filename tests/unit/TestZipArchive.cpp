// The zip data archive: archives from our test writer and from the `zip`
// command, the end-record search, the local-header fallback, damaged fields,
// truncation and single-byte damage (run under the sanitizers), and the
// process-wide archive.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RenderDll/Common/Resources/ZipArchive.h"
#include "tests/unit/CoreTest.h"
#include "tests/support/ZipWriter.h"

namespace fs = std::filesystem;

namespace
{
using Bytes = std::vector<uint8_t>;

// The layout facts the search relies on: the end record is 22 bytes with the
// comment behind it, and windows of 1024 bytes start 1002 bytes apart.
constexpr size_t kEndRecord = 22;
constexpr size_t kWindowStep = 1024 - kEndRecord;

class CZipArchiveTest : public CCoreTest
{
protected:
  fs::path mDir;

  void SetUp() override
  {
    CCoreTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    mDir = fs::temp_directory_path() / ("tavro_zip_" + std::string(info->name()) + "_" + std::to_string(stamp));
    fs::create_directories(mDir);
  }

  void TearDown() override
  {
    std::error_code ignored;
    fs::remove_all(mDir, ignored);
  }

  std::string mfPath(const std::string& name) const { return (mDir / name).string(); }

  std::string mfWrite(const std::string& name, const Bytes& bytes) const
  {
    const std::string path = mfPath(name);
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return path;
  }

  // The member's contents, or nothing when the read gives null. Checks what
  // every read promises: a host block of exactly the reported size, and a
  // size of 0 with a failure.
  std::optional<std::string> mfRead(CZipArchive& archive, const char* name)
  {
    size_t size = 12345;
    uint8_t* data = archive.mfReadMember(name, &size);
    if (!data)
    {
      EXPECT_EQ(size, 0u) << name;
      return std::nullopt;
    }
    const auto* block = mHost.mMemory.mfFind(data);
    EXPECT_TRUE(block && block->mTag == "new" && block->mnSize == (size ? size : 1)) << name;
    std::string out((const char*)data, size);
    HostFree(data);
    return out;
  }

  // Opens, reads every entry and closes; no block may outlive the archive.
  void mfReadAllAndClose(const std::string& path, const std::map<std::string, std::string>* original)
  {
    const size_t before = mHost.mMemory.mfLiveBlocks();
    {
      CZipArchive archive(path.c_str());
      int count = 0;
      for (const SZipEntry* entry = archive.mfFirstEntry(); entry; entry = entry->mpNext, count++)
      {
        const std::optional<std::string> data = mfRead(archive, entry->mpszName);
        if (data)
        {
          EXPECT_EQ(data->size(), entry->mnSize);
        }
        // Undamaged bytes read back as they were written.
        if (data && original && original->count(entry->mpszName))
        {
          EXPECT_EQ(*data, original->at(entry->mpszName)) << path << " " << entry->mpszName;
        }
      }
      EXPECT_EQ(count, archive.mfNumEntries());
    }
    EXPECT_EQ(mHost.mMemory.mfLiveBlocks(), before) << path;
  }

  static bool mfZipCommandMissing() { return std::system("zip -v > /dev/null 2>&1") != 0; }
};

// The writer's small archive with its members' data.
struct SSmallArchive
{
  CZipWriter mWriter = ZipSmallWriter();
  Bytes mBytes = mWriter.mfBuild();
  std::map<std::string, std::string> mMembers = {{"stored.txt", ZipSmallData("stored.txt")},
                                                 {"packed.txt", ZipSmallData("packed.txt")}};
};

TEST_F(CZipArchiveTest, MembersReadBackExactly)
{
  struct SRow
  {
    const char* mpszName;
    std::string mData;
    int mnMethod;
  };
  // Sizes around 1024 bytes, empty members, text that inflates far beyond
  // its packed size and noise that barely packs (more than one 64 KiB input
  // window of packed data).
  const std::vector<SRow> rows = {
      {"empty.stored", "", 0},
      {"empty.deflated", "", 8},
      {"one", "x", 8},
      {"window-1", ZipText(1023), 0},
      {"window", ZipText(1024), 8},
      {"window+1", ZipText(1025), 8},
      {"noise", ZipNoise(70000, 3), 8},
      {"text.deflated", ZipText(300000, 7), 8},
      {"text.stored", ZipText(300000, 7), 0},
  };
  CZipWriter writer;
  for (const SRow& row : rows)
    writer.mfAdd(row.mpszName, row.mData, row.mnMethod);
  CZipArchive archive(mfWrite("a.zip", writer.mfBuild()).c_str());
  ASSERT_TRUE(archive.mfIsOpen());
  ASSERT_EQ(archive.mfNumEntries(), (int)rows.size());

  const SZipEntry* entry = archive.mfFirstEntry();
  for (const SRow& row : rows)
  {
    SCOPED_TRACE(row.mpszName);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->mpszName, row.mpszName);  // directory order kept
    EXPECT_EQ(entry->mnMethod, row.mnMethod);
    size_t size = 0;
    EXPECT_TRUE(archive.mfLookup(row.mpszName, &size));
    EXPECT_EQ(size, row.mData.size());
    EXPECT_EQ(mfRead(archive, row.mpszName), row.mData);
    entry = entry->mpNext;
  }
  EXPECT_EQ(entry, nullptr);
}

TEST_F(CZipArchiveTest, EntriesKeepTheirExtraFieldAndComment)
{
  SSmallArchive small;
  CZipArchive archive(mfWrite("a.zip", small.mBytes).c_str());
  const SZipEntry* entry = archive.mfFind("stored.txt");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::string((const char*)entry->mpExtra, entry->mnExtraLength), std::string("XY\x02\x00" "ab", 6));
  EXPECT_STREQ(entry->mpszComment, "member note");
  int length = 0;
  EXPECT_STREQ(archive.mfGetComment(&length), "archive note");
  EXPECT_EQ(length, 12);
}

TEST_F(CZipArchiveTest, NamesMatchExactly)
{
  CZipWriter writer;
  writer.mfAdd("Name.txt", "upper").mfAdd("name.txt", "lower", 8).mfAdd("a/b", "slash").mfAdd("a\\b", "backslash");
  // A name field holding a NUL names what a lookup can ask for: the text before it.
  writer.mfAdd(std::string("nul\0tail", 8), "cut");
  CZipArchive archive(mfWrite("a.zip", writer.mfBuild()).c_str());
  EXPECT_EQ(mfRead(archive, "Name.txt"), "upper");
  EXPECT_EQ(mfRead(archive, "name.txt"), "lower");
  EXPECT_EQ(mfRead(archive, "a/b"), "slash");
  EXPECT_EQ(mfRead(archive, "a\\b"), "backslash");
  EXPECT_EQ(mfRead(archive, "nul"), "cut");
  for (const char* missing : {"NAME.TXT", "name.tx", "name.txt ", "", "A/B"})
  {
    EXPECT_FALSE(archive.mfLookup(missing, nullptr)) << missing;
    EXPECT_EQ(mfRead(archive, missing), std::nullopt) << missing;
  }
}

TEST_F(CZipArchiveTest, LaterDuplicateTakesTheFirstPlace)
{
  CZipWriter writer;
  writer.mfAdd("thrice", "first").mfAdd("other", "o").mfAdd("thrice", "second", 8).mfAdd("thrice", "third, longer");
  const Bytes bytes = writer.mfBuild();
  const size_t before = mHost.mMemory.mfLiveBlocks();
  // The same holds for the directory and for the local-header scan.
  for (const Bytes& file : {bytes, Bytes(bytes.begin(), bytes.begin() + (long)writer.mCentralOffsets[0])})
  {
    CZipArchive archive(mfWrite("a.zip", file).c_str());
    ASSERT_EQ(archive.mfNumEntries(), 2);
    EXPECT_STREQ(archive.mfFirstEntry()->mpszName, "thrice");
    EXPECT_STREQ(archive.mfFirstEntry()->mpNext->mpszName, "other");
    EXPECT_EQ(mfRead(archive, "thrice"), "third, longer");
  }
  EXPECT_EQ(mHost.mMemory.mfLiveBlocks(), before);
}

TEST_F(CZipArchiveTest, DirectoriesAreNotMembers)
{
  CZipWriter writer;
  writer.mfAdd("maps/", "").mfAdd("maps\\", "").mfAdd("maps/level.tlv", "level");
  const Bytes bytes = writer.mfBuild();
  for (const Bytes& file : {bytes, Bytes(bytes.begin(), bytes.begin() + (long)writer.mCentralOffsets[0])})
  {
    CZipArchive archive(mfWrite("a.zip", file).c_str());
    EXPECT_EQ(archive.mfNumEntries(), 1);
    EXPECT_FALSE(archive.mfLookup("maps/", nullptr));
    EXPECT_FALSE(archive.mfLookup("maps\\", nullptr));
    EXPECT_EQ(mfRead(archive, "maps/level.tlv"), "level");
  }
}

TEST_F(CZipArchiveTest, OtherMethodsAreListedButNotRead)
{
  CZipWriter writer;
  writer.mfAdd("shrunk", "some bytes", 12);
  CZipArchive archive(mfWrite("a.zip", writer.mfBuild()).c_str());
  size_t size = 0;
  EXPECT_TRUE(archive.mfLookup("shrunk", &size));
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(mfRead(archive, "shrunk"), std::nullopt);
}

// Comment lengths that put the end record at either side of each window
// boundary, and at both ends of the searched span.
TEST_F(CZipArchiveTest, EndRecordFoundAcrossSearchWindows)
{
  std::vector<size_t> lengths = {0, 1, 1000, 65534, 65535};
  for (size_t window = 1; window <= 3; window++)
    for (int shift = -1; shift <= 1; shift++)
      lengths.push_back(window * kWindowStep - kEndRecord + shift);
  for (size_t length : lengths)
  {
    SCOPED_TRACE(length);
    std::string comment(length, 'c');
    for (size_t i = 0; i < length; i++)
      comment[i] = (char)('a' + i % 26);
    CZipWriter writer;
    writer.mfAdd("one", "1").mfAdd("two", ZipText(2000), 8).mfSetComment(comment);
    CZipArchive archive(mfWrite("a.zip", writer.mfBuild()).c_str());
    int read = -1;
    const char* text = archive.mfGetComment(&read);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, (size_t)read), comment);
    EXPECT_EQ(mfRead(archive, "two"), ZipText(2000));
  }
}

// Bytes behind the end record push it out of the searched span: the
// members are still found through their local headers.
TEST_F(CZipArchiveTest, EndRecordOutOfReachFallsBackToLocalHeaders)
{
  CZipWriter writer;
  writer.mfAdd("one", "1").mfSetComment("lost");
  Bytes bytes = writer.mfBuild();
  // The last window may start up to a step below the span; go past that too.
  bytes.resize(writer.mnEndOffset + kEndRecord + 65535 + 2 * kWindowStep, 'z');
  CZipArchive archive(mfWrite("a.zip", bytes).c_str());
  EXPECT_EQ(archive.mfGetComment(nullptr), nullptr);
  EXPECT_EQ(mfRead(archive, "one"), "1");
}

TEST_F(CZipArchiveTest, EmptyArchive)
{
  for (const char* comment : {"", "nothing here"})
  {
    CZipWriter writer;
    writer.mfSetComment(comment);
    CZipArchive archive(mfWrite("a.zip", writer.mfBuild()).c_str());
    EXPECT_TRUE(archive.mfIsOpen());
    EXPECT_EQ(archive.mfNumEntries(), 0);
    EXPECT_EQ(archive.mfFirstEntry(), nullptr);
    const char* text = archive.mfGetComment(nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, comment);
  }
}

TEST_F(CZipArchiveTest, UnreadableFilesGiveNoEntries)
{
  const size_t before = mHost.mMemory.mfLiveBlocks();
  const std::string text = "not an archive at all";
  const std::vector<std::string> paths = {mfPath("missing.zip"), mfWrite("empty.zip", {}),
                                          mfWrite("text.zip", Bytes(text.begin(), text.end())),
                                          mDir.string()};
  for (const std::string& path : paths)
  {
    CZipArchive archive(path.c_str());
    EXPECT_EQ(archive.mfNumEntries(), 0) << path;
    EXPECT_EQ(mfRead(archive, "x"), std::nullopt);
  }
  EXPECT_EQ(mHost.mMemory.mfLiveBlocks(), before);
}

TEST_F(CZipArchiveTest, CutCentralDirectoryReadThroughLocalHeaders)
{
  SSmallArchive small;
  const Bytes bytes = small.mBytes;
  const Bytes cut(bytes.begin(), bytes.begin() + (long)small.mWriter.mCentralOffsets[1]);
  CZipArchive archive(mfWrite("a.zip", cut).c_str());
  ASSERT_EQ(archive.mfNumEntries(), 2);
  for (const auto& [name, data] : small.mMembers)
    EXPECT_EQ(mfRead(archive, name.c_str()), data) << name;
  // Entries from local headers carry no central-only fields.
  const SZipEntry* entry = archive.mfFind("packed.txt");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->mnMethod, 8);
  EXPECT_EQ(entry->mnVersionMadeBy, 0);
  EXPECT_EQ(entry->mnCommentLength, 0);
  EXPECT_EQ(entry->mnLocalOffset, small.mWriter.mLocalOffsets[2]);
}

// Damaged fields of the directory or of a member. Every number taken from
// the file is checked before it is used.
TEST_F(CZipArchiveTest, DamagedFieldsAreRefused)
{
  enum EExpect
  {
    eRead,      // reads back whole
    eNull,      // listed, read gives null
    eAbsent,    // not listed
    ePrefix,    // reads back the declared (shorter) length
  };
  struct SCase
  {
    const char* mpszWhat;
    // Changes the archive; `w` has the offsets, member 0 is stored and
    // member 1 deflated.
    void (*mpfnDamage)(Bytes& bytes, const CZipWriter& w);
    EExpect mStored, mDeflated;
  };
  using W = CZipWriter;
  const std::vector<SCase> cases = {
      {"stored: packed size above size",
       [](Bytes& b, const W& w) { ZipPut32(b, w.mCentralOffsets[0] + W::kCentralCompressedSize, 200); }, eNull, eRead},
      {"stored: packed size below size",
       [](Bytes& b, const W& w) { ZipPut32(b, w.mCentralOffsets[0] + W::kCentralCompressedSize, 3); }, eNull, eRead},
      {"deflated: declared longer than the stream",
       [](Bytes& b, const W& w) { ZipPut32(b, w.mCentralOffsets[1] + W::kCentralSize, 5001); }, eRead, eNull},
      {"deflated: declared shorter than the stream",
       [](Bytes& b, const W& w) { ZipPut32(b, w.mCentralOffsets[1] + W::kCentralSize, 4000); }, eRead, ePrefix},
      {"deflated: stream cut short",
       [](Bytes& b, const W& w) { ZipPut32(b, w.mCentralOffsets[1] + W::kCentralCompressedSize, 20); }, eRead, eNull},
      {"deflated: packed size past the end of the file",
       [](Bytes& b, const W& w) { ZipPut32(b, w.mCentralOffsets[1] + W::kCentralCompressedSize, 1u << 30); }, eRead,
       eNull},
      {"local header offset past the end",
       [](Bytes& b, const W& w) { ZipPut32(b, w.mCentralOffsets[0] + W::kCentralLocalOffset, (uint32_t)b.size()); },
       eNull, eRead},
      {"local header offset at a wrong signature",
       [](Bytes& b, const W& w) { ZipPut32(b, w.mCentralOffsets[0] + W::kCentralLocalOffset, 1); }, eNull, eRead},
      {"directory offset past the end",
       [](Bytes& b, const W& w) { ZipPut32(b, w.mnEndOffset + W::kEndDirectoryOffset, 0xFFFFFF00u); }, eRead, eRead},
      {"directory offset behind the end record",
       [](Bytes& b, const W& w) { ZipPut32(b, w.mnEndOffset + W::kEndDirectoryOffset, (uint32_t)w.mnEndOffset + 4); },
       eRead, eRead},
      {"entry counts that do not match",
       [](Bytes& b, const W& w) {
         ZipPut16(b, w.mnEndOffset + W::kEndEntriesOnDisk, 1);
         ZipPut16(b, w.mnEndOffset + W::kEndEntries, 0xFFFF);
       },
       eRead, eRead},
      // A directory that yields nothing is replaced by the local headers.
      {"first name runs past the directory",
       [](Bytes& b, const W& w) { ZipPut16(b, w.mCentralOffsets[0] + W::kCentralNameLength, 1000); }, eRead, eRead},
      {"first name longer than 1024 bytes",
       [](Bytes& b, const W& w) { ZipPut16(b, w.mCentralOffsets[0] + W::kCentralNameLength, 1025); }, eRead, eRead},
      // Damage further in keeps what came before it.
      {"second name runs past the directory",
       [](Bytes& b, const W& w) { ZipPut16(b, w.mCentralOffsets[1] + W::kCentralNameLength, 1000); }, eRead,
       eAbsent},
      {"second header signature damaged", [](Bytes& b, const W& w) { b[w.mCentralOffsets[1] + 2] = 9; }, eRead,
       eAbsent},
  };
  const std::string stored = "stored member";
  const std::string deflated = ZipText(5000, 9);
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.mpszWhat);
    CZipWriter writer;
    writer.mfAdd("s", stored).mfAdd("d", deflated, 8);
    Bytes bytes = writer.mfBuild();
    test.mpfnDamage(bytes, writer);
    CZipArchive archive(mfWrite("a.zip", bytes).c_str());
    const std::pair<const char*, EExpect> expectations[] = {{"s", test.mStored}, {"d", test.mDeflated}};
    for (const auto& [name, expect] : expectations)
    {
      const std::string& original = name[0] == 's' ? stored : deflated;
      EXPECT_EQ(archive.mfLookup(name, nullptr), expect != eAbsent) << name;
      const std::optional<std::string> data = mfRead(archive, name);
      if (expect == eRead)
        EXPECT_EQ(data, original) << name;
      else if (expect == ePrefix)
        EXPECT_EQ(data, original.substr(0, 4000)) << name;
      else
        EXPECT_EQ(data, std::nullopt) << name;
    }
  }
}

// Sizes no file of this length could hold are refused before any block is
// asked for.
TEST_F(CZipArchiveTest, ImpossibleSizesAllocateNothing)
{
  const std::string deflated = ZipText(5000, 9);
  struct SCase
  {
    size_t mnMember;
    uint32_t mnPacked, mnSize;
  };
  const uint32_t packed = (uint32_t)ZipDeflate(deflated).size();
  const SCase cases[] = {
      {0, 0xFFFFFFF0u, 0xFFFFFFF0u},  // stored, larger than the file
      {1, packed, 0xFFFFFFFFu},       // deflated, beyond any expansion
      {1, packed, packed * 1033},
  };
  for (const SCase& test : cases)
  {
    CZipWriter writer;
    writer.mfAdd("s", "small").mfAdd("d", deflated, 8);
    Bytes bytes = writer.mfBuild();
    ZipPut32(bytes, writer.mCentralOffsets[test.mnMember] + CZipWriter::kCentralCompressedSize, test.mnPacked);
    ZipPut32(bytes, writer.mCentralOffsets[test.mnMember] + CZipWriter::kCentralSize, test.mnSize);
    CZipArchive archive(mfWrite("a.zip", bytes).c_str());
    const uint64_t allocs = mHost.mMemory.mnAllocs;
    EXPECT_EQ(mfRead(archive, test.mnMember ? "d" : "s"), std::nullopt);
    EXPECT_EQ(mHost.mMemory.mnAllocs, allocs);
  }
}

TEST_F(CZipArchiveTest, EveryPrefixIsSafe)
{
  SSmallArchive small;
  for (size_t length = 0; length <= small.mBytes.size(); length++)
    mfReadAllAndClose(mfWrite("a.zip", Bytes(small.mBytes.begin(), small.mBytes.begin() + (long)length)),
                      &small.mMembers);
}

TEST_F(CZipArchiveTest, SingleByteDamageIsSafe)
{
  SSmallArchive small;
  for (size_t at = 0; at < small.mBytes.size(); at++)
    for (uint8_t value : {0x00, 0x7F, 0xFF})
    {
      Bytes bytes = small.mBytes;
      if (bytes[at] == value)
        continue;
      bytes[at] = value;
      mfReadAllAndClose(mfWrite("a.zip", bytes), nullptr);
    }
}

// A host that runs out of memory raises; whatever the archive held by then
// is released, including zlib's state.
TEST_F(CZipArchiveTest, HostExhaustionReleasesEverything)
{
  SSmallArchive small;
  const std::string path = mfWrite("a.zip", small.mBytes);
  const size_t before = mHost.mMemory.mfLiveBlocks();
  bool finished = false;
  for (long budget = 0; !finished; budget++)
  {
    mHost.mMemory.mfFailAfter(budget);
    try
    {
      CZipArchive archive(path.c_str());
      for (const SZipEntry* entry = archive.mfFirstEntry(); entry; entry = entry->mpNext)
        HostFree(archive.mfReadEntry(*entry));
      finished = true;
    }
    catch (const CHostError&)
    {
    }
    mHost.mMemory.mfFailAfter(-1);
    EXPECT_EQ(mHost.mMemory.mfLiveBlocks(), before) << budget;
    ASSERT_LT(budget, 100);
  }
  // A host that gives null instead fails only the read.
  CZipArchive archive(path.c_str());
  mHost.mMemory.mfFailTag("zlib", false);
  EXPECT_EQ(mfRead(archive, "packed.txt"), std::nullopt);
  mHost.mMemory.mfFailTag("new", false);
  EXPECT_EQ(mfRead(archive, "stored.txt"), std::nullopt);
  EXPECT_EQ(mfRead(archive, "packed.txt"), small.mMembers["packed.txt"]);
}

// Text of exactly `length` bytes made of lines joined by CR LF, as the zip
// command stores a comment it reads line by line.
std::string CommentLines(size_t length)
{
  std::string text(length, 'x');
  for (size_t i = 0; i < length; i++)
    text[i] = (char)('a' + i % 26);
  for (size_t i = 200; i + 3 < length; i += 202)
  {
    text[i] = '\r';
    text[i + 1] = '\n';
  }
  return text;
}

TEST_F(CZipArchiveTest, ArchivesOfTheZipCommand)
{
  if (mfZipCommandMissing())
    GTEST_SKIP() << "the zip command is not installed";
  const std::map<std::string, std::string> files = {
      {"Alpha.txt", ZipText(5000, 1)},       {"alpha.TXT", ZipText(7000, 2)}, {"sub/Deep.bin", ZipNoise(3000, 4)},
      {"sub/deeper/big.txt", ZipText(400000, 6)}, {"empty.dat", ""},
  };
  const fs::path source = mDir / "source";
  for (const auto& [name, data] : files)
  {
    fs::create_directories((source / name).parent_path());
    std::ofstream(source / name, std::ios::binary) << data;
  }
  // Comment lengths move the end record across the search windows.
  const struct
  {
    const char* mpszLevel;
    size_t mnComment;
  } runs[] = {{"-0", 0}, {"-1", kWindowStep - kEndRecord}, {"-6", kWindowStep - kEndRecord + 1}, {"-9", 3000}};
  for (const auto& run : runs)
  {
    SCOPED_TRACE(run.mpszLevel);
    const std::string archivePath = mfPath(std::string("z") + run.mpszLevel + ".zip");
    std::string command = "cd '" + source.string() + "' && zip -q -r " + run.mpszLevel + " '" + archivePath + "' .";
    const std::string comment = CommentLines(run.mnComment);
    if (run.mnComment)
    {
      std::string lines = comment;
      for (size_t at; (at = lines.find('\r')) != std::string::npos;)
        lines.erase(at, 1);
      std::ofstream(mfPath("comment.txt"), std::ios::binary) << lines;
      command += " && zip -q -z '" + archivePath + "' < '" + mfPath("comment.txt") + "'";
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    CZipArchive archive(archivePath.c_str());
    EXPECT_EQ(archive.mfNumEntries(), (int)files.size());
    for (const auto& [name, data] : files)
      EXPECT_EQ(mfRead(archive, name.c_str()), data) << name;
    EXPECT_FALSE(archive.mfLookup("sub/", nullptr));
    EXPECT_FALSE(archive.mfLookup("ALPHA.TXT", nullptr));
    if (run.mnComment)
    {
      int length = 0;
      const char* text = archive.mfGetComment(&length);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::string(text, (size_t)length), comment);
    }
    const SZipEntry* big = archive.mfFind("sub/deeper/big.txt");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->mnMethod, run.mpszLevel[1] == '0' ? 0 : 8);
  }
}

// Written to a pipe, zip puts the sizes behind the data (a data
// descriptor); the central directory still has them.
TEST_F(CZipArchiveTest, StreamedArchiveOfTheZipCommand)
{
  if (mfZipCommandMissing())
    GTEST_SKIP() << "the zip command is not installed";
  const std::string data = ZipText(20000, 3);
  std::ofstream(mfPath("in.txt"), std::ios::binary) << data;
  const std::string archivePath = mfPath("stream.zip");
  const std::string command = "zip -q - - < '" + mfPath("in.txt") + "' | cat > '" + archivePath + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  CZipArchive archive(archivePath.c_str());
  const SZipEntry* entry = archive.mfFind("-");
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry->mnFlags & 8, 0);
  EXPECT_EQ(mfRead(archive, "-"), data);
}

TEST_F(CZipArchiveTest, ProcessWideDataArchive)
{
  const size_t before = mHost.mMemory.mfLiveBlocks();
  CZipWriter writer;
  writer.mfAdd("levels/e1m1.tlv", "level pack", 8);
  const std::string good = mfWrite("good.zip", writer.mfBuild());
  const std::string empty = mfWrite("empty.zip", CZipWriter().mfBuild());  // begins with the end record

  EXPECT_TRUE(ResArchiveOpen(good.c_str()));
  ASSERT_NE(ResDataArchive(), nullptr);
  size_t size = 99;
  uint8_t* data = ResArchiveRead("levels/e1m1.tlv", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string((const char*)data, size), "level pack");
  HostFree(data);
  size = 99;
  EXPECT_EQ(ResArchiveRead("levels/E1M1.tlv", &size), nullptr);
  EXPECT_EQ(size, 0u);

  // Opening again closes the archive held before, whatever the new file is.
  for (const std::string& path : {empty, mfPath("missing.zip"), good})
  {
    ResArchiveOpen(good.c_str());
    EXPECT_EQ(ResArchiveOpen(path.c_str()), path == good) << path;
    EXPECT_EQ(ResDataArchive() != nullptr, path == good);
  }
  ResArchiveClose();
  size = 99;
  EXPECT_EQ(ResArchiveRead("levels/e1m1.tlv", &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(mHost.mMemory.mfLiveBlocks(), before);
}
}  // namespace
