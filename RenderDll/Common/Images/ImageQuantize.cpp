// Median-cut quantizing over a 5-6-5 histogram. The work storage is module
// state, so one quantization runs at a time; it lives only for one call.
#include <algorithm>
#include <cstring>

#include "RenderDll/Common/Images/ImageProcess.h"
#include "RenderDll/Common/Package/HostServices.h"

namespace
{
constexpr int kCells = 1 << 16;
constexpr int kMaxColours = 256;
constexpr int kAxisTop[3] = {31, 63, 31};
constexpr const char* kTag = "txImgQuantize";

// Bounds are inclusive: mBounds[axis][0] lower, [axis][1] upper.
struct SQuantBox
{
  uint8_t mBounds[3][2];
  uint32_t mnVolume;
  uint32_t mnPopulation;  // sum of the counters inside
  uint32_t mnCells;       // non-zero counters inside
};

enum EQuantState
{
  eQuantIdle,
  eQuantHistogram,
  eQuantIndexMap,
};

struct SQuantWork
{
  // One counter per cell, later reused as the cell-to-index byte map.
  uint16_t* mpHistogram = nullptr;
  SQuantBox* mpBoxes = nullptr;
  uint8_t* mpOrder = nullptr;  // box numbers by population, largest first
  int mnBoxes = 0;
  int mnState = eQuantIdle;
};

SQuantWork gQuant;

int Cell(int a0, int a1, int a2)
{
  return a2 << 11 | a1 << 5 | a0;
}

int PixelCell(const uint8_t* p)
{
  return Cell(p[0] >> 3, p[1] >> 2, p[2] >> 3);
}

void* QuantAlloc(size_t size, const char* tag)
{
  void* block = HostAlloc(size, tag);
  TASSERT(block);
  return block;
}

void txQuantRelease()
{
  HostFree(gQuant.mpHistogram);
  HostFree(gQuant.mpBoxes);
  HostFree(gQuant.mpOrder);
  gQuant = SQuantWork();
}

void txQuantStart()
{
  txQuantRelease();
  gQuant.mpHistogram = (uint16_t*)QuantAlloc(kCells * sizeof(uint16_t), kTag);
  memset(gQuant.mpHistogram, 0, kCells * sizeof(uint16_t));
  gQuant.mnState = eQuantHistogram;
}

void txQuantHistogram(const uint8_t* pixels, int count)
{
  if (gQuant.mnState != eQuantHistogram)
    return;
  for (int i = 0; i < count; i++, pixels += 4)
  {
    uint16_t& counter = gQuant.mpHistogram[PixelCell(pixels)];
    if (counter != 0xFFFF)
      counter++;
  }
}

// Calls visit(cell, a0, a1, a2) for every cell inside the bounds.
template <class TVisit>
void ForEachCell(const uint8_t (&b)[3][2], TVisit&& visit)
{
  for (int a2 = b[2][0]; a2 <= b[2][1]; a2++)
    for (int a1 = b[1][0]; a1 <= b[1][1]; a1++)
      for (int a0 = b[0][0]; a0 <= b[0][1]; a0++)
        visit(Cell(a0, a1, a2), a0, a1, a2);
}

bool PlaneEmpty(const SQuantBox& box, int axis, int value)
{
  uint8_t b[3][2];
  memcpy(b, box.mBounds, sizeof(b));
  b[axis][0] = b[axis][1] = (uint8_t)value;
  for (int a2 = b[2][0]; a2 <= b[2][1]; a2++)
    for (int a1 = b[1][0]; a1 <= b[1][1]; a1++)
      for (int a0 = b[0][0]; a0 <= b[0][1]; a0++)
        if (gQuant.mpHistogram[Cell(a0, a1, a2)] != 0)
          return false;
  return true;
}

// Moves one face inward past planes of zero counters. A box keeps at least
// one plane, so a box of an empty histogram stays a box. True when it moved.
bool ShrinkFace(SQuantBox& box, int axis, int face)
{
  uint8_t& bound = box.mBounds[axis][face];
  const int step = face == 0 ? 1 : -1;
  bool moved = false;
  while (box.mBounds[axis][0] < box.mBounds[axis][1] && PlaneEmpty(box, axis, bound))
  {
    bound = (uint8_t)(bound + step);
    moved = true;
  }
  return moved;
}

void SetVolume(SQuantBox& box)
{
  const uint32_t d0 = box.mBounds[0][1] - box.mBounds[0][0];
  const uint32_t d1 = box.mBounds[1][1] - box.mBounds[1][0];
  const uint32_t d2 = box.mBounds[2][1] - box.mBounds[2][0];
  box.mnVolume = 598 * d0 * d0 + 587 * d1 * d1 + 228 * d2 * d2;
}

void CountBox(SQuantBox& box)
{
  box.mnPopulation = box.mnCells = 0;
  ForEachCell(box.mBounds, [&](int cell, int, int, int) {
    box.mnPopulation += gQuant.mpHistogram[cell];
    box.mnCells += gQuant.mpHistogram[cell] != 0;
  });
}

// The box to split: the most cells while fewer than half the colours are
// made, then the largest volume; the lowest number on ties. -1 when none
// reaches 2.
int PickBox(int wanted)
{
  const bool byCells = gQuant.mnBoxes < wanted / 2;
  int best = -1;
  uint32_t bestValue = 1;
  for (int i = 0; i < gQuant.mnBoxes; i++)
  {
    const SQuantBox& box = gQuant.mpBoxes[i];
    const uint32_t value = byCells ? box.mnCells : box.mnVolume;
    if (value > bestValue)
    {
      best = i;
      bestValue = value;
    }
  }
  return best;
}

// The longest weighted axis; axis 1 before axis 0 before axis 2 on ties.
int SplitAxis(const SQuantBox& box)
{
  const uint32_t length[3] = {346u * (box.mBounds[0][1] - box.mBounds[0][0]),
                              242u * (box.mBounds[1][1] - box.mBounds[1][0]),
                              214u * (box.mBounds[2][1] - box.mBounds[2][0])};
  int axis = 1;
  if (length[0] > length[axis])
    axis = 0;
  if (length[2] > length[axis])
    axis = 2;
  return axis;
}

void SplitBox(int index)
{
  SQuantBox& old = gQuant.mpBoxes[index];
  SQuantBox& made = gQuant.mpBoxes[gQuant.mnBoxes++];
  const int axis = SplitAxis(old);
  made = old;
  const int middle = (old.mBounds[axis][0] + old.mBounds[axis][1]) / 2;
  old.mBounds[axis][1] = (uint8_t)middle;
  made.mBounds[axis][0] = (uint8_t)(middle + 1);
  ShrinkFace(old, axis, 1);
  ShrinkFace(made, axis, 0);
  // When the old box's face moved, the parent's non-empty plane went to the
  // new box, whose face is therefore tight already.
  for (int other = 0; other < 3; other++)
  {
    if (other == axis)
      continue;
    for (int face = 0; face < 2; face++)
      if (!ShrinkFace(old, other, face))
        ShrinkFace(made, other, face);
  }
  CountBox(made);
  old.mnPopulation -= made.mnPopulation;
  old.mnCells -= made.mnCells;
  SetVolume(old);
  SetVolume(made);
}

void txQuantMedianCut(int wanted)
{
  if (gQuant.mnState != eQuantHistogram)
    return;
  gQuant.mpBoxes = (SQuantBox*)QuantAlloc(sizeof(SQuantBox) * wanted, kTag);
  gQuant.mpOrder = (uint8_t*)QuantAlloc(wanted, kTag);
  SQuantBox& first = gQuant.mpBoxes[0];
  for (int axis = 0; axis < 3; axis++)
  {
    first.mBounds[axis][0] = 0;
    first.mBounds[axis][1] = (uint8_t)kAxisTop[axis];
  }
  for (int axis = 0; axis < 3; axis++)
    for (int face = 0; face < 2; face++)
      ShrinkFace(first, axis, face);
  SetVolume(first);
  CountBox(first);
  gQuant.mnBoxes = 1;
  while (gQuant.mnBoxes < wanted)
  {
    const int index = PickBox(wanted);
    if (index < 0)
      break;
    SplitBox(index);
  }
}

// The mean colour of a box, each axis scaled back to bytes and rounded the
// way the cells' centres are. Sums are 64 bits: a large image overflows 32.
void BoxColour(const SQuantBox& box, uint8_t* entry)
{
  const uint64_t p = box.mnPopulation;
  if (p == 0)
  {
    static const uint8_t kEmpty[4] = {0, 0, 0, 255};
    memcpy(entry, kEmpty, 4);
    return;
  }
  uint64_t sum[3] = {0, 0, 0};
  ForEachCell(box.mBounds, [&](int cell, int a0, int a1, int a2) {
    const uint64_t n = gQuant.mpHistogram[cell];
    sum[0] += n * a0;
    sum[1] += n * a1;
    sum[2] += n * a2;
  });
  entry[0] = (uint8_t)((8 * sum[0] + 8 * (p / 2)) / p);
  entry[1] = (uint8_t)((4 * sum[1] + 4 * (p / 2)) / p);
  entry[2] = (uint8_t)((8 * sum[2] + 8 * (p / 2)) / p);
}

void MakePalette(uint8_t* palette, int wanted)
{
  const int boxes = gQuant.mnBoxes;
  for (int i = 0; i < boxes; i++)
    gQuant.mpOrder[i] = (uint8_t)i;
  // Equal populations keep their box order.
  std::stable_sort(gQuant.mpOrder, gQuant.mpOrder + boxes, [](uint8_t a, uint8_t b) {
    return gQuant.mpBoxes[a].mnPopulation > gQuant.mpBoxes[b].mnPopulation;
  });
  for (int k = 0; k < boxes; k++)
    BoxColour(gQuant.mpBoxes[gQuant.mpOrder[k]], palette + k * 4);
  memset(palette + boxes * 4, 0, (size_t)(wanted - boxes) * 4);
}

uint8_t* IndexMap()
{
  return reinterpret_cast<uint8_t*>(gQuant.mpHistogram);
}

void txQuantMap(const uint8_t* pixels, int count, uint8_t* indices)
{
  if (gQuant.mnState == eQuantIdle)
    return;
  uint8_t* map = IndexMap();
  if (gQuant.mnState == eQuantHistogram)
  {
    // Only the box bounds are read from here on, so the counters may be
    // overwritten.
    for (int k = 0; k < gQuant.mnBoxes; k++)
      ForEachCell(gQuant.mpBoxes[gQuant.mpOrder[k]].mBounds,
                  [&](int cell, int, int, int) { map[cell] = (uint8_t)k; });
    gQuant.mnState = eQuantIndexMap;
  }
  for (int i = 0; i < count; i++, pixels += 4)
    indices[i] = map[PixelCell(pixels)];
}

// Floyd-Steinberg along alternating rows. Errors are kept as 16 times their
// share and divided when applied; each error row has a spare entry at both
// ends so the row ends need no test.
class CQuantDither
{
public:
  CQuantDither(const uint8_t* palette, int width) : mpPalette(palette), mnWidth(width)
  {
    const size_t size = (size_t)(width + 2) * 3 * sizeof(int);
    mpThis = (int*)QuantAlloc(size, kTag);
    mpNext = (int*)QuantAlloc(size, kTag);
    memset(mpThis, 0, size);
  }
  ~CQuantDither()
  {
    HostFree(mpThis);
    HostFree(mpNext);
  }

  void mfRow(const uint8_t* pixels, uint8_t* indices, int length, bool leftToRight)
  {
    memset(mpNext, 0, (size_t)(mnWidth + 2) * 3 * sizeof(int));
    const int dir = leftToRight ? 1 : -1;
    int x = leftToRight ? 0 : length - 1;
    int previous[3] = {0, 0, 0};
    for (int n = 0; n < length; n++, x += dir)
      indices[x] = mfPixel(pixels + x * 4, x + 1, dir, previous);
    std::swap(mpThis, mpNext);
  }

private:
  uint8_t mfPixel(const uint8_t* pixel, int at, int dir, int (&previous)[3])
  {
    uint8_t value[3];
    for (int c = 0; c < 3; c++)
    {
      const int carried = mpThis[at * 3 + c] + 7 * previous[c];
      value[c] = (uint8_t)std::clamp(pixel[c] + carried / 16, 0, 255);
    }
    const uint8_t index = IndexMap()[PixelCell(value)];
    const uint8_t* entry = mpPalette + index * 4;
    for (int c = 0; c < 3; c++)
    {
      const int error = value[c] - entry[c];
      mpNext[(at - dir) * 3 + c] += 3 * error;
      mpNext[at * 3 + c] += 5 * error;
      mpNext[(at + dir) * 3 + c] += error;
      previous[c] = error;
    }
    return index;
  }

  const uint8_t* mpPalette;
  int mnWidth;
  int* mpThis;
  int* mpNext;
};

void txQuantDither(const uint8_t* pixels, int count, int width, uint8_t* indices, const uint8_t* palette)
{
  if (gQuant.mnState == eQuantIdle)
    return;
  if (gQuant.mnState == eQuantHistogram)
  {
    txInverseColorMap(palette, gQuant.mnBoxes, 5, 6, 5, IndexMap());
    gQuant.mnState = eQuantIndexMap;
  }
  CQuantDither dither(palette, width);
  for (int row = 0; row * (long long)width < count; row++)
  {
    const int start = row * width;
    dither.mfRow(pixels + (size_t)start * 4, indices + start, std::min(width, count - start), row % 2 == 0);
  }
}

// Releases the work storage on every way out of one quantization.
struct SQuantScope
{
  ~SQuantScope() { txQuantRelease(); }
};

template <class T>
T* CallerOrMade(T** array, size_t count, const char* tag)
{
  if (!*array)
    *array = (T*)QuantAlloc(count, tag);
  return *array;
}
}  // namespace

void txImgQuantize(const uint8_t* pixels, int count, int width, uint8_t** indices, uint8_t** palette,
                   int& colours, int dither)
{
  if (colours < 1)
  {
    colours = 0;
    return;
  }
  const int wanted = std::min(colours, kMaxColours);
  if (count < 0)
    count = 0;
  if (width < 1 || width > count)
    width = std::max(count, 1);
  SQuantScope scope;
  txQuantStart();
  txQuantHistogram(pixels, count);
  txQuantMedianCut(wanted);
  const bool made = !*palette;
  uint8_t* entries = CallerOrMade(palette, (size_t)wanted * 4, "txImgQuantize palette");
  if (made)
    for (int i = 0; i < wanted; i++)
      memcpy(entries + i * 4, "\0\0\0\xff", 4);
  MakePalette(entries, wanted);
  uint8_t* out = CallerOrMade(indices, (size_t)std::max(count, 1), "txImgQuantize indices");
  if (dither)
    txQuantDither(pixels, count, width, out, entries);
  else
    txQuantMap(pixels, count, out);
  colours = gQuant.mnBoxes;
}
