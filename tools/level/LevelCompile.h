// Compiling a scene into the members of a level file: the pieces the
// stages hand each other, and the stages.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/level/LevelScene.h"

namespace level
{
inline constexpr int kPage = 128;            // lightmap page side in texels
inline constexpr int kMaxPages = 63;         // the sort key keeps 6 bits of lightmap number
inline constexpr double kGridSpacing[3] = {64, 64, 128};
inline constexpr double kBspMargin = 8;      // solid space kept around the rooms
inline constexpr int kFogContents = 0x40000; // texinfo flag of a fog brush's contents
inline constexpr int kSkyTexFlag = 4;        // texinfo flag of a sky surface

// Where a surface's luxels lie: page, corner and size in texels.
struct SLightmapRect
{
  int mnPage = -1, mnX = 0, mnY = 0, mnW = 0, mnH = 0;
};

// A planar rectangle: a piece of a room side (facing into its room) or a
// side of a sub-model's box (facing out).
struct SFace
{
  int mnModel = 0;  // 0 the world
  int mnRoom = -1;
  int mnAxis = 0;   // normal axis
  int mnSign = 1;   // normal direction along it
  double mfPlane = 0;
  double mU[2] = {}, mV[2] = {};  // extents on axes (axis + 1) % 3 and (axis + 2) % 3
  std::string mEffector;
  bool mbSky = false;  // a surface of open sky
  int mnFog = -1;
  SLightmapRect mLM;
  SVec mfPoint(double u, double v) const;
  SVec mfNormal() const;
};

struct SPatchSurface
{
  const SPatch* mpPatch = nullptr;
  SBox mBounds;
  int mnFog = -1;
  SLightmapRect mLM;
};

struct SPlaneOut
{
  SVec mNormal{};
  double mfDist = 0;
};

struct STexInfoOut
{
  std::string mName;
  double mVecs[2][4] = {};
  int mnFlags = 0;
};

struct SNodeOut
{
  int mnPlane = 0;
  int mnChildren[2] = {};  // >= 0 node, < 0 leaf -(c + 1)
  SBox mBox;
};

struct SLeafOut
{
  int mnCluster = -1, mnArea = -1, mnContents = 1;
  SBox mBox;
  std::vector<int> mFaces;    // surface numbers
  std::vector<int> mBrushes;  // brush numbers
};

struct SLevel
{
  const SScene* mpScene = nullptr;
  std::vector<SFace> mFaces;             // world faces, then each sub-model's
  std::vector<int> mModelFirst;          // first face of each sub-model (1..)
  std::vector<SPatchSurface> mPatches;
  std::vector<SPlaneOut> mPlanes;
  std::vector<STexInfoOut> mTexInfos;
  std::vector<SNodeOut> mNodes;
  std::vector<SLeafOut> mLeaves;
  int mnPages = 0;
  std::vector<uint8_t> mLighting;        // mnPages x 128 x 128 x RGB
  std::vector<uint8_t> mVisibility;
  std::vector<uint8_t> mGrid;
  int mnGridPoints[3] = {};
  std::string mObjects;
  SBox mWorld;

  int mfPlane(const SVec& normal, double dist);
  int mfTexInfo(const std::string& name, int axis, int flags);
  int mfWorldSurfaces() const;  // world faces and patches, surfaces 0..n-1
};

// The stages, in order; each returns false with a message in `error`.
void BuildFaces(SLevel& level);
void BuildTree(SLevel& level);
bool PackLightmaps(SLevel& level, std::string& error);
void BakeLightmaps(SLevel& level);
void BuildLightGrid(SLevel& level);
void BuildVisibility(SLevel& level);
void BuildObjects(SLevel& level);

// Light arriving at a point (RGB 0..1, no clamp); `normal` null gives the
// light without the Lambert term, with the summed direction to the lights
// in `direction` when given.
SVec LightAt(const SLevel& level, const SVec& point, const SVec* normal, bool twoSided, SVec* direction);
// True when nothing solid lies between the two points.
bool Unblocked(const SLevel& level, const SVec& from, const SVec& to);
// Position and normal of a patch at u, v in 0..1 over its whole grid.
void PatchPoint(const SPatch& patch, double u, double v, SVec& point, SVec& normal);
// Which clusters see which: visible[a][b].
std::vector<std::vector<bool>> ClusterVisibility(const SScene& scene);
// Run-length coding of one row of cluster bits.
std::vector<uint8_t> CodeRow(const std::vector<bool>& bits);

// The whole compile: the members of the level pack by name.
bool CompileLevel(const SScene& scene, std::map<std::string, std::vector<uint8_t>>& members, std::string& error);
// A scene file read, parsed and compiled (the scene itself is not kept).
bool CompileSceneFile(const std::string& path, std::map<std::string, std::vector<uint8_t>>& members,
                      std::string& error);
// Writes the members as a resource pack.
bool WriteLevelPack(const std::string& path, const std::map<std::string, std::vector<uint8_t>>& members,
                    std::string& error);

inline SVec Add(const SVec& a, const SVec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline SVec Sub(const SVec& a, const SVec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline SVec Scale(const SVec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline double Dot(const SVec& a, const SVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline SVec Cross(const SVec& a, const SVec& b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
SVec Normalize(const SVec& a);
}  // namespace level
