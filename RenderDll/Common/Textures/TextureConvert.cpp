/*
 * Turns source pixels into the 32-bit upload layout and derives smaller levels and normal maps
 * from them, in buffers the caller sizes. The converters place red and blue as bgr asks, so
 * TexHeightChannel must be given the same bgr to find its channel again. Its one-byte heights are
 * the input format of TexNormalMap, whose pixels TexNormalMip then reduces level by level.
 * TexMip2x2 and TexMip3x3 treat the four channels alike, so byte order does not concern them.
 */
#include "RenderDll/Common/Textures/TextureConvert.h"

#include <cmath>

#include "RenderDll/Common/Textures/Texture.h"

namespace
{
inline void Store(uint8_t* out, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool bgr)
{
  out[0] = bgr ? b : r;
  out[1] = g;
  out[2] = bgr ? r : b;
  out[3] = a;
}

inline uint8_t Max3(uint8_t a, uint8_t b, uint8_t c)
{
  const uint8_t ab = a > b ? a : b;
  return ab > c ? ab : c;
}

inline int Wrap(int i, int n)
{
  // C++ % keeps the sign of i, so -1 with n = 8 gives -1 here and becomes 7 below.
  i %= n;
  return i < 0 ? i + n : i;
}

// Only the upper end is limited, so i must not be negative.
inline int Clamp(int i, int n)
{
  return i < n ? i : n - 1;
}
}  // namespace

uint32_t TexConvertPaletted(const uint8_t* indices, int count, const uint8_t* palette, uint32_t flags, bool bgr,
                            uint8_t* out)
{
  // With the flag set, brightness replaces the palette's alpha: the entry 200, 40, 10, 255 gets
  // alpha 200, and black turns fully transparent.
  const bool alphaFromColour = (flags & FT_HASALPHA) != 0;
  bool translucent = false;
  for (int i = 0; i < count; i++, out += 4)
  {
    const uint8_t* e = palette + indices[i] * 4;
    const uint8_t a = alphaFromColour ? Max3(e[0], e[1], e[2]) : e[3];
    translucent |= a != 255;
    Store(out, e[0], e[1], e[2], a, bgr);
  }
  return !alphaFromColour && translucent ? FT_HASALPHA : 0;
}

void TexConvertRGB(const uint8_t* src, int count, bool bgr, uint8_t* out)
{
  for (int i = 0; i < count; i++, src += 3, out += 4)
    Store(out, src[0], src[1], src[2], 255, bgr);
}

void TexConvertRGBA(const uint8_t* src, int count, bool bgr, uint8_t* out)
{
  for (int i = 0; i < count; i++, src += 4, out += 4)
    Store(out, src[0], src[1], src[2], src[3], bgr);
}

int TexPow2(int n, bool roundDown)
{
  if (n < 1)
    return 0;
  int p = 1;
  // Comparing with n / 2 keeps p * 2 from passing n. For n = 100 the loop stops at 64, which gives
  // 64 rounded down or 128 rounded up.
  while (p <= n / 2)
    p *= 2;
  return (p == n || roundDown) ? p : p * 2;
}

void TexMip2x2(const uint8_t* src, int width, int height, uint8_t* dst)
{
  const int w2 = TexHalf(width), h2 = TexHalf(height);
  for (int y = 0; y < h2; y++)
  {
    const uint8_t* row0 = src + size_t(Clamp(2 * y, height)) * width * 4;
    const uint8_t* row1 = src + size_t(Clamp(2 * y + 1, height)) * width * 4;
    for (int x = 0; x < w2; x++, dst += 4)
    {
      // The clamp acts only on a side of 1. An odd side loses its last texel: width 5 gives two
      // texels, made from columns 0 to 3.
      const int x0 = Clamp(2 * x, width) * 4, x1 = Clamp(2 * x + 1, width) * 4;
      for (int c = 0; c < 4; c++)
        dst[c] = uint8_t((row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c]) / 4);
    }
  }
}

void TexMip3x3(const uint8_t* src, int width, int height, uint8_t* dst)
{
  static const int kWeights[3] = {1, 2, 1};
  const int w2 = TexHalf(width), h2 = TexHalf(height);
  for (int y = 0; y < h2; y++)
    for (int x = 0; x < w2; x++, dst += 4)
    {
      int sum[4] = {0, 0, 0, 0};
      for (int dy = -1; dy <= 1; dy++)
      {
        // Row -1 wraps to the last row. On sides above 1 the far end stays in range, since the
        // centres lie on even texels.
        const uint8_t* row = src + size_t(Wrap(2 * y + dy, height)) * width * 4;
        for (int dx = -1; dx <= 1; dx++)
        {
          const uint8_t* p = row + Wrap(2 * x + dx, width) * 4;
          const int weight = kWeights[dy + 1] * kWeights[dx + 1];
          for (int c = 0; c < 4; c++)
            sum[c] += p[c] * weight;
        }
      }
      // The nine weights add up to 16, so a uniform area keeps its value.
      for (int c = 0; c < 4; c++)
        dst[c] = uint8_t(sum[c] / 16);
    }
}

void TexHeightChannel(const uint8_t* pixels, int count, uint32_t flags, bool bgr, uint8_t* out)
{
  // The pixels are already in upload order, so red and blue trade places under bgr while green and
  // alpha stay put.
  const int red = bgr ? 2 : 0, blue = bgr ? 0 : 2;
  int channel = -1;
  if (flags & FT_BUMP_GREEN)
    channel = 1;
  else if (flags & FT_BUMP_RED)
    channel = red;
  else if (flags & FT_BUMP_BLUE)
    channel = blue;
  else if (flags & FT_BUMP_ALPHA)
    channel = 3;
  for (int i = 0; i < count; i++, pixels += 4)
    out[i] = channel >= 0 ? pixels[channel] : uint8_t((pixels[0] + pixels[1] + pixels[2]) / 3);
}

void TexNormalMap(const uint8_t* heights, int width, int height, float strength, uint8_t* out)
{
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++, out += 4)
    {
      const float h = heights[y * width + x] / 255.0f;
      // Slopes come from the right and lower neighbours only. With strength 1, a texel of 255
      // beside a 0 on its right and level below has dx = 1, inv = 0.707 and the bytes 217, 38,
      // 128.
      const float dx = (h - heights[y * width + Wrap(x + 1, width)] / 255.0f) * strength;
      const float dy = (h - heights[Wrap(y + 1, height) * width + x] / 255.0f) * strength;
      const float inv = 1.0f / std::sqrt(dx * dx + dy * dy + 1.0f);
      out[0] = uint8_t(inv * 127.0f + 128.0f);
      out[1] = uint8_t(-dx * inv * 127.0f + 128.0f);
      out[2] = uint8_t(dy * inv * 127.0f + 128.0f);
      // Full alpha gives each normal full weight when TexNormalMip builds the next level.
      out[3] = 255;
    }
}

void TexNormalMip(const uint8_t* src, int width, int height, uint8_t* dst)
{
  const int w2 = TexHalf(width), h2 = TexHalf(height);
  for (int y = 0; y < h2; y++)
    for (int x = 0; x < w2; x++, dst += 4)
    {
      float sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 2; dy++)
        for (int dx = 0; dx < 2; dx++)
        {
          const uint8_t* p = src + (size_t(Clamp(2 * y + dy, height)) * width + Clamp(2 * x + dx, width)) * 4;
          const float weight = p[3] / 255.0f;
          for (int c = 0; c < 3; c++)
            sum[c] += (p[c] * 2.0f / 254.0f - 1.0f) * weight;
        }
      // The length is taken before normalising because it measures how well the four normals
      // agree: opposing ones cancel, which lowers the alpha and so their weight in the level
      // after.
      float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
      // Bytes hold z, -x, y: a zero sum points straight out, (0, 0, 1).
      const float n[3] = {length > 0 ? sum[0] / length : 1.0f, length > 0 ? sum[1] / length : 0.0f,
                          length > 0 ? sum[2] / length : 0.0f};
      for (int c = 0; c < 3; c++)
        dst[c] = uint8_t(n[c] * 127.0f + 128.0f);
      const float alpha = length * 0.25f * 255.0f;
      // A byte of 255 decodes to slightly more than 1, so four flat normals reach about 257 and
      // need the cap to fit a byte.
      dst[3] = uint8_t(alpha > 255.0f ? 255.0f : alpha);
    }
}
