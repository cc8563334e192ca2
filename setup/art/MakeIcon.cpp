// Draws the settings editor's icon and writes it as an .ico file: a dark
// disc with an amber chevron, in 32 x 32 and 16 x 16, 32 bits with alpha.
// Built and run on the build machine, so the icon is made, never committed.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
using TBytes = std::vector<uint8_t>;

void Put16(TBytes& out, unsigned value)
{
  out.push_back(value & 0xff);
  out.push_back(value >> 8 & 0xff);
}

void Put32(TBytes& out, unsigned value)
{
  Put16(out, value & 0xffff);
  Put16(out, value >> 16);
}

// The colour of one pixel centre, as B, G, R, A.
void Shade(double x, double y, uint8_t* bgra)
{
  double dx = x - 0.5, dy = y - 0.5;
  double r = std::sqrt(dx * dx + dy * dy);
  bgra[0] = bgra[1] = bgra[2] = bgra[3] = 0;
  if (r > 0.48)
    return;
  // The chevron: two strokes meeting at the bottom.
  double arm = std::fabs(std::fabs(dx) * 1.6 - (0.28 - dy * 0.9));
  bool chevron = dy > -0.28 && dy < 0.3 && arm < 0.09;
  bool rim = r > 0.42;
  uint8_t b = chevron ? 40 : rim ? 200 : (uint8_t)(120 - 60 * (dy + 0.5));
  uint8_t g = chevron ? 170 : rim ? 140 : (uint8_t)(50 - 20 * (dy + 0.5));
  uint8_t red = chevron ? 250 : rim ? 90 : 20;
  bgra[0] = b;
  bgra[1] = g;
  bgra[2] = red;
  bgra[3] = 255;
}

TBytes Image(int size)
{
  TBytes out;
  Put32(out, 40);
  Put32(out, size);
  Put32(out, size * 2);  // colour rows and mask rows
  Put16(out, 1);
  Put16(out, 32);
  for (int i = 0; i < 6; i++)
    Put32(out, 0);
  for (int row = size - 1; row >= 0; row--)
    for (int column = 0; column < size; column++)
    {
      uint8_t bgra[4];
      Shade((column + 0.5) / size, (row + 0.5) / size, bgra);
      out.insert(out.end(), bgra, bgra + 4);
    }
  int maskRow = (size + 31) / 32 * 4;
  for (int row = size - 1; row >= 0; row--)
    for (int byte = 0; byte < maskRow; byte++)
    {
      uint8_t bits = 0;
      for (int bit = 0; bit < 8; bit++)
      {
        int column = byte * 8 + bit;
        uint8_t bgra[4] = {0, 0, 0, 0};
        if (column < size)
          Shade((column + 0.5) / size, (row + 0.5) / size, bgra);
        if (!bgra[3])
          bits |= 0x80 >> bit;
      }
      out.push_back(bits);
    }
  return out;
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    fprintf(stderr, "usage: makeicon <file.ico>\n");
    return 2;
  }
  const int sizes[] = {32, 16};
  std::vector<TBytes> images;
  for (int size : sizes)
    images.push_back(Image(size));
  TBytes out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 2);
  unsigned offset = 6 + 16 * 2;
  for (int i = 0; i < 2; i++)
  {
    out.push_back((uint8_t)sizes[i]);
    out.push_back((uint8_t)sizes[i]);
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, (unsigned)images[i].size());
    Put32(out, offset);
    offset += (unsigned)images[i].size();
  }
  for (const TBytes& image : images)
    out.insert(out.end(), image.begin(), image.end());
  FILE* file = fopen(argv[1], "wb");
  if (!file || fwrite(out.data(), 1, out.size(), file) != out.size() || fclose(file) != 0)
  {
    fprintf(stderr, "makeicon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
