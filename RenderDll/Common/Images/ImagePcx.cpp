// PCX: 8-bit paletted, one plane, at most 640 x 480, with the palette in the
// last 768 bytes of the file behind its 0x0C marker.
#include <algorithm>
#include <cstring>

#include "RenderDll/Common/Images/ImageFile.h"

namespace
{
constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 768;
constexpr uint8_t kPaletteMarker = 0x0C;
constexpr int kMaxWidth = 640;
constexpr int kMaxHeight = 480;

int Word(const uint8_t* at)
{
  return at[0] | at[1] << 8;
}

bool IsPcx(const uint8_t* data, size_t size)
{
  return size >= 12 && data[0] == 10 && data[1] == 5 && data[2] == 1 && data[3] == 8 &&
         Word(data + 8) < kMaxWidth && Word(data + 10) < kMaxHeight;
}

// Each line is stored as bytes-per-line bytes per plane (even, so odd widths
// carry a pad byte); runs may cross from one line into the next. Most runs
// of a picture are a few bytes long, so a packet is read without branching
// on its kind and a short run is stored as one eight-byte word.
class CPcxRows
{
public:
  CPcxRows(const uint8_t* data, size_t end, int lineBytes)
      : mpIn(data + kHeaderSize), mpEnd(data + end), mnLineBytes(lineBytes)
  {
  }

  // One line's indices; bytes past the width (padding, further planes) are
  // read and dropped.
  bool mfRow(uint8_t* indices, int width)
  {
    for (int x = 0; x < mnLineBytes;)
    {
      if (mnRun == 0 && !mfPacket())
        return false;
      const int n = std::min(mnRun, mnLineBytes - x);
      if (n <= 8 && x + 8 <= width)
      {
        // Eight bytes at once: those past the run lie inside the line and
        // are written again by the packets that follow.
        const uint64_t bytes = mnValue * 0x0101010101010101ull;
        memcpy(indices + x, &bytes, 8);
      }
      else if (x < width)
        memset(indices + x, mnValue, size_t(std::min(x + n, width) - x));
      x += n;
      mnRun -= n;
    }
    return true;
  }

private:
  // The next packet of at least one byte; false when the data end first.
  // A byte with both top bits set counts the run of the byte after it.
  bool mfPacket()
  {
    do
    {
      if (mpEnd - mpIn >= 2)
      {
        // Arithmetic rather than a branch: the kind of packet follows the
        // picture and cannot be predicted.
        const uint32_t b = mpIn[0], next = mpIn[1];
        const uint32_t run = b >> 6 == 3;
        mnRun = int(((b & 0x3F) - 1) * run + 1);
        mnValue = uint8_t(b ^ ((b ^ next) & (0u - run)));
        mpIn += 1 + run;
        continue;
      }
      if (mpIn == mpEnd || (*mpIn & 0xC0) == 0xC0)
        return false;  // no byte, or a run without its value
      mnRun = 1;
      mnValue = *mpIn++;
    } while (mnRun == 0);
    return true;
  }

  const uint8_t* mpIn;
  const uint8_t* mpEnd;
  int mnLineBytes;
  int mnRun = 0;
  uint8_t mnValue = 0;
};
}  // namespace

CImagePcx::CImagePcx(const uint8_t* data, size_t size)
{
  // Maker byte, a known version, run-length encoding: a PCX, even one of a
  // kind this decoder refuses.
  mbSignature = data && size >= 4 && data[0] == 10 && data[1] <= 5 && data[1] != 1 && data[2] == 1;
  if (!data || !IsPcx(data, size))
  {
    ImageSetError(eImageBadFormat, "not a PCX file");
    return;
  }
  if (size < kHeaderSize + kPaletteSize)
  {
    ImageSetError(eImageBadFormat, "Truncated PCX file");
    return;
  }
  if (data[65] != 1)
  {
    ImageSetError(eImageBadFormat, "PCX file with more than one plane");
    return;
  }
  // The palette is taken only from behind its marker: a file a byte short
  // would otherwise give every colour shifted by one channel.
  if (size < kHeaderSize + kPaletteSize + 1 || data[size - kPaletteSize - 1] != kPaletteMarker)
  {
    ImageSetError(eImageBadFormat, "PCX file without a 256-color palette");
    return;
  }
  const int width = Word(data + 8) + 1;
  const int height = Word(data + 10) + 1;
  if (!mfAlloc(width, height) || !mfAllocPalette())
    return;
  memcpy(mpPalette, data + size - kPaletteSize, kPaletteSize);
  // Each index's pixel as one word in memory order R, G, B, A (alpha 0).
  uint32_t colours[256];
  for (int i = 0; i < 256; i++)
  {
    const uint8_t pixel[4] = {mpPalette[i * 3], mpPalette[i * 3 + 1], mpPalette[i * 3 + 2], 0};
    memcpy(&colours[i], pixel, 4);
  }
  // A writer that left bytes-per-line short of the width meant the width.
  CPcxRows rows(data, size - kPaletteSize - 1, std::max(Word(data + 66), width));
  for (int y = 0; y < height; y++)
  {
    uint8_t* indices = mpIndices + (size_t)y * width;
    if (!rows.mfRow(indices, width))
    {
      ImageSetError(eImageBadFormat, "Truncated PCX file");
      return;
    }
    uint8_t* out = mpPixels + (size_t)y * width * 4;
    for (int x = 0; x < width; x++)
      memcpy(out + (size_t)x * 4, &colours[indices[x]], 4);
  }
  mFormat = eImagePcx;
}
