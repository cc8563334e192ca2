// Record layouts of the zip format as the archive reader needs them, and the
// byte-order-free access to their fields. Internal to the archive reader.
#pragma once

#include <cstdint>
#include <cstdio>

namespace ZipFormat
{
// Signatures: "PK" followed by two record-kind bytes.
constexpr uint8_t kLocalSignature[4] = {'P', 'K', 3, 4};
constexpr uint8_t kCentralSignature[4] = {'P', 'K', 1, 2};
constexpr uint8_t kEndSignature[4] = {'P', 'K', 5, 6};

// Whole fixed sizes, signature included.
constexpr int kLocalSize = 30;
constexpr int kCentralSize = 46;
constexpr int kEndSize = 22;

// The end record sits within its own size plus the longest comment of the
// end of the file.
constexpr uint32_t kEndSearchSpan = kEndSize + 65535;
// The backwards search reads windows of this size, each starting this far
// below the one before, so consecutive windows share a whole end record.
constexpr int kSearchWindow = 1024;
constexpr int kSearchStep = kSearchWindow - kEndSize;

// Names longer than this end the reading of a directory.
constexpr int kMaxName = 1024;

// Deflate spends at least two bits on a 258-byte copy, so a stream cannot
// give more than this many bytes per input byte.
constexpr uint64_t kMaxInflateRatio = 1032;

// Members are fed to the inflater through a window of this size: large
// enough that zlib's per-call work at each window's end does not show
// against a one-shot inflate.
constexpr int kInputWindow = 65536;

enum EMethod
{
  eMethodStored = 0,
  eMethodDeflated = 8,
};

// Field offsets inside the records, counted from the signature.
enum ELocalField
{
  eLocalVersionNeeded = 4,
  eLocalFlags = 6,
  eLocalMethod = 8,
  eLocalTime = 10,
  eLocalDate = 12,
  eLocalCrc32 = 14,
  eLocalCompressedSize = 18,
  eLocalSize = 22,
  eLocalNameLength = 26,
  eLocalExtraLength = 28,
};

enum ECentralField
{
  eCentralVersionMadeBy = 4,
  eCentralVersionNeeded = 6,
  eCentralFlags = 8,
  eCentralMethod = 10,
  eCentralTime = 12,
  eCentralDate = 14,
  eCentralCrc32 = 16,
  eCentralCompressedSize = 20,
  eCentralSize = 24,
  eCentralNameLength = 28,
  eCentralExtraLength = 30,
  eCentralCommentLength = 32,
  eCentralFirstDisk = 34,
  eCentralInternalAttributes = 36,
  eCentralExternalAttributes = 38,
  eCentralLocalOffset = 42,
};

enum EEndField
{
  eEndDirectoryOffset = 16,
  eEndCommentLength = 20,
};

inline uint16_t Get16(const uint8_t* p)
{
  return (uint16_t)(p[0] | (p[1] << 8));
}

inline uint32_t Get32(const uint8_t* p)
{
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline bool HasSignature(const uint8_t* p, const uint8_t (&signature)[4])
{
  return p[0] == signature[0] && p[1] == signature[1] && p[2] == signature[2] && p[3] == signature[3];
}

// A name that ends in either separator names a directory, not a member.
inline bool IsDirectoryName(const char* name, int length)
{
  return length > 0 && (name[length - 1] == '/' || name[length - 1] == '\\');
}

// Whole-file positions beyond 2 GiB on every target.
bool Seek(FILE* file, uint64_t position);
// The file's size, or false when it cannot be told.
bool FileSize(FILE* file, uint64_t* size);
// True only when exactly `count` bytes were read.
bool ReadExact(FILE* file, void* out, size_t count);
}  // namespace ZipFormat
