// Picking the frame of an animated texture for the frame time.
#include <cmath>
#include <limits>

#include "NullRender.h"
#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Textures/Texture.h"

namespace
{
// The fixture links three textures into a chain and hands them to the slot as an animation. Each
// test then alters the slot or the clock and checks which texture ends up bound.
class TexSequenceTest : public CNullRenderTest
{
protected:
  STexture mFrames[3]{};
  SEfTexSlot mSlot{};

  void SetUp() override
  {
    CNullRenderTest::SetUp();
    for (int i = 0; i < 3; i++)
    {
      // Distinct numbers, 100 to 102, let a test tell from the bound texture which frame was
      // picked.
      mFrames[i].mnNumber = 100 + i;
      mFrames[i].mpNextFrame = i < 2 ? &mFrames[i + 1] : nullptr;
    }
    mSlot.mpTexture = &mFrames[0];
    mSlot.mpFirstFrame = &mFrames[0];
    mSlot.mnFrames = 3;
    mSlot.mfFrameTime = 0.5f;
  }

  // The frame bound for a frame time, as the host's mfLock would set it.
  int BoundAt(float time)
  {
    mpRender->mfFrameTime = time;
    EXPECT_EQ(mpRender->mfSetTexSequence(&mSlot, 0, 1), 1);
    return mpRender->mpLastBound ? mpRender->mpLastBound->mnNumber : -1;
  }
};

TEST_F(TexSequenceTest, FrameIsTheTimeInFramesModuloTheCount)
{
  // With half-second frames, 1.2 gives 2.4, cut to index 2; 1.5 gives 3, which wraps to 0; 10
  // gives 20, and 20 modulo 3 is 2.
  struct SCase
  {
    float mfTime;
    int mnExpected;
  } cases[] = {{0.0f, 100}, {0.49f, 100}, {0.5f, 101}, {1.2f, 102}, {1.5f, 100}, {10.0f, 102}};
  for (const SCase& c : cases)
    EXPECT_EQ(BoundAt(c.mfTime), c.mnExpected) << "time " << c.mfTime;
  EXPECT_EQ(mpRender->mfCallsOf("mfBindTexture").back().mArgs[0], 1.0f) << "bound on the unit asked for";
}

TEST_F(TexSequenceTest, ShortChainKeepsTheCurrentTexture)
{
  // Time 1.2 asks for index 2, but the chain now ends at index 1.
  mFrames[1].mpNextFrame = nullptr;  // two links where three frames are claimed
  mSlot.mpTexture = &mFrames[1];
  EXPECT_EQ(BoundAt(1.2f), 101);
}

TEST_F(TexSequenceTest, NoFramesOrAnUnrepresentableIndexOnlyBinds)
{
  const float huge = std::numeric_limits<float>::max();
  struct SCase
  {
    int mnFrames;
    float mfFrameTime;
    float mfTime;
  } cases[] = {{0, 0.5f, 1.2f}, {-3, 0.5f, 1.2f}, {3, 0.0f, 1.2f}, {3, 1e-30f, huge}, {3, 0.5f, NAN}};
  // Zero frame time divides by zero, the huge time over 1e-30 overflows to infinity, and NAN stays
  // NAN, so none has an integer index.
  for (const SCase& c : cases)
  {
    mSlot.mnFrames = c.mnFrames;
    mSlot.mfFrameTime = c.mfFrameTime;
    // The last frame is current, so a wrong fall back to the first would show as 100.
    mSlot.mpTexture = &mFrames[2];
    EXPECT_EQ(BoundAt(c.mfTime), 102) << c.mnFrames << " frames, " << c.mfFrameTime << " s each";
  }
}

TEST_F(TexSequenceTest, SlotWithoutTextureBindsNothing)
{
  SEfTexSlot empty{};
  EXPECT_EQ(mpRender->mfSetTexSequence(&empty, 0, 0), 0);
  EXPECT_TRUE(mpRender->mfCallsOf("mfBindTexture").empty());
}
}  // namespace
