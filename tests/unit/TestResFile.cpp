// Resource packs: packs laid out by hand in the test and read back, round
// trips through our writer (create and update), damaged packs, every prefix
// and single-byte corruptions of a pack, the cache shared by several
// objects, and packs read from the data archive.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/Resources/ZipArchive.h"
#include "tests/unit/CoreTest.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// The helpers build resource packs and zip archives byte by byte, so the reader is checked against
// the format and not against our own writer. The fixture writes such bytes to temporary files,
// opens them through CResFile and compares members, error texts and, for packs we wrote, the raw
// layout. Slots of the cache are shared by all CResFile objects and outlast them, so ResCloseAll
// runs around each test and between files written to the same path. The fixture also compares the
// host's live memory blocks before and after.
void PutU32(Bytes& b, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; i++)
    b[at + i] = (uint8_t)(v >> (8 * i));
}

uint32_t GetU32(const Bytes& b, size_t at)
{
  // The top byte is widened before the shift: as a plain int, a byte of 128 or more shifted by 24
  // would not fit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

void PutU16(Bytes& b, size_t at, uint16_t v)
{
  b[at] = (uint8_t)v;
  b[at + 1] = (uint8_t)(v >> 8);
}

Bytes Text(const std::string& s)
{
  // No terminating zero is added, so Text("hello") is 5 bytes.
  return Bytes(s.begin(), s.end());
}

Bytes Random(size_t n, unsigned seed)
{
  // The same size and seed give the same bytes again, so a test can rebuild the expected data
  // instead of keeping it.
  std::mt19937 gen(seed);
  Bytes out(n);
  for (uint8_t& b : out)
    b = (uint8_t)gen();
  return out;
}

// An LZSS stream worked out by hand (see TestLzss.cpp): initial spaces, two
// literals, an overlapping copy and a literal.
const Bytes kHandStream = {0x16, 0xE6, 0xF0, 'a', 'b', 0xF1, 0xF4, 'c'};
// 13 characters from 8 stream bytes. With the size in front the stored member takes 12 bytes, the
// numbers the length checks below rely on.
const std::string kHandOutput = "   ababababac";

// Stored bytes of an LZSS member: the unpacked size, then the stream.
Bytes LzssStored(uint32_t unpacked, const Bytes& stream)
{
  // Nothing checks the size against the stream, so a test can declare a wrong one on purpose.
  Bytes out(4 + stream.size());
  PutU32(out, 0, unpacked);
  std::copy(stream.begin(), stream.end(), out.begin() + 4);
  return out;
}

// A member as it lies in the file: mStored is copied unchanged, and neither type nor name is
// checked, which lets tests lay out damaged members.
struct SMember
{
  std::string mName;
  Bytes mStored;
  int32_t mnType = kResTypeStored;
  uint32_t mnValue = 0;
};

// Header and record offsets of the layout below.
constexpr size_t kCountAt = 12, kFirstAt = 16;
// Offsets within a record. The name fills bytes 0 to 63 and the type ends at 88, where the stored
// bytes begin.
constexpr size_t kSizeAt = 64, kDataAt = 68, kNextAt = 72, kPrevAt = 76, kValueAt = 80, kTypeAt = 84;

// A pack laid out from the format alone: the header, then every record with
// its stored bytes right behind it, chained in file order.
Bytes AssemblePack(const std::vector<SMember>& members)
{
  // The 20 header bytes start as zeros, which leaves bytes 8 to 11 at 0.
  Bytes out(20);
  memcpy(out.data(), "TPCK", 4);
  PutU32(out, 4, 1);
  PutU32(out, kCountAt, (uint32_t)members.size());
  // 0xFFFFFFFF, or -1 when read as signed, ends a chain. The first record follows the 20-byte
  // header.
  PutU32(out, kFirstAt, members.empty() ? 0xFFFFFFFFu : 20);
  uint32_t prev = 0xFFFFFFFFu;
  for (size_t i = 0; i < members.size(); i++)
  {
    const SMember& m = members[i];
    const size_t at = out.size();
    // Growing the vector fills it with zeros, which pads the name. A name of exactly 64 characters
    // leaves no room for a terminator.
    out.resize(at + 88 + m.mStored.size());
    memcpy(out.data() + at, m.mName.data(), m.mName.size());
    PutU32(out, at + kSizeAt, (uint32_t)m.mStored.size());
    PutU32(out, at + kDataAt, (uint32_t)(at + 88));
    // The vector already ends behind this member, so its size is the offset of the next record. A
    // first member of 6 bytes gives 20 + 88 + 6 = 114.
    PutU32(out, at + kNextAt, i + 1 < members.size() ? (uint32_t)out.size() : 0xFFFFFFFFu);
    PutU32(out, at + kPrevAt, prev);
    PutU32(out, at + kValueAt, m.mnValue);
    PutU32(out, at + kTypeAt, (uint32_t)m.mnType);
    std::copy(m.mStored.begin(), m.mStored.end(), out.begin() + (long)at + 88);
    prev = (uint32_t)at;
  }
  return out;
}

// The record offsets of a pack, following its chain in the bytes.
std::vector<size_t> Chain(const Bytes& pack)
{
  std::vector<size_t> offsets;
  // A negative offset ends the walk. The limit of 100 keeps a damaged chain that loops from
  // running forever.
  for (int32_t at = (int32_t)GetU32(pack, kFirstAt); at >= 0 && offsets.size() < 100;
       at = (int32_t)GetU32(pack, (size_t)at + kNextAt))
    offsets.push_back((size_t)at);
  return offsets;
}

// A zip archive with stored members, laid out from the zip format (CRCs
// are not checked by the reader and stay 0).
Bytes AssembleZip(const std::vector<std::pair<std::string, Bytes>>& members)
{
  Bytes out, central;
  for (const auto& [name, data] : members)
  {
    // The offset of the local header is kept because the central directory entry has to point back
    // to it.
    const size_t at = out.size();
    out.resize(at + 30);
    PutU32(out, at, 0x04034b50);
    // Both sizes are equal because the data is stored unpacked; the method field stays 0, which
    // means stored.
    PutU32(out, at + 18, (uint32_t)data.size());
    PutU32(out, at + 22, (uint32_t)data.size());
    PutU16(out, at + 26, (uint16_t)name.size());
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), data.begin(), data.end());
    const size_t c = central.size();
    central.resize(c + 46);
    PutU32(central, c, 0x02014b50);
    PutU32(central, c + 20, (uint32_t)data.size());
    PutU32(central, c + 24, (uint32_t)data.size());
    PutU16(central, c + 28, (uint16_t)name.size());
    // A reader finds the member's data through this offset and the local header there.
    PutU32(central, c + 42, (uint32_t)at);
    central.insert(central.end(), name.begin(), name.end());
  }
  // Taken before the directory is appended, since the end record needs the place where the
  // directory starts.
  const size_t directory = out.size();
  out.insert(out.end(), central.begin(), central.end());
  const size_t end = out.size();
  // The end record has 22 bytes and no comment behind it, so it closes the file.
  out.resize(end + 22);
  PutU32(out, end, 0x06054b50);
  PutU16(out, end + 8, (uint16_t)members.size());
  PutU16(out, end + 10, (uint16_t)members.size());
  PutU32(out, end + 12, (uint32_t)central.size());
  PutU32(out, end + 16, (uint32_t)directory);
  return out;
}

class ResFileTest : public CCoreTest
{
protected:
  void SetUp() override
  {
    CCoreTest::SetUp();
    // Slots left by an earlier test are released before the counts are taken, or freeing them
    // later would upset the comparison.
    ResCloseAll();
    mnMallocBefore = mHost.mMemory.mfLiveWithTag("malloc");
    mnArrayBefore = mHost.mMemory.mfLiveWithTag("TArray");
  }

  void TearDown() override
  {
    // Idle slots still hold directories and loaded members. Once they are gone the counts must be
    // back where they began, which checks every test of this fixture for leaks.
    ResCloseAll();
    EXPECT_EQ(mHost.mMemory.mfLiveWithTag("malloc"), mnMallocBefore);
    EXPECT_EQ(mHost.mMemory.mfLiveWithTag("TArray"), mnArrayBefore);
    for (const std::string& path : mFiles)
      remove(path.c_str());
  }

  std::string Path(const std::string& name)
  {
    // The test's name is part of the file name, so two tests using "missing.tpk" do not meet. The
    // path is noted for removal even if no file is ever made.
    const std::string path = testing::TempDir() + "tavro_res_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
    mFiles.push_back(path);
    return path;
  }

  static void Write(const std::string& path, const Bytes& bytes)
  {
    FILE* file = fopen(path.c_str(), "wb");
    // A failed assertion leaves this function, not the test that called it.
    ASSERT_NE(file, nullptr) << path;
    // An empty vector may have a null data pointer, so nothing is written and the file stays at 0
    // bytes.
    if (!bytes.empty())
    {
      EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    }
    fclose(file);
  }

  static Bytes Read(const std::string& path)
  {
    Bytes out;
    FILE* file = fopen(path.c_str(), "rb");
    // A missing file reads as empty, so callers that need content check the size.
    if (!file)
      return out;
    // An int, because EOF must stay distinct from the byte 0xFF.
    int c;
    while ((c = fgetc(file)) != EOF)
      out.push_back((uint8_t)c);
    fclose(file);
    return out;
  }

  static std::string Error(CResFile& pack)
  {
    const char* text = pack.mfGetError();
    // No error is a null pointer, which std::string cannot be built from.
    return text ? text : "";
  }

  // A message that ends in "in resource file <path>".
  static std::string InPack(const std::string& what, const std::string& path)
  {
    return what + " in resource file <" + path + ">";
  }

  static Bytes Loaded(CResFile& pack, int n)
  {
    const int length = pack.mfFileRead(n);
    const uint8_t* data = static_cast<const uint8_t*>(pack.mfFileGetBuf(n));
    // A failed read gives an empty result, so comparing with the expected bytes fails without a
    // separate check.
    if (length <= 0 || !data)
      return {};
    return Bytes(data, data + length);
  }

  // Adds a member through the writer; the data is ours to free afterwards.
  static int Add(CResFile& pack, const std::string& name, Bytes data, int type, uint32_t value = 0)
  {
    SResDirEntry entry = {};
    // A name too long for the field is cut to fit, terminator included.
    snprintf(entry.mszName, sizeof(entry.mszName), "%s", name.c_str());
    entry.mnSize = (int)data.size();
    entry.mnType = type;
    entry.mnValue = value;
    // The block belongs to this call and is freed on return, so a pack that reads the member later
    // depends on its own copy.
    entry.mpData = data.empty() ? nullptr : data.data();
    return pack.mfFileAdd(&entry);
  }

  // Opening must fail with exactly this message.
  void ExpectOpenFails(const std::string& path, int mode, const std::string& message, const char* what)
  {
    // The object leaves its slot idle when it goes. A caller that rewrites the same path must
    // close the slots before the next try.
    CResFile pack(path.c_str());
    EXPECT_EQ(pack.Open(mode), 0) << what;
    EXPECT_EQ(Error(pack), message) << what;
  }

  // Reads every member every way: reads that succeed agree with each other,
  // and a failed whole read or piece leaves an error text.
  void ReadEverything(CResFile& pack, const char* what)
  {
    for (int n = 0; n < pack.mfNumFiles(); n++)
    {
      // A member larger than 32 bytes cannot be read into this block; that read returns 0 and the
      // comparison below is left out.
      uint8_t small[32];
      // The read into our block comes first, before this loop has asked for the whole member to be
      // loaded.
      const int into = pack.mfFileRead(n, small, sizeof(small));
      const int whole = pack.mfFileRead(n);
      EXPECT_TRUE(whole > 0 ? pack.mfFileGetBuf(n) != nullptr : pack.mfGetError() != nullptr) << what;
      if (whole > 0 && into > 0)
      {
        EXPECT_EQ(whole, into) << what;
        EXPECT_EQ(memcmp(small, pack.mfFileGetBuf(n), (size_t)into), 0) << what;
      }
      void* piece = pack.mfFileRead2(n, 2);
      EXPECT_TRUE(piece || pack.mfGetError()) << what;
      // The piece is a block of its own that the caller has to free.
      if (piece)
        HostFree(piece);
    }
  }

  int mnMallocBefore = 0;
  int mnArrayBefore = 0;
  std::vector<std::string> mFiles;
};

// --- Reading packs laid out by hand --------------------------------------

TEST_F(ResFileTest, ReadsMembersOfAHandLaidPack)
{
  // Byte i has the value i, so what is read shows where it came from.
  Bytes hundred(100);
  for (int i = 0; i < 100; i++)
    hundred[i] = (uint8_t)i;
  const std::string path = Path("hand.tpk");
  Write(path, AssemblePack({{"Hello.txt", Text("hello"), kResTypeStored, 7},
                            {"packed", LzssStored(13, kHandStream), kResTypeLzss, 0xDEADBEEF},
                            {"hundred", hundred, kResTypeStored, 0}}));
  CResFile pack(path.c_str());
  ASSERT_EQ(pack.Open(RA_READ), 1) << Error(pack);
  EXPECT_EQ(pack.mfGetError(), nullptr);
  ASSERT_EQ(pack.mfNumFiles(), 3);
  EXPECT_EQ(pack.mfGetEntry(1)->mnValue, 0xDEADBEEFu);
  EXPECT_EQ(pack.mfGetEntry(1)->mnType, kResTypeLzss);

  // Names match whatever their case.
  EXPECT_EQ(pack.mfFileGetNum("HELLO.TXT"), 0);
  EXPECT_EQ(pack.mfFileFind("Packed"), 1);
  EXPECT_EQ(Loaded(pack, 0), Text("hello"));
  EXPECT_EQ(pack.mfFileRead("hello.txt"), 5);  // already loaded: its length

  // Before a whole read the length is the stored size, and pieces are
  // stored bytes: the unpacked size, then the stream.
  EXPECT_EQ(pack.mfFileLength("packed"), 12);
  // Four stored bytes from the start: 13, the unpacked size, lowest byte first.
  void* head = pack.mfFileRead2(1, 4);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(memcmp(head, "\x0d\0\0\0", 4), 0);
  HostFree(head);
  EXPECT_EQ(Loaded(pack, 1), Text(kHandOutput));
  // The same call returned 12 before the load, 4 bytes of size and 8 of stream. Now it is the
  // unpacked length.
  EXPECT_EQ(pack.mfFileLength(1), 13);

  // Into the caller's block, which must be large enough.
  char into[13];
  // 12 bytes cannot take 100, and the call refuses instead of reading a part.
  EXPECT_EQ(pack.mfFileRead(2, into, 12), 0);
  EXPECT_EQ(Error(pack), "CResFile::mfFileRead - Buffer of 12 bytes is too small for 100 bytes of file "
                         "<hundred> in resource file <" + path + ">");
  // A block of exactly the unpacked size is enough; no terminator is written.
  EXPECT_EQ(pack.mfFileRead("packed", into, 13), 13);
  EXPECT_EQ(std::string(into, 13), kHandOutput);

  // mfFileSeek(n, 10, 2) on a member of stored size 100 reads from 90.
  EXPECT_EQ(pack.mfFileSeek("hundred", 10, 2), 0);
  EXPECT_EQ(pack.mfGetEntry(2)->mnPos, 90);
  // Ten bytes from position 90 end exactly at the member's end.
  uint8_t* tail = static_cast<uint8_t*>(pack.mfFileRead2(2, 10));
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail[0], 90);
  EXPECT_EQ(tail[9], 99);
  HostFree(tail);
}

TEST_F(ResFileTest, ReadersFollowTheChainNotTheFileOrder)
{
  // Two members whose records are chained backwards: the second record in
  // the file is the first of the chain.
  Bytes pack = AssemblePack({{"b", Text("second"), kResTypeStored, 0}, {"a", Text("first"), kResTypeStored, 0}});
  // 114: the header of 20, the first record of 88 and the 6 bytes of "second".
  const size_t second = 20 + 88 + 6;
  PutU32(pack, kFirstAt, (uint32_t)second);
  // The chain now runs from 114 to 20 and ends there. The backward links still describe the file
  // order, and reading works all the same.
  PutU32(pack, second + kNextAt, 20);
  PutU32(pack, 20 + kNextAt, 0xFFFFFFFFu);
  const std::string path = Path("backwards.tpk");
  Write(path, pack);
  CResFile res(path.c_str());
  ASSERT_EQ(res.Open(RA_READ), 1) << Error(res);
  // Index 0 belongs to the head of the chain, although its record lies last in the file.
  EXPECT_STREQ(res.mfGetEntry(0)->mszName, "a");
  EXPECT_EQ(Loaded(res, 0), Text("first"));
  EXPECT_EQ(Loaded(res, 1), Text("second"));
}

TEST_F(ResFileTest, MemberOperationsReportTheirErrors)
{
  const std::string path = Path("errors.tpk");
  Write(path, AssemblePack({{"m", Bytes(10, 'x'), kResTypeStored, 0}}));
  CResFile pack(path.c_str());
  ASSERT_EQ(pack.Open(RA_READ), 1);

  EXPECT_EQ(pack.mfFileGetNum("missing"), -1);
  EXPECT_EQ(Error(pack), InPack("CResFile::mfFileGetNum - Can't find file <missing>", path));
  // A missing name goes on to the index form, whose text replaces it.
  struct SCase
  {
    const char* mszOperation;
    std::function<bool()> mfnFails;
  };
  const SCase cases[] = {
      {"mfFileRead", [&] { return pack.mfFileRead("missing") == 0; }},
      {"mfFileRead", [&] { return pack.mfFileRead(1) == 0; }},
      {"mfFileGetBuf", [&] { return pack.mfFileGetBuf(-1) == nullptr; }},
      {"mfFileRead2", [&] { return pack.mfFileRead2("missing", 4) == nullptr; }},
      {"mfFileSeek", [&] { return pack.mfFileSeek(5, 0, 0) == -1; }},
      {"mfFileLength", [&] { return pack.mfFileLength("missing") == -1; }},
      {"mfFileDelete", [&] { return pack.mfFileDelete(-1) == -1; }},
  };
  for (const SCase& c : cases)
  {
    // The operation must run before the text is read, since the error shown is that of the latest
    // failure.
    EXPECT_TRUE(c.mfnFails()) << c.mszOperation;
    EXPECT_EQ(Error(pack), InPack(std::string("CResFile::") + c.mszOperation + " - error file number", path));
  }

  char buffer[16];
  EXPECT_EQ(pack.mfFileRead(0, nullptr, 16), 0);
  EXPECT_EQ(Error(pack), InPack("CResFile::mfFileRead - data is NULL for file <m>", path));
  EXPECT_EQ(pack.mfFileSeek(0, 0, 3), -1);
  EXPECT_EQ(Error(pack), InPack("CResFile::mfFileSeek - error seek type", path));
  EXPECT_EQ(pack.mfFileRead2(0, 0), nullptr);
  EXPECT_EQ(Error(pack), InPack("CResFile::mfFileRead2 - Can't allocate 0 memory for file <m>", path));

  // Pieces and seeks stay inside the member (10 bytes).
  EXPECT_EQ(pack.mfFileSeek(0, 8, 0), 0);
  // 8 + 3 = 11 would pass the end at 10.
  EXPECT_EQ(pack.mfFileRead2(0, 3), nullptr);
  EXPECT_EQ(Error(pack), InPack("CResFile::mfFileRead2 - Error read file <m>", path));
  EXPECT_EQ(pack.mfGetEntry(0)->mnPos, 8);  // a failed read does not move
  // From position 8 in 10 bytes the targets are 11, -1, 8 + 3 = 11, 8 - 9 = -1, 10 + 1 = 11 and 10
  // - 11 = -1. Type 0 counts from the start, 1 from the position, 2 backwards from the end. All
  // are refused and the position stays.
  for (auto [offset, type] : {std::pair{11, 0}, {-1, 0}, {3, 1}, {-9, 1}, {-1, 2}, {11, 2}})
  {
    EXPECT_EQ(pack.mfFileSeek(0, offset, type), -1) << offset << " " << type;
    EXPECT_EQ(pack.mfGetEntry(0)->mnPos, 8);
  }
  // Once loaded, pieces come from the buffer, bounded by its length.
  EXPECT_EQ(pack.mfFileRead(0), 10);
  // Loading the member left the position at 8, so this moves it to 6, and the 4 bytes read next
  // just reach the end.
  EXPECT_EQ(pack.mfFileSeek(0, -2, 1), 0);
  void* piece = pack.mfFileRead2(0, 4);
  EXPECT_NE(piece, nullptr);
  HostFree(piece);
  EXPECT_EQ(pack.mfFileRead2(0, 5), nullptr);
  EXPECT_EQ(pack.mfFileRead(0, buffer, sizeof(buffer)), 10);

  EXPECT_EQ(pack.mfFileDelete("M"), 1);
  // Deleting marks the entry and leaves it at its index, so the numbers of other members do not
  // shift.
  EXPECT_EQ(pack.mfGetEntry(0)->mnFlags, kResEntryDeleted);
}

// --- Opening ---------------------------------------------------------------

TEST_F(ResFileTest, OpenReportsWhyItFails)
{
  const std::string missing = Path("missing.tpk");
  const std::string noDir = Path("no/such/dir.tpk");
  ExpectOpenFails(missing, RA_READ, "CResFile::Open - Can't open for read resource file <" + missing + ">",
                  "read");
  // Updating needs an existing file; unlike RA_CREATE it does not make one.
  ExpectOpenFails(missing, RA_READ | RA_WRITE,
                  "CResFile::Open - Can't open for write resource file <" + missing + ">", "update");
  ExpectOpenFails(noDir, RA_CREATE, "CResFile::Open - Can't create resource file <" + noDir + ">", "create");
  // RA_WRITE needs RA_READ or RA_CREATE beside it, and those two exclude each other.
  const int badModes[] = {0, RA_WRITE, RA_READ | RA_CREATE, RA_READ | RA_WRITE | RA_CREATE};
  for (int mode : badModes)
    ExpectOpenFails(missing, mode, "CResFile::Open - Error access mode for file <" + missing + ">", "mode");
  // A path that does not fit a cache slot is no path at all.
  ExpectOpenFails(std::string(1100, 'p'), RA_READ, "CResFile::Open - No Resource name", "long path");
}

TEST_F(ResFileTest, OpeningAnOpenSlotAgainSucceedsInAnyMode)
{
  const std::string path = Path("again.tpk");
  Write(path, AssemblePack({{"m", Text("abc"), kResTypeStored, 0}}));
  CResFile pack(path.c_str());
  ASSERT_EQ(pack.Open(RA_READ), 1);
  // An open slot is left as it is and the new mode is not applied. Acting on RA_CREATE here would
  // empty the pack.
  EXPECT_EQ(pack.Open(RA_CREATE), 1);
  EXPECT_EQ(Read(path).size(), 20u + 88 + 3);  // nothing truncated
}

// --- Damaged packs ---------------------------------------------------------

TEST_F(ResFileTest, DamagedDirectoriesFailToOpen)
{
  const Bytes good = AssemblePack({{"one", Text("1111"), kResTypeStored, 0},
                                   {"two", Text("22"), kResTypeStored, 0},
                                   {"three", Text("333"), kResTypeStored, 0}});
  // The records lie at 20, 112 and 202 and the file ends at 293. The cases below patch single
  // fields at these offsets.
  const std::vector<size_t> records = Chain(good);
  ASSERT_EQ(records.size(), 3u);
  const size_t size = good.size();
  struct SCase
  {
    const char* mszWhat;
    std::function<void(Bytes&)> mfnDamage;
    const char* mszMessage;
  };
  // Reported when the count and the chain disagree; the other text is for records or data that
  // leave the file.
  const char* const number = "Error number directory files in resource file";
  const char* const directory = "Error read directory in resource file";
  // Two limits in numbers: a stored size of 4 in the last record ends at 202 + 88 + 4 = 294, one
  // byte too far, and a record at 293 - 50 = 243 would need 88 bytes where 50 are left.
  const SCase cases[] = {
      {"short header", [](Bytes& b) { b.resize(10); }, "Error read header in resource file"},
      {"wrong id", [](Bytes& b) { b[0] = 'X'; }, "Error header-id in resource file"},
      {"version 2", [](Bytes& b) { PutU32(b, 4, 2); }, "Error version number in resource file"},
      {"count 0", [](Bytes& b) { PutU32(b, kCountAt, 0); }, "Empty resource file"},
      {"negative count", [](Bytes& b) { PutU32(b, kCountAt, 0xFFFFFFFFu); }, number},
      {"count the file cannot hold", [](Bytes& b) { PutU32(b, kCountAt, 100000000); }, number},
      {"chain longer than its count", [](Bytes& b) { PutU32(b, kCountAt, 2); }, number},
      {"chain shorter than its count", [](Bytes& b) { PutU32(b, kCountAt, 4); }, number},
      {"empty chain", [](Bytes& b) { PutU32(b, kFirstAt, 0xFFFFFFFFu); }, number},
      {"cycle", [&](Bytes& b) { PutU32(b, records[2] + kNextAt, (uint32_t)records[0]); }, number},
      {"cycle onto itself", [&](Bytes& b) { PutU32(b, records[0] + kNextAt, (uint32_t)records[0]); }, number},
      {"record past the end", [&](Bytes& b) { PutU32(b, records[1] + kNextAt, (uint32_t)size); }, directory},
      {"record cut by the end", [&](Bytes& b) { PutU32(b, kFirstAt, (uint32_t)size - 50); }, directory},
      {"data past the end", [&](Bytes& b) { PutU32(b, records[1] + kDataAt, (uint32_t)size); }, directory},
      {"stored size past the end", [&](Bytes& b) { PutU32(b, records[2] + kSizeAt, 4); }, directory},
      {"negative stored size", [&](Bytes& b) { PutU32(b, records[0] + kSizeAt, 0xFFFFFFF0u); }, directory},
      {"negative data offset", [&](Bytes& b) { PutU32(b, records[0] + kDataAt, 0x80000000u); }, directory},
  };
  const std::string path = Path("damaged.tpk");
  for (const SCase& c : cases)
  {
    // A fresh copy per case, so the damage does not add up.
    Bytes damaged = good;
    c.mfnDamage(damaged);
    Write(path, damaged);
    ExpectOpenFails(path, RA_READ, std::string("CResFile::Open - ") + c.mszMessage + " <" + path + ">", c.mszWhat);
    // The path is the same in the next case. Releasing the slot makes sure that the new bytes are
    // read and not an earlier directory.
    ResCloseAll();
  }
}

TEST_F(ResFileTest, NamesWithoutTerminatorAreCut)
{
  const std::string path = Path("names.tpk");
  // 64 characters fill the name field and leave no zero behind them.
  Write(path, AssemblePack({{std::string(64, 'N'), Text("data"), kResTypeStored, 0}}));
  CResFile pack(path.c_str());
  ASSERT_EQ(pack.Open(RA_READ), 1);
  EXPECT_EQ(std::string(pack.mfGetEntry(0)->mszName), std::string(63, 'N'));
  // The lookup has to use the cut name of 63 characters, since that is what the directory now
  // holds.
  EXPECT_EQ(Loaded(pack, pack.mfFileGetNum(std::string(63, 'N').c_str())), Text("data"));
}

TEST_F(ResFileTest, DamagedMembersFailToReadWithoutATail)
{
  struct SCase
  {
    const char* mszWhat;
    SMember mMember;
    const char* mszMessage;  // after "CResFile::mfFileRead - ", before " in resource file"
  };
  const char* const readError = "Error read file <m>";
  // The first five cases are refused by size or by the end of the stream: 14 bytes are declared
  // where the stream yields 13, for example. The empty ones fail because a member of 0 bytes gets
  // no block.
  const SCase cases[] = {
      {"stored size below 4", {"m", Bytes(3, 0), kResTypeLzss, 0}, readError},
      {"negative unpacked size", {"m", LzssStored(0x80000000u, kHandStream), kResTypeLzss, 0}, readError},
      // 8 stream bytes can produce at most 72.
      {"unpacked size beyond the stream", {"m", LzssStored(73, kHandStream), kResTypeLzss, 0}, readError},
      {"absurd unpacked size", {"m", LzssStored(1000000000, kHandStream), kResTypeLzss, 0}, readError},
      {"stream shorter than declared", {"m", LzssStored(14, kHandStream), kResTypeLzss, 0}, readError},
      {"reference cut off at the end", {"m", LzssStored(4, {0x01, 'x', 0xE6}), kResTypeLzss, 0}, readError},
      {"empty LZSS member", {"m", LzssStored(0, {}), kResTypeLzss, 0}, "Can't allocate 0 memory for file <m>"},
      {"empty stored member", {"m", {}, kResTypeStored, 0}, "Can't allocate 0 memory for file <m>"},
      {"unknown storage type", {"m", Text("abc"), 5, 0}, "Unknown storage type 5 of file <m>"},
  };
  const std::string path = Path("members.tpk");
  for (const SCase& c : cases)
  {
    Write(path, AssemblePack({c.mMember}));
    CResFile pack(path.c_str());
    // The directory itself is sound, so opening succeeds and the damage shows when the member is
    // read.
    ASSERT_EQ(pack.Open(RA_READ), 1) << c.mszWhat;
    const std::string message = InPack(std::string("CResFile::mfFileRead - ") + c.mszMessage, path);
    EXPECT_EQ(pack.mfFileRead(0), 0) << c.mszWhat;
    EXPECT_EQ(Error(pack), message) << c.mszWhat;
    // A failed read must not leave a partly filled buffer that a later call would take for the
    // member.
    EXPECT_EQ(pack.mfFileGetBuf(0), nullptr) << c.mszWhat;
    char into[100];
    // Reading into the caller's block has to meet the same checks as loading the member.
    EXPECT_EQ(pack.mfFileRead(0, into, sizeof(into)), 0) << c.mszWhat;
    ResCloseAll();
  }
  // No block was asked for the absurd size.
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag("malloc"), mnMallocBefore);
}

TEST_F(ResFileTest, EveryPrefixOfAPackFailsToOpen)
{
  const std::string source = Path("source.tpk");
  {
    CResFile pack(source.c_str());
    ASSERT_EQ(pack.Open(RA_CREATE), 1);
    Add(pack, "plain", Text("plain member"), kResTypeStored);
    Add(pack, "packed", Text("packed packed packed packed"), kResTypeLzss);
    // Three bytes stored as LZSS take more than three, as the size in front needs four. The
    // member's last stored byte therefore closes the file, and a prefix one byte short already
    // cuts it.
    Add(pack, "last", Text("xyz"), kResTypeLzss);
    ASSERT_EQ(pack.mfFlush(), 1);
  }
  ResCloseAll();
  const Bytes whole = Read(source);
  const std::string path = Path("prefix.tpk");
  // Stops one byte before the full length; length 0 is an empty file.
  for (size_t length = 0; length < whole.size(); length++)
  {
    Write(path, Bytes(whole.begin(), whole.begin() + length));
    CResFile pack(path.c_str());
    EXPECT_EQ(pack.Open(RA_READ), 0) << length;
    EXPECT_NE(pack.mfGetError(), nullptr) << length;
    ResCloseAll();
  }
}

TEST_F(ResFileTest, CorruptedHeaderAndDirectoryBytesNeverCrash)
{
  const Bytes good = AssemblePack({{"plain", Text("plain member"), kResTypeStored, 0},
                                   {"packed", LzssStored(13, kHandStream), kResTypeLzss, 0},
                                   {"third", Random(40, 3), kResTypeStored, 0}});
  // 20 header bytes and 28 bytes of each of the three records make 104 positions, and with three
  // changes per position 312 damaged packs.
  std::vector<size_t> positions;
  for (size_t i = 0; i < 20; i++)
    positions.push_back(i);
  // Of each name its ends (the bytes between act alike), and every field.
  for (size_t record : Chain(good))
    for (size_t i = 0; i < 88; i++)
      if (i < 2 || i >= 62)
        positions.push_back(record + i);
  const std::string path = Path("corrupt.tpk");
  int opened = 0, failed = 0;
  for (size_t at : positions)
    for (uint8_t change : {0xFF, 0x01, 0x80})
    {
      Bytes damaged = good;
      // Exclusive or with these values flips all bits, the lowest or the highest, so the byte
      // really changes whatever it held.
      damaged[at] ^= change;
      Write(path, damaged);
      CResFile pack(path.c_str());
      if (pack.Open(RA_READ))
      {
        opened++;
        // A pack that opens may still hold damaged members; reading them must end in data or in an
        // error text.
        ReadEverything(pack, "corrupted");
      }
      else
      {
        failed++;
        EXPECT_NE(pack.mfGetError(), nullptr) << at;
      }
      ResCloseAll();
    }
  // Both outcomes occur: names and values may change freely, offsets not.
  EXPECT_GT(opened, 0);
  // Without both counts the test could pass with a reader that refuses or accepts everything.
  EXPECT_GT(failed, 0);
}

// --- Writing ---------------------------------------------------------------

// Member i of a round trip: i % 21 bytes (0 to 20), random so that short
// LZSS members pack to more than their own size, every third one text.
Bytes RoundTripData(int i)
{
  const size_t size = (size_t)(i % 21);
  if (i % 3 == 2)
  {
    std::string text;
    while (text.size() < size)
      text += "abcabc";
    // The text grows in steps of 6 and is cut to the size wanted.
    return Text(text.substr(0, size));
  }
  // The seed depends on i alone, so a later call rebuilds the same member for comparison.
  return Random(size, 1000 + i);
}

TEST_F(ResFileTest, PacksOfUpTo20MembersRoundTrip)
{
  for (int members = 0; members <= 20; members++)
  {
    const std::string path = Path("round" + std::to_string(members) + ".tpk");
    std::vector<int> kept;  // the members the writer takes (not the empty ones)
    {
      CResFile pack(path.c_str());
      ASSERT_EQ(pack.Open(RA_CREATE | RA_WRITE), 1);
      for (int i = 0; i < members; i++)
      {
        // Members 0, 21, ... are empty and ignored: the count stays.
        const int expected = (int)kept.size() + (i % 21 ? 1 : 0);
        // mfFileAdd returns the number of members after the call. Odd members are packed, even
        // ones stored, and the value i * 1000 is checked after reading.
        EXPECT_EQ(Add(pack, "Member" + std::to_string(i), RoundTripData(i), i % 2 ? kResTypeLzss : kResTypeStored,
                      (uint32_t)i * 1000),
                  expected);
        if (i % 21)
          kept.push_back(i);
      }
      // Nothing but the empty member 0, or no member at all, still flushes and gives a pack that
      // has just its header.
      ASSERT_EQ(pack.mfFlush(), 1) << Error(pack);
    }
    ResCloseAll();

    // The layout, read from the bytes: records chained forwards and
    // backwards, data right behind each record.
    const Bytes file = Read(path);
    ASSERT_GE(file.size(), 20u);
    // The id, version 1 and four zero bytes, laid out as in AssemblePack.
    EXPECT_EQ(memcmp(file.data(), "TPCK\x01\0\0\0\0\0\0\0", 12), 0);
    EXPECT_EQ(GetU32(file, kCountAt), kept.size());
    const std::vector<size_t> chain = Chain(file);
    ASSERT_EQ(chain.size(), kept.size());
    for (size_t k = 0; k < chain.size(); k++)
    {
      // The next record goes behind the larger of the unpacked and the
      // stored size.
      const size_t expected = k == 0 ? 20
                                     : chain[k - 1] + 88 +
                                           std::max<size_t>(RoundTripData(kept[k - 1]).size(),
                                                            GetU32(file, chain[k - 1] + kSizeAt));
      // Short packed members can take more room than their data, and long ones less; the larger of
      // the two sizes sets the distance to the next record.
      EXPECT_EQ(chain[k], expected);
      EXPECT_EQ(GetU32(file, chain[k] + kDataAt), chain[k] + 88);
      EXPECT_EQ(GetU32(file, chain[k] + kPrevAt), k == 0 ? 0xFFFFFFFFu : (uint32_t)chain[k - 1]);
      // LZSS members carry the unpacked size in front; stored ones store it.
      const size_t sizeAt = kept[k] % 2 ? chain[k] + 88 : chain[k] + kSizeAt;
      // For a packed member the unpacked size is the first number of its data, for a stored one it
      // is the stored size in the record.
      EXPECT_EQ(GetU32(file, sizeAt), RoundTripData(kept[k]).size());
    }

    CResFile pack(path.c_str());
    if (kept.empty())
    {
      // A directory without members counts as an error when reading, so a pack that was written
      // without fault can still refuse to open.
      EXPECT_EQ(pack.Open(RA_READ), 0);
      EXPECT_EQ(Error(pack), "CResFile::Open - Empty resource file <" + path + ">");
      continue;
    }
    ASSERT_EQ(pack.Open(RA_READ), 1) << Error(pack);
    ASSERT_EQ(pack.mfNumFiles(), (int)kept.size());
    for (int i : kept)
    {
      // Upper case, so the lookup must also ignore case for names that came from the writer.
      const int n = pack.mfFileGetNum(("MEMBER" + std::to_string(i)).c_str());
      ASSERT_GE(n, 0);
      EXPECT_EQ(Loaded(pack, n), RoundTripData(i)) << members << " " << i;
      EXPECT_EQ(pack.mfGetEntry(n)->mnValue, (uint32_t)i * 1000);
      EXPECT_EQ(pack.mfGetEntry(n)->mnType, i % 2 ? kResTypeLzss : kResTypeStored);
    }
  }
}

TEST_F(ResFileTest, UpdateAppendsAndLinksTheChain)
{
  const std::string path = Path("update.tpk");
  // 20 bytes of repeated text, the longest member RoundTripData gives.
  const Bytes big = RoundTripData(20);
  std::string text;
  while (text.size() < 5000)
    text += "a line of text that repeats. ";
  {
    CResFile pack(path.c_str());
    ASSERT_EQ(pack.Open(RA_CREATE), 1);
    Add(pack, "one", Text("first"), kResTypeStored);
    Add(pack, "two", Text(text), kResTypeLzss, 2);
    ASSERT_EQ(pack.mfFlush(), 1);
    // Flushed members read from their new places through the same slot.
    EXPECT_EQ(Loaded(pack, 1), Text(text));
    EXPECT_EQ(Loaded(pack, 0), Text("first"));
    EXPECT_EQ(pack.mfFlush(), 1);  // nothing new: nothing written
  }
  // The first record added by the update is expected at this offset.
  const size_t sizeAfterCreate = Read(path).size();
  ResCloseAll();
  {
    CResFile pack(path.c_str());
    // This mode keeps the two members and lets new ones be added behind them.
    ASSERT_EQ(pack.Open(RA_READ | RA_WRITE), 1);
    Bytes data = Text("third member");
    // The count includes the two members already in the file.
    EXPECT_EQ(Add(pack, "three", data, kResTypeStored), 3);
    data.assign(data.size(), 0);  // the pack holds its own copy
    EXPECT_EQ(Add(pack, "four", big, kResTypeLzss), 4);
    // Added members read before the flush.
    EXPECT_EQ(Loaded(pack, 2), Text("third member"));
    ASSERT_EQ(pack.mfFlush(), 1) << Error(pack);
    EXPECT_EQ(Loaded(pack, 3), big);
    // The entry points to the data, which lies 88 bytes behind the new record's start.
    EXPECT_EQ(pack.mfGetEntry(2)->mnOffset, (int)sizeAfterCreate + 88);
  }
  ResCloseAll();
  const Bytes file = Read(path);
  EXPECT_EQ(GetU32(file, kCountAt), 4u);
  const std::vector<size_t> chain = Chain(file);
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_EQ(chain[2], sizeAfterCreate);
  // The backward link of the first new record reaches the last old one, so the chain has no break
  // where the update began.
  EXPECT_EQ(GetU32(file, chain[2] + kPrevAt), chain[1]);

  CResFile pack(path.c_str());
  ASSERT_EQ(pack.Open(RA_READ), 1);
  // All four members are read through a newly opened pack, which shows that linking the new
  // records did not harm the old ones.
  EXPECT_EQ(Loaded(pack, pack.mfFileGetNum("one")), Text("first"));
  EXPECT_EQ(Loaded(pack, pack.mfFileGetNum("two")), Text(text));
  EXPECT_EQ(Loaded(pack, pack.mfFileGetNum("three")), Text("third member"));
  EXPECT_EQ(Loaded(pack, pack.mfFileGetNum("four")), big);
  EXPECT_EQ(pack.mfGetEntry(1)->mnValue, 2u);
}

TEST_F(ResFileTest, WritingNeedsAWritableOpenPack)
{
  const std::string path = Path("modes.tpk");
  Write(path, AssemblePack({{"m", Text("abc"), kResTypeStored, 0}}));
  CResFile pack(path.c_str());
  // Before Open the call fails with -1, unlike the ignored entries of the next test, which return
  // the unchanged count.
  EXPECT_EQ(Add(pack, "x", Text("x"), kResTypeStored), -1);
  EXPECT_EQ(Error(pack), "CResFile::mfFileAdd - Resource file <" + path + "> is not open");
  ASSERT_EQ(pack.Open(RA_READ), 1);
  EXPECT_EQ(Add(pack, "x", Text("x"), kResTypeStored), -1);
  EXPECT_EQ(Error(pack), InPack("CResFile::mfFileAdd - Operation 'Add' during RA_READ access mode", path));
  EXPECT_EQ(pack.mfFlush(), -1);
  EXPECT_EQ(Error(pack), InPack("CResFile::mfFlush - Operation 'Flush' during RA_READ access mode", path));
  // The refused member must not have entered the directory in memory.
  EXPECT_EQ(pack.mfNumFiles(), 1);
}

TEST_F(ResFileTest, IncompleteEntriesAreIgnored)
{
  const std::string path = Path("ignored.tpk");
  CResFile pack(path.c_str());
  ASSERT_EQ(pack.Open(RA_CREATE), 1);
  // An ignored entry is no error: the call returns the count, still 0.
  EXPECT_EQ(Add(pack, "", Text("abc"), kResTypeStored), 0);
  EXPECT_EQ(Add(pack, "empty", {}, kResTypeStored), 0);
  EXPECT_EQ(Add(pack, "odd type", Text("abc"), 1), 0);
  // Built by hand, because this case needs a size without data and Add derives both from one
  // vector.
  SResDirEntry noData = {};
  strcpy(noData.mszName, "no data");
  noData.mnSize = 3;
  EXPECT_EQ(pack.mfFileAdd(&noData), 0);
  EXPECT_EQ(pack.mfFileAdd(nullptr), 0);
  EXPECT_EQ(pack.mfFlush(), 1);
  // Just the header was written.
  EXPECT_EQ(Read(path).size(), 20u);
}

// --- The cache -------------------------------------------------------------

TEST_F(ResFileTest, ObjectsOnOnePathShareASlotAndItsLoadedMembers)
{
  const std::string path = Path("shared.tpk");
  Write(path, AssemblePack({{"m", Text("0123456789"), kResTypeStored, 0}}));
  // Held by pointers so that the test decides which object goes first.
  auto first = std::make_unique<CResFile>(path.c_str());
  ASSERT_EQ(first->Open(RA_READ), 1);
  ASSERT_EQ(first->mfFileRead(0), 10);
  // Position 4 serves as a marker that shows later whether the positions were reset.
  first->mfFileSeek(0, 4, 0);
  std::string upper = path;
  for (char& c : upper)
    c = (char)toupper((unsigned char)c);
  // Paths are compared without regard to case, so this finds the slot of the first object. The
  // slot is already open, so Open need not look for a file of that spelling.
  auto second = std::make_unique<CResFile>(upper.c_str());
  EXPECT_EQ(second->mfGetSlot(), first->mfGetSlot());
  EXPECT_EQ(second->Open(RA_READ), 1);
  EXPECT_NE(second->mfFileGetBuf(0), nullptr);  // loaded by the first object
  // The first object leaving does not reset the positions the second reads.
  first.reset();
  EXPECT_EQ(second->mfGetEntry(0)->mnPos, 4);
  // With the last object gone the slot becomes idle and its positions go back to 0.
  second.reset();
  // An idle slot keeps its directory and members for the next object.
  CResFile third(path.c_str());
  // Works without calling Open, since the directory is still in the slot.
  EXPECT_EQ(third.mfGetEntry(0)->mnPos, 0);
  EXPECT_NE(third.mfFileGetBuf(0), nullptr);
}

TEST_F(ResFileTest, ASlotSharedByTwoLiveObjectsIsNeverTaken)
{
  const std::string path = Path("kept.tpk");
  Write(path, AssemblePack({{"m", Text("kept member"), kResTypeStored, 0}}));
  auto first = std::make_unique<CResFile>(path.c_str());
  CResFile second(path.c_str());
  ASSERT_EQ(second.Open(RA_READ), 1);
  // One of two owners leaves; the slot must count as in use as long as the second lives.
  first.reset();
  // Seven more paths fill the other slots; an eighth finds none free.
  std::vector<std::unique_ptr<CResFile>> others;
  for (int i = 0; i < 7; i++)
    others.push_back(std::make_unique<CResFile>(Path("other" + std::to_string(i)).c_str()));
  const std::string tooMany = Path("one too many");
  // The constructor has no result to return, so a full cache is a fatal error of the host, thrown
  // as CHostError.
  EXPECT_THROW({ CResFile extra(tooMany.c_str()); }, CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "CResFile::CResFile: Couldn't find free Cache items");
  ASSERT_FALSE(mHost.mLog.mfUnwindHistory().empty());
  EXPECT_EQ(mHost.mLog.mfUnwindHistory().front(), "CResFile::CResFile");
  // The failed search for a slot must not have cleared this pack.
  EXPECT_EQ(Loaded(second, 0), Text("kept member"));
}

TEST_F(ResFileTest, TheIdleSlotUsedLeastRecentlyIsTakenFirst)
{
  int firstSlot = -1;
  for (int i = 0; i < kResCacheSlots; i++)
  {
    // The object goes at the end of each round, so all slots end up idle, with lru0 unused for
    // longest.
    CResFile pack(Path("lru" + std::to_string(i)).c_str());
    if (i == 0)
      firstSlot = pack.mfGetSlot();
  }
  { CResFile again(Path("lru1").c_str()); }  // lru1 is now the newest
  CResFile newcomer(Path("newcomer").c_str());
  // The slot of lru0 is reused, as it is now the oldest.
  EXPECT_EQ(newcomer.mfGetSlot(), firstSlot);
  CResFile next(Path("next").c_str());
  CResFile lru1(Path("lru1").c_str());
  EXPECT_NE(next.mfGetSlot(), lru1.mfGetSlot());
}

TEST_F(ResFileTest, ReleasingASlotUnderALiveObjectLeavesItAnEmptyPack)
{
  const std::string path = Path("released.tpk");
  Write(path, AssemblePack({{"m", Text("abc"), kResTypeStored, 0}}));
  CResFile pack(path.c_str());
  ASSERT_EQ(pack.Open(RA_READ), 1);
  ASSERT_EQ(pack.mfFileRead(0), 3);
  // The slot loses its path, directory and loaded members while the object still refers to it. The
  // calls below must then find nothing instead of using freed memory.
  CResFile::mfReleaseSlot(pack.mfGetSlot());
  EXPECT_EQ(pack.mfNumFiles(), 0);
  EXPECT_EQ(pack.mfFileRead(0), 0);
  EXPECT_EQ(pack.Open(RA_READ), 0);
  EXPECT_EQ(Error(pack), "CResFile::Open - No Resource name");
  // The slot is still claimed: another path does not take it.
  for (int i = 0; i < kResCacheSlots - 1; i++)
    EXPECT_NE(CResFile(Path("o" + std::to_string(i)).c_str()).mfGetSlot(), pack.mfGetSlot());
}

// --- The data archive ------------------------------------------------------

TEST_F(ResFileTest, PacksAreReadFromTheDataArchive)
{
  const std::string dir = testing::TempDir() + "tavro_res_archive";
  const std::string tpk = dir + "/Tavro.tpk";
  std::filesystem::create_directories(dir);
  const Bytes pack = AssemblePack({{"m", Text("from the archive"), kResTypeStored, 0},
                                   {"z", LzssStored(13, kHandStream), kResTypeLzss, 0}});
  // The whole pack is one member of the zip archive, so its offsets count from the start of that
  // member and not of the archive.
  Write(tpk, AssembleZip({{"archived/level.tlv", pack}}));
  ResSetDataDir(dir.c_str());
  {
    // No file of this name is written to disk; the name is that of the archive's member.
    CResFile res("archived/level.tlv");
    ASSERT_EQ(res.Open(RA_READ), 1) << Error(res);
    EXPECT_EQ(Loaded(res, 0), Text("from the archive"));
    EXPECT_EQ(Loaded(res, 1), Text(kHandOutput));
    // Pieces work inside the archive as they do in a file of their own.
    void* piece = res.mfFileRead2("m", 4);
    EXPECT_EQ(memcmp(piece, "from", 4), 0);
    HostFree(piece);
  }
  // The slot is still open for reading, and opening an open slot succeeds in any mode. It has to
  // be released for the next check to reach the file.
  ResCloseAll();
  // A pack inside the archive can be read but not updated.
  ExpectOpenFails("archived/level.tlv", RA_READ | RA_WRITE,
                  "CResFile::Open - Can't open for write resource file <archived/level.tlv>", "update");
  ExpectOpenFails("archived/other.tlv", RA_READ,
                  "CResFile::Open - Can't open for read resource file <archived/other.tlv>", "missing");

  // A data file that is no zip archive opens none.
  Write(tpk, pack);
  ResSetDataDir(dir.c_str());
  ExpectOpenFails("archived/level.tlv", RA_READ,
                  "CResFile::Open - Can't open for read resource file <archived/level.tlv>", "no archive");
  // The archive is closed before its directory is removed, because some platforms refuse to delete
  // an open file.
  ResArchiveClose();
  std::filesystem::remove_all(dir);
}
}  // namespace
