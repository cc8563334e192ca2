// Reading the members of a level pack: whole members from the pack, every
// multi-byte field through the host's byte-order functions, record counts
// and ranges checked against what the file claims.
#pragma once

#include <cstdint>
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "Shared/TArray.h"

class CResFile;

// Record sizes of the members.
inline constexpr int kBspTexInfoSize = 76;
inline constexpr int kBspLightingSize = 49152;
inline constexpr int kBspStyleSize = 24;
inline constexpr int kBspPlaneSize = 20;
inline constexpr int kBspBrushSideSize = 8;
inline constexpr int kBspBrushSize = 12;
inline constexpr int kBspFogSize = 72;
inline constexpr int kBspSurfaceSize = 136;
inline constexpr int kBspIndexSize = 4;
inline constexpr int kBspVertexSize = 44;
inline constexpr int kBspLeafFaceSize = 4;
inline constexpr int kBspModelSize = 56;
inline constexpr int kBspLeafBrushSize = 4;
inline constexpr int kBspLeafSize = 48;
inline constexpr int kBspNodeSize = 36;
inline constexpr int kBspGridPointSize = 8;
inline constexpr int kBspHeaderSize = 8;
inline constexpr int32_t kBspIdent = 0x50534254;  // "TBSP"
inline constexpr int kBspTexNameSize = 36;
inline constexpr int kBspFogNameSize = 64;

inline int32_t BspLong(const uint8_t* p)
{
  int32_t v;
  memcpy(&v, p, 4);
  return gHost.mfnLELong(v);
}

inline int16_t BspShort(const uint8_t* p)
{
  int16_t v;
  memcpy(&v, p, 2);
  return gHost.mfnLEShort(v);
}

inline float BspFloat(const uint8_t* p)
{
  float v;
  memcpy(&v, p, 4);
  return gHost.mfnLEFloat(v);
}

inline void BspFloats(const uint8_t* p, float* out, int count)
{
  for (int i = 0; i < count; i++)
    out[i] = BspFloat(p + 4 * i);
}

// One member: its bytes (owned by the pack) and record count.
struct SBspMember
{
  const uint8_t* mpData = nullptr;
  int mnLength = 0;
  int mnCount = 0;
  const uint8_t* mfRecord(int i, int size) const { return mpData + (size_t)i * (size_t)size; }
};

class CBspReader
{
public:
  CBspReader(CResFile& pack, const char* model) : mPack(pack), mpModel(model) {}

  // The member by name; empty when the pack has none.
  SBspMember mfMember(const char* name);
  // The member with its records counted; a length that is not a multiple of
  // the record size is fatal, with `function` naming the loader.
  SBspMember mfRecords(const char* name, int size, const char* function);
  // Fatal "<function>: <what> (<value>) in resource <model>" unless
  // 0 <= value < count.
  void mfCheckIndex(int64_t value, int64_t count, const char* function, const char* what);
  // The same for a range first..first+number-1 inside count items.
  void mfCheckRange(int64_t first, int64_t number, int64_t count, const char* function, const char* what);

  const char* mfModel() const { return mpModel; }

private:
  CResFile& mPack;
  const char* mpModel;
};

// Allocates `count` elements with `spare` zeroed ones behind them; the array
// counts only the first `count`.
template <class T>
T* BspAlloc(TArray<T>& array, int count, int spare)
{
  array.Free();
  const int64_t total = int64_t(count) + spare;
  if (total <= 0)
    return nullptr;
  array.Add((int)total);
  memset(static_cast<void*>(array.mpData), 0, sizeof(T) * (size_t)total);
  array.mnUse = count;
  return array.mpData;
}
