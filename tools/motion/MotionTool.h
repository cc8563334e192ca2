// The motion tool: skinned models that modellers export turned into motion
// packs, and motion packs read back on their own terms (a reader of its own,
// so that the writer and the renderer's loader cannot share a misreading).
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/PackMembers.h"

namespace motiontool
{
using SPoint = std::array<double, 3>;

struct SWeight
{
  int mnVert;  // within the bone
  double mfWeight;
};

// A joint between two bones: each side's vertices and how far each moves
// toward the other bone.
struct SJoint
{
  int mnBone[2];
  int mbChild[2];
  std::vector<SWeight> mWeights[2];
};

struct SBone
{
  std::string mName;
  int mnParent = -1;
  std::vector<int> mChilds;
  SPoint mRest = {0, 0, 0};  // the rest origin relative to the parent's
  // The bone's own vertices, in its space (parallel to the model's at rest).
  std::vector<SPoint> mPositions, mNormals;
  std::vector<int> mSt;
  std::vector<std::array<int, 3>> mFaces;  // the bone's own vertex numbers, clockwise from the front
};

// A skeleton as the pack holds it.
struct SModel
{
  std::vector<SBone> mBones;  // the root first
  std::vector<std::array<double, 2>> mSt;
  std::vector<SJoint> mJoints;
  std::string mSkin;
};

inline constexpr int kMaxBones = 64;
inline constexpr int kMaxBoneVerts = 1024;
inline constexpr int kMaxCount = 32767;  // int16 counts of the header

// Reads a skinned model through the import library: each vertex goes to its
// strongest bone (a triangle to the bone with most of its weight), with a
// joint toward the second bone where two share it.
bool ImportMotion(const std::string& path, SModel& model, std::string& error);
// The pack's members, or false with what the format cannot hold.
bool BuildMotionMembers(const SModel& model, SPackMembers& members, std::string& error);
// "motion import": reads, builds and writes; `report` gets a summary line.
bool ImportMotionFile(const std::string& in, const std::string& out, std::string& report, std::string& error);
// "motion shape figure": a jointed figure drawn by code, written as glTF text.
bool WriteFigureGltf(const std::string& shape, const std::string& path, std::string& error);

// What is wrong with a pack's members: one line per problem, none when the
// loader takes it.
std::vector<std::string> CheckMotion(const SPackMembers& members);
void PrintMotionInfo(const SPackMembers& members, FILE* out);
// "motion info FILE": the listing, then the problems; 0 sound, 1 damaged.
int MotionInfoCommand(const std::string& path, FILE* out);
}  // namespace motiontool
