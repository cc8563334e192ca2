// Builds small zip archives in memory for tests and benchmarks: stored and
// deflated members, directory entries, extra fields and comments. The
// offsets of every record are kept so a test can damage one on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SZipWriterMember
{
  std::string mName;
  std::string mData;
  int mnMethod = 0;  // 0 stored, 8 deflated; any other value stores the data as it is
  std::string mExtra;
  std::string mComment;
};

class CZipWriter
{
public:
  CZipWriter& mfAdd(const std::string& name, const std::string& data, int method = 0);
  CZipWriter& mfAdd(const SZipWriterMember& member);
  CZipWriter& mfSetComment(const std::string& comment);

  std::vector<uint8_t> mfBuild();

  // Offsets within the last build.
  std::vector<size_t> mLocalOffsets;    // per member, its local header
  std::vector<size_t> mCentralOffsets;  // per member, its central header
  size_t mnEndOffset = 0;               // the end record

  // Field offsets within the records, from the signature.
  static constexpr size_t kCentralCompressedSize = 20;
  static constexpr size_t kCentralSize = 24;
  static constexpr size_t kCentralNameLength = 28;
  static constexpr size_t kCentralMethod = 10;
  static constexpr size_t kCentralLocalOffset = 42;
  static constexpr size_t kEndEntriesOnDisk = 8;
  static constexpr size_t kEndEntries = 10;
  static constexpr size_t kEndDirectoryOffset = 16;

private:
  std::vector<SZipWriterMember> mMembers;
  std::string mComment;
};

// A small archive with a record of every kind: a stored member with an
// extra field and a comment, a directory, a deflated member, an archive
// comment. Its members are "stored.txt" and "packed.txt" with the data
// given here.
CZipWriter ZipSmallWriter();
std::string ZipSmallData(const std::string& name);

// Named archives that cover what the reader handles: the fuzzing seeds.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ZipSampleArchives();

// Raw deflate (no zlib header), as zip members hold it.
std::string ZipDeflate(const std::string& data, int level = 6);

// Little-endian fields in place.
void ZipPut16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
void ZipPut32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
uint32_t ZipGet32(const std::vector<uint8_t>& bytes, size_t at);

// Test data: `size` bytes of text that compresses well, or of noise that
// does not, from a fixed seed.
std::string ZipText(size_t size, uint32_t seed = 1);
std::string ZipNoise(size_t size, uint32_t seed = 1);
