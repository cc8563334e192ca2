// PCX: 8-bit paletted, one plane, at most 640 x 480, with the palette in the
// last 768 bytes of the file behind its 0x0C marker.
#include <algorithm>
#include <cstring>

#include "RenderDll/Common/Images/ImageFile.h"
#include "RenderDll/Common/Images/ImageReader.h"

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
// carry a pad byte); runs may cross from one line into the next.
class CPcxRows
{
public:
  CPcxRows(const uint8_t* data, size_t end, int lineBytes) : mIn(data, end), mnLineBytes(lineBytes)
  {
    mIn.mnPos = kHeaderSize;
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
      for (int end = std::min(x + n, width), i = x; i < end; i++)
        indices[i] = mnValue;
      x += n;
      mnRun -= n;
    }
    return true;
  }

private:
  bool mfPacket()
  {
    do
    {
      const uint8_t b = mIn.mfByte();
      mnRun = 1;
      if ((b & 0xC0) == 0xC0)
      {
        mnRun = b & 0x3F;
        mnValue = mIn.mfByte();
      }
      else
        mnValue = b;
      if (mIn.mbShort)
        return false;
    } while (mnRun == 0);
    return true;
  }

  SImageReader mIn;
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
  uint8_t colours[256][4];
  for (int i = 0; i < 256; i++)
  {
    memcpy(colours[i], mpPalette + i * 3, 3);
    colours[i][3] = 0;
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
    for (int x = 0; x < width; x++, out += 4)
      memcpy(out, colours[indices[x]], 4);
  }
  mFormat = eImagePcx;
}
