// Sparks: the pool and its limit, the cooling, the rules of a few emitters
// and sparks followed step by step, and a seeded picture that every run and
// platform draws alike.
#include <gtest/gtest.h>

#include "TexProcTest.h"

namespace
{
const char* const kSmall = "USize = 16\nVSize = 16\n";

uint32_t Fnv(const uint8_t* bytes, size_t size)
{
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; i++)
    h = (h ^ bytes[i]) * 16777619u;
  return h;
}
}  // namespace

// Without LimitSparks the pool holds four records: of six emitters the last
// two go, and four live emitters leave no room for a spark.
TEST_F(CTexProcTest, SparksPoolKeepsFourWithoutALimit)
{
  std::string block = kSmall;
  for (int i = 0; i < 6; i++)
    block += "Spark 'Blaze' { X = " + std::to_string(i) + "\nHeat = 200 }\n";
  block += "Spark 'Bonfire' { X = 1 }\n";
  CSparksProcedure* s = mfDeclare<CSparksProcedure>("Sparks::Fire", block);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(mHost.mLog.mfContains("Unknown Spark name 'Bonfire' (Ignoring)"));
  EXPECT_EQ(s->mnLimitSparks, 4);
  ASSERT_EQ(s->mnLive, 4);
  EXPECT_EQ(s->mPool.Num(), 4);
  EXPECT_EQ(s->mPool[3].mnX, 3);
  s->mSource = mfTexture("Fire", 16, 16, [](int, int) { return 0; });
  for (int i = 0; i < 20; i++)
    s->mfFrame(0);
  EXPECT_EQ(s->mnLive, 4);
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(s->mPool[i].mnKind, 4);
}

// Cooling through the fade table: uniform pictures by Heat, one hot cell
// without and with rising.
TEST_F(CTexProcTest, SparksCoolingByHeatAndRising)
{
  struct SCase
  {
    int mnHeat, mnValue, mnWant;
  } const cases[] = {{239, 100, 100}, {255, 100, 101}, {255, 255, 255}, {0, 100, 85}, {0, 10, 0}};
  for (const SCase& c : cases)
  {
    CTexProcedure::mfClearAll();
    CSparksProcedure* s =
        mfDeclare<CSparksProcedure>("Sparks::Cool", std::string(kSmall) + "Heat = " + std::to_string(c.mnHeat) + "\n");
    s->mSource = mfTexture("Cool", 16, 16, [&](int, int) { return c.mnValue; });
    s->mfFrame(0);
    for (uint8_t v : mPixels)
      ASSERT_EQ(v, c.mnWant) << "Heat " << c.mnHeat << " value " << c.mnValue;
  }
  for (bool rising : {false, true})
  {
    CTexProcedure::mfClearAll();
    CSparksProcedure* s = mfDeclare<CSparksProcedure>(
        "Sparks::Hot", std::string(kSmall) + "Heat = 239\n" + (rising ? "Rising\n" : ""));
    s->mSource = mfTexture("Hot", 16, 16, [](int x, int y) { return x == 5 && y == 5 ? 200 : 0; });
    s->mfFrame(0);
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++)
      {
        const bool warm = rising ? ((y == 4 && x >= 4 && x <= 6) || (y == 3 && x == 5))
                                 : ((y == 5 && x >= 4 && x <= 6) || (y == 4 && x == 5));
        EXPECT_EQ(mPixels[y * 16 + x], warm ? 50 : 0) << x << ", " << y << (rising ? " rising" : "");
      }
  }
}

// A cone spark lives 49 steps, its b climbing by 3 up to 123; a dying
// record's place goes to the last live one, which runs only in the next
// step; a kind-33 spark whose heat wraps lives on.
TEST_F(CTexProcTest, SparksThrownRulesStepByStep)
{
  CSparksProcedure* s =
      mfDeclare<CSparksProcedure>("Sparks::Rules", std::string(kSmall) + "LimitSparks = 8\nHeat = 255\n");
  s->mSource = mfTexture("Rules", 16, 16, [](int, int) { return 0; });
  s->mnLive = 2;
  s->mPool[0] = SSpark{34, 90, 3, 3, 0, 0, 50, 0};
  s->mPool[1] = SSpark{2, 0, 8, 8, 0, 0, 0, 1};  // a pulse counting its own runs
  std::vector<int> bs;
  while (s->mPool[0].mnKind == 34 && bs.size() < 100)
  {
    bs.push_back(s->mPool[0].mnB);
    s->mfFrame(0);
  }
  ASSERT_EQ(bs.size(), 50u);  // 49 draws, and the step it dies in
  EXPECT_EQ(bs[1], 3);
  EXPECT_EQ(bs[41], 123);
  EXPECT_EQ(bs[48], 123);
  ASSERT_EQ(s->mnLive, 1);
  EXPECT_EQ(s->mPool[0].mnKind, 2);
  EXPECT_EQ(s->mPool[0].mnHeat, 49);  // moved into the dead cone's place in step 50, not run there
  s->mPool[0] = SSpark{33, 3, 8, 8, 0, 0, 0, 10};
  s->mfFrame(0);
  ASSERT_EQ(s->mnLive, 1);
  EXPECT_EQ(s->mPool[0].mnHeat, 249);
}

// Declared positions outside a small texture come inside it; a fountain's
// sparks rise no further than a cone's.
TEST_F(CTexProcTest, SparksPositionsWrapAndFountainsStop)
{
  CSparksProcedure* s = mfDeclare<CSparksProcedure>(
      "Sparks::Fount", std::string(kSmall) + "LimitSparks = 8\nSpark 'Stars' { X = 200\nY = 37\nA = 90 }\n");
  EXPECT_EQ(s->mPool[0].mnX, 200 & 15);
  EXPECT_EQ(s->mPool[0].mnY, 37 & 15);
  s->mSource = mfTexture("Fount", 16, 16, [](int, int) { return 0; });
  s->mPool[1] = SSpark{42, 255, 4, 4, 0, 100, 0, 1};
  s->mnLive = 2;
  for (int i = 0; i < 30 && s->mnLive == 2; i++)
  {
    s->mfFrame(0);
    ASSERT_LE(s->mPool[1].mnB, 124);
  }
  EXPECT_GE(s->mPool[1].mnB, 122);
  EXPECT_EQ(mPixels[(37 & 15) * 16 + (200 & 15)], 90);  // a dark star shows its own heat
}

// The same seed gives the same picture: the shared generator is the only
// source of chance, and its table is the same on every platform.
TEST_F(CTexProcTest, SparksSeededPictureIsStable)
{
  const std::string block = std::string("USize = 32\nVSize = 32\nLimitSparks = 256\nHeat = 230\nRising\n") +
                            "Spark 'Blaze' { X = 16\nY = 28\nHeat = 250\nC = 4\nD = 3 }\n"
                            "Spark 'Cone' { X = 8\nY = 30\nHeat = 220 }\n"
                            "Spark 'Sparkle' { X = 20\nY = 20\nHeat = 255\nA = 1\nB = 1 }\n"
                            "Spark 'LineLightning' { X = 2\nY = 2\nHeat = 240\nA = 20\nB = 9\nD = 100 }\n"
                            "Spark 'Wheel' { X = 16\nY = 16\nHeat = 200\nA = 3\nB = 40\nC = 5\nD = 7 }\n";
  uint32_t hashes[2];
  for (uint32_t& hash : hashes)
  {
    CTexProcedure::mfClearAll();
    TexProcSeedRandom(1234);
    CSparksProcedure* s = mfDeclare<CSparksProcedure>("Sparks::Seeded", block);
    s->mSource = mfTexture("Seeded", 32, 32, [](int, int) { return 0; });
    for (int i = 0; i < 40; i++)
      s->mfFrame(0);
    hash = Fnv(mPixels.data(), mPixels.size());
    int hot = 0;
    for (uint8_t v : mPixels)
      hot += v > 100;
    EXPECT_GT(hot, 10);
    EXPECT_GT(s->mnLive, 5);  // the emitters threw sparks
  }
  EXPECT_EQ(hashes[0], hashes[1]);
  // Native and Windows builds must agree on this picture byte for byte.
  EXPECT_EQ(hashes[0], 1498873734u);
}
