// Procedural trees: a whole tree grown from a handful of numbers when its
// ClientEffect block is compiled, held as two render elements (the bark
// tubes and the leaf quads) and placed by every object that carries the
// effector. The geometry is in the tree's own space; the object gives only
// the position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RenderDll/Common/Renderer/RenderStatus.h"
#include "RenderDll/Common/rendelements/RendElement.h"
#include "Shared/TArray.h"
#include "TavroDll/Geometry/MathLib.h"

inline constexpr int kREProcTree = 12;
inline constexpr int kRELeaves = 13;
inline constexpr int kREBranches = 14;

// Sides of every bark tube.
inline constexpr int kTreeSides = 6;
// Vertices of one tree, bark and leaves together. Fullness can ask for
// millions of segments; past this the tree stops branching and drops the
// leaves that no longer fit. It is the most a 16-bit index could reach,
// which is what the cards the engine was made for could draw in one go.
inline constexpr int kTreeMaxVerts = 65536;

inline constexpr int kTreeDepthMin = 10;
inline constexpr int kTreeDepthMax = 64;

struct STreeUV
{
  float u, v;
};

// One node of the lazily grown tree of random numbers: its value is drawn
// when the node is made, each child the first time it is asked for.
struct STreeRandom
{
  double mdValue;
  STreeRandom* mpLeft;
  STreeRandom* mpRight;

  static STreeRandom* mfNew();
  static void mfFree(STreeRandom* node);
  STreeRandom* mfLeft();
  STreeRandom* mfRight();
};

// What both tree elements share: they draw the batch themselves (the
// render buffer's direct drawer) with arrays of their own, through the
// back-end, which may have compiled them once into geometry of its own.
class CRETreePart : public CREBase
{
public:
  CRETreePart(int kind, CEffector* ef) : CREBase(kind) { mpEffector = ef; }
  ~CRETreePart() override;
  static void* operator new(size_t size, const char* tag);
  static void operator delete(void* block);

  void mfFillRB() override;
  void mfDraw(CEffector* ef, SEfLayer* layer) override;
  virtual int mfVertCount() const = 0;
  virtual int mfIndexCount() const = 0;

  // The back-end's prebuilt geometry: a handle, and the context generation
  // it was made in (a handle of another context is stale).
  uint32_t mnPrebuilt = 0;
  int mnPrebuiltContext = 0;
};

// The bark: one tube of kTreeSides sides per segment, drawn as triangle
// strips of 2 * sides + 2 indices that share the rings of their segments.
class CREBranches final : public CRETreePart
{
public:
  explicit CREBranches(CEffector* ef);
  static void* operator new(size_t size) { return CRETreePart::operator new(size, "new CREBranches"); }
  static void operator delete(void* block) { CRETreePart::operator delete(block); }

  int mfVertCount() const override { return mPositions.Num(); }
  int mfIndexCount() const override { return mIndices.Num(); }
  int mfStripLength() const { return 2 * mnSides + 2; }
  // Appends a vertex; returns its number.
  int mfAddVert(const SVec3& pos, const SVec3& normal, float u, float v);
  void mfAddPair(int a, int b);
  void mfShrink();

  int mnSides;
  float mSinCos[kTreeSides + 1][2];  // (cos, sin) of 2 pi i / sides; the last repeats the first
  TArray<SVec3> mPositions;
  TArray<SVec3> mNormals;
  TArray<STreeUV> mTexCoords;
  TArray<uint32_t> mIndices;
};

// The leaves: one quad per leaf with one normal, white vertex colours.
class CRELeaves final : public CRETreePart
{
public:
  CRELeaves(CEffector* ef, float size) : CRETreePart(kRELeaves, ef), mfLeafSize(size) {}
  static void* operator new(size_t size) { return CRETreePart::operator new(size, "new CRELeaves"); }
  static void operator delete(void* block) { CRETreePart::operator delete(block); }

  int mfVertCount() const override { return mPositions.Num(); }
  int mfIndexCount() const override { return mnLeaves * 4; }
  void mfShrink();

  float mfLeafSize;
  int mnLeaves = 0;
  TArray<SVec3> mPositions;   // 4 per leaf
  TArray<SVec3> mNormals;     // 1 per leaf
  TArray<uint32_t> mColors;   // 4 per leaf, always white
  TArray<STreeUV> mTexCoords; // 4 per leaf
};

// The tree client effect: its parameters as the block set them, the two
// elements built from them, and its bounds in its own space.
class CProcTree final : public CREBase
{
public:
  CProcTree();
  ~CProcTree() override;
  static void* operator new(size_t size);
  static void operator delete(void* block);

  // Rebuilds the tree when a parameter changed since the last build.
  void mfUpdate();
  // Queues both elements for `object` when the tree can be seen: 0, else
  // 1 (nothing queued).
  int mfObjectPass(SRenderObject* object, int flag);
  // The tree queues its own elements; the tree itself draws nothing, so the
  // pipeline never queues it.
  int mfCullTest(SRenderObject* object) override
  {
    mfObjectPass(object, 0);
    return 1;
  }

  int mnTreeDepth = 31;
  float mfBranchSize = 0.12f;
  CEffector* mpLeavesEf = nullptr;
  CEffector* mpBarkEf = nullptr;
  int mnCharacter = 0;
  float mfLeafSize = 1.0f;
  float mfFullness = 0.0f;
  float mfSpread = 1.0f;
  float mfBalance = 0.5f;
  float mfTwist = 30.0f;
  float mfSizeThreshold = 0.07f;
  float mfScale = 1.0f;
  int mbDirty = 0;
  CRELeaves* mpLeaves = nullptr;
  CREBranches* mpBranches = nullptr;
  STreeRandom* mpRandom = nullptr;
  float mfRadius = 0.0f;
  SVec3 mCentre{};
  SVec3 mMins{};
  SVec3 mMaxs{};
  // The last build stopped at the vertex budget.
  int mbOverBudget = 0;
  // The effector the tree belongs to, for messages.
  const char* mszOwner = "";

private:
  void mfBuildRandom();
  void mfBounds();
};

// The size threshold a `Depth` value stands for.
float TreeSizeThreshold(float depth);

// --- Shared tables and the tree generator (ProcTreeUtil.cpp) ---
// Sines of tenths of degrees over a quarter turn; built once per process.
void TreeBuildTables();
bool TreeTablesBuilt();
// Sine and cosine of an angle in degrees from the table, any angle taken
// modulo 360 (a non-finite one counts as 0).
double TreeSin(double degrees);
double TreeCos(double degrees);
// The minimal standard generator the trees draw from: values in [0, 1).
void TreeRandomSeed(double seed);
double TreeRandom();
// Moves the generator `count` draws ahead at once.
void TreeRandomSkip(int64_t count);

// Process-wide counters of the status report; never reset.
struct STreeStats
{
  int mnOccludeCalls;
  int mnSphereIn, mnSphereClip, mnSphereOut;
  int mnBoxIn, mnBoxClip, mnBoxOut;
  int mnRenderTrees;
  int mnVerts;
  int mnIndices;
};
extern STreeStats gTreeStats;
void TreeStatusLines(TfnStatusLine print, void* context);
