// What every emitter and thrown spark does in a step, and the lightning
// line. Byte fields wrap; every computed position is masked into the image.
#include "RenderDll/Common/ProcTextures/TexProcSparks.h"

namespace
{
// Moves the live spark records on by one step. mfRunRules walks the pool and sends declared
// emitters to Emitter, which draws heat or throws new records through mfSpawn, and the rest to
// Thrown, whose false answer makes mfDie drop the record. What the bytes a to d mean depends on
// the kind, so the emitter case that throws a spark must fill what that kind's rule reads. Chance
// comes from one shared generator, so adding, dropping or reordering a draw changes the pictures
// drawn after it. mfLine draws the jagged bolts of the lightning and sphere emitters.
uint32_t R()
{
  return TexProcNextRand();
}

int r()
{
  return int(TexProcNextRand() & 255);
}

int Signed(uint8_t v)
{
  return int8_t(v);
}

// One draw: a step towards the sign of `s` with the chance |s| / 128.
uint8_t Drift(uint8_t pos, int s, int mask)
{
  // The draw is taken even for s = 0, so a move uses up one random number whatever the speed. At s
  // = 64, q from 0 to 63 moves it: half the time.
  const int q = int(TexProcNextRand() & 127);
  if (s < 0 && q < -s)
    return uint8_t((pos - 1) & mask);
  if (s >= 0 && q < s)
    return uint8_t((pos + 1) & mask);
  return pos;
}

struct SRules
{
  CSparksProcedure& mP;

  uint8_t MaskX(int x) const { return uint8_t(x & mP.mnUMask); }
  uint8_t MaskY(int y) const { return uint8_t(y & mP.mnVMask); }
  void Put(int x, int y, int heat) const { mP.mfCell(x, y) = uint8_t(heat); }
  void DriftBoth(SSpark& s, int sx, int sy) const
  {
    s.mnX = Drift(s.mnX, sx, mP.mnUMask);
    s.mnY = Drift(s.mnY, sy, mP.mnVMask);
  }
  void Wander7(SSpark& s) const
  {
    const int x1 = int(R() & 7);
    s.mnX = MaskX(s.mnX + x1 - int(R() & 7));
    const int y1 = int(R() & 7);
    s.mnY = MaskY(s.mnY + y1 - int(R() & 7));
  }
  void CoinWander(SSpark& s) const
  {
    if (R() & 1)
      s.mnX = MaskX(s.mnX + int(R() & 15) - 7);
    if (R() & 1)
      s.mnY = MaskY(s.mnY + int(R() & 15) - 7);
  }
  // A spark thrown at the emitter's place plus up to 31 cells.
  SSpark& SpawnNear(int kind, const SSpark& e) const
  {
    const uint8_t x = MaskX(e.mnX + int(R() & 31));
    const uint8_t y = MaskY(e.mnY + int(R() & 31));
    // mfSpawn sets only the kind and leaves the slot's old bytes; it does not grow the pool, so e
    // stays a valid reference. Callers ask mfRoom first.
    SSpark& s = mP.mfSpawn(kind);
    s.mnX = x, s.mnY = y;
    return s;
  }
  // A spark thrown within the emitter's c scaled by two draws.
  SSpark& SpawnLocal(int kind, const SSpark& e) const
  {
    const uint8_t x = MaskX(e.mnX + ((e.mnC * r()) >> 8));
    const uint8_t y = MaskY(e.mnY + ((r() * e.mnC) >> 8));
    SSpark& s = mP.mfSpawn(kind);
    s.mnX = x, s.mnY = y;
    return s;
  }
  SSpark& SpawnHere(int kind, const SSpark& e) const
  {
    SSpark& s = mP.mfSpawn(kind);
    s.mnHeat = e.mnHeat, s.mnX = e.mnX, s.mnY = e.mnY;
    return s;
  }

  void Cylinder(SSpark& e, bool frontOnly) const
  {
    // The sine table runs from 0 to 254 around 127, so the cell sweeps right from X across a width
    // of about b. The entry 64 further on, a quarter turn, serves as the cosine that sets the
    // brightness.
    const int lift = gTexProcSinTab[(e.mnA + 64) & 255] + e.mnHeat;
    if (!frontOnly || ((e.mnA + 64) & 255) < 128)
      Put(e.mnX + ((gTexProcSinTab[e.mnA] * e.mnB) >> 8), e.mnY, lift > 255 ? 255 : lift);
    e.mnA = uint8_t(e.mnA + e.mnD);
  }

  void Lightning(SSpark& e, int h1) const
  {
    if (!e.mnHeat)
      return;
    // c counts the steps a bolt still shows. At 0, a draw of at least d picks the next count,
    // which & 5 limits to 0, 1, 4 or 5, and drawing begins a step later.
    if (e.mnC > 0)
    {
      e.mnC--;
      mP.mfLine(e.mnX, e.mnY, e.mnA, e.mnB, e.mnHeat, h1);
    }
    else if (r() >= e.mnD)
      e.mnC = uint8_t((r() + 1) & 5);
  }

  void Sphere(SSpark& e) const
  {
    if (r() < e.mnD)
      return;
    const int t = r();
    const int dx = ((gTexProcSinTab[t] * e.mnC) >> 8) - (e.mnC >> 1);
    const int dy = ((gTexProcSinTab[(t + 64) & 255] * e.mnC) >> 8) - (e.mnC >> 1);
    // mfLine takes lengths with the sign in the low bit, odd for negative: -6 becomes 7 and 7
    // becomes 6, so a length may be off by one.
    const int a = dx < 0 ? ((-dx) | 1) : (dx & ~1);
    const int b = dy < 0 ? ((-dy) | 1) : (dy & ~1);
    mP.mfLine(e.mnX, e.mnY, a & 255, b & 255, e.mnHeat, e.mnHeat >> 2);
  }

  // Emitters: kinds 0..28.
  void Emitter(SSpark& e) const
  {
    switch (e.mnKind)
    {
      case 0: Put(e.mnX, e.mnY, r()); break;
      case 1:
      {
        const uint32_t r1 = R(), r2 = R();
        const int ox = int32_t(uint32_t(e.mnA) * r1) >> 8;
        const int oy = int32_t(uint32_t(e.mnB) * r2) >> 8;
        Put(e.mnX + ox, e.mnY + oy, e.mnHeat);
        break;
      }
      case 2: Put(e.mnX, e.mnY, e.mnHeat); e.mnHeat = uint8_t(e.mnHeat + e.mnD); break;
      case 3:
        if (e.mnHeat > e.mnC)
          Put(e.mnX, e.mnY, e.mnHeat);
        e.mnHeat = uint8_t(e.mnHeat + e.mnD);
        // A sum below d means the byte wrapped: 250 + 10 gives 4, and the heat restarts at a
        // random value.
        if (e.mnHeat < e.mnD)
          e.mnHeat = uint8_t(r());
        break;
      case 4:
        // mfRoom is asked before the draw, so a full pool uses up no random number here; kinds 16
        // and 27 ask the other way round.
        if (mP.mfRoom() && r() < 128)
        {
          const uint8_t a = uint8_t(r()), b = uint8_t(r());
          SSpark& s = SpawnHere(32, e);
          s.mnA = a, s.mnB = b, s.mnC = e.mnC, s.mnD = e.mnD;
        }
        break;
      case 5:
        if (mP.mfRoom() && r() < 128)
        {
          const uint8_t a = uint8_t(int(R() & 127) - 63);
          SSpark& s = SpawnHere(33, e);
          s.mnA = a, s.mnB = uint8_t(-127), s.mnD = 2;
        }
        break;
      case 6:
        if (mP.mfRoom() && r() < 64)
        {
          const uint8_t a = uint8_t(int(R() & 127) - 63);
          SSpark& s = SpawnHere(34, e);
          s.mnA = a, s.mnB = 0, s.mnC = 50;
        }
        break;
      case 7:
      case 8:
        if (mP.mfRoom() && r() < 64)
        {
          const uint8_t a = uint8_t(e.mnKind == 7 ? int(R() & 63) - 63 : int(R() & 63) + 128);
          SSpark& s = SpawnHere(34, e);
          s.mnA = a, s.mnB = uint8_t(-29), s.mnC = e.mnC;
        }
        break;
      case 9:
      case 12: Cylinder(e, false); break;
      case 10: Cylinder(e, true); break;
      case 11:
        Put(e.mnX + ((gTexProcSinTab[e.mnA] * e.mnHeat) >> 8), e.mnY + ((gTexProcSinTab[e.mnB] * e.mnHeat) >> 8),
            gTexProcSinTab32[(e.mnA + 64) & 255]);
        e.mnA = uint8_t(e.mnA + e.mnC);
        e.mnB = uint8_t(e.mnB + e.mnD);
        break;
      case 13:
      case 14:
        if (mP.mfRoom() && r() < 64)
        {
          SSpark& s = SpawnHere(e.mnKind == 13 ? 33 : 42, e);
          s.mnA = e.mnA, s.mnB = e.mnB, s.mnD = e.mnD;
        }
        break;
      case 15:
        if (mP.mfRoom())
        {
          SSpark& s = SpawnNear(39, e);
          s.mnHeat = e.mnHeat, s.mnA = 0, s.mnB = e.mnA, s.mnC = e.mnB, s.mnD = e.mnD;
          e.mnA = uint8_t(e.mnA + e.mnC);
        }
        Wander7(e);
        break;
      case 16:
      case 27:
        if (r() < 20 && mP.mfRoom())
        {
          SSpark& s = SpawnNear(e.mnKind == 16 ? 38 : 43, e);
          s.mnHeat = e.mnHeat;
          s.mnA = uint8_t(r());
          if (e.mnKind == 16)
            s.mnB = uint8_t(r()), s.mnC = e.mnC;
          else
            s.mnC = e.mnC, s.mnD = uint8_t(r());
        }
        CoinWander(e);
        break;
      case 17:
      case 18:
        if (mP.mfRoom() && (e.mnKind == 18 || r() < 128))
        {
          SSpark& s = e.mnKind == 17 ? SpawnLocal(35, e) : SpawnNear(35, e);
          // Kind 35 keeps its brightness in c and loses 3 a step: from 255 it is drawn 21 times,
          // the last at 192.
          s.mnA = uint8_t(r() - 127), s.mnB = uint8_t(-127), s.mnC = 255;
        }
        if (e.mnKind == 18)
          CoinWander(e);
        break;
      case 19:
        if (mP.mfRoom())
        {
          SSpark& s = SpawnNear(36, e);
          s.mnA = uint8_t(int(R() & 31) - 15), s.mnB = uint8_t(-127), s.mnC = 0;
        }
        CoinWander(e);
        break;
      case 20:
      case 21:
        if (mP.mfRoom())
        {
          SSpark& s = e.mnKind == 20 ? SpawnNear(37, e) : SpawnLocal(37, e);
          s.mnA = e.mnA, s.mnB = e.mnB, s.mnC = e.mnD;
        }
        if (e.mnKind == 20)
          Wander7(e);
        break;
      // Puts back the pixel that mfStars saved in b, so that cooling blurs the image without the
      // star's own brightness.
      case 22: Put(e.mnX, e.mnY, e.mnB); break;
      case 23: Lightning(e, e.mnHeat); break;
      case 24: Lightning(e, e.mnHeat >> 3); break;
      case 25: Sphere(e); break;
      case 26:
        if (mP.mfRoom())
        {
          SSpark& s = SpawnHere(39, e);
          s.mnA = 0, s.mnB = e.mnA, s.mnC = e.mnB, s.mnD = e.mnD;
          e.mnA = uint8_t(e.mnA + e.mnC);
        }
        break;
      case 28:
        if (mP.mfRoom())
        {
          SSpark& s = SpawnHere(40, e);
          s.mnA = e.mnA, s.mnB = e.mnB, s.mnC = e.mnC, s.mnD = 2;
          e.mnA = uint8_t(e.mnA + e.mnD);
        }
        break;
      default: break;
    }
  }

  // A spark that moves on: drawn at its cell, then drifted.
  void Draw(SSpark& s, int heat, int sx, int sy) const
  {
    Put(s.mnX, s.mnY, heat);
    DriftBoth(s, sx, sy);
  }

  // Thrown sparks: false when the spark dies.
  bool Thrown(SSpark& s) const
  {
    switch (s.mnKind)
    {
      case 32:
      {
        const int old = s.mnHeat;
        s.mnHeat = uint8_t(old - 5);
        // The old value is tested because the byte may already have wrapped: 12 is drawn as 7 and
        // 2, then the spark dies.
        if (old < 5)
          return false;
        Draw(s, s.mnHeat, Signed(s.mnA), Signed(s.mnB));
        return true;
      }
      case 33:
      case 42:
      {
        // Kind 33 dies at d or less, so a survivor can lose d again without wrapping: 100 with d =
        // 30 shows 70 and 40, then ends at 10.
        s.mnHeat = uint8_t(s.mnHeat - s.mnD);
        if (s.mnHeat <= (s.mnKind == 33 ? s.mnD : 50))
          return false;
        Draw(s, s.mnHeat, Signed(s.mnA), Signed(s.mnB));
        // Fountain sparks rise only as far as cone sparks do.
        if (s.mnKind == 42 && (mP.mnFrame & 1) && s.mnB < 122)
          s.mnB = uint8_t(s.mnB + 3);
        return true;
      }
      case 34:
        if (--s.mnC == 0)
          return false;
        Draw(s, s.mnHeat, Signed(s.mnA), Signed(s.mnB));
        if (s.mnB < 122)
          s.mnB = uint8_t(s.mnB + 3);
        return true;
      case 35:
        s.mnC = uint8_t(s.mnC - 3);
        if (s.mnC < 191)
          return false;
        Put(s.mnX, s.mnY, s.mnC);
        s.mnX = Drift(s.mnX, Signed(s.mnA), mP.mnUMask);
        s.mnY = MaskY(s.mnY - 2);
        return true;
      case 36:
      case 37:
        s.mnC = uint8_t(s.mnC + 4);
        if (s.mnC >= 250)
          return false;
        Put(s.mnX, s.mnY, s.mnC);
        s.mnX = Drift(s.mnX, Signed(s.mnA), mP.mnUMask);
        if (s.mnKind == 36)
          s.mnY = MaskY(s.mnY - 2);
        else
          s.mnY = Drift(s.mnY, Signed(s.mnB), mP.mnVMask);
        return true;
      default: return Counted(s);
    }
  }

  // The thrown sparks that live c steps.
  bool Counted(SSpark& s) const
  {
    // A kind with no rule stays in the pool, neither drawn nor moved.
    if (s.mnKind < 38 || s.mnKind > 43 || s.mnKind == 41)
      return true;
    if (s.mnC == 0)
      return false;
    s.mnC--;
    Put(s.mnX, s.mnY, s.mnHeat);
    switch (s.mnKind)
    {
      case 38: DriftBoth(s, Signed(s.mnA), Signed(s.mnB)); break;
      case 39:
      {
        const int theta = s.mnB;
        // b and a form one 16-bit angle with b as the high byte, so d = 16 turns the heading by
        // one table entry a step. The heading used below is the one before the turn.
        const uint16_t v = uint16_t(s.mnA + 256 * s.mnB + 16 * s.mnD);
        s.mnA = uint8_t(v & 255), s.mnB = uint8_t(v >> 8);
        DriftBoth(s, gTexProcSinTab[theta] - 127, gTexProcSinTab[(theta + 64) & 255] - 127);
        break;
      }
      case 40:
      {
        const int sx = gTexProcSinTab[(s.mnA + 64) & 255] - 128;
        s.mnA = uint8_t(s.mnA + s.mnD);
        DriftBoth(s, sx, Signed(s.mnB));
        break;
      }
      case 43:
      {
        s.mnA = uint8_t(s.mnA + 7);
        // The low seven bits fold into a ramp from 0 to 63 and back, so the heading swings over a
        // quarter turn from d: 70 becomes 57.
        int t = s.mnA & 127;
        if (t > 63)
          t = 127 - t;
        t += s.mnD;
        DriftBoth(s, gTexProcSinTab[t & 255] - 127, gTexProcSinTab[(t + 64) & 255] - 127);
        break;
      }
    }
    return true;
  }
};
}  // namespace

void CSparksProcedure::mfRunRules()
{
  const SRules rules{*this};
  // mnLive is read afresh each round: records thrown during the pass are appended and can get
  // their first step in it.
  for (int i = 0; i < mnLive; i++)
  {
    SSpark& s = mPool[i];
    if (s.mnKind < kSparkEmitterKinds)
      rules.Emitter(s);
    else if (!rules.Thrown(s))
      mfDie(i);
  }
}

void CSparksProcedure::mfLine(int x, int y, int a, int b, int h0, int h1)
{
  // Turns the line round to start at its far end. Flipping the low bits reverses both signs, and
  // swapping the heats keeps each at its own end: x = 50 with a = 9, b = 2 restarts at x = 41 with
  // a = 8.
  if (((b & 1) && 2 * b >= a) || ((a & 1) && 2 * b < a))
  {
    x = uint8_t(x + ((a & 1) ? -a : a));
    y = uint8_t(y + ((b & 1) ? -b : b));
    a ^= 1;
    b ^= 1;
    const int h = h0;
    h0 = h1;
    h1 = h;
  }
  // The | 1 keeps n at 1 or more for the divisions below; lengths are bytes, so n is at most 255
  // and fits jitter.
  const int n = (a > b ? a : b) | 1;
  int jitter[256];
  int sum = 0;
  for (int k = 0; k < n; k++)
    sum += jitter[k] = int(TexProcNextRand() & 255);
  const int sx = (a & 1) ? -1 : 1, sy = (b & 1) ? -1 : 1;
  const int dx = sx * a, dy = sy * b;
  int32_t v = int32_t(h0) << 23;
  // Heat is fixed point with 23 fraction bits. From 200 to 50 over n = 5, v drops by 30 a cell and
  // the cells get 170, 140, 110, 80 and 50.
  const int32_t slope = int32_t((int64_t(h1 - h0) << 23) / n);
  if (a >= b)
  {
    int m = y * 64;
    // Positions are in 1/64 of a cell. inc takes the jitter's mean back out, so the path wanders
    // yet ends near dy.
    const int inc = (dy * 64 - sum) / n;
    for (int k = 0; k < a; k++)
    {
      m += jitter[k] + inc;
      v += slope;
      mfCell(x, m >> 6) = uint8_t(v >> 23);
      x += sx;
    }
  }
  else
  {
    int m = x * 64;
    const int inc = (dx * 64 - sum) / n;
    for (int k = 0; k < b; k++)
    {
      m += jitter[k] + inc;
      v += slope;
      mfCell(m >> 6, y) = uint8_t(v >> 23);
      y += sy;
    }
  }
}
