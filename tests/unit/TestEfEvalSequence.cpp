// The frame of an animated slot for an object's own time.
#include "EvalTest.h"
#include "RenderDll/Common/Textures/Texture.h"

// Checks which frame mfSetFrame picks from a linked list of four textures shown 0.25 seconds each.
// The time since the object's start, plus a frame offset, selects the frame; past the end a
// one-shot slot loses its texture and marks the object finished, while a looping one starts over.
class CEfEvalSequenceTest : public CEvalTest
{
protected:
  STexture mFrames[4]{};
  SEfTexSlot mSlot{};

  void SetUp() override
  {
    CEvalTest::SetUp();
    for (int i = 0; i < 3; i++)
      mFrames[i].mpNextFrame = &mFrames[i + 1];
    mFrames[3].mpNextFrame = nullptr;
    mSlot.mpFirstFrame = &mFrames[0];
    mSlot.mpTexture = &mFrames[0];
    mSlot.mnFrames = 4;
    mSlot.mfFrameTime = 0.25f;
    mSlot.mbLoop = 0;
  }

  void Loop()
  {
    mSlot.mbLoop = 1;
    mFrames[3].mpNextFrame = &mFrames[0];
  }
};

TEST_F(CEfEvalSequenceTest, FramesFollowTheObjectsTime)
{
  struct SCase
  {
    float mfElapsed;
    int mnOffset;
    bool mbLoop;
    int mnFrame;  // -1: finished
  };
  // 0.3 / 0.25 is frame 1, and offset 2 makes it 3. Looping, 1.3 gives 5 + 1 = 6, which is frame 2
  // of 4. At 1e9 seconds the count is 4e9, beyond a 32-bit int, and must still end or wrap to 0.
  const SCase cases[] = {
      {0.0f, 0, false, 0}, {0.3f, 0, false, 1}, {0.3f, 2, false, 3}, {1.1f, 0, false, -1},
      {1.1f, 0, true, 0},  {1.3f, 1, true, 2},  {1e9f, 0, false, -1}, {1e9f, 0, true, 0},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.mfElapsed << " + " << c.mnOffset << (c.mbLoop ? " loop" : ""));
    // Undoes the ring that Loop may have made in the previous case.
    SetUp();
    if (c.mbLoop)
      Loop();
    mObject = SRenderObject{};
    mObject.mfStartTime = 10.0f;
    gEval.mfTime = 10.0f + c.mfElapsed;
    mSlot.mfSetFrame(&mObject, c.mnOffset);
    EXPECT_EQ(mSlot.mpTexture, c.mnFrame < 0 ? nullptr : &mFrames[c.mnFrame]);
    EXPECT_EQ(mObject.mbSeqFinished, c.mnFrame < 0 ? 1 : 0);
  }
}

TEST_F(CEfEvalSequenceTest, AnObjectFromTheFutureStartsNow)
{
  mObject.mfStartTime = 20.0f;
  gEval.mfTime = 12.0f;
  mSlot.mfSetFrame(&mObject, 0);
  // The start time itself is rewritten, so later calls count from 12 instead of a negative time.
  EXPECT_EQ(mObject.mfStartTime, 12.0f);
  EXPECT_EQ(mSlot.mpTexture, &mFrames[0]);
}

TEST_F(CEfEvalSequenceTest, SlotsWithoutTimingOrFramesAreLeftAlone)
{
  mObject.mfStartTime = 0.0f;
  gEval.mfTime = 100.0f;
  // NaN fails every ordered comparison, so a plain test for zero or less would let it through.
  const float times[] = {0.0f, std::nanf("")};
  for (float time : times)
  {
    mSlot.mfFrameTime = time;
    // Frame 2 serves as a marker: a slot that was processed would show another frame or none.
    mSlot.mpTexture = &mFrames[2];
    mSlot.mfSetFrame(&mObject, 0);
    EXPECT_EQ(mSlot.mpTexture, &mFrames[2]);
  }
  mSlot.mfFrameTime = 0.25f;
  mSlot.mpFirstFrame = nullptr;
  mSlot.mfSetFrame(&mObject, 0);
  EXPECT_EQ(mSlot.mpTexture, &mFrames[2]);
  EXPECT_EQ(mObject.mbSeqFinished, 0);
}
