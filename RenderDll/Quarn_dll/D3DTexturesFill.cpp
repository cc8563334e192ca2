// The conversions of the texture fillers.
#include <cstring>
#include <new>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Quarn_dll/D3DTextures.h"

// Each shift brings the top five bits of an 8-bit channel to its field and the mask drops the
// rest, alpha included. For 0x00FF8040 red gives 0x7C00, green 0x0200 and blue 0x0008, together
// 0x7E08.
uint16_t D3DTexel0555(uint32_t p)
{
  return (uint16_t)(((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
}

uint16_t D3DTexel1555(uint32_t p)
{
  // One bit of alpha is left, and any non-zero alpha sets it: 1 counts as opaque just as 255 does.
  return (uint16_t)(D3DTexel0555(p) | ((p >> 24) ? 0x8000 : 0));
}

// Keeps the top four bits of each channel, in the same order: 0x80FF4020 becomes 0x8F42.
uint16_t D3DTexel4444(uint32_t p)
{
  return (uint16_t)(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) | ((p >> 4) & 0x000F));
}

// Green keeps six bits, red and blue five, and alpha is lost.
uint16_t D3DTexel0565(uint32_t p)
{
  return (uint16_t)(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
}

namespace
{
int Smaller(int a, int b)
{
  return a < b ? a : b;
}

int Clamp(int value, int low, int high)
{
  return value < low ? low : value > high ? high : value;
}

class CFiller8888 final : public CD3DTexFiller
{
public:
  using CD3DTexFiller::CD3DTexFiller;
  void mfUploadMipmap(const SD3DMipLevel& level, const SD3DLocked& surface) const override
  {
    const int width = Smaller(level.mnWidth, surface.mnWidth);
    const int height = Smaller(level.mnHeight, surface.mnHeight);
    const uint32_t* source = static_cast<const uint32_t*>(level.mpPixels);
    // Source rows advance by the level's full width, not the clipped one, so a level wider than
    // the surface loses its right edge instead of shearing.
    for (int y = 0; y < height; y++)
      memcpy(surface.mpBits + (size_t)y * (size_t)surface.mnPitch, source + (size_t)y * (size_t)level.mnWidth,
             (size_t)width * 4);
  }
};

template <uint16_t (*TConvert)(uint32_t)>
class TFiller16 final : public CD3DTexFiller
{
public:
  using CD3DTexFiller::CD3DTexFiller;
  void mfUploadMipmap(const SD3DMipLevel& level, const SD3DLocked& surface) const override
  {
    const int width = Smaller(level.mnWidth, surface.mnWidth);
    const int height = Smaller(level.mnHeight, surface.mnHeight);
    const uint32_t* source = static_cast<const uint32_t*>(level.mpPixels);
    for (int y = 0; y < height; y++)
    {
      uint8_t* row = surface.mpBits + (size_t)y * (size_t)surface.mnPitch;
      for (int x = 0; x < width; x++)
      {
        const uint16_t texel = TConvert(source[(size_t)y * (size_t)level.mnWidth + (size_t)x]);
        // Copying the two bytes avoids writing through a uint16_t pointer into byte memory, so the
        // row needs no alignment.
        memcpy(row + 2 * x, &texel, 2);
      }
    }
  }
};

// du and dv of texel (x, y) of a height map, edges wrapping, each limited to
// a signed byte rather than wrapping round.
void Slopes(const uint8_t* heights, int width, int height, int x, int y, int* du, int* dv)
{
  // Adding the size before the remainder keeps an index of -1 from going negative: at width 8, -1
  // reads column 7 and 8 reads column 0.
  auto at = [&](int u, int v) {
    return (int)heights[(size_t)((v + height) % height) * (size_t)width + (size_t)((u + width) % width)];
  };
  const int h = at(x, y), l = at(x - 1, y), r = at(x + 1, y);
  // Positive where the heights fall to the right. With 200 on the left, 40 on the right and the
  // texel between them, the difference is 160, which the clamp below limits to 127.
  int slope = l - r;
  if (h < l && h < r)
    slope = (l - h < h - r) ? h - r : l - h;
  *du = Clamp(slope, -128, 127);
  *dv = Clamp(at(x, y - 1) - at(x, y + 1), -128, 127);
}

// The 5-bit fields take the top of the signed byte; luminance is full, so
// a lit texel shows at its own brightness.
uint16_t PackU5V5L6(int du, int dv)
{
  // The shift keeps the sign and the mask cuts it to five bits of two's complement. For du -8 and
  // dv 127 the fields are 0x1F and 0x0F, and the texel is 0xFDFF.
  return (uint16_t)(((du >> 3) & 0x1F) | (((dv >> 3) & 0x1F) << 5) | (0x3F << 10));
}

// Puts du in the low byte and dv in the high one; the masks stop a negative du from spilling into
// dv, so -1 and 2 give 0x02FF.
uint16_t PackU8V8(int du, int dv)
{
  return (uint16_t)((du & 0xFF) | ((dv & 0xFF) << 8));
}

template <uint16_t (*TPack)(int, int)>
class TFillerBump final : public CD3DTexFiller
{
public:
  using CD3DTexFiller::CD3DTexFiller;
  bool mfReadsHeights() const override { return true; }
  void mfUploadMipmap(const SD3DMipLevel& level, const SD3DLocked& surface) const override
  {
    const int width = Smaller(level.mnWidth, surface.mnWidth);
    const int height = Smaller(level.mnHeight, surface.mnHeight);
    const uint8_t* heights = static_cast<const uint8_t*>(level.mpPixels);
    for (int y = 0; y < height; y++)
    {
      uint8_t* row = surface.mpBits + (size_t)y * (size_t)surface.mnPitch;
      for (int x = 0; x < width; x++)
      {
        int du, dv;
        // Slopes gets the level's own size, not the clipped one, because it needs the true row
        // stride and wraps at the level's real edges.
        Slopes(heights, level.mnWidth, level.mnHeight, x, y, &du, &dv);
        const uint16_t texel = TPack(du, dv);
        memcpy(row + 2 * x, &texel, 2);
      }
    }
  }
};

// Compressed levels are copied as they are: the surface's pitch is the
// size of the whole level.
class CFillerDXT final : public CD3DTexFiller
{
public:
  using CD3DTexFiller::CD3DTexFiller;
  void mfUploadMipmap(const SD3DMipLevel& level, const SD3DLocked& surface) const override
  {
    const int bytes = Smaller(level.mnBytes, surface.mnPitch);
    // A negative count would turn into a huge size_t, so only positive counts are copied.
    if (bytes > 0)
      memcpy(surface.mpBits, level.mpPixels, (size_t)bytes);
  }
};

template <class TFiller>
CD3DTexFiller* Make(SPixFormat* format)
{
  // The memory comes from the host allocator and the object is built in place, so plain delete
  // must not be used on it.
  void* block = HostAlloc(sizeof(TFiller), "new CD3DTexFiller");
  return new (block) TFiller(format);
}
}  // namespace

CD3DTexFiller* D3DMakeFiller(EPixFormat which, SPixFormat* format)
{
  switch (which)
  {
    case ePF8888: return Make<CFiller8888>(format);
    case ePF1555: return Make<TFiller16<D3DTexel1555>>(format);
    case ePF0555: return Make<TFiller16<D3DTexel0555>>(format);
    case ePF4444: return Make<TFiller16<D3DTexel4444>>(format);
    case ePF0565: return Make<TFiller16<D3DTexel0565>>(format);
    case ePFBumpU8V8: return Make<TFillerBump<PackU8V8>>(format);
    case ePFBumpU5V5L6: return Make<TFillerBump<PackU5V5L6>>(format);
    // The three share a filler because their blocks are copied without being interpreted.
    case ePFDXT1:
    case ePFDXT3:
    case ePFDXT5: return Make<CFillerDXT>(format);
    // Formats without a filler give null, which callers must check before use.
    default: return nullptr;
  }
}

void D3DFreeFiller(CD3DTexFiller* filler)
{
  if (!filler)
    return;
  // The destructor has to run by hand, and before the memory goes back, since HostFree takes only
  // the raw block.
  filler->~CD3DTexFiller();
  HostFree(filler);
}
