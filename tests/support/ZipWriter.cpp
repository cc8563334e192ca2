/*
 * Assembles a zip archive in memory: each member's local header, name, extra field and data, then
 * a central directory that points back at those headers, then the end record. Members and the
 * archive comment are only collected at first; the build encodes them in one pass and notes where
 * each record landed, so that a caller can patch fields with the little-endian helpers. Seeded
 * text and noise generators feed the small archive and the named samples.
 */
#include "tests/support/ZipWriter.h"

#include <zlib.h>

#include <stdexcept>

namespace
{
constexpr uint16_t kVersion = 20;

void Append16(std::vector<uint8_t>& out, uint16_t value)
{
  out.push_back((uint8_t)value);
  out.push_back((uint8_t)(value >> 8));
}

void Append32(std::vector<uint8_t>& out, uint32_t value)
{
  // Low half first, which gives little-endian order: 0x11223344 goes out as 44 33 22 11.
  Append16(out, (uint16_t)value);
  Append16(out, (uint16_t)(value >> 16));
}

void AppendText(std::vector<uint8_t>& out, const std::string& text)
{
  out.insert(out.end(), text.begin(), text.end());
}

void AppendSignature(std::vector<uint8_t>& out, uint8_t kind, uint8_t sub)
{
  out.push_back('P');
  out.push_back('K');
  out.push_back(kind);
  out.push_back(sub);
}

// The fields shared by local and central headers, method through lengths of
// name and extra field.
void AppendCommon(std::vector<uint8_t>& out, const SZipWriterMember& member, const std::string& stored)
{
  Append16(out, kVersion);
  Append16(out, 0);  // flags
  Append16(out, (uint16_t)member.mnMethod);
  Append16(out, 0x6000);  // 12:00
  Append16(out, 0x5021);  // 2020-01-01
  // The checksum covers the uncompressed data even for a deflated member. The sizes after it are
  // the stored one, then the original one.
  Append32(out, (uint32_t)crc32(0, (const Bytef*)member.mData.data(), (uInt)member.mData.size()));
  Append32(out, (uint32_t)stored.size());
  Append32(out, (uint32_t)member.mData.size());
  Append16(out, (uint16_t)member.mName.size());
  Append16(out, (uint16_t)member.mExtra.size());
}
}  // namespace

CZipWriter& CZipWriter::mfAdd(const std::string& name, const std::string& data, int method)
{
  SZipWriterMember member;
  member.mName = name;
  member.mData = data;
  member.mnMethod = method;
  return mfAdd(member);
}

CZipWriter& CZipWriter::mfAdd(const SZipWriterMember& member)
{
  mMembers.push_back(member);
  return *this;
}

CZipWriter& CZipWriter::mfSetComment(const std::string& comment)
{
  mComment = comment;
  return *this;
}

std::vector<uint8_t> CZipWriter::mfBuild()
{
  std::vector<uint8_t> out;
  std::vector<std::string> stored;
  // Each build starts the offset lists over, so they describe the latest archive and index i stays
  // member i.
  mLocalOffsets.clear();
  mCentralOffsets.clear();
  for (const SZipWriterMember& member : mMembers)
  {
    // The encoded bytes outlive this loop because the central header repeats their length and has
    // to agree with the local one.
    stored.push_back(member.mnMethod == 8 ? ZipDeflate(member.mData) : member.mData);
    mLocalOffsets.push_back(out.size());
    AppendSignature(out, 3, 4);
    AppendCommon(out, member, stored.back());
    AppendText(out, member.mName);
    AppendText(out, member.mExtra);
    AppendText(out, stored.back());
  }
  const size_t directory = out.size();
  for (size_t i = 0; i < mMembers.size(); i++)
  {
    const SZipWriterMember& member = mMembers[i];
    mCentralOffsets.push_back(out.size());
    AppendSignature(out, 1, 2);
    Append16(out, kVersion);  // made by
    AppendCommon(out, member, stored[i]);
    Append16(out, (uint16_t)member.mComment.size());
    Append16(out, 0);  // first disk
    Append16(out, 0);  // internal attributes
    Append32(out, 0);  // external attributes
    Append32(out, (uint32_t)mLocalOffsets[i]);
    AppendText(out, member.mName);
    AppendText(out, member.mExtra);
    AppendText(out, member.mComment);
  }
  mnEndOffset = out.size();
  AppendSignature(out, 5, 6);
  Append16(out, 0);
  Append16(out, 0);
  Append16(out, (uint16_t)mMembers.size());
  Append16(out, (uint16_t)mMembers.size());
  // The directory ends where the end record begins, so the difference of the two offsets is its
  // size.
  Append32(out, (uint32_t)(mnEndOffset - directory));
  Append32(out, (uint32_t)directory);
  Append16(out, (uint16_t)mComment.size());
  AppendText(out, mComment);
  return out;
}

std::string ZipDeflate(const std::string& data, int level)
{
  z_stream stream = {};
  // Negative window bits make zlib omit its own header and checksum; the zip headers carry the
  // checksum instead.
  if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&stream, (uLong)data.size()), '\0');
  stream.next_in = (Bytef*)data.data();
  stream.avail_in = (uInt)data.size();
  stream.next_out = (Bytef*)out.data();
  stream.avail_out = (uInt)out.size();
  // deflateBound sized the output for the whole input, so one Z_FINISH call can end the stream.
  // Anything but Z_STREAM_END is treated as a failure.
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  // The stream is released before the status is tested, so the throw below does not leak it.
  deflateEnd(&stream);
  if (status != Z_STREAM_END)
    throw std::runtime_error("deflate");
  return out;
}

void ZipPut16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
  // An offset past the end throws std::out_of_range instead of writing outside the vector;
  // patching does not grow the archive.
  bytes.at(at) = (uint8_t)value;
  bytes.at(at + 1) = (uint8_t)(value >> 8);
}

void ZipPut32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
  ZipPut16(bytes, at, (uint16_t)value);
  ZipPut16(bytes, at + 2, (uint16_t)(value >> 16));
}

uint32_t ZipGet32(const std::vector<uint8_t>& bytes, size_t at)
{
  return (uint32_t)bytes.at(at) | ((uint32_t)bytes.at(at + 1) << 8) | ((uint32_t)bytes.at(at + 2) << 16) |
         ((uint32_t)bytes.at(at + 3) << 24);
}

namespace
{
uint32_t NextRandom(uint32_t& state)
{
  state = state * 1664525u + 1013904223u;
  // The low eight bits have the shortest periods in this generator, so they are dropped.
  return state >> 8;
}
}  // namespace

std::string ZipText(size_t size, uint32_t seed)
{
  static const char* const kWords[] = {"brush ", "light ", "portal ", "surface ", "model ", "frame ",
                                       "texture ", "effector ", "\n", "sky ", "fog ", "patch "};
  std::string out;
  uint32_t state = seed;
  while (out.size() < size)
    out += kWords[NextRandom(state) % (sizeof(kWords) / sizeof(kWords[0]))];
  // Whole words are added until the size is reached, then the last one is cut: for size 8, "light
  // " and "sky " make 10 characters and end as "light sk".
  out.resize(size);
  return out;
}

std::string ZipNoise(size_t size, uint32_t seed)
{
  std::string out(size, '\0');
  uint32_t state = seed;
  for (char& c : out)
    c = (char)NextRandom(state);
  return out;
}

std::string ZipSmallData(const std::string& name)
{
  // Both the writer and a test that checks the result can call this with a member's name and get
  // identical bytes.
  return name == "stored.txt" ? "plain bytes" : ZipText(300, 5);
}

CZipWriter ZipSmallWriter()
{
  SZipWriterMember commented;
  commented.mName = "stored.txt";
  commented.mData = ZipSmallData(commented.mName);
  // The id "XY", a little-endian length of 2, then the two bytes "ab". The explicit size 6 keeps
  // the zero byte, and the split literal stops the hex escape from swallowing the "ab".
  commented.mExtra = std::string("XY\x02\x00" "ab", 6);
  commented.mComment = "member note";
  CZipWriter writer;
  writer.mfAdd(commented).mfAdd("dir/", "").mfAdd("packed.txt", ZipSmallData("packed.txt"), 8);
  writer.mfSetComment("archive note");
  return writer;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> ZipSampleArchives()
{
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  CZipWriter small = ZipSmallWriter();
  const std::vector<uint8_t> bytes = small.mfBuild();
  out.emplace_back("small.zip", bytes);
  // Cut at the second central header: the local members and one of the three directory entries
  // remain, and the end record is gone. The offsets exist because the build above has run.
  out.emplace_back("cut-directory.zip",
                   std::vector<uint8_t>(bytes.begin(), bytes.begin() + (long)small.mCentralOffsets[1]));
  out.emplace_back("empty.zip", CZipWriter().mfBuild());
  out.emplace_back("empty-comment.zip", CZipWriter().mfSetComment("nothing").mfBuild());
  // The same name twice and once in another case, each with different data, so the content read
  // back tells which member was picked.
  out.emplace_back("duplicates.zip",
                   CZipWriter().mfAdd("twice", "first").mfAdd("Twice", "other", 8).mfAdd("twice", "second", 8).mfBuild());
  // Method 12 leaves the data as it is under that method number. The empty member still deflates
  // to two bytes, so its stored size exceeds its real size.
  out.emplace_back("methods.zip",
                   CZipWriter().mfAdd("stored", "s").mfAdd("shrunk", "some bytes", 12).mfAdd("empty", "", 8).mfBuild());
  out.emplace_back("long-comment.zip", CZipWriter().mfAdd("one", "1").mfSetComment(ZipText(1500, 2)).mfBuild());
  out.emplace_back("noise.zip",
                   CZipWriter().mfAdd("noise", ZipNoise(3000, 8), 8).mfAdd("text", ZipText(20000, 3), 8).mfBuild());
  return out;
}
