// A level as the scene file describes it: rooms (air) as boxes joined by
// doorways, lights, fog volumes, patches, sub-models, entity text and the
// camera path. Solid space is everything outside the rooms.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace level
{
using SVec = std::array<double, 3>;

// Room sides in the order the scene names them and the fog brush lists them.
enum ESide
{
  eSide_West,   // -x
  eSide_East,   // +x
  eSide_South,  // -y
  eSide_North,  // +y
  eSide_Floor,  // -z
  eSide_Ceiling,  // +z
  eSide_Count
};

struct SBox
{
  SVec mMins{}, mMaxs{};
};

struct SRoom
{
  std::string mName;
  SBox mBox;
  std::string mEffectors[eSide_Count];
  int mnSkySides = 0;  // bit s: side s is open to the sky
  int mnLine = 0;
};

// An opening in the wall two rooms share: a rectangle on that plane.
struct SDoorway
{
  int mnRooms[2] = {-1, -1};
  int mnAxis = 0;      // the plane's normal axis
  double mfPlane = 0;  // its coordinate
  SBox mRect;          // mins[axis] == maxs[axis] == plane
  int mnLine = 0;
};

struct SLight
{
  SVec mOrigin{};
  SVec mColor{};  // 0..1 per channel
  double mfRadius = 0;
  double mfIntensity = 1;
};

struct SFogVolume
{
  SBox mBox;
  std::string mEffector;
};

// A grid of control points, row by row, each with its texture s, t in texels.
struct SPatch
{
  std::string mEffector;
  int mnWidth = 0, mnHeight = 0;
  std::vector<SVec> mPoints;
  std::vector<std::array<double, 2>> mST;
  int mnLine = 0;
};

// A box of its own (sub-model 1, 2, ...) named by an entity of its class;
// its sides face out (a screen or a mirror on one side of a box).
struct SSubModel
{
  std::string mClassName;
  std::string mEffectors[eSide_Count];
  SBox mBox;
};

struct SPathPoint
{
  SVec mOrigin{};
  SVec mAngles{};  // pitch, yaw, roll in degrees
};

struct SScene
{
  std::string mTitle = "level";
  SVec mAmbient{0.08, 0.08, 0.08};
  double mfLuxel = 16;  // world units per lightmap texel
  std::vector<SRoom> mRooms;
  std::vector<SDoorway> mDoorways;
  std::vector<SLight> mLights;
  std::vector<SFogVolume> mFogs;
  std::vector<SPatch> mPatches;
  std::vector<SSubModel> mModels;
  std::vector<std::string> mEntities;  // whole "{ ... }" texts
  std::vector<SPathPoint> mPath;
};

// Reads scene text; false with "line N: what" in `error`. Checks what the
// compiler relies on: rooms that do not overlap, doorways on a wall both
// rooms share, patches of odd sides.
bool ParseScene(const std::string& text, SScene& scene, std::string& error);

inline bool BoxesOverlap(const SBox& a, const SBox& b)
{
  for (int k = 0; k < 3; k++)
    if (a.mMins[k] >= b.mMaxs[k] || b.mMins[k] >= a.mMaxs[k])
      return false;
  return true;
}
}  // namespace level
