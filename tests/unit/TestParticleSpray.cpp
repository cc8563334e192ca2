// Particle sprays at work on the null back-end: emission and its caps, the
// spray's end, collisions and sparks, motion, culling, and what the fill
// writes into the render buffer or hands to the back-end.
#include <cmath>
#include <cstring>
#include <vector>

#include "ParticleTest.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "Shared/Interface/DebugLine.h"
#include "tests/support/StatusLines.h"

namespace
{
using CParticleSpray = CParticleTest;

// A spray whose particles stand still where they are born, for tests of
// what is drawn and when.
const char* const kStill = "Speed = 0 VarSpeed = 0 Force (0 0 0) Life = 1000 VarLife = 0";

std::string Particle(const std::string& fields)
{
  return std::string("Particle { ") + kStill + " " + fields + " }\n";
}

// One particle a frame moving along +z at one unit a frame, never more than
// one in the spray's life.
std::string Riser(const std::string& more)
{
  return "TotalParticles = 1 Emits = 1 VarEmits = 0 Life = -1\n"
         "Particle { Pitch = 90 VarPitch = 0 Speed = 1 VarSpeed = 0 Force (0 0 0) Life = 100 VarLife = 0 }\n" +
         more;
}

TEST_F(CParticleSpray, EmitsExactlyTheCountPerFrameUpToThePool)
{
  CREParticleSpray* spray = mfCompile("Emits = 100 VarEmits = 0\nParticle { Life = 1000 VarLife = 0 }");
  // Two objects drawing one element in a frame: it lives once a frame.
  SRenderObject second = mfObjectAt(100.0f, 10.0f, 0.0f);
  mObjects = {&mObject, &second};
  mfLinkView();
  mfFrames(1);
  EXPECT_EQ(spray->mnAlive, 100);
  spray->mfCullTest(&mObject);
  spray->mfCullTest(&second);
  EXPECT_EQ(spray->mnAlive, 100) << "tests within a frame do not move it on";
  mfFrames(39);
  EXPECT_EQ(spray->mnAlive, 4000);
  mfFrames(1);
  EXPECT_EQ(spray->mnAlive, 4096);
  mfFrames(1);
  EXPECT_EQ(spray->mnAlive, 4096);
  EXPECT_EQ(spray->mParticles.mpFree, nullptr);
}

TEST_F(CParticleSpray, SpreadEmissionStaysWithinItsRange)
{
  CREParticleSpray* spray = mfCompile("Emits = 100 VarEmits = 15\nParticle { Life = 1000 VarLife = 0 }");
  int before = 0;
  for (int frame = 0; frame < 20; frame++)
  {
    mfFrames(1);
    EXPECT_GE(spray->mnAlive - before, 85);
    EXPECT_LE(spray->mnAlive - before, 115);
    before = spray->mnAlive;
  }
}

TEST_F(CParticleSpray, ANegativeLifeCapsEmissionAndEndsWithTheLastParticle)
{
  CREParticleSpray* spray = mfCompile("TotalParticles = 50 Life = -1\nParticle { Life = 3 VarLife = 0 }");
  mfFrames(1);
  EXPECT_EQ(spray->mnAlive, 50);
  EXPECT_EQ(spray->mnEmitted, 50);
  mfFrames(2);
  EXPECT_EQ(spray->mnAlive, 50) << "no more than 50 in the spray's whole life";
  EXPECT_EQ(mObject.mbSeqFinished, 0);
  EXPECT_EQ(spray->mfIsPlaying(&mObject, 0.0f), 1);
  mfFrames(1);
  EXPECT_EQ(spray->mnAlive, 0);
  EXPECT_EQ(spray->mnEmitted, 50);
  EXPECT_EQ(mObject.mbSeqFinished, 1);
  EXPECT_EQ(spray->mfIsPlaying(&mObject, 0.0f), 0);
}

TEST_F(CParticleSpray, APositiveLifeEndsTheSprayAfterThatManySeconds)
{
  mfCompile("Life = 2");
  mObject.mfStartTime = 10.0f;
  mpRender->mfFrameTime = 11.9f;
  mfFrames(1);
  EXPECT_EQ(mObject.mbSeqFinished, 0);
  mpRender->mfFrameTime = 12.0f;
  mfFrames(1);
  EXPECT_EQ(mObject.mbSeqFinished, 1);
}

// Axis (0 0 -1) through z = 3.5: a particle rising through it stops 0.1
// before it (at z = 3.4) and throws four sparks there; one moving the
// other way is not stopped.
TEST_F(CParticleSpray, APlaneStopsParticlesAndThrowsSparks)
{
  CREParticleSpray* spray = mfCompile(Riser("Collide 'Plane' { PlaneAxis (0 0 -1) PlaneOffs (0 0 3.5) }"));
  mfFrames(4);
  ASSERT_EQ(LiveCount(*spray, false), 1);
  EXPECT_NEAR(spray->mpFirst->mPos.z, 3.0f, 1e-4f);
  EXPECT_EQ(LiveCount(*spray, true), 0);
  mfFrames(1);
  EXPECT_EQ(LiveCount(*spray, false), 0);
  ASSERT_EQ(LiveCount(*spray, true), 4);
  for (const SParticle* p = spray->mpFirst; p; p = p->mpNext)
    EXPECT_NEAR(p->mPos.z, 3.4f, 1e-4f);

  CREParticleSpray* below = mfCompile(Riser("Collide 'Plane' { PlaneAxis (0 0 -1) PlaneOffs (0 0 -3.5) }"));
  mfFrames(6);
  EXPECT_EQ(LiveCount(*below, false), 1);
  EXPECT_EQ(LiveCount(*below, true), 0);
}

// A spray round the camera: the viewer's own effect takes its step every
// frame and is drawn without a cull test, even where a box test would cull
// it (behind the eye) and even when it is empty.
TEST_F(CParticleSpray, TheViewersSprayMovesEveryFrameAndIsNeverCulled)
{
  CREParticleSpray* spray = mfCompile(Riser(""));
  mObject.mnFlags = kObjViewer;
  mObject.mOrigin[0] = -100.0f;
  mpRender->mBatches.clear();
  mfFrames(4);
  ASSERT_EQ(LiveCount(*spray, false), 1);
  EXPECT_NEAR(spray->mpFirst->mPos.z, 3.0f, 1e-4f) << "one step a frame";
  EXPECT_EQ(mpRender->mBatches.size(), 4u) << "queued every frame";
  EXPECT_EQ(ParticleStats().mnOccludingSprays, 0) << "the viewer's spray is not culled";
}

struct STraceSeen
{
  float mfFraction;
  float mStart[3], mEnd[3];
  void* mpIgnore;
  int mnMask;
  int mnCalls;
};
STraceSeen gTrace;

STraceResult* FakeTrace(STraceResult* result, const float* start, const float*, const float*, const float* end,
                        void* ignore, int mask)
{
  memcpy(gTrace.mStart, start, sizeof gTrace.mStart);
  memcpy(gTrace.mEnd, end, sizeof gTrace.mEnd);
  gTrace.mpIgnore = ignore;
  gTrace.mnMask = mask;
  gTrace.mnCalls++;
  memset(result, 0, sizeof *result);
  result->mfFraction = gTrace.mfFraction;
  return result;
}

// The world trace goes from the particle's last place to its new one in
// world space, ignoring the spray's object; a hit short of 0.99 stops it.
TEST_F(CParticleSpray, WorldTracesStopParticlesShortOfTheirMove)
{
  struct SCase
  {
    float mfFraction;
    int mnParticles, mnSparks;
    float mfZ;
  };
  const SCase cases[] = {{0.25f, 0, 4, 0.25f}, {0.995f, 1, 0, 1.0f}};
  const TfnTrace saved = gHost.mfnTrace;
  gHost.mfnTrace = FakeTrace;
  for (const SCase& c : cases)
  {
    gTrace = {c.mfFraction, {}, {}, nullptr, 0, 0};
    CREParticleSpray* spray = mfCompile(Riser("Collide = True"));
    mfFrames(2);
    EXPECT_EQ(gTrace.mnCalls, 1);
    EXPECT_NEAR(gTrace.mStart[0], 100.0f, 1e-4f);
    EXPECT_NEAR(gTrace.mStart[2], 0.0f, 1e-4f);
    EXPECT_NEAR(gTrace.mEnd[2], 1.0f, 1e-4f);
    EXPECT_EQ(gTrace.mpIgnore, &mObject);
    EXPECT_EQ(gTrace.mnMask, 0x119);
    EXPECT_EQ(LiveCount(*spray, false), c.mnParticles) << c.mfFraction;
    ASSERT_EQ(LiveCount(*spray, true), c.mnSparks) << c.mfFraction;
    EXPECT_NEAR(spray->mpLast->mPos.z, c.mfZ, 1e-4f) << c.mfFraction;
  }
  gHost.mfnTrace = saved;
}

// A move stage's case: the particle's fields and where one update after
// birth leaves a particle started at (1 0 0).
struct SMoveCase
{
  const char* mFields;
  SVec3 mExpected;
};

class CParticleMoves : public CParticleTest
{
protected:
  void mfExpectMoves(const SMoveCase* cases, int count, float frameTime);
};

void CParticleMoves::mfExpectMoves(const SMoveCase* cases, int count, float frameTime)
{
  for (int i = 0; i < count; i++)
  {
    const SMoveCase& c = cases[i];
    CREParticleSpray* spray = mfCompile("Emits = 1 VarEmits = 0 StartPos (1 0 0)\n" + Particle(c.mFields));
    mpRender->mfFrameTime = frameTime;
    mfFrames(2);
    ASSERT_NE(spray->mpFirst, nullptr);
    const SVec3& p = spray->mpFirst->mPos;
    EXPECT_NEAR(p.x, c.mExpected.x, 1e-4f) << c.mFields;
    EXPECT_NEAR(p.y, c.mExpected.y, 1e-4f) << c.mFields;
    EXPECT_NEAR(p.z, c.mExpected.z, 1e-4f) << c.mFields;
  }
}

// Each move stage with a constant wave, one update after birth.
TEST_F(CParticleMoves, MoveStagesShiftTurnAndScaleThePosition)
{
  const SMoveCase cases[] = {
      {"Dir (0 0 1) Move { Type = Wave WaveForm { Type = Sin Level = 2 Amp = 0 } }", {1, 0, 2}},
      {"Dir (0 0 1) Move { Type = Whirl WaveForm { Type = Sin Level = 90 Amp = 0 } }", {0, 1, 0}},
      {"Move { Type = Squeeze WaveForm { Type = Sin Level = 0.5 Amp = 0 } }", {0.5f, 0, 0}},
  };
  mfExpectMoves(cases, 3, mpRender->mfFrameTime);
}

// Wave and Whirl read their waves at the frame time as any frame-time wave
// does, Clamp or not: 2.5 s into a saw of one period a second is half way
// up, where a clamped reading would hold near the top.
TEST_F(CParticleMoves, WaveAndWhirlStagesIgnoreClamp)
{
  const SMoveCase cases[] = {
      {"Dir (0 0 1) Move { Type = Wave WaveForm { Type = SawTooth Amp = 2 Freq = 1 Clamp } }", {1, 0, 1}},
      {"Dir (0 0 1) Move { Type = Whirl WaveForm { Type = SawTooth Amp = 180 Freq = 1 Clamp } }", {0, 1, 0}},
  };
  mfExpectMoves(cases, 2, 2.5f);
}

// Squeeze pulls x and y in by the part of the life left, times its factor.
TEST_F(CParticleSpray, SqueezePullsInAsTheParticleAges)
{
  CREParticleSpray* spray =
      mfCompile("Emits = 1 VarEmits = 0 StartPos (4 4 4)\nParticle { Speed = 0 VarSpeed = 0 Force (0 0 0) "
                "Life = 4 VarLife = 0 Squeeze = 1 }");
  mfFrames(3);
  ASSERT_NE(spray->mpFirst, nullptr);
  const SVec3& p = spray->mpFirst->mPos;
  EXPECT_FLOAT_EQ(p.x, 3.0f);
  EXPECT_FLOAT_EQ(p.y, 3.0f);
  EXPECT_FLOAT_EQ(p.z, 4.0f);
}

TEST_F(CParticleSpray, ColoursAreClampedAndSizesStepOverTheLife)
{
  CREParticleSpray* spray = mfCompile(
      "Emits = 1 VarEmits = 0\nParticle { Life = 4 VarLife = 0 StartColor (2 -1 0.5 1) VarStartColor = 0 "
      "EndColor (0 0 0.5 0) VarEndColor = 0 StartSize = 2 EndSize = 6 }");
  mfFrames(1);
  const SParticle& p = *spray->mpFirst;
  const float start[4] = {1, 0, 0.5f, 1}, step[4] = {-0.25f, 0, 0, -0.25f};
  for (int c = 0; c < 4; c++)
  {
    EXPECT_FLOAT_EQ(p.mColor[c], start[c]);
    EXPECT_FLOAT_EQ(p.mColorStep[c], step[c]);
  }
  EXPECT_FLOAT_EQ(p.mfSizeStep, 1.0f);
  mfFrames(1);
  EXPECT_FLOAT_EQ(spray->mpFirst->mColor[0], 0.75f);
  EXPECT_FLOAT_EQ(spray->mpFirst->mPrevColor[0], 1.0f);
  EXPECT_FLOAT_EQ(spray->mpFirst->mfSize, 3.0f);

  // A life of 0 frames still lives one frame, with finite steps.
  CREParticleSpray* brief = mfCompile("Emits = 1 VarEmits = 0\nParticle { Life = 0 VarLife = 0 EndSize = 5 }");
  mfFrames(1);
  ASSERT_NE(brief->mpFirst, nullptr);
  EXPECT_EQ(brief->mpFirst->mnLife, 1);
  EXPECT_TRUE(std::isfinite(brief->mpFirst->mColorStep[0]));
  EXPECT_FLOAT_EQ(brief->mpFirst->mfSizeStep, 5.0f);
  mfFrames(1);
  EXPECT_EQ(brief->mnAlive, 1) << "the old one died, a new one was born";

  // A life past what a frame count holds is cut, not wrapped.
  CREParticleSpray* endless = mfCompile("Emits = 1 VarEmits = 0\nParticle { Life = 2147483647 VarLife = 0 }");
  mfFrames(1);
  ASSERT_NE(endless->mpFirst, nullptr);
  EXPECT_EQ(endless->mpFirst->mnLife, 1000000000);
}

// Camera-facing quads: corners around the particle from the view's left and
// up axes (+y and +z here), normals towards the eye, texture corners, colour
// bytes and the index order. An object turned about z draws its particles where the world has
// them: corners carried back through its axes land on the same places.
TEST_F(CParticleSpray, PolygonsAreQuadsFacingTheView)
{
  const char* block = "Emits = 1 VarEmits = 0 TotalParticles = 1 StartPos (0 3 0)\n";
  const std::string fields =
      "Polygons Size = 4 StartColor (1 0.5 0 1) VarStartColor = 0 EndColor (1 0.5 0 1) VarEndColor = 0";
  const float corners[4][3] = {{0, 5, 2}, {0, 1, 2}, {0, 1, -2}, {0, 5, -2}};
  const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const float turned[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  for (bool turn : {false, true})
  {
    if (turn)
      memcpy(mObject.mAxes, turned, sizeof turned);
    mfCompile(block + Particle(fields));
    mpRender->mFilledPositions.clear();
    mpRender->mFilledTexCoords.clear();
    mfFrames(1);
    ASSERT_EQ(mpRender->mFilledPositions.size(), 12u);
    for (int i = 0; i < 4; i++)
    {
      const float* at = &mpRender->mFilledPositions[size_t(i) * 3];
      for (int a = 0; a < 3; a++)
      {
        const float world = at[0] * mObject.mAxes[0][a] + at[1] * mObject.mAxes[1][a] + at[2] * mObject.mAxes[2][a];
        EXPECT_NEAR(world, corners[i][a], 1e-4f) << "corner " << i << (turn ? " turned" : "");
      }
      EXPECT_EQ(mpRender->mFilledTexCoords[size_t(i) * 2], st[i][0]);
      EXPECT_EQ(mpRender->mFilledTexCoords[size_t(i) * 2 + 1], st[i][1]);
      const float* normal = mpRender->mpRB->mpNormals[i];
      for (int a = 0; a < 3; a++)
      {
        const float world = normal[0] * mObject.mAxes[0][a] + normal[1] * mObject.mAxes[1][a] +
                            normal[2] * mObject.mAxes[2][a];
        EXPECT_NEAR(world, a == 0 ? -1.0f : 0.0f, 1e-5f) << "facing the eye, corner " << i;
      }
      const uint8_t* color = mpRender->mpRB->mpClientColors[i];
      EXPECT_EQ(color[0], 255);
      EXPECT_EQ(color[1], 127);
      EXPECT_EQ(color[2], 0);
      EXPECT_EQ(color[3], 255);
    }
    const uint32_t order[6] = {3, 0, 2, 2, 0, 1};
    for (int i = 0; i < 6; i++)
      EXPECT_EQ(mpRender->mpRB->mpIndices[i], order[i]);
  }
}

// Trails: one quad while the trail is empty, then one every SegmOffs sizes
// from the particle back to its oldest kept place, at most SegmsMax.
TEST_F(CParticleSpray, PolySegsSpaceQuadsAlongTheTrail)
{
  mfCompile("Emits = 10 VarEmits = 0\n" + Particle("PolySegs Size = 2 StackSize = 4"));
  mpRender->mBatches.clear();
  mfFrames(1);
  EXPECT_EQ(mfBatchVerts(), 40) << "a trail of length zero: one quad each";
  const SParticleStats stats = ParticleStats();
  EXPECT_EQ(stats.mnVerts, 40);
  EXPECT_EQ(stats.mnIndices, 60);
  EXPECT_EQ(stats.mnRenderParticles, 10);
  EXPECT_EQ(stats.mnRenderSprays, 1);
  EXPECT_EQ(stats.mnOccludingSprays, 1);

  mfCompile("TotalParticles = 1 Emits = 1 VarEmits = 0 Life = -1\n"
            "Particle { PolySegs Yaw = 0 VarYaw = 0 Pitch = 0 VarPitch = 0 Speed = 1 VarSpeed = 0 Force (0 0 0) "
            "Size = 1 StackSize = 3 SegmOffs = 0.5 SegmsMax = 3 Life = 100 VarLife = 0 }");
  const int quads[] = {1, 2, 3, 3};
  for (int frame = 0; frame < 4; frame++)
  {
    mpRender->mBatches.clear();
    mpRender->mFilledPositions.clear();
    mfFrames(1);
    EXPECT_EQ(mfBatchVerts(), quads[frame] * 4) << "frame " << frame;
  }
  // The last frame: at x = 3 with x = 0 kept three frames back; two units
  // between quads, the first at the particle.
  const float centres[3] = {3.0f, 2.0f, 1.0f};
  for (int q = 0; q < 3; q++)
  {
    float x = 0.0f;
    for (int v = 0; v < 4; v++)
      x += mpRender->mFilledPositions[size_t(q * 4 + v) * 3] * 0.25f;
    EXPECT_NEAR(x, centres[q], 1e-4f) << "quad " << q;
  }
}

TEST_F(CParticleSpray, AFullBufferIsDrawnAndStartedAgain)
{
  mfCompile("Emits = 2000 VarEmits = 0\n" + Particle("Polygons Size = 1"));
  mpRender->mBatches.clear();
  mfFrames(1);
  ASSERT_GT(mpRender->mBatches.size(), 1u);
  for (const SNullBatch& batch : mpRender->mBatches)
  {
    EXPECT_EQ(batch.mpEffector, &mBlend);
    EXPECT_LE(batch.mnVerts, mpRender->mpRB->mnMaxVerts);
  }
  EXPECT_EQ(mfBatchVerts(), 8000);
}

// Points and lines go to the back-end, from the last place to the new one.
TEST_F(CParticleSpray, PointsAndLinesAreHandedToTheBackEnd)
{
  const std::string mover = "Yaw = 0 VarYaw = 0 Pitch = 0 VarPitch = 0 Speed = 1 VarSpeed = 0 Force (0 0 0)";
  mfCompile("Emits = 3 VarEmits = 0 TotalParticles = 3 Life = -1\nParticle { Lines " + mover + " }");
  mfFrames(2);
  std::vector<SNullCall> calls = mpRender->mfCallsOf("mfDrawLine");
  ASSERT_EQ(calls.size(), 2u);
  const std::vector<float>& lines = calls[1].mArgs;
  ASSERT_EQ(lines.size(), 4u + 3 * 6);
  EXPECT_EQ(lines[0], float(eDebugLines));
  EXPECT_EQ(lines[2], 3.0f);
  EXPECT_EQ(calls[1].mpEffector, &mBlend);
  EXPECT_FLOAT_EQ(lines[4], 0.0f) << "start: the last place";
  EXPECT_FLOAT_EQ(lines[7], 1.0f) << "end: the new one";

  mpRender->mCalls.clear();
  mfCompile("Emits = 2 VarEmits = 0\nParticle { Points StartSize = 3 " + mover + " }");
  mpRender->mBatches.clear();
  mfFrames(1);
  calls = mpRender->mfCallsOf("mfDrawLine");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mArgs[0], float(eDebugPoints));
  EXPECT_EQ(calls[0].mArgs[1], 3.0f);
  EXPECT_EQ(calls[0].mArgs[2], 2.0f);
  EXPECT_EQ(mfBatchVerts(), 0) << "nothing in the render buffer";
}

// Which sprays are culled: the box of what is alive against the view, with
// the two switches; positions follow the object only when they are
// relative to it.
TEST_F(CParticleSpray, TheBoxOfLiveParticlesIsCulledAgainstTheView)
{
  struct SCase
  {
    const char* mName;
    const char* mBlock;
    float mfMoveTo;    // the object's x after the first frame
    float mfNoCull, mfNoParticles;
    int mbCulled;
    int mnOccluding;
  };
  const SCase cases[] = {
      {"in front", "", 100, 0, 0, 0, 1},
      {"empty", "Emits = 0 VarEmits = 0", 100, 0, 0, 1, 1},
      {"empty, no culling", "Emits = 0 VarEmits = 0", 100, 1, 0, 0, 0},
      {"no particles", "", 100, 0, 1, 1, 0},
      {"moved behind", "Emits = 1 VarEmits = 0 TotalParticles = 1", -100, 0, 0, 1, 1},
      {"merged, moved behind", "AllowMerge Emits = 1 VarEmits = 0 TotalParticles = 1", -100, 0, 0, 0, 1},
  };
  for (const SCase& c : cases)
  {
    CREParticleSpray* spray = mfCompile(std::string(c.mBlock) + "\n" + Particle("Polygons Size = 1"));
    mfFrames(1);
    mObject.mOrigin[0] = c.mfMoveTo;
    CVarScope noCull(CV_r_NoCull, c.mfNoCull), noParticles(CV_r_NoParticles, c.mfNoParticles);
    mpRender->mfBuildView(mView);
    mpRender->mPipe.mnRenderFrame++;
    const int occluding = ParticleStats().mnOccludingSprays;
    EXPECT_EQ(spray->mfCullTest(&mObject), c.mbCulled) << c.mName;
    EXPECT_EQ(ParticleStats().mnOccludingSprays - occluding, c.mnOccluding) << c.mName;
    mObject.mOrigin[0] = 100.0f;
  }
}

// Without a level the model list may be empty: an object that only carries
// a spray (model 0) draws it without a warning about its model number.
TEST_F(CParticleSpray, ObjectsWithoutAModelDrawTheirSprayQuietly)
{
  std::vector<CModel*> models(gModels.mpData, gModels.mpData + gModels.Num());
  gModels.Remove(0, gModels.Num());
  mfCompile("Emits = 1 VarEmits = 0\n" + Particle("Polygons Size = 1"));
  mpRender->mBatches.clear();
  mfFrames(1);
  for (CModel* model : models)
    gModels.AddElem(model);
  EXPECT_FALSE(mHost.mLog.mfContains("Model number", eLogWarning));
  EXPECT_EQ(mfBatchVerts(), 4);
}

TEST_F(CParticleSpray, DuplicatesShareParametersButNotParticles)
{
  CREParticleSpray* spray = mfCompile("TotalParticles = 20 Emits = 5 VarEmits = 0 AllowMerge\n" +
                                      Particle("Polygons Size = 3"));
  mfFrames(1);
  CREBase* copy = spray->mfDuplicate();
  auto* twin = dynamic_cast<CREParticleSpray*>(copy);
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag("new CREParticleSpray"), 2);
  EXPECT_EQ(memcmp(&twin->mParams, &spray->mParams, sizeof spray->mParams), 0);
  EXPECT_EQ(twin->mnFlags, spray->mnFlags);
  EXPECT_NE(twin->mParticles.mpEntries, spray->mParticles.mpEntries);
  EXPECT_EQ(twin->mParticles.mnSize, 20);
  EXPECT_EQ(twin->mnAlive, 0);
  EXPECT_EQ(twin->mfIsPlaying(&mObject, 0.0f), 1);
  SRenderObject other = mfObjectAt(50.0f, 0.0f, 0.0f);
  mpRender->mPipe.mnRenderFrame++;
  twin->mfCullTest(&other);
  twin->mfCullTest(&other);
  EXPECT_EQ(twin->mnAlive, 5);
  EXPECT_EQ(spray->mnAlive, 5) << "the original is untouched";
  for (const SParticle* p = twin->mpFirst; p; p = p->mpNext)
    EXPECT_NEAR(p->mPos.x, 50.0f, 1e-4f) << "merged positions start at the twin's object";
  delete copy;
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag("new CREParticleSpray"), 1);
}

// Every object drawing a spray has pools of its own; together they stay
// within the renderer's budget: past it, a copy's pools shrink (and its spray
// thins out) with a message, and freed pools give their share back.
TEST_F(CParticleSpray, PoolsOfAllSpraysStayWithinTheirBudget)
{
  const size_t before = CREParticleSpray::mfPoolBytes();
  CREParticleSpray* spray = mfCompile("TotalParticles = 65536 Emits = 10 VarEmits = 0\n" +
                                      Particle("Polygons Size = 1 StackSize = 32"));
  ASSERT_EQ(spray->mParticles.mnSize, 65536);
  const size_t one = CREParticleSpray::mfPoolBytes() - before;
  ASSERT_GT(2 * one, kPartPoolBudget) << "the test needs a second copy to pass the budget";
  std::vector<CREBase*> copies;
  for (int i = 0; i < 4; i++)
    copies.push_back(spray->mfDuplicate());
  EXPECT_LE(CREParticleSpray::mfPoolBytes(), kPartPoolBudget);
  EXPECT_TRUE(mHost.mLog.mfContains("Particle spray of Effector 'blend' cut to ", eLogWarning));
  auto* cut = dynamic_cast<CREParticleSpray*>(copies[0]);
  auto* none = dynamic_cast<CREParticleSpray*>(copies.back());
  const int cutSize = cut->mParticles.mnSize;
  EXPECT_GT(cutSize, 0);
  EXPECT_LT(cutSize, 65536);
  EXPECT_EQ(none->mParticles.mnSize, 0);
  EXPECT_EQ(none->mParams.mnTotalParticles, 65536) << "the parameters stay the script's";
  // A copy without room emits nothing.
  SRenderObject other = mfObjectAt(50.0f, 0.0f, 0.0f);
  none->mfSimulate(&other);
  EXPECT_EQ(none->mnAlive, 0);
  for (CREBase* copy : copies)
    delete copy;
  EXPECT_EQ(CREParticleSpray::mfPoolBytes(), before + one);
  CREBase* again = spray->mfDuplicate();
  EXPECT_EQ(dynamic_cast<CREParticleSpray*>(again)->mParticles.mnSize, cutSize) << "the freed share is there again";
  delete again;
}

TEST_F(CParticleSpray, TheRandomGeneratorRepeatsFromASeedAndSpreadsWithinOne)
{
  RenderSeedRandom(77);
  const int first[3] = {RenderRand(), RenderRand(), RenderRand()};
  RenderSeedRandom(77);
  for (int value : first)
    EXPECT_EQ(RenderRand(), value);
  float low = 1.0f, high = -1.0f;
  for (int i = 0; i < 200000; i++)
  {
    const float r = RenderRandSpread();
    low = r < low ? r : low;
    high = r > high ? r : high;
  }
  EXPECT_GE(low, -1.0f);
  EXPECT_LT(low, -0.99f);
  EXPECT_LE(high, 1.0f);
  EXPECT_GT(high, 0.99f);
}

TEST_F(CParticleSpray, StatusLinesComeInTheirOrder)
{
  mfCompile("Emits = 2 VarEmits = 0\n" + Particle("Polygons Size = 1"));
  mfFrames(1);
  EXPECT_EQ(StatusLinesOf(ParticleStatusLines),
            (std::vector<std::string>{"Num Indices: 12\n", "Num Verts: 8\n", "Num Render Particles: 2\n",
                                      "Num Render Particle Sprays: 1\n", "Num Occluding Particle Sprays: 1\n",
                                      "\nParticles status info:\n"}));
}
}  // namespace
