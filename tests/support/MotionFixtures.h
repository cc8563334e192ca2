// Motion packs for tests and fuzz seeds, typed in by hand: vertices in each
// bone's own space, faces numbering the bone's own vertices, bones in any of
// the three record sizes behind either header size.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/LevelFixtures.h"

struct SMotionFixtureBone
{
  std::string mName;
  int mnFirstVert = 0, mnVerts = 0;
  std::vector<std::array<int16_t, 6>> mFaces;  // vertices 0-2 (the bone's own), st 0-2
  std::vector<int16_t> mChilds, mParents;
  int mnRotCode = 8 | 1;  // translation present, order Y Z X
  float mRest[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float mOffset[3] = {0, 0, 0};
  float mMins[3] = {-64, -64, -64}, mMaxs[3] = {64, 64, 64};
  int mnFlags = 0;
  std::vector<uint8_t> mEffectors;  // numbers of effector names
};

struct SMotionFixtureJoint
{
  int mnBoneA = 0, mnBoneB = 1;
  int mbChildA = 0, mbChildB = 1;
  std::vector<std::pair<int32_t, float>> mWeightsA, mWeightsB;
};

struct SMotionFixtureDepend
{
  int16_t mnCount = 0;
  int16_t mnVerts[4] = {};
  uint8_t mnBones[4] = {};
};

struct SMotionFixture
{
  bool mbLongHeader = true;
  int mnBoneSize = 324;  // 284 with the short header; 292 or 324 with the long
  float mfScale = 1.0f;
  std::string mDefaultEffector;
  int mnRootPos = 0;  // the entry of "MChilds" that names the root
  std::vector<std::array<float, 6>> mVerts;  // position, normal
  std::vector<int32_t> mVertFlags;           // empty: all 0
  std::vector<std::array<float, 2>> mSt;
  std::vector<SMotionFixtureBone> mBones;
  std::vector<int16_t> mRootChilds = {0};  // "MChilds" entries before the bones' own
  std::vector<std::string> mEffectorNames;
  std::vector<SMotionFixtureJoint> mJoints;
  std::vector<SMotionFixtureDepend> mDepends;

  // The pack's members; every count in the header is what the lists hold.
  CLevelFixture mfPack() const;
};

// Overwrites an int16 of "MModelInfo" at byte `offset`.
void MotionSetInfoShort(CLevelFixture& pack, int offset, int16_t value);

// Two bones of one quad each, facing -x (toward an eye on -x looking along
// +x): "body", the root, a square of `half` units about its origin, and
// "arm", its child, moved `reach` units along +y, the same square. Vertex
// st run 0..1 over each square.
SMotionFixture MotionTwoSquares(float half, float reach, const char* skin);
