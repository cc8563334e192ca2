// Particle sprays: the client effect of a "ParticleSpray" block. The
// compiled element holds the parameters; every object that draws the effector
// through a copy gets a duplicate with pools of its own. Once per rendered
// frame the spray ages and moves its particles, emits new ones and culls
// itself by the box of what is alive; drawn, each particle becomes one or
// more camera-facing quads, or a point or a line drawn by the back-end.
// Motion is per frame, not per second.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RenderDll/Common/Effectors/EfWave.h"
#include "RenderDll/Common/Renderer/RenderStatus.h"
#include "RenderDll/Common/rendelements/RendElement.h"
#include "TavroDll/Geometry/MathLib.h"

inline constexpr int kREParticleSpray = 8;
inline constexpr int MAX_PART_MOVE_STAGES = 4;

// Element flags (mnFlags).
inline constexpr uint32_t kPartRelative = 1;  // positions are relative to the object's origin

// Limits on script values that size the pools.
inline constexpr int kPartMaxParticles = 65536;  // TotalParticles
inline constexpr int kPartMaxSparks = 64;        // NumSparks
inline constexpr int kPartMaxSparkPool = 65536;  // TotalParticles x NumSparks
inline constexpr int kPartMaxStack = 32;         // StackSize
// What the pools of every spray of the renderer may hold together: each
// object drawing a spray has pools of its own, so a script drawn by many
// objects would otherwise take memory without end.
inline constexpr size_t kPartPoolBudget = size_t(64) << 20;
// Quads of one trail segment when the script sets no usable spacing.
inline constexpr int kPartMaxSegmQuads = 256;

enum EPartPrimitive
{
  ePP_Points = 0,
  ePP_Lines = 1,
  ePP_PolySegs = 2,
  ePP_Polygons = 3,
  ePP_Beam = 4,
};

enum EPartMove
{
  ePM_Wave = 0,
  ePM_Whirl = 1,
  ePM_Squeeze = 2,
};

enum EPartCollide
{
  ePC_None = 0,
  ePC_Trace = 1,  // "True": through the world
  ePC_Plane = 2,
};

struct SPartMoveStage
{
  int meType;  // EPartMove
  SEfWave mWave;
};

// How one kind of particle is born and lives (particles, or the sparks they
// throw when they collide).
struct SParticleInfo
{
  float mfYaw, mfVarYaw;      // degrees
  float mfPitch, mfVarPitch;  // degrees, used negated
  float mfSpeed, mfVarSpeed;  // units per frame
  int mnLife, mnVarLife;      // frames
  float mStartColor[4], mVarStartColor[4];
  float mEndColor[4], mVarEndColor[4];
  SVec3 mForce;               // added to the velocity every frame
  int mePrimitive;            // EPartPrimitive
  float mfStartSize, mfVarStartSize;
  float mfEndSize, mfVarEndSize;
  float mfSegmOffs;           // quad spacing along a segment, in sizes
  int mnSegmsMax;             // most quads of one segment
  int mnStackSize;            // previous positions kept
  float mfSqueeze;
  SVec3 mDir, mVarDir;        // move direction of the move stages
  int mnMoveStages;
  SPartMoveStage mMoves[MAX_PART_MOVE_STAGES];
};

struct SParticle
{
  SParticle* mpPrev;
  SParticle* mpNext;
  SVec3 mBasePos;
  SVec3* mpTrail;        // mnStackSize previous positions, newest first
  SVec3 mPos;
  SVec3 mVelocity;
  SVec3 mMoveDir;
  int mnLife;            // frames left
  int mnInitLife;
  float mColor[4];
  float mPrevColor[4];
  float mColorStep[4];
  float mfSize;
  float mfSizeStep;
  int mbSpark;
};

// A fixed pool: its entries, one block of trails, and a free list through
// mpNext.
struct SParticlePool
{
  SParticle* mpEntries;
  SVec3* mpTrails;
  SParticle* mpFree;
  int mnSize;
  int mnStack;
};

// Everything a compiled spray knows; a duplicate copies it whole.
struct SParticleSprayParams
{
  SParticleInfo mParticle;
  int mnTotalParticles;
  int mnEmits, mnVarEmits;
  SVec3 mStartPos, mVarStartPos;
  int meCollide;         // EPartCollide
  float mfLife;          // 0 endless; < 0 until the last particle dies; > 0 seconds
  SVec3 mPlaneAxis;
  SVec3 mPlaneOffs;
  SParticleInfo mSparks;
  int mnNumSparks;
};

// The counters of the status report, for the frame being drawn.
struct SParticleStats
{
  int mnIndices;
  int mnVerts;
  int mnRenderParticles;
  int mnRenderSprays;
  int mnOccludingSprays;
};

class CREParticleSpray : public CREBase
{
public:
  CREParticleSpray();
  ~CREParticleSpray() override;
  static void* operator new(size_t size);
  static void operator delete(void* block);

  void mfFillRB() override;
  // Runs the frame's simulation step (once per frame), then tests the box
  // of the live particles against the view.
  int mfCullTest(SRenderObject* object) override;
  CREBase* mfDuplicate() const override;
  // 0 once the spray has emitted and nothing of it is alive.
  int mfIsPlaying(SRenderObject* object, float time) override;
  // The frame's simulation step (once per frame), then the end check.
  void mfPrepare(SRenderObject* object) override;

  // Makes both pools from the parameters (bounded), dropping what was alive.
  void mfAllocPools();
  // Bytes the pools of all sprays hold now.
  static size_t mfPoolBytes();
  void mfFreePools();
  // One frame of the spray for `object` (null: at the world's origin),
  // whatever frame it is.
  void mfSimulate(SRenderObject* object);
  // Sets the object's finished word when the spray's life is over.
  void mfCheckEnd(SRenderObject* object) const;

  SParticleSprayParams mParams;
  uint32_t mnFlags;            // kPart*
  SParticlePool mParticles;
  SParticlePool mSparks;
  SParticle* mpFirst;          // live list, oldest first
  SParticle* mpLast;
  int mnAlive;                 // live particles (sparks not counted)
  int mnAliveSparks;
  int mnEmitted;               // particles emitted over the spray's life
  int mnSimFrame;              // the frame last simulated
  int mbSimulated;
  int mbPools;                 // the pools are made (an element made empty gets them when it first runs)

  // Internal steps, shared by the files of the element.
  // `at`: where a spark is thrown; null for a particle of the spray.
  SParticle* mfSpawn(const SParticleInfo& info, SParticlePool& pool, const SVec3* at, SRenderObject* object);
  void mfUpdate(SParticle& p, const SParticleInfo& info, SRenderObject* object);
  void mfRelease(SParticle& p);
  void mfCollide(SParticle& p, SRenderObject* object);
  SVec3 mfSpawnPos(const SVec3* at, const SRenderObject* object, bool beam) const;
  // The object's origin when positions are relative, else zero.
  SVec3 mfOriginOf(const SRenderObject* object) const;
};

// The frame's counters (zero when no spray counted in the current frame).
SParticleStats ParticleStats();
// The counters for updating; cleared on the first use in a new frame.
SParticleStats& ParticleStatsForFrame();
// The status report's lines, in the order they are printed (upwards: the
// heading comes last).
void ParticleStatusLines(TfnStatusLine print, void* context);
