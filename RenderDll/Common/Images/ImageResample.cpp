// Exact area averaging. Along a row, every source pixel hands out a weight of
// newWidth and every destination pixel collects a weight of oldWidth, so the
// total is shared out without loss or double counting; rows are combined the
// same way one level up.
#include <cstring>

#include "RenderDll/Common/Images/ImageProcess.h"
#include "RenderDll/Common/Package/HostServices.h"

namespace
{
// Exact unsigned division by a divisor fixed for a whole pass: a multiply by
// 2^64 / divisor rounded up, whose error stays below 2^-32 and so never
// reaches the next integer for 32-bit dividends.
class CDivider
{
public:
  explicit CDivider(uint32_t divisor) : mnDivisor(divisor), mnMagic(divisor > 1 ? UINT64_MAX / divisor + 1 : 0) {}

  uint32_t operator()(uint32_t x) const
  {
    if (mnDivisor <= 1)
      return x;
    return (uint32_t)(((unsigned __int128)x * mnMagic) >> 64);
  }

private:
  uint32_t mnDivisor;
  uint64_t mnMagic;
};

// Emits one destination pixel from the accumulated sums plus t times the
// current source pixel, and clears the sums.
inline void EmitPixel(uint8_t* out, uint32_t* acc, const uint8_t* p, uint32_t t, const CDivider& divide,
                      const char* rangeMessage)
{
  uint32_t v[4];
  for (int c = 0; c < 4; c++)
  {
    v[c] = divide(acc[c] + t * p[c]);
    acc[c] = 0;
  }
  if ((v[0] | v[1] | v[2] | v[3]) > 255)
    HostFatal(rangeMessage, (int)v[3], (int)v[2], (int)v[1], (int)v[0]);
  for (int c = 0; c < 4; c++)
    out[c] = (uint8_t)v[c];
}

// The work rows of one resampling: four sums per destination pixel and the
// current source row resampled to the destination width.
struct SResampleWork
{
  uint32_t* mpSums;
  uint8_t* mpScratch;

  explicit SResampleWork(int width)
  {
    mpSums = (uint32_t*)HostAlloc((size_t)width * 4 * sizeof(uint32_t), "txImgResample");
    mpScratch = (uint8_t*)HostAlloc((size_t)width * 4, "txImgResample");
    TASSERT(mpSums && mpScratch);
    memset(mpSums, 0, (size_t)width * 4 * sizeof(uint32_t));
  }
  ~SResampleWork()
  {
    HostFree(mpSums);
    HostFree(mpScratch);
  }
};
}  // namespace

void _txResampleX(uint8_t* dst, const uint8_t* src, int newWidth, int oldWidth)
{
  if (newWidth <= 0)
    return;
  if (oldWidth <= 0)
  {
    memset(dst, 0, (size_t)newWidth * 4);
    return;
  }
  TASSERT(newWidth<=kImageProcessMaxSide && oldWidth<=kImageProcessMaxSide);
  const uint32_t n = newWidth, o = oldWidth;
  const CDivider divide(o);
  uint32_t acc[4] = {0, 0, 0, 0};
  uint32_t f = 0;
  for (uint32_t x = 0; x < o; x++, src += 4)
  {
    uint32_t r = n;
    while (f + r >= o)
    {
      const uint32_t t = o - f;
      EmitPixel(dst, acc, src, t, divide, "_txResampleX:  ARGB: out of range (%d %d %d %d)\n");
      dst += 4;
      f = 0;
      r -= t;
    }
    if (r > 0)
    {
      for (int c = 0; c < 4; c++)
        acc[c] += r * src[c];
      f += r;
    }
  }
  if (f != 0)
    HostFatal("_txResampleX:  Row resampling: accf != 0!\n");
}

void txImgResample(uint8_t* dst, int newWidth, int newHeight, const uint8_t* src, int oldWidth, int oldHeight)
{
  if (newWidth <= 0 || newHeight <= 0)
    return;
  if (oldWidth <= 0 || oldHeight <= 0)
  {
    memset(dst, 0, (size_t)newWidth * newHeight * 4);
    return;
  }
  TASSERT(newHeight<=kImageProcessMaxSide && oldHeight<=kImageProcessMaxSide);
  SResampleWork work(newWidth);
  const size_t rowBytes = (size_t)newWidth * 4;
  const uint32_t h = newHeight, v = oldHeight;
  const CDivider divide(v);
  uint32_t f = 0;
  for (uint32_t y = 0; y < v; y++)
  {
    _txResampleX(work.mpScratch, src + (size_t)y * oldWidth * 4, newWidth, oldWidth);
    uint32_t r = h;
    while (f + r >= v)
    {
      const uint32_t t = v - f;
      for (int x = 0; x < newWidth; x++)
        EmitPixel(dst + x * 4, work.mpSums + x * 4, work.mpScratch + x * 4, t, divide,
                  "txImgResample:  ARGB out of range (%d %d %d %d)\n");
      dst += rowBytes;
      f = 0;
      r -= t;
    }
    if (r > 0)
    {
      for (size_t i = 0; i < rowBytes; i++)
        work.mpSums[i] += r * work.mpScratch[i];
      f += r;
    }
  }
  if (f != 0)
    HostFatal("txImgResample:  Img resampling: accf != 0!\n");
}
