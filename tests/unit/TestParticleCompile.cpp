// The ParticleSpray block: defaults, every kind of value, collision and move
// stages, messages, and the bounds on values that size the pools.
#include "ParticleTest.h"

namespace
{
using CParticleCompile = CParticleTest;

// Each test compiles a short script block with the fixture's mfCompile and then reads the
// resulting parameters, the pools sized from them and the host log. Bad input is expected to yield
// a spray all the same: the statement is reported and its default kept, or a value that sizes a
// pool is cut to its range. This helper compares a vector component by component within float
// rounding, and the label tells which field or block failed. The last test leaves the script out
// and has the renderer make the spray.
void ExpectVec(const SVec3& v, float x, float y, float z, const char* what)
{
  EXPECT_FLOAT_EQ(v.x, x) << what;
  EXPECT_FLOAT_EQ(v.y, y) << what;
  EXPECT_FLOAT_EQ(v.z, z) << what;
}

TEST_F(CParticleCompile, AnEmptyBlockGivesTheDefaultsAndItsPools)
{
  CREParticleSpray* spray = mfCompile("");
  ASSERT_NE(spray, nullptr);
  EXPECT_EQ(spray->mnType, kREParticleSpray);
  EXPECT_EQ(spray->mnFlags, kPartRelative);
  const SParticleSprayParams& p = spray->mParams;
  EXPECT_EQ(p.mnTotalParticles, 4096);
  EXPECT_EQ(p.mnEmits, 100);
  EXPECT_EQ(p.mnVarEmits, 15);
  EXPECT_EQ(p.meCollide, ePC_None);
  EXPECT_EQ(p.mfLife, 0.0f);
  ExpectVec(p.mPlaneAxis, 0, 0, -1, "plane axis");
  EXPECT_EQ(p.mnNumSparks, 4);
  // Particles and sparks start from the same defaults, so one set of checks covers both.
  for (const SParticleInfo* info : {&p.mParticle, &p.mSparks})
  {
    EXPECT_EQ(info->mfVarYaw, 360.0f);
    EXPECT_EQ(info->mfPitch, 90.0f);
    EXPECT_EQ(info->mfVarPitch, 40.0f);
    EXPECT_FLOAT_EQ(info->mfSpeed, 0.05f);
    EXPECT_EQ(info->mnLife, 60);
    EXPECT_EQ(info->mnVarLife, 15);
    EXPECT_FLOAT_EQ(info->mStartColor[2], 0.8f);
    EXPECT_FLOAT_EQ(info->mEndColor[3], 0.1f);
    EXPECT_FLOAT_EQ(info->mVarEndColor[2], 0.2f);
    ExpectVec(info->mForce, 0, 0, -0.001f, "force");
    EXPECT_EQ(info->mePrimitive, ePP_Points);
    EXPECT_EQ(info->mnStackSize, 1);
    EXPECT_EQ(info->mnMoveStages, 0);
  }
  EXPECT_EQ(spray->mParticles.mnSize, 4096);
  // One spark slot for each spark of each particle: 4096 * 4 = 16384.
  EXPECT_EQ(spray->mSparks.mnSize, 4096 * 4);
  // A new pool has free entries to hand out, while the list of live particles is still empty.
  EXPECT_NE(spray->mParticles.mpFree, nullptr);
  EXPECT_EQ(spray->mpFirst, nullptr);
}

TEST_F(CParticleCompile, EveryKindOfValueLandsInItsField)
{
  // Several statements share a line here, so the compiler may not depend on line ends to separate
  // them.
  CREParticleSpray* spray = mfCompile(
      "TotalParticles = 300\nEmits = 7\nVarEmits = 2\nStartPos (1 2 3)\nVarStartPos (0.5 0 0)\nLife = -1\n"
      "AllowMerge\n"
      "Particle\n{\n  Yaw = 45 VarYaw = 5 Pitch = 10 VarPitch = 0 Speed = 2 VarSpeed = 0.5\n"
      "  Life = 30 VarLife = 3\n  StartColor (1 0.5 0.25 1) VarStartColor = 0.2\n  EndColor (0 0 1 0)\n"
      "  Force (0 0 -0.5)\n  PolySegs\n  Size = 4\n  SegmOffs = 0.5 SegmsMax = 6 StackSize = 5 Squeeze = 2\n"
      "  Dir (0 0 1) VarDir (1 1 0)\n}\n");
  ASSERT_NE(spray, nullptr);
  const SParticleSprayParams& p = spray->mParams;
  EXPECT_EQ(p.mnTotalParticles, 300);
  EXPECT_EQ(p.mnEmits, 7);
  EXPECT_EQ(p.mnVarEmits, 2);
  ExpectVec(p.mStartPos, 1, 2, 3, "start");
  ExpectVec(p.mVarStartPos, 0.5f, 0, 0, "start spread");
  EXPECT_EQ(p.mfLife, -1.0f);
  // AllowMerge works by clearing a flag that is on by default; it stores no value of its own.
  EXPECT_EQ(spray->mnFlags & kPartRelative, 0u);
  const SParticleInfo& i = p.mParticle;
  EXPECT_EQ(i.mfYaw, 45.0f);
  EXPECT_EQ(i.mfVarYaw, 5.0f);
  EXPECT_EQ(i.mfPitch, 10.0f);
  EXPECT_EQ(i.mfVarPitch, 0.0f);
  EXPECT_EQ(i.mfSpeed, 2.0f);
  EXPECT_EQ(i.mfVarSpeed, 0.5f);
  EXPECT_EQ(i.mnLife, 30);
  EXPECT_EQ(i.mnVarLife, 3);
  EXPECT_FLOAT_EQ(i.mStartColor[2], 0.25f);
  for (float spread : i.mVarStartColor)
    EXPECT_FLOAT_EQ(spread, 0.2f) << "one value spreads all four channels";
  EXPECT_EQ(i.mEndColor[3], 0.0f);
  ExpectVec(i.mForce, 0, 0, -0.5f, "force");
  EXPECT_EQ(i.mePrimitive, ePP_PolySegs);
  // The single Size statement sets both ends of the life, and no spread is left on the start size.
  EXPECT_EQ(i.mfStartSize, 4.0f);
  EXPECT_EQ(i.mfEndSize, 4.0f);
  EXPECT_EQ(i.mfVarStartSize, 0.0f);
  EXPECT_EQ(i.mfSegmOffs, 0.5f);
  EXPECT_EQ(i.mnSegmsMax, 6);
  EXPECT_EQ(i.mnStackSize, 5);
  EXPECT_EQ(i.mfSqueeze, 2.0f);
  ExpectVec(i.mDir, 0, 0, 1, "dir");
  ExpectVec(i.mVarDir, 1, 1, 0, "dir spread");
  EXPECT_EQ(spray->mParticles.mnSize, 300);
  // The stack size has to reach the pool as well as the parameters, since each particle's trail is
  // stored there.
  EXPECT_EQ(spray->mParticles.mnStack, 5);
  // The streamed text is evaluated only when the check fails, so indexing the first entry does no
  // harm when the log is empty.
  EXPECT_EQ(mHost.mLog.mfEntries().size(), 0u) << mHost.mLog.mfEntries()[0].mText;

  // A back-end that keeps colours with red and blue exchanged gets them so.
  gColorsBGR = 1;
  const SParticleInfo& bgr =
      mfCompile("Particle { StartColor (1 0.5 0.25 1) VarEndColor (0.1 0 0.3 0) }")->mParams.mParticle;
  // Red 1 and blue 0.25 trade places: channel 0 holds 0.25 and channel 2 holds 1. The spreads are
  // exchanged in the same way.
  EXPECT_FLOAT_EQ(bgr.mStartColor[0], 0.25f);
  EXPECT_FLOAT_EQ(bgr.mStartColor[2], 1.0f);
  EXPECT_FLOAT_EQ(bgr.mVarEndColor[0], 0.3f);
  EXPECT_FLOAT_EQ(bgr.mVarEndColor[2], 0.1f);
}

TEST_F(CParticleCompile, CollideReadsItsPlaneAndTheSparks)
{
  CREParticleSpray* spray = mfCompile(
      "Collide 'Plane'\n{\n  PlaneAxis (0 0 2)\n  PlaneOffs (0 0 10)\n  NumSparks = 3\n"
      "  Sparks { Lines Life = 5 VarLife = 0 }\n}\nTotalParticles = 10");
  ASSERT_NE(spray, nullptr);
  const SParticleSprayParams& p = spray->mParams;
  EXPECT_EQ(p.meCollide, ePC_Plane);
  // (0 0 2) has length 2 and is stored as (0 0 1); distances to the plane can then be measured in
  // plain units.
  ExpectVec(p.mPlaneAxis, 0, 0, 1, "the axis is made unit");
  ExpectVec(p.mPlaneOffs, 0, 0, 10, "offset");
  EXPECT_EQ(p.mnNumSparks, 3);
  EXPECT_EQ(p.mSparks.mePrimitive, ePP_Lines);
  EXPECT_EQ(p.mSparks.mnLife, 5);
  // Lines was given inside Sparks and must not leak into the particles themselves.
  EXPECT_EQ(p.mParticle.mePrimitive, ePP_Points);
  // 10 particles with 3 sparks each. TotalParticles stands after the Collide block, so the pools
  // can be sized only once the whole text has been read.
  EXPECT_EQ(spray->mSparks.mnSize, 30);
  EXPECT_EQ(mfCompile("Collide = True")->mParams.meCollide, ePC_Trace);
}

// Messages of bad statements, and what is kept.
TEST_F(CParticleCompile, BadStatementsAreReportedAndKeepTheirDefaults)
{
  struct SCase
  {
    const char* mBlock;
    const char* mMessage;
  };
  // The first case also sets NumSparks inside the rejected block, and the check for 4 below shows
  // that the block is skipped whole. An axis of zero length has no direction, so it is treated
  // like one with too few numbers.
  const SCase cases[] = {
      {"Collide 'Sticky' { NumSparks = 9 }", "Can't determine collide type 'Sticky' in Effector 'blend' (skipping)\n"},
      {"Collide", "Missing Collide arg in Particle Effector 'blend'\n"},
      {"Collide 'Plane' { PlaneAxis (0 1) }",
       "missing parameters for PlaneAxis in Particle Client Effector 'blend' (Use default)\n"},
      {"Collide 'Plane' { PlaneAxis (0 0 0) }",
       "missing parameters for PlaneAxis in Particle Client Effector 'blend' (Use default)\n"},
      {"Collide 'Plane' { PlaneOffs }",
       "missing parameters for PlaneOffs in Particle Client Effector 'blend' (Use default)\n"},
      {"Particle { Move { WaveForm { Type = Sin Amp = 1 } } }",
       "missing parameters for Move Type in Particle Client Effector 'blend' (Skipping)\n"},
      {"Particle { Move { Type = Spin WaveForm { Type = Sin } } }",
       "Unknown move type 'Spin' in Effector 'blend' (skipping)\n"},
      {"Particle { Move { Type = Wave } }", "missing wave block in Effector 'blend'\n"},
      {"Emits", "missing parameters for Emits in Particle Client Effector 'blend' (skipping)\n"},
  };
  for (const SCase& c : cases)
  {
    // Cleared for each case, so a message left by an earlier block cannot satisfy the check.
    mHost.mLog.mfClear();
    CREParticleSpray* spray = mfCompile(c.mBlock);
    ASSERT_NE(spray, nullptr) << c.mBlock;
    EXPECT_TRUE(mHost.mLog.mfContains(c.mMessage, eLogWarning)) << c.mBlock;
    // All defaults are checked for every case, whichever statement was bad, so that damage to a
    // neighbouring field shows as well.
    EXPECT_EQ(spray->mParams.mnNumSparks, 4) << c.mBlock;
    EXPECT_EQ(spray->mParams.mnEmits, 100) << c.mBlock;
    ExpectVec(spray->mParams.mPlaneAxis, 0, 0, -1, c.mBlock);
    ExpectVec(spray->mParams.mPlaneOffs, 0, 0, 0, c.mBlock);
    EXPECT_EQ(spray->mParams.mParticle.mnMoveStages, 0) << c.mBlock;
  }
}

TEST_F(CParticleCompile, MoveStagesStopAtFour)
{
  std::string block = "Particle\n{\n";
  // Five stages for four places. The order makes each kept index recognisable: 1 is Whirl, 2 is
  // Squeeze, 3 is the second Wave, and the last Whirl is dropped.
  const char* types[] = {"Wave", "Whirl", "Squeeze", "Wave", "Whirl"};
  for (const char* type : types)
    block += std::string("  Move { Type = ") + type + " WaveForm { Type = Sin Level = 1 Amp = 0 } }\n";
  // Comes after the surplus stage on purpose: it is read properly only if that stage's braces were
  // consumed to the end.
  block += "  Speed = 3\n}\n";
  CREParticleSpray* spray = mfCompile(block);
  const SParticleInfo& info = spray->mParams.mParticle;
  // An ASSERT, so the stages are not inspected when their number is wrong.
  ASSERT_EQ(info.mnMoveStages, MAX_PART_MOVE_STAGES);
  EXPECT_EQ(info.mMoves[1].meType, ePM_Whirl);
  EXPECT_EQ(info.mMoves[2].meType, ePM_Squeeze);
  EXPECT_EQ(info.mMoves[3].mWave.meForm, eWF_Sin);
  EXPECT_EQ(info.mMoves[3].mWave.mfLevel, 1.0f);
  EXPECT_TRUE(mHost.mLog.mfContains("MAX_PART_MOVE_STAGES hit in Effector 'blend'\n", eLogWarning));
  EXPECT_EQ(info.mfSpeed, 3.0f) << "the block goes on after the fifth stage";
}

// Values that size the pools are held to what the pools can take.
TEST_F(CParticleCompile, PoolSizesAreBounded)
{
  // The three numbers are the sizes of the pools as built, not the values in the script; the
  // message has to name both the rejected value and the one used.
  struct SCase
  {
    const char* mBlock;
    int mnParticles, mnSparks, mnStack;
    const char* mMessage;
  };
  // Each bound is applied before the sizes are multiplied: NumSparks 1000 becomes 64, so 10
  // particles get 640 sparks. The huge total is expected to give kPartMaxSparkPool sparks. A stack
  // of 0 is raised to 1, so every particle keeps at least one place.
  const SCase cases[] = {
      {"TotalParticles = -5", 0, 0, 1, "Particle spray TotalParticles -5 out of range 0..65536 (use 0)\n"},
      {"TotalParticles = 2000000000", kPartMaxParticles, kPartMaxSparkPool, 1,
       "Particle spray TotalParticles 2000000000 out of range 0..65536 (use 65536)\n"},
      {"TotalParticles = 10 Collide 'Plane' { NumSparks = 1000 }", 10, 10 * kPartMaxSparks, 1,
       "Particle spray NumSparks 1000 out of range 0..64 (use 64)\n"},
      {"TotalParticles = 10 Particle { StackSize = 0 }", 10, 40, 1,
       "Particle spray StackSize 0 out of range 1..32 (use 1)\n"},
      {"TotalParticles = 10 Particle { StackSize = 100000 }", 10, 40, kPartMaxStack,
       "Particle spray StackSize 100000 out of range 1..32 (use 32)\n"},
  };
  for (const SCase& c : cases)
  {
    mHost.mLog.mfClear();
    CREParticleSpray* spray = mfCompile(c.mBlock);
    EXPECT_EQ(spray->mParticles.mnSize, c.mnParticles) << c.mBlock;
    EXPECT_EQ(spray->mSparks.mnSize, c.mnSparks) << c.mBlock;
    EXPECT_EQ(spray->mParticles.mnStack, c.mnStack) << c.mBlock;
    EXPECT_TRUE(mHost.mLog.mfContains(c.mMessage, eLogWarning)) << c.mBlock;
  }
  // An empty pool emits nothing and costs nothing per frame.
  CREParticleSpray* none = mfCompile("TotalParticles = 0");
  // Two frames run the normal emission path against a pool with no entries, which must neither
  // fail nor bring anything to life.
  mfFrames(2);
  EXPECT_EQ(none->mnAlive, 0);
}

TEST_F(CParticleCompile, RendererMakesEmptySpraysOfKindEight)
{
  CREBase* made = mpRender->mfCreateClientEffect(kREParticleSpray);
  auto* spray = dynamic_cast<CREParticleSpray*>(made);
  ASSERT_NE(spray, nullptr);
  EXPECT_EQ(spray->mnType, kREParticleSpray);
  EXPECT_EQ(spray->mParams.mnEmits, 100);
  // Creation only fills in the parameters. The first cull test below makes the pools, so code that
  // touches them earlier has to expect null.
  EXPECT_EQ(spray->mParticles.mpEntries, nullptr) << "pools come when it first runs";
  // With culling off, the result does not depend on where the object stands in the view; the scope
  // puts the variable back at the end.
  CVarScope noCull(CV_r_NoCull, 1.0f);
  // A spray moves on once per render frame, so the frame number has to change before the cull test
  // can emit anything.
  mpRender->mPipe.mnRenderFrame++;
  spray->mfCullTest(&mObject);
  EXPECT_EQ(spray->mParticles.mnSize, 4096);
  EXPECT_GT(spray->mnAlive, 0);
  // The effect was made for the caller and belongs to this test, which has to delete it.
  delete made;
}
}  // namespace
