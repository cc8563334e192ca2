// Direct 2D drawing and reading the frame back.
#include <cstring>

#include "GLRendererTest.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Lumex_dll/GLFrame.h"

namespace
{
using TLines = std::vector<std::string>;

// The cached state starts as the 2D word, so a flag value that asks for the 2D state produces no
// state calls. The 128 by 64 size makes the texture coordinates exact fractions, and id 7 is what
// the bind calls show.
class CGLDrawTest : public CGLRendererTest
{
protected:
  STexture mTexture{};

  void SetUp() override
  {
    CGLRendererTest::SetUp();
    mpGL->mnCurState = kState2D;
    mTexture.mnWidth = 128;
    mTexture.mnHeight = 64;
    mTexture.mnGLId = 7;
  }
};

// The 2D state writes no depth: a depth clear opens depth writes around
// itself and leaves the cached state as it was.
TEST_F(CGLDrawTest, ClearScreenByFlags)
{
  // Indexed by the flags: bit 1 clears colour (0x4000), bit 2 clears depth (0x100), and 3 joins
  // both into one glClear with 0x4100. Flags 0 still set the clear colour but clear nothing.
  const TLines kClears[] = {{},
                            {"glClear (0x4000)"},
                            {"glDepthMask (1)", "glClear (0x100)", "glDepthMask (0)"},
                            {"glDepthMask (1)", "glClear (0x4100)", "glDepthMask (0)"}};
  for (int flags = 0; flags < 4; flags++)
  {
    mpGL->mfClearScreen(0.25f, 0.5f, 0.75f, 1.0f, flags);
    TLines expected = {"glClearColor (0.25, 0.5, 0.75, 1)"};
    expected.insert(expected.end(), kClears[flags].begin(), kClears[flags].end());
    EXPECT_EQ(mfTakeCalls(), expected) << flags;
  }
  EXPECT_EQ(mpGL->mnCurState, kState2D);
  // Only the cached word is changed, which is what the clear consults to decide whether it must
  // open depth writes.
  mpGL->mnCurState = kStateDepthWrite;
  mpGL->mfClearScreen(0.25f, 0.5f, 0.75f, 1.0f, 2);
  EXPECT_EQ(mfTakeCalls(), (TLines{"glClearColor (0.25, 0.5, 0.75, 1)", "glClear (0x100)"}))
      << "with depth writes on nothing more is needed";
}

TEST_F(CGLDrawTest, PointsAndLineStrips)
{
  const float points[] = {1, 2, 3, 4.5f, 5, 6};
  const float color[] = {1, 0.5f, 0.25f, 1};
  // Flag 1 keeps the 2D state, so no state call comes before the colour.
  mpGL->mfDrawPoints(points, 2, color, 1);
  EXPECT_EQ(mfTakeCalls(), (TLines{"glColor4f (1, 0.5, 0.25, 1)", "glBegin (0x0)", "glVertex3f (1, 2, 3)",
                                   "glVertex3f (4.5, 5, 6)", "glEnd ()"}));
  // Any other value is a state word drawn without the depth test: 0x22 is
  // ONE, ONE.
  mpGL->mfDrawLineStrip(points, 2, color, 0x22);
  EXPECT_EQ(mfTakeCalls(), (TLines{"glEnable (0xbe2)", "glBlendFunc (0x1, 0x1)", "glColor4f (1, 0.5, 0.25, 1)",
                                   "glBegin (0x3)", "glVertex3f (1, 2, 3)", "glVertex3f (4.5, 5, 6)", "glEnd ()"}));
  // The cached word is the given 0x22 with 0x10000 added, the bit that turns the depth test off.
  EXPECT_EQ(mpGL->mnCurState, 0x10022);
}

// The corners run from the upper left through the upper right: position (10, 20) and size 100 x 50
// put the far corner at (110, 70). The closing unbind belongs to the drawing, so it is expected
// even when the caller bound the texture.
const TLines kWholePicture = {"glBegin (0x7)",          "glTexCoord2i (0, 0)", "glVertex2i (10, 20)",
                              "glTexCoord2i (1, 0)",    "glVertex2i (110, 20)", "glTexCoord2i (1, 1)",
                              "glVertex2i (110, 70)",   "glTexCoord2i (0, 1)", "glVertex2i (10, 70)",
                              "glEnd ()",               "glBindTexture (0xde1, 0x0)"};

TEST_F(CGLDrawTest, PicturesBindDrawAndUnbind)
{
  EXPECT_EQ(mpGL->mfDrawPicForTex(&mTexture, 10, 20, 100, 50, 1), 1);
  TLines expected = {"glBindTexture (0xde1, 0x7)"};
  expected.insert(expected.end(), kWholePicture.begin(), kWholePicture.end());
  EXPECT_EQ(mfTakeCalls(), expected);
  // The cached binding must follow the unbind; a stale pointer would misstate what GL has bound.
  EXPECT_EQ(mpGL->mpCurTexture[0], nullptr);

  // With the texture the caller bound.
  EXPECT_EQ(mpGL->mfDrawPicForTex(10, 20, 100, 50, 1), 1);
  EXPECT_EQ(mfTakeCalls(), kWholePicture);
}

// The quad of source texels 16..80 across a 128-texel width (s 0.125 to
// 0.625), t from t0 to t1, at (10, 20) size 100 x 50.
TLines PartialQuad(const std::string& t0, const std::string& t1)
{
  return {"glBegin (0x7)",
          "glTexCoord2f (0.125, " + t0 + ")",
          "glVertex2i (10, 20)",
          "glTexCoord2f (0.625, " + t0 + ")",
          "glVertex2i (110, 20)",
          "glTexCoord2f (0.625, " + t1 + ")",
          "glVertex2i (110, 70)",
          "glTexCoord2f (0.125, " + t1 + ")",
          "glVertex2i (10, 70)",
          "glEnd ()",
          "glBindTexture (0xde1, 0x0)"};
}

// The bottom coordinate is the source row plus the height, over the texture's 64 rows: (32 + 32) /
// 64 = 1, and with a negative height (32 + 64) / 64 = 1.5. Flag 0 turns blending off and flag 1
// keeps the 2D state, both in white whatever colour is passed. Flag 3 uses the given colour and
// sets white again afterwards.
TEST_F(CGLDrawTest, PartialPictures)
{
  const int dst[] = {10, 20, 100, 50};
  const float color[] = {0.5f, 0.5f, 0.5f, 0.5f};
  const struct
  {
    int mnFlags;
    int mSrc[4];
    TLines mState;
    const char* mszColor;
    const char* mszT1;
    TLines mAfter;
  } kCases[] = {
      {0, {16, 32, 64, 32}, {"glDisable (0xbe2)"}, "glColor4f (1, 1, 1, 1)", "1", {}},
      {1, {16, 32, 64, 32}, {}, "glColor4f (1, 1, 1, 1)", "1", {}},
      {3, {16, 32, 64, 32}, {}, "glColor4f (0.5, 0.5, 0.5, 0.5)", "1", {"glColor4f (1, 1, 1, 1)"}},
      // A negative height takes the texture's 64 rows from the source corner.
      {1, {16, 32, 64, -1}, {}, "glColor4f (1, 1, 1, 1)", "1.5", {}},
      // Above 3 the flags are the state word itself, with the given colour.
      {0x122,
       {16, 32, 64, 32},
       {"glEnable (0xbe2)", "glBlendFunc (0x1, 0x1)", "glDepthMask (1)", "glEnable (0xb71)"},
       "glColor4f (0.5, 0.5, 0.5, 0.5)",
       "1",
       {"glColor4f (1, 1, 1, 1)"}},
  };
  for (const auto& c : kCases)
  {
    // Flags 0 and 0x122 leave another state behind, so each case starts again from the 2D word and
    // its state calls do not depend on the case before.
    mpGL->mnCurState = kState2D;
    int source[4];
    // A copy is passed so that it can be compared with the table afterwards; a height of -1 must
    // still be -1 after the call.
    memcpy(source, c.mSrc, sizeof source);
    EXPECT_EQ(mpGL->mfDrawPartialPicForTex(&mTexture, dst, source, color, c.mnFlags), 1) << c.mnFlags;
    EXPECT_EQ(memcmp(source, c.mSrc, sizeof source), 0) << "the caller's source record is only read";
    TLines expected = {"glBindTexture (0xde1, 0x7)"};
    expected.insert(expected.end(), c.mState.begin(), c.mState.end());
    expected.push_back(c.mszColor);
    const TLines quad = PartialQuad("0.5", c.mszT1);
    expected.insert(expected.end(), quad.begin(), quad.end());
    expected.insert(expected.end(), c.mAfter.begin(), c.mAfter.end());
    EXPECT_EQ(mfTakeCalls(), expected) << c.mnFlags;
  }
  // A null texture is refused before anything is bound or drawn.
  EXPECT_EQ(mpGL->mfDrawPartialPicForTex(nullptr, dst, kCases[0].mSrc, color, 0), 0);
  EXPECT_EQ(mfTakeCalls(), TLines{});
}

// Height 1 must stay as it is, 2 is a single swap, and 5 has a middle row that keeps its place.
TEST(GLFlipRows, ReversesRowsOfAnySize)
{
  for (int rowBytes : {4, 12, 300})
    for (int height : {1, 2, 5})
    {
      std::vector<uint8_t> pixels(size_t(rowBytes) * height);
      // Each row starts 7 higher than the one before and counts up along its bytes: with 4 bytes a
      // row, row 0 is 0 to 3 and row 1 is 7 to 10. A misplaced row and bytes reversed within a row
      // both show up.
      for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = uint8_t(i / rowBytes * 7 + i % rowBytes);
      std::vector<uint8_t> flipped = pixels;
      GLFlipRows(flipped.data(), rowBytes, height);
      for (int row = 0; row < height; row++)
        EXPECT_TRUE(std::equal(flipped.begin() + row * rowBytes, flipped.begin() + (row + 1) * rowBytes,
                               pixels.begin() + (height - 1 - row) * rowBytes))
            << rowBytes << " " << height << " " << row;
    }
}

TEST_F(CGLDrawTest, ReadPixelsGivesTheFrameThroughTheHardwareCurve)
{
  mpGL->mnWidth = 3;
  mpGL->mnHeight = 2;
  // Fills the frame with one known colour: 0.2 becomes the byte 51, as 0.2 * 255 = 51.
  mpGL->mfClearScreen(1.0f, 0.0f, 0.2f, 1.0f, 1);
  mFake.mfClearCalls();
  // An inverted curve is easy to tell from no curve: 255 becomes 0, 0 becomes 255 and 51 becomes
  // 204.
  for (int i = 0; i < 256; i++)
    mpGL->mGammaTable[i] = uint8_t(255 - i);
  // The table is applied only when the hardware gamma flag is set, and then to the three colours
  // alone: alpha stays 255, where the curve would have made it 0.
  const struct
  {
    int mbHWGamma;
    uint8_t mPixel[4];
  } kCases[] = {{0, {255, 0, 51, 255}}, {1, {0, 255, 204, 255}}};
  for (const auto& c : kCases)
  {
    mpGL->mbHWGamma = c.mbHWGamma;
    // Six pixels of four bytes, and four more as a guard: byte 24 is the first one past the frame.
    std::vector<uint8_t> buffer(3 * 2 * 4 + 4, 0xAB);
    mpGL->mfReadPixels(buffer.data());
    EXPECT_EQ(mfTakeCalls(), TLines{"glReadPixels (0, 0, 3, 2, 0x1908, 0x1401, MEM)"});
    for (int p = 0; p < 6; p++)
      EXPECT_TRUE(std::equal(c.mPixel, c.mPixel + 4, buffer.begin() + p * 4)) << c.mbHWGamma << " " << p;
    EXPECT_EQ(buffer[24], 0xAB) << "nothing past the frame";
  }
}
}  // namespace
