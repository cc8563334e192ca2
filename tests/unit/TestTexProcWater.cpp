// Water procedures: the wave and its slopes against values worked out by
// hand, refraction of a known picture, the phong highlight, the drops, the
// schedule and the uploads.
#include <gtest/gtest.h>

#include <cstring>

#include "TexProcTest.h"

namespace
{
// Half-row `r`, cell `c` of a water field.
int Cell(const CWaterProcedure* w, int r, int c)
{
  return w->mpField[r * (w->mnUSize / 2) + c];
}

const char* const kOneDrop = "USize = 16\nVSize = 16\nWaveAmplitude = 32\n"
                             "Drop 'FixedDepth' { X = 6\nY = 4\nDepth = 255 }\n";
}  // namespace

// One drop at cell 3 of drop row 2 (half-rows 4 and 5), two steps: the odd
// half-rows move first, then the even ones; every other cell stays 128.
TEST_F(CTexProcTest, WaterDropSpreadsAsWorkedByHand)
{
  CWaterProcedure* w = mfDeclare<CWaterProcedure>("Water::Pool", kOneDrop);
  ASSERT_NE(w, nullptr);
  w->mfFrame(0);
  w->mfFrame(0);
  struct SExpect
  {
    int mnRow, mnCell, mnValue;
  } const expected[] = {{2, 2, 159}, {2, 3, 191}, {2, 4, 159}, {3, 2, 191}, {3, 3, 191}, {4, 2, 191},
                        {4, 3, 159}, {4, 4, 223}, {5, 2, 191}, {5, 3, 255}, {6, 2, 159}, {6, 3, 223},
                        {6, 4, 191}};
  for (int r = 0; r < 16; r++)
    for (int c = 0; c < 8; c++)
    {
      int want = 128;
      for (const SExpect& e : expected)
        if (e.mnRow == r && e.mnCell == c)
          want = e.mnValue;
      EXPECT_EQ(Cell(w, r, c), want) << "half-row " << r << " cell " << c;
    }
}

// After one step the slopes of the texel rows next to the drop shift each
// texel of a picture whose index is its column by a worked-out amount.
TEST_F(CTexProcTest, WaterRefractsTheTextureBeneath)
{
  CWaterProcedure* w = mfDeclare<CWaterProcedure>("Water::Pool", kOneDrop);
  w->mSource = mfTexture("Pool", 16, 16, [](int x, int) { return x; });
  w->mfFrame(0);
  // Rows 2 and 4 from the averaged slope, row 3 from the slope below it.
  const int shiftedEven[16] = {0, 1, 2, 3, 8, 12, 10, 7, 5, 2, 7, 11, 12, 13, 14, 15};
  const int shiftedOdd[16] = {0, 1, 2, 3, 12, 4, 14, 7, 1, 10, 3, 11, 12, 13, 14, 15};
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++)
    {
      const int want = (y == 2 || y == 4) ? shiftedEven[x] : (y == 3 ? shiftedOdd[x] : x);
      EXPECT_EQ(w->mpOutput[y * 16 + x], want) << "texel " << x << ", " << y;
    }
  // Frames that only render see the same slopes and give the same picture.
  std::vector<uint8_t> once(w->mpOutput, w->mpOutput + 256);
  w->mfFrame(1);
  w->mfFrame(1);
  EXPECT_EQ(std::vector<uint8_t>(w->mpOutput, w->mpOutput + 256), once);
}

// Still water stays still whatever the amplitude, and textures with a side
// below 8 never change.
TEST_F(CTexProcTest, WaterStillFieldAndTinyTextures)
{
  CWaterProcedure* w = mfDeclare<CWaterProcedure>("Water::Still", "USize = 16\nVSize = 16\nWaveAmplitude = 255\n");
  w->mSource = mfTexture("Still", 16, 16, [](int x, int y) { return x * 16 + y; });
  for (int i = 0; i < 5; i++)
    w->mfFrame(0);
  EXPECT_EQ(std::memcmp(w->mpOutput, mPixels.data(), 256), 0);
  CWaterProcedure* tiny = mfDeclare<CWaterProcedure>("Water::Tiny", kOneDrop);
  tiny->mnUSize = 4;
  tiny->mnVSize = 64;
  tiny->mfPostLoad();
  tiny->mfFrame(0);
  for (int i = 0; i < 2 * 64; i++)
    ASSERT_EQ(tiny->mpField[i], 128) << i;  // not even the drop lands
}

// The light table peaks where twice the surface angle meets light plus
// angle; a slope of that size lights its texel the most.
TEST_F(CTexProcTest, PhongHighlightSitsWhereTheSlopeFacesTheLight)
{
  CWaterPhongProcedure* p = mfDeclare<CWaterPhongProcedure>(
      "WaterPhong::Lit", "USize = 16\nVSize = 16\nWaveAmplitude = 255\nBumpMapLight = 170\nBumpMapAngle = 170\n"
                         "PhongRange = 200\nPhongSize = 40\n");
  ASSERT_NE(p, nullptr);
  // At index 414 the surface angle is exactly 2 pi / 3: the cosine is 1
  // (256 - 100 = 156) and the spot adds 2 x 40.
  EXPECT_EQ(p->mTable[414], 236);
  EXPECT_EQ(p->mTable[512], 135);  // flat water: cos(pi / 6) x 156
  for (int i = 0; i < kWaterTableSize; i++)
  {
    if (i != 414)
    {
      EXPECT_LT(p->mTable[i], 236) << i;
    }
  }
  // A dip of 49 one cell right of cell 3 in half-row 6: texel (7, 5) gets
  // the slope -98, table index 414.
  p->mSource = mfTexture("Lit", 16, 16, [](int, int) { return 10; });
  p->mpField[6 * 8 + 4] = 128 - 49;
  p->mfFrame(0);
  std::vector<uint32_t> out(256);
  p->mfFillPixels(out.data());
  int brightest = 0;
  for (int i = 1; i < 256; i++)
    if ((out[i] & 255) > (out[brightest] & 255))
      brightest = i;
  EXPECT_EQ(brightest, 5 * 16 + 7);
  EXPECT_EQ(out[brightest], 0xfff6f6f6u);  // grey 10 + 236 in each colour, alpha kept
}

// Drop sources as declared: positions halved and wrapped into the field,
// taps dripping when their phase wraps, unknown types and overflow refused.
TEST_F(CTexProcTest, WaterDropsAndTheirDeclarations)
{
  CWaterProcedure* w = mfDeclare<CWaterProcedure>(
      "Water::Drops", "USize = 256\nVSize = 256\nDrop 'FixedDepth' { X = 300\nY = 10\nDepth = 200\nRadius = 5 }\n"
                      "Drop 'LeakyTap' { X = 2\nY = 2\nDepth = 250\nSpeed = 16 }\n"
                      "Drop 'Puddle' { X = 1 }\nDrop 'FixedDepth' { X }\n");
  ASSERT_EQ(w->mnDrops, 3);
  EXPECT_EQ(w->mDrops[0].mnX, 150);
  EXPECT_EQ(w->mDrops[1].mnSpeed, 4096);
  EXPECT_TRUE(mHost.mLog.mfContains("unknown Drop type (Puddle) in Procedure 'Water::Drops' for Effector 'Procedures'"));
  EXPECT_TRUE(mHost.mLog.mfContains("missing X Drop argument in Procedure 'Water::Drops' for Effector 'Procedures'"));
  w->mfApplyDrops();
  EXPECT_EQ(w->mfCell(22, 5, 0), 200);  // cell 150 masked to the 128-cell field
  EXPECT_EQ(w->mfCell(22, 5, 1), 200);
  std::vector<int> drips;
  w->mDrops[1].mnPhase = 0;
  for (int step = 1; step <= 33; step++)
  {
    w->mfCell(1, 1, 0) = 128;
    w->mfApplyDrops();
    if (w->mfCell(1, 1, 0) == 250)
      drips.push_back(step);
  }
  EXPECT_EQ(drips, (std::vector<int>{1, 16, 17, 32, 33}));
  std::string many = "USize = 16\nVSize = 16\n";
  for (int i = 0; i < kWaterMaxDrops + 1; i++)
    many += "Drop 'FixedDepth' { X = 1 }\n";
  CWaterProcedure* full = mfDeclare<CWaterProcedure>("Water::Many", many);
  EXPECT_EQ(full->mnDrops, kWaterMaxDrops);
  EXPECT_TRUE(mHost.mLog.mfContains("too many Drops (256) in Procedure 'Water::Many'"));
}

// Steps follow the frame rate; a clock that goes back restarts it.
TEST_F(CTexProcTest, ScheduleRunsAtMostOneStepPerUpdate)
{
  CWaterProcedure* w = mfDeclare<CWaterProcedure>("Water::Clock", "USize = 16\nVSize = 16\nFrameRate = 0\n");
  EXPECT_EQ(w->mfFrameRate, 15.0f);
  w->mfUpdate(1.0, false);
  EXPECT_EQ(w->mnFrame, 1);
  // The second of lost time is dropped but for one interval, which the next
  // update spends at once.
  w->mfUpdate(1.001, false);
  EXPECT_EQ(w->mnFrame, 2);
  for (int i = 2; i <= 66; i++)
    w->mfUpdate(1.0 + i * 0.001, false);
  EXPECT_EQ(w->mnFrame, 2);  // 65 ms more: not yet a fifteenth of a second
  w->mfUpdate(1.068, false);
  EXPECT_EQ(w->mnFrame, 3);
  w->mfUpdate(2.0, false);
  w->mfUpdate(1.5, false);
  w->mfUpdate(1.55, false);
  EXPECT_EQ(w->mnFrame, 4);  // going back owes nothing and starts the count again
  EXPECT_EQ(w->mdLastTime, 1.55);
  w->mfUpdate(1.7, false);
  EXPECT_EQ(w->mnFrame, 5);
}

// The slot's binding uploads only when the picture changed, through the
// palette; a texture of another size is only bound.
TEST_F(CTexProcTest, UploadsOnlyChangedPictures)
{
  CWaterProcedure* w = mfDeclare<CWaterProcedure>("Water::Up", kOneDrop);
  STexture* tex = mfTexture("Up", 16, 16, [](int x, int) { return x; });
  auto uploads = [&] { return mpRender->mfCallsOf("mfUpdateTexture2").size(); };
  w->mfSetTexture(tex, 1.0f);
  ASSERT_EQ(uploads(), 1u);
  EXPECT_EQ(mpRender->mLastPixels.size(), 16u * 16 * 4);
  EXPECT_EQ(mpRender->mLastPixels[4 * (2 * 16 + 5)], 12);  // refracted index 12 through the grey palette
  w->mfSetTexture(tex, 1.0f);
  EXPECT_EQ(uploads(), 1u);
  w->mfSetTexture(tex, 1.001f);  // the carried interval: a step
  EXPECT_EQ(uploads(), 2u);
  w->mfSetTexture(tex, 1.002f);  // the clock moved, no step ran
  EXPECT_EQ(uploads(), 2u);
  w->mfSetTexture(tex, 1.2f);
  EXPECT_EQ(uploads(), 3u);
  STexture* other = mfTexture("Other", 32, 16, [](int, int) { return 0; });
  const size_t binds = mpRender->mfCallsOf("mfBindTexture").size();
  w->mfSetTexture(other, 2.0f);
  EXPECT_EQ(uploads(), 3u);
  EXPECT_EQ(mpRender->mfCallsOf("mfBindTexture").size(), binds + 1);
  EXPECT_TRUE(mHost.mLog.mfContains("Procedure 'Water::Up' can't draw into texture 'Other'"));
}
