// Water's drop sources: their declaration and what each writes into the
// height field every step.
#include <cmath>
#include <cstdlib>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Parser/Script.h"
#include "RenderDll/Common/ProcTextures/TexProcWater.h"
#include "Shared/Util/Text.h"

namespace
{
// Indexed by EWaterDropType, so both lists must keep the same order: mfCompileDrop stores the
// index of the matching name as the drop's type.
const char* const kDropNames[eWD_Count] = {
    "FixedDepth",   "PhaseSpot",    "ShallowSpot",    "HalfAmpl",     "RandomMover",  "FixedRandomSpot",
    "Whirly",       "HorizontalLine", "VerticalLine", "DiagonalLine1", "DiagonalLine2", "HorizontalOsc",
    "VerticalOsc",  "DiagonalOsc1", "DiagonalOsc2",   "RainDrops",    "AreaClamp",    "LeakyTap",
    "DrippyTap"};

// The values index kNames in mfCompileDrop, which holds empty strings at the unused 6 and at
// Radius.
enum EDropKw { eDK_X = 1, eDK_Y, eDK_Size, eDK_SizeX, eDK_SizeY, eDK_Radius = 7, eDK_Depth, eDK_Speed, eDK_Phase };

const SScrKeyword kDropKeywords[] = {{eDK_X, "X"},         {eDK_Y, "Y"},         {eDK_Size, "Size"},
                                     {eDK_SizeX, "SizeX"}, {eDK_SizeY, "SizeY"}, {eDK_Radius, "Radius"},
                                     {eDK_Depth, "Depth"}, {eDK_Speed, "Speed"}, {eDK_Phase, "Phase"},
                                     {0, nullptr}};

// 8.8 fixed point: the integer part's low byte, then the fraction.
uint16_t Fixed88(float v)
{
  // 1.5 gives 1 and 128, so 384. Truncating toward zero leaves a negative value a negative
  // fraction, and the sum is then the value modulo 256: -1.5 gives 65280 - 128 = 65152, which is
  // -384 in 16 bits.
  const double whole = std::trunc(double(v));
  const int fraction = int((double(v) - whole) * 256.0);
  return uint16_t(((int(whole) & 255) << 8) + fraction);
}

// The phase advanced by the speed; the sine index it reaches.
int PhaseStep(SWaterDrop& drop)
{
  // The 16-bit sum wraps, so the index stays in 0..255 and the sine repeats without a seam. At
  // speed 384 the phase goes 0, 384, 768 and the index 0, 1, 3.
  drop.mnPhase = uint16_t(drop.mnPhase + drop.mnSpeed);
  return drop.mnPhase >> 8;
}
}  // namespace

bool CWaterProcedure::mfCompileDrop(const char* type, char* block, const char* effector)
{
  char full[2 * kTexProcNameSize + 8];
  mfGetName(full, sizeof full);
  int kind = -1;
  for (int i = 0; i < eWD_Count && kind < 0; i++)
    if (TextEqualNoCase(type, kDropNames[i]))
      kind = i;
  if (kind < 0)
  {
    HostLog(eLogWarning, "unknown Drop type (%s) in Procedure '%s' for Effector '%s'\n", type, full, effector);
    return false;
  }
  if (mnDrops >= kWaterMaxDrops)
  {
    HostLog(eLogWarning, "too many Drops (%d) in Procedure '%s' for Effector '%s' (skipping)\n", kWaterMaxDrops, full,
            effector);
    return false;
  }
  // Built apart and appended only after the whole block is read. Fields the block doesn't name
  // stay 0.
  SWaterDrop drop{};
  drop.meType = kind;
  static const char* const kNames[] = {"", "X", "Y", "Size", "SizeX", "SizeY", "", "", "Depth", "Speed", "Phase"};
  char *name, *data;
  int keyword;
  while ((keyword = ScrNextStatement(&block, kDropKeywords, &name, &data)) > 0)
  {
    const char* arg = EfArg(name, data);
    // Radius is accepted but has no effect, with or without an argument.
    if (keyword == eDK_Radius)
      continue;
    if (!arg)
    {
      HostLog(eLogWarning, "missing %s Drop argument in Procedure '%s' for Effector '%s'\n", kNames[keyword], full,
              effector);
      continue;
    }
    const int value = atoi(arg);
    switch (keyword)
    {
      // Halved because a cell is two texels wide and a drop row covers two half-rows: X 100 is
      // column 50.
      case eDK_X: drop.mnX = uint8_t(value / 2); break;
      case eDK_Y: drop.mnY = uint8_t(value / 2); break;
      case eDK_Size: drop.mnSizeX = drop.mnSizeY = uint8_t(value); break;
      case eDK_SizeX: drop.mnSizeX = uint8_t(value); break;
      case eDK_SizeY: drop.mnSizeY = uint8_t(value); break;
      case eDK_Depth: drop.mnDepth = uint8_t(value); break;
      case eDK_Speed: drop.mnSpeed = Fixed88(ScrGetFloat(arg)); break;
      case eDK_Phase: drop.mnPhase = Fixed88(ScrGetFloat(arg)); break;
    }
  }
  mDrops[mnDrops++] = drop;
  return true;
}

namespace
{
// Writes one value into both half-rows of a cell, or a pair.
struct SDropWriter
{
  CWaterProcedure& mWater;
  void Both(int x, int y, int value) const { Pair(x, y, value, value); }
  void Pair(int x, int y, int even, int odd) const
  {
    // The casts keep the low byte, so callers may pass wider sums or negated depths.
    mWater.mfCell(x, y, 0) = uint8_t(even);
    mWater.mfCell(x, y, 1) = uint8_t(odd);
  }
  // Cells (x + k * dx, y + k * dy) for k = 0..count - 1.
  void Line(int x, int y, int dx, int dy, int count, int value) const
  {
    for (int k = 0; k < count; k++)
      Both(x + k * dx, y + k * dy, value);
  }
};

// The line drops and their oscillating forms: the direction and the number
// of cells, from the drop's sizes.
bool LineShape(const SWaterDrop& drop, int* dx, int* dy, int* count)
{
  // Sizes are in texels, cells are half that, and the extra one keeps a line of size 0 visible:
  // SizeX 10 gives 6 cells.
  const int sx = drop.mnSizeX / 2 + 1, sy = drop.mnSizeY / 2 + 1;
  switch (drop.meType)
  {
    case eWD_HorizontalLine:
    case eWD_HorizontalOsc: *dx = 1, *dy = 0, *count = sx; return true;
    case eWD_VerticalLine:
    case eWD_VerticalOsc: *dx = 0, *dy = 1, *count = sy; return true;
    case eWD_DiagonalLine1: *dx = -1, *dy = 1, *count = sx; return true;
    // One cell longer than the other diagonals: SizeX 10 gives 7. All the diagonals take their
    // length from SizeX alone.
    case eWD_DiagonalOsc1: *dx = -1, *dy = 1, *count = sx + 1; return true;
    case eWD_DiagonalLine2:
    case eWD_DiagonalOsc2: *dx = 1, *dy = 1, *count = sx; return true;
    default: return false;
  }
}

bool Oscillates(int type)
{
  // Relies on the four oscillating types standing together in the enum.
  return type >= eWD_HorizontalOsc && type <= eWD_DiagonalOsc2;
}

void Tap(SWaterDrop& drop, const SDropWriter& write, bool drippy)
{
  // The phase serves as a timer here. It is at or below the speed just after the 16-bit sum wraps,
  // or when it started from 0. From 100 at speed 16384 it goes 16484, 32868, 49252, 100, and only
  // the last of these writes.
  drop.mnPhase = uint16_t(drop.mnPhase + drop.mnSpeed);
  if (drop.mnPhase > drop.mnSpeed)
    return;
  // Opposite values modulo 256 in the two half-rows: depth 40 writes 40 and 216.
  write.Pair(drop.mnX, drop.mnY, drop.mnDepth, uint8_t(-drop.mnDepth));
  // A random restart makes the wait for the next drip irregular, where the leaky tap keeps an even
  // beat.
  if (drippy)
    drop.mnPhase = uint16_t(TexProcNextRand());
}

void ApplyDrop(SWaterDrop& drop, const SDropWriter& write)
{
  const int x = drop.mnX, y = drop.mnY, depth = drop.mnDepth;
  int dx, dy, count;
  if (LineShape(drop, &dx, &dy, &count))
  {
    // Only an oscillating line advances its phase; a fixed one writes its depth and leaves the
    // phase alone.
    write.Line(x, y, dx, dy, count, Oscillates(drop.meType) ? gTexProcSinTab[PhaseStep(drop)] : depth);
    return;
  }
  switch (drop.meType)
  {
    case eWD_FixedDepth: write.Both(x, y, depth); break;
    case eWD_PhaseSpot: write.Both(x, y, gTexProcSinTab[PhaseStep(drop)]); break;
    // Squeezes the sine's 0..255 into 64..191, half the swing around the middle.
    case eWD_ShallowSpot: write.Both(x, y, gTexProcSinTab[PhaseStep(drop)] / 2 + 64); break;
    case eWD_HalfAmpl:
    {
      // Flattens the lower half of the wave: 60 becomes 128, while 200 stays.
      const int v = gTexProcSinTab[PhaseStep(drop)];
      write.Both(x, y, v > 128 ? v : 128);
      break;
    }
    case eWD_RandomMover:
    {
      // Whole cells only: speed 2.5 is stored as 640 and gives step 2, and a speed from 0 up to 1
      // leaves the mover in place.
      const int step = drop.mnSpeed >> 8;
      // The difference of two draws from 0..3 lies in -3..3 and favours 0, so step 2 moves the
      // drop at most 6 cells along each axis. The new position is kept in the drop and the next
      // step starts from it.
      const int r1 = int(TexProcNextRand() & 3), r2 = int(TexProcNextRand() & 3);
      const int r3 = int(TexProcNextRand() & 3), r4 = int(TexProcNextRand() & 3);
      drop.mnX = uint8_t(drop.mnX + (r2 - r1) * step);
      drop.mnY = uint8_t(drop.mnY + (r4 - r3) * step);
      write.Pair(drop.mnX, drop.mnY, depth, uint8_t(-depth));
      break;
    }
    case eWD_FixedRandomSpot:
    {
      // Drawn before the call because the order in which arguments are evaluated is not fixed; two
      // draws inside the call could swap the half-rows.
      const uint8_t even = uint8_t(TexProcNextRand());
      write.Pair(x, y, even, uint8_t(TexProcNextRand()));
      break;
    }
    case eWD_Whirly:
    {
      const int a = PhaseStep(drop);
      // The tables hold 0..255, so the offset runs from 0 to the full size and (x, y) is the
      // corner of the ellipse's box, not its centre. These sizes count cells: SizeX 20 at table
      // value 128 gives 10.
      write.Both(x + gTexProcCosTab[a] * drop.mnSizeX / 255, y + gTexProcSinTab[a] * drop.mnSizeY / 255, depth);
      break;
    }
    case eWD_RainDrops:
    {
      // Rain falls only when the low four bits are all 0, one value in sixteen.
      if (TexProcNextRand() & 15)
        break;
      const uint32_t r2 = TexProcNextRand(), r3 = TexProcNextRand();
      // The scaled offset stays below the size: SizeX 10 with 255 gives 2550 >> 8 = 9.
      write.Pair(x + ((drop.mnSizeX * int(r3 & 255)) >> 8), y + ((drop.mnSizeY * int(r2 & 255)) >> 8), depth,
                 uint8_t(-depth));
      break;
    }
    case eWD_AreaClamp:
      // Halved without the extra cell the lines get, so a size below 2 writes nothing; 10 by 6
      // fills 5 cells in 3 rows.
      for (int j = 0; j < drop.mnSizeY / 2; j++)
        write.Line(x, y + j, 1, 0, drop.mnSizeX / 2, depth);
      break;
    case eWD_LeakyTap: Tap(drop, write, false); break;
    case eWD_DrippyTap: Tap(drop, write, true); break;
  }
}
}  // namespace

void CWaterProcedure::mfApplyDrops()
{
  const SDropWriter write{*this};
  // List order matters: a later drop overwrites an earlier one in the same cell, and the random
  // types draw from one shared generator in turn.
  for (int i = 0; i < mnDrops; i++)
    ApplyDrop(mDrops[i], write);
}
