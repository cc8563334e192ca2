// Area-averaging resampling: the worked cases, and any size against a
// reference that measures each source pixel's overlap with each destination
// pixel directly.
#include <algorithm>

#include "RenderDll/Common/Images/ImageProcess.h"
#include "tests/unit/ImageTest.h"

namespace
{
// Pins txImgResample to exact bytes, with no tolerance, so the order of its two passes and the
// truncation after each are part of what is tested. Reference builds the expected image slowly
// from Overlap, first across each row and then down each column, and Resample runs the real code
// into a marked buffer. The small cases spell out their sums instead, so a mistake in the
// reference cannot hide there.
class ImageResampleTest : public CImageTest
{
protected:
  // How much of source pixel s lies in destination pixel d, in units where
  // a source pixel is `to` long and a destination pixel `from` long.
  static long long Overlap(int s, int d, int from, int to)
  {
    // Both spans are scaled to whole numbers, so no fractions arise. Going from 3 pixels to 2,
    // source 1 covers 2 to 4 and destination 0 covers 0 to 3, which leaves an overlap of 1.
    const long long lo = std::max<long long>((long long)s * to, (long long)d * from);
    const long long hi = std::min<long long>((long long)(s + 1) * to, (long long)(d + 1) * from);
    // Spans that do not touch give a negative difference, which must count as zero weight.
    return std::max<long long>(0, hi - lo);
  }

  // Rows first, each byte of each row truncated, then the rows combined.
  static TBytes Reference(const TBytes& src, int ow, int oh, int nw, int nh)
  {
    // The intermediate image already has the new width but still the old height.
    TBytes rows((size_t)nw * oh * 4);
    for (int y = 0; y < oh; y++)
      for (int d = 0; d < nw; d++)
        for (int c = 0; c < 4; c++)
        {
          long long sum = 0;
          for (int s = 0; s < ow; s++)
            sum += Overlap(s, d, ow, nw) * src[((size_t)y * ow + s) * 4 + c];
          // The overlaps of one destination pixel add up to its length, ow, so this is a weighted
          // mean and fits a byte.
          rows[((size_t)y * nw + d) * 4 + c] = (uint8_t)(sum / ow);
        }
    TBytes out((size_t)nw * nh * 4);
    for (int d = 0; d < nh; d++)
      for (int x = 0; x < nw; x++)
        for (int c = 0; c < 4; c++)
        {
          long long sum = 0;
          for (int s = 0; s < oh; s++)
            sum += Overlap(s, d, oh, nh) * rows[((size_t)s * nw + x) * 4 + c];
          // The inputs are the bytes already truncated by the row pass, so swapping the passes
          // could change the result.
          out[((size_t)d * nw + x) * 4 + c] = (uint8_t)(sum / oh);
        }
    return out;
  }

  static TBytes Resample(const TBytes& src, int ow, int oh, int nw, int nh)
  {
    // Sizes must not be negative here, because the cast would turn them into a huge allocation;
    // EmptySizes therefore calls txImgResample itself.
    TBytes out((size_t)nw * nh * 4, 0xEE);
    txImgResample(out.data(), nw, nh, src.data(), ow, oh);
    return out;
  }
};

TEST_F(ImageResampleTest, FourByFourToTwoByTwoAveragesRowsFirst)
{
  const TBytes src = PatternBytes(4 * 4 * 4, 1);
  const TBytes out = Resample(src, 4, 4, 2, 2);
  for (int by = 0; by < 2; by++)
    for (int bx = 0; bx < 2; bx++)
      for (int c = 0; c < 4; c++)
      {
        auto at = [&](int x, int y) { return src[((size_t)y * 4 + x) * 4 + c]; };
        const int a = at(bx * 2, by * 2), b = at(bx * 2 + 1, by * 2);
        const int cc = at(bx * 2, by * 2 + 1), d = at(bx * 2 + 1, by * 2 + 1);
        // Each division truncates. With 1, 2 above 2, 3 the rows give 1 and 2 and the result is 1,
        // while a single division of the sum 8 by 4 would give 2.
        EXPECT_EQ(out[((size_t)by * 2 + bx) * 4 + c], ((a + b) / 2 + (cc + d) / 2) / 2);
      }
}

TEST_F(ImageResampleTest, TwoByTwoToFourByFourRepeatsEveryPixel)
{
  const TBytes src = PatternBytes(2 * 2 * 4, 2);
  const TBytes out = Resample(src, 2, 2, 4, 4);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
      for (int c = 0; c < 4; c++)
        EXPECT_EQ(out[((size_t)y * 4 + x) * 4 + c], src[((size_t)(y / 2) * 2 + x / 2) * 4 + c]);
}

TEST_F(ImageResampleTest, ThreePixelsToTwo)
{
  const TBytes src = PatternBytes(3 * 4, 3);
  TBytes out(2 * 4);
  // Runs the row pass alone, with the new width before the old one.
  _txResampleX(out.data(), src.data(), 2, 3);
  for (int c = 0; c < 4; c++)
  {
    // The middle source pixel is split evenly, so the weights are 2 and 1 out of 3: values 30 and
    // 60 give 40.
    EXPECT_EQ(out[c], (2 * src[c] + src[4 + c]) / 3);
    EXPECT_EQ(out[4 + c], (src[4 + c] + 2 * src[8 + c]) / 3);
  }
}

TEST_F(ImageResampleTest, SameSizeIsACopy)
{
  const TBytes src = PatternBytes(7 * 5 * 4, 4);
  EXPECT_EQ(Resample(src, 7, 5, 7, 5), src);
}

TEST_F(ImageResampleTest, AnySizeMatchesTheOverlapReference)
{
  // Each row is old width, old height, new width, new height. Some cases grow on one axis while
  // they shrink on the other.
  const int sizes[][4] = {{1, 1, 5, 3},   {5, 3, 1, 1},   {7, 11, 3, 5},  {3, 5, 7, 11}, {16, 9, 5, 13},
                          {13, 17, 64, 2}, {2, 300, 300, 2}, {97, 3, 13, 40}, {8, 8, 8, 1}};
  for (const auto& s : sizes)
  {
    SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]) + " to " + std::to_string(s[2]) + "x" +
                 std::to_string(s[3]));
    const TBytes src = PatternBytes((size_t)s[0] * s[1] * 4, s[0] * 100 + s[1]);
    EXPECT_EQ(Resample(src, s[0], s[1], s[2], s[3]), Reference(src, s[0], s[1], s[2], s[3]));
  }
}

// Mended: a destination of zero size divided by zero; an empty source now
// gives zero pixels.
TEST_F(ImageResampleTest, EmptySizes)
{
  const TBytes src = PatternBytes(4 * 4 * 4, 5);
  TBytes out(16 * 4, 0xEE);
  txImgResample(out.data(), 0, 4, src.data(), 4, 4);
  txImgResample(out.data(), 4, 0, src.data(), 4, 4);
  txImgResample(out.data(), -3, 4, src.data(), 4, 4);
  EXPECT_EQ(out, TBytes(16 * 4, 0xEE));
  txImgResample(out.data(), 4, 4, src.data(), 0, 4);
  EXPECT_EQ(out, TBytes(16 * 4, 0));
  // Marks the buffer again, or the zeros left by the previous call would satisfy the next check.
  out.assign(16 * 4, 0xEE);
  txImgResample(out.data(), 4, 4, src.data(), 4, 0);
  EXPECT_EQ(out, TBytes(16 * 4, 0));
}
}  // namespace
