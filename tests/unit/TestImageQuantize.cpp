// Median-cut quantizing, straight and dithered mapping, and the
// nearest-colour map against brute force.
#include <algorithm>
#include <climits>
#include <cstring>
#include <set>

#include "RenderDll/Common/Images/ImageProcess.h"
#include "tests/unit/ImageTest.h"

namespace
{
using TColour = std::array<int, 3>;

class ImageQuantizeTest : public CImageTest
{
protected:
  struct SResult
  {
    TBytes mIndices;
    TBytes mPalette;  // 256 entries of 4 bytes
    int mnColours;
  };

  static SResult Quantize(const TBytes& pixels, int width, int colours, bool dither)
  {
    SResult r;
    const int count = (int)pixels.size() / 4;
    r.mIndices.assign(count ? count : 1, 0xEE);
    r.mPalette.assign(256 * 4, 0);
    for (int i = 0; i < 256; i++)
      r.mPalette[i * 4 + 3] = 255;
    uint8_t* indices = r.mIndices.data();
    uint8_t* palette = r.mPalette.data();
    r.mnColours = colours;
    txImgQuantize(pixels.data(), count, width, &indices, &palette, r.mnColours, dither);
    return r;
  }

  static TBytes Pixels(const std::vector<TColour>& colours)
  {
    TBytes out;
    for (const TColour& c : colours)
      out.insert(out.end(), {(uint8_t)c[0], (uint8_t)c[1], (uint8_t)c[2], 0x5A});
    return out;
  }

  static TColour Entry(const SResult& r, int index)
  {
    return {r.mPalette[index * 4], r.mPalette[index * 4 + 1], r.mPalette[index * 4 + 2]};
  }

  static int Distance(const TColour& a, const uint8_t* b)
  {
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
  }

  // The nearest entry by trying them all; the first on ties.
  static int Nearest(const TColour& colour, const uint8_t* palette, int count)
  {
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < count; i++)
    {
      const int d = Distance(colour, palette + i * 4);
      if (d < bestDistance)
        best = i, bestDistance = d;
    }
    return best;
  }

  static TColour CellCentre(int a0, int a1, int a2) { return {8 * a0 + 4, 4 * a1 + 2, 8 * a2 + 4}; }

  static int CellOf(const uint8_t* p) { return (p[2] >> 3) << 11 | (p[1] >> 2) << 5 | p[0] >> 3; }

  // Floyd-Steinberg in alternate directions as the renderer defines it,
  // over a brute-force nearest-to-centre map of the given palette.
  static TBytes ReferenceDither(const TBytes& pixels, int width, const uint8_t* palette, int count)
  {
    std::vector<uint8_t> map(65536);
    for (int cell = 0; cell < 65536; cell++)
      map[cell] = (uint8_t)Nearest(CellCentre(cell & 31, cell >> 5 & 63, cell >> 11), palette, count);
    const int n = (int)pixels.size() / 4;
    TBytes out(n);
    std::vector<std::array<int, 3>> carried(width), next(width);
    for (int row = 0; row * width < n; row++)
    {
      std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
      const bool forward = row % 2 == 0;
      std::array<int, 3> previous{0, 0, 0};
      for (int k = 0; k < width; k++)
      {
        const int x = forward ? k : width - 1 - k;
        if (row * width + x >= n)
          continue;
        const uint8_t* p = &pixels[((size_t)row * width + x) * 4];
        uint8_t value[3];
        for (int c = 0; c < 3; c++)
        {
          const int e = carried[x][c] + 7 * previous[c];
          value[c] = (uint8_t)std::clamp(p[c] + e / 16, 0, 255);
        }
        const int index = map[CellOf(value)];
        out[(size_t)row * width + x] = (uint8_t)index;
        const int behind = forward ? x - 1 : x + 1, ahead = forward ? x + 1 : x - 1;
        for (int c = 0; c < 3; c++)
        {
          const int err = value[c] - palette[index * 4 + c];
          if (behind >= 0 && behind < width)
            next[behind][c] += 3 * err;
          next[x][c] += 5 * err;
          if (ahead >= 0 && ahead < width)
            next[ahead][c] += err;
          previous[c] = err;
        }
      }
      carried = next;
    }
    return out;
  }
};

TEST_F(ImageQuantizeTest, TenCellsGiveTenEntriesAtTheirCentres)
{
  std::vector<TColour> colours;
  for (int i = 0; i < 10; i++)
  {
    const TColour c{i * 24 + 3, 250 - i * 20, (i * 77) % 256};
    colours.push_back(c);
    colours.push_back({c[0] ^ 1, c[1] ^ 1, c[2] ^ 2});  // the same cell
  }
  for (bool dither : {false, true})
  {
    const TBytes pixels = Pixels(colours);
    const SResult r = Quantize(pixels, 5, 256, dither);
    ASSERT_EQ(r.mnColours, 10);
    for (int i = 10; i < 256; i++)
      EXPECT_EQ(TBytes(r.mPalette.begin() + i * 4, r.mPalette.begin() + i * 4 + 4), TBytes(4, 0)) << i;
    for (size_t p = 0; p < colours.size(); p++)
    {
      const TColour& c = colours[p];
      EXPECT_EQ(Entry(r, r.mIndices[p]), CellCentre(c[0] >> 3, c[1] >> 2, c[2] >> 3)) << p;
      EXPECT_EQ(r.mPalette[r.mIndices[p] * 4 + 3], 255);
    }
  }
}

TEST_F(ImageQuantizeTest, SingleColourGivesItsCellCentre)
{
  const TBytes pixels = Pixels(std::vector<TColour>(64, TColour{77, 130, 201}));
  for (bool dither : {false, true})
  {
    const SResult r = Quantize(pixels, 8, 256, dither);
    EXPECT_EQ(r.mnColours, 1);
    EXPECT_EQ(Entry(r, 0), CellCentre(77 >> 3, 130 >> 2, 201 >> 3));
    EXPECT_EQ(r.mIndices, TBytes(64, 0));
  }
}

// Three cells, three colours, worked by hand: the first cut is on axis 1,
// the second on axis 0. Entries come by population; the two boxes of equal
// population may come in either order.
TEST_F(ImageQuantizeTest, MedianCutWorkedExample)
{
  std::vector<TColour> colours(4, TColour{0, 0, 0});
  colours.insert(colours.end(), 2, TColour{255, 0, 0});
  colours.insert(colours.end(), 2, TColour{0, 255, 0});
  const SResult r = Quantize(Pixels(colours), 4, 3, false);
  ASSERT_EQ(r.mnColours, 3);
  EXPECT_EQ(Entry(r, 0), (TColour{4, 2, 4}));
  const std::set<TColour> rest{Entry(r, 1), Entry(r, 2)};
  EXPECT_EQ(rest, (std::set<TColour>{{252, 2, 4}, {4, 254, 4}}));
  for (size_t p = 0; p < colours.size(); p++)
    EXPECT_EQ(Entry(r, r.mIndices[p]), CellCentre(colours[p][0] >> 3, colours[p][1] >> 2, 0)) << p;
}

TEST_F(ImageQuantizeTest, PaletteEntryOfAnOddPopulationRoundsDown)
{
  // One pixel in a cell: its entry is the cell's lower corner, not its centre.
  const SResult r = Quantize(Pixels({{77, 130, 201}}), 1, 4, false);
  EXPECT_EQ(r.mnColours, 1);
  EXPECT_EQ(Entry(r, 0), (TColour{72, 128, 200}));
}

// A pixel that carries no error takes the entry nearest its cell's centre,
// here not the one nearest its own colour. Worked by hand: the boxes are
// {cells 1, 5} and {cells 7, 11}, giving (88, 2, 4) for the larger and
// (28, 2, 4) for the smaller.
TEST_F(ImageQuantizeTest, DitherStartsFromTheCellCentre)
{
  std::vector<TColour> colours{{57, 0, 0}, {8, 0, 0}, {40, 0, 0}};
  colours.insert(colours.end(), 9, TColour{88, 0, 0});
  const SResult r = Quantize(Pixels(colours), (int)colours.size(), 2, true);
  ASSERT_EQ(r.mnColours, 2);
  ASSERT_EQ(Entry(r, 0), (TColour{88, 2, 4}));
  ASSERT_EQ(Entry(r, 1), (TColour{28, 2, 4}));
  EXPECT_EQ(Nearest({57, 0, 0}, r.mPalette.data(), 2), 1);
  EXPECT_EQ(r.mIndices[0], 0);
}

TEST_F(ImageQuantizeTest, DitherMatchesTheReferenceDiffusion)
{
  struct SCase
  {
    int mnWidth;
    int mnCount;
    int mnColours;
  };
  const SCase cases[] = {{16, 16 * 12, 256}, {16, 16 * 12, 7}, {9, 9 * 9 + 4, 32}, {1, 10, 3}, {50, 50, 16}};
  for (const SCase& c : cases)
  {
    SCOPED_TRACE("width " + std::to_string(c.mnWidth) + " colours " + std::to_string(c.mnColours));
    TBytes pixels = PatternBytes((size_t)c.mnCount * 4, c.mnCount + c.mnColours);
    // Smooth areas beside noise: both make errors worth carrying.
    for (int i = 0; i < c.mnCount / 2; i++)
      for (int k = 0; k < 3; k++)
        pixels[i * 4 + k] = (uint8_t)(i * (k + 1) * 3);
    const SResult r = Quantize(pixels, c.mnWidth, c.mnColours, true);
    EXPECT_EQ(TBytes(r.mIndices.begin(), r.mIndices.begin() + c.mnCount),
              ReferenceDither(pixels, c.mnWidth, r.mPalette.data(), r.mnColours));
  }
}

TEST_F(ImageQuantizeTest, StraightMappingPutsEveryPixelInTheBoxOfItsEntry)
{
  const TBytes pixels = PatternBytes(40 * 40 * 4, 77);
  const SResult r = Quantize(pixels, 40, 64, false);
  ASSERT_EQ(r.mnColours, 64);
  // Each cell belongs to one box, so pixels of one cell share an index, and
  // the entries differ from one another.
  std::vector<int> indexOfCell(65536, -1);
  for (int i = 0; i < 1600; i++)
  {
    int& known = indexOfCell[CellOf(&pixels[i * 4])];
    if (known < 0)
      known = r.mIndices[i];
    EXPECT_EQ(known, r.mIndices[i]);
  }
  std::set<TColour> entries;
  for (int i = 0; i < 64; i++)
    entries.insert(Entry(r, i));
  EXPECT_EQ(entries.size(), 64u);
}

TEST_F(ImageQuantizeTest, FourthByteHasNoInfluence)
{
  TBytes pixels = PatternBytes(30 * 20 * 4, 31);
  for (bool dither : {false, true})
  {
    const SResult before = Quantize(pixels, 30, 40, dither);
    TBytes changed = pixels;
    for (size_t i = 3; i < changed.size(); i += 4)
      changed[i] ^= 0xA5;
    const SResult after = Quantize(changed, 30, 40, dither);
    EXPECT_EQ(before.mIndices, after.mIndices);
    EXPECT_EQ(before.mPalette, after.mPalette);
  }
}

// Mended: colours outside 1 to 256 overran the box list or the palette.
TEST_F(ImageQuantizeTest, ColoursOutsideTheRange)
{
  const TBytes pixels = PatternBytes(32 * 32 * 4, 8);
  for (int wanted : {0, -4})
  {
    SResult r = Quantize(pixels, 32, wanted, false);
    EXPECT_EQ(r.mnColours, 0);
    EXPECT_EQ(r.mIndices, TBytes(1024, 0xEE));
  }
  uint8_t* indices = nullptr;
  uint8_t* palette = nullptr;
  int colours = 1000;
  txImgQuantize(pixels.data(), 1024, 32, &indices, &palette, colours, 0);
  EXPECT_EQ(colours, 256);
  ASSERT_NE(mHost.mMemory.mfFind(palette), nullptr);
  EXPECT_EQ(mHost.mMemory.mfFind(palette)->mnSize, 256u * 4);
  EXPECT_EQ(mHost.mMemory.mfFind(palette)->mTag, "txImgQuantize palette");
  EXPECT_EQ(mHost.mMemory.mfFind(indices)->mnSize, 1024u);
  HostFree(indices);
  HostFree(palette);
}

TEST_F(ImageQuantizeTest, MadePaletteStartsOpaqueAndUnusedEntriesAreClear)
{
  const TBytes pixels = Pixels({{10, 20, 30}, {10, 20, 30}, {200, 100, 50}, {200, 100, 50}});
  uint8_t* indices = nullptr;
  uint8_t* palette = nullptr;
  int colours = 4;
  txImgQuantize(pixels.data(), 4, 2, &indices, &palette, colours, 1);
  ASSERT_EQ(colours, 2);
  EXPECT_EQ(palette[3], 255);
  EXPECT_EQ(palette[7], 255);
  EXPECT_EQ(TBytes(palette + 8, palette + 16), TBytes(8, 0));
  HostFree(indices);
  HostFree(palette);
}

TEST_F(ImageQuantizeTest, EmptyImageGivesOneOpaqueBlackEntry)
{
  const SResult r = Quantize(TBytes{}, 1, 16, false);
  EXPECT_EQ(r.mnColours, 1);
  EXPECT_EQ(TBytes(r.mPalette.begin(), r.mPalette.begin() + 4), (TBytes{0, 0, 0, 255}));
}

// Mended: the weighted sums of a box overflowed 32 bits. 512 cells of 34000
// pixels each, all at the top of axis 0, in one box.
TEST_F(ImageQuantizeTest, LargeImageSumsDoNotOverflow)
{
  const int perCell = 34000;
  TBytes pixels((size_t)512 * perCell * 4);
  uint8_t* p = pixels.data();
  for (int a2 = 24; a2 < 32; a2++)
    for (int a1 = 0; a1 < 64; a1++)
      for (int i = 0; i < perCell; i++, p += 4)
      {
        p[0] = 255;
        p[1] = (uint8_t)(a1 << 2);
        p[2] = (uint8_t)(a2 << 3);
        p[3] = 0;
      }
  const SResult r = Quantize(pixels, 4096, 1, false);
  ASSERT_EQ(r.mnColours, 1);
  // Means 31, 31.5 and 27.5 cells, scaled and rounded as the centres are.
  EXPECT_EQ(Entry(r, 0), (TColour{252, 128, 224}));
}

// Ties go to the lower index, including exact duplicates and colours placed
// symmetrically about cell centres. Clustered palettes leave far cells with
// large distances; thin slabs between nearly equal colours win cells on
// every other row only.
TEST_F(ImageQuantizeTest, InverseColourMapMatchesBruteForce)
{
  enum EPalette
  {
    eRandom,
    eTies,
    eClustered,
    eSlabs,
  };
  struct SCase
  {
    int mnBits[3];
    int mnCount;
    uint32_t mnSeed;
    EPalette mKind;
  };
  const SCase cases[] = {{{5, 6, 5}, 1, 1, eRandom},    {{5, 6, 5}, 2, 2, eTies},       {{5, 6, 5}, 17, 3, eRandom},
                         {{5, 6, 5}, 64, 4, eTies},     {{5, 6, 5}, 256, 5, eRandom},   {{5, 6, 5}, 128, 6, eTies},
                         {{5, 6, 5}, 120, 7, eClustered}, {{5, 6, 5}, 90, 8, eSlabs},   {{4, 4, 4}, 100, 9, eTies},
                         {{2, 3, 1}, 9, 10, eTies},     {{8, 1, 2}, 40, 11, eSlabs}};
  for (const SCase& c : cases)
  {
    SCOPED_TRACE("count " + std::to_string(c.mnCount) + " seed " + std::to_string(c.mnSeed));
    TBytes palette = PatternBytes((size_t)c.mnCount * 4, c.mnSeed);
    if (c.mKind == eTies)
    {
      // Pairs at equal distances either side of a cell centre on axis 0, and
      // repeats of earlier entries.
      const int width = 256 >> c.mnBits[0];
      for (int i = 0; i + 1 < c.mnCount; i += 4)
      {
        const int centre = (palette[i * 4] / width) * width + width / 2;
        palette[i * 4] = (uint8_t)std::max(0, centre - 3);
        palette[(i + 1) * 4] = (uint8_t)std::min(255, centre + 3);
        palette[(i + 1) * 4 + 1] = palette[i * 4 + 1];
        palette[(i + 1) * 4 + 2] = palette[i * 4 + 2];
        if (i + 3 < c.mnCount)
          memcpy(&palette[(i + 3) * 4], &palette[i * 4], 4);
      }
    }
    if (c.mKind == eClustered)
      for (uint8_t& b : palette)
        b &= 0x1F;
    if (c.mKind == eSlabs)
      // Runs of three colours one step apart along the diagonal of axes 0
      // and 1: the middle one wins a slab thinner than a cell.
      for (int i = 0; i < c.mnCount; i++)
      {
        const int base = i - i % 3, step = i % 3;
        palette[i * 4] = (uint8_t)std::min(255, palette[base * 4] % 250 + step);
        palette[i * 4 + 1] = (uint8_t)std::min(255, palette[base * 4 + 1] % 250 + step);
        palette[i * 4 + 2] = palette[base * 4 + 2];
      }
    const int cells = 1 << (c.mnBits[0] + c.mnBits[1] + c.mnBits[2]);
    TBytes map(cells, 0xEE);
    txInverseColorMap(palette.data(), c.mnCount, c.mnBits[0], c.mnBits[1], c.mnBits[2], map.data());
    int wrong = 0;
    for (int cell = 0; cell < cells; cell++)
    {
      int a[3] = {cell & ((1 << c.mnBits[0]) - 1), cell >> c.mnBits[0] & ((1 << c.mnBits[1]) - 1),
                  cell >> (c.mnBits[0] + c.mnBits[1])};
      TColour centre;
      for (int k = 0; k < 3; k++)
      {
        const int width = 256 >> c.mnBits[k];
        centre[k] = a[k] * width + width / 2;
      }
      wrong += map[cell] != Nearest(centre, palette.data(), c.mnCount);
    }
    EXPECT_EQ(wrong, 0);
  }
}
}  // namespace
