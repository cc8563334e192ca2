// Fixed-size little-endian records as the motion and animation packs hold
// them: written field by field, and read back by the tool's own readers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/PackMembers.h"

namespace motiontool
{
class CRecord
{
public:
  explicit CRecord(size_t size) : mBytes(size, 0) {}
  // Little-endian whatever the machine.
  void mfInt(size_t at, int32_t v)
  {
    for (size_t i = 0; i < 4; i++)
      mBytes[at + i] = uint8_t(uint32_t(v) >> (8 * i));
  }
  void mfShort(size_t at, int v) { mBytes[at] = uint8_t(v), mBytes[at + 1] = uint8_t(v >> 8); }
  void mfFloat(size_t at, double v)
  {
    const float f = float(v);
    uint32_t bits;
    memcpy(&bits, &f, 4);
    mfInt(at, int32_t(bits));
  }
  void mfName(size_t at, const std::string& name) { memcpy(&mBytes[at], name.data(), name.size()); }
  void mfByte(size_t at, uint8_t v) { mBytes[at] = v; }
  void mfAppendTo(std::vector<uint8_t>& out) const { out.insert(out.end(), mBytes.begin(), mBytes.end()); }

private:
  std::vector<uint8_t> mBytes;
};

struct SView
{
  const std::vector<uint8_t>* mpBytes = nullptr;
  size_t mfSize() const { return mpBytes ? mpBytes->size() : 0; }
  int32_t mfInt(size_t at) const
  {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; i++)
      v |= uint32_t((*mpBytes)[at + i]) << (8 * i);
    return int32_t(v);
  }
  int mfShort(size_t at) const { return int16_t(uint16_t((*mpBytes)[at] | (*mpBytes)[at + 1] << 8)); }
  float mfFloat(size_t at) const
  {
    const uint32_t bits = uint32_t(mfInt(at));
    float f;
    memcpy(&f, &bits, 4);
    return f;
  }
  // A NUL-ended name of at most `size` bytes.
  std::string mfName(size_t at, size_t size = 64) const
  {
    std::string name;
    for (size_t i = at; i < at + size && (*mpBytes)[i]; i++)
      name += char((*mpBytes)[i]);
    return name;
  }
};

// The member by name; empty when the pack has none.
inline SView Member(const SPackMembers& members, const char* name)
{
  static const std::vector<uint8_t> kEmpty;
  const auto found = members.find(name);
  return {found == members.end() ? &kEmpty : &found->second};
}
}  // namespace motiontool
