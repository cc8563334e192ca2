// Little-endian fields of a level member, read by the checker and the
// listing (on their own, not through the renderer's reader).
#pragma once

#include <cstring>

#include "tools/level/LevelFile.h"

namespace level
{
// Reads fields straight out of a level member's bytes, treated as an array of fixed-size records.
// View looks the member up by name and pairs its bytes with a record size; the readers then find a
// field at record * mnSize + offset. The view only borrows the bytes, so the members must outlive
// it.
struct SView
{
  const std::vector<uint8_t>* mpBytes = nullptr;
  int mnSize = 1;  // record size

  size_t mfLength() const { return mpBytes ? mpBytes->size() : 0; }
  // Rounds down, so a partial record at the end is not counted. An absent member counts 0 records,
  // which keeps a loop over the count away from the null pointer.
  int64_t mfCount() const { return int64_t(mfLength() / size_t(mnSize)); }
  int32_t mfInt(int64_t record, int offset) const
  {
    const uint8_t* p = mpBytes->data() + size_t(record) * size_t(mnSize) + size_t(offset);
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  }
  float mfFloat(int64_t record, int offset) const
  {
    const int32_t bits = mfInt(record, offset);
    float f;
    memcpy(&f, &bits, 4);
    return f;
  }
  std::string mfName(int64_t record, int offset, size_t size) const
  {
    // A name that fills its whole field has no terminator, so `size` bounds the search.
    const char* p = reinterpret_cast<const char*>(mpBytes->data() + size_t(record) * size_t(mnSize) + size_t(offset));
    return std::string(p, strnlen(p, size));
  }
};

inline SView View(const SMembers& members, const char* name, int size)
{
  const auto found = members.find(name);
  return {found == members.end() ? nullptr : &found->second, size};
}

// Record sizes as the format gives them.
inline constexpr int kTexInfoBytes = 76, kLightingBytes = 49152, kStyleBytes = 24, kPlaneBytes = 20,
                     kBrushSideBytes = 8, kBrushBytes = 12, kFogBytes = 72, kSurfaceBytes = 136, kIndexBytes = 4,
                     kVertexBytes = 44, kLeafFaceBytes = 4, kModelBytes = 56, kLeafBrushBytes = 4, kLeafBytes = 48,
                     kNodeBytes = 36, kGridPointBytes = 8;
inline constexpr int kMaxClusterCount = 256000, kMaxAreaCount = 4096, kLightmapSide = 128, kMaxPatchGrid = 129;
}  // namespace level
