// A cursor over a decoder's input that never reads past the end. A read
// beyond it gives zeros and marks the cursor short; the decoder checks the
// mark where a short read matters.
#pragma once

#include <cstddef>
#include <cstdint>

struct SImageReader
{
  const uint8_t* mpData;
  size_t mnSize;
  size_t mnPos = 0;
  bool mbShort = false;

  SImageReader(const uint8_t* data, size_t size) : mpData(data), mnSize(data ? size : 0) {}

  size_t mfLeft() const { return mnSize - mnPos; }
  bool mfHas(size_t n) const { return n <= mnSize - mnPos; }

  uint8_t mfByte()
  {
    if (mnPos < mnSize)
      return mpData[mnPos++];
    mbShort = true;
    return 0;
  }

  // Little-endian 16 bits, unsigned.
  int mfWord()
  {
    const int lo = mfByte();
    return lo | mfByte() << 8;
  }

  // The next n bytes, or null (and the cursor at the end, short) when fewer
  // are left.
  const uint8_t* mfTake(size_t n)
  {
    if (!mfHas(n))
    {
      mnPos = mnSize;
      mbShort = true;
      return nullptr;
    }
    const uint8_t* at = mpData + mnPos;
    mnPos += n;
    return at;
  }

  bool mfSkip(size_t n) { return mfTake(n) != nullptr; }
};
