// The mesh tool: models that modellers export turned into mesh packs, and
// mesh packs read back on their own terms (a reader of its own, so that the
// writer and the renderer's loader cannot share a misreading).
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/PackMembers.h"

namespace meshtool
{
using SPoint = std::array<double, 3>;

struct SMeshFrame
{
  std::string mName;
  std::vector<SPoint> mPositions;  // every frame has the same count
};

struct SMeshTri
{
  int mnPos[3];
  int mnSt[3];
};

// A model as the pack holds it, before quantizing.
struct SMesh
{
  std::vector<SMeshFrame> mFrames;
  std::vector<std::array<double, 2>> mSt;  // in skin widths: 0 to 1 spans the skin once
  std::vector<SMeshTri> mTris;             // clockwise seen from the front
  std::vector<std::string> mSkins;
  std::vector<std::string> mSkinFiles;  // per skin, its picture's path as the model file gives it
};

// Limits of the format the writer refuses to pass.
inline constexpr int kMaxPositions = 1024;
inline constexpr int kMaxTriangles = 21845;
inline constexpr int kMaxSt = 32768;
inline constexpr int kMaxSkins = 64;
inline constexpr int kMaxLods = 15;
// Stored st are the skin coordinates times this; a skin's effector scales
// them back by its reciprocal.
inline constexpr int kStScale = 256;
// The folder of skins whose picture is named without one.
inline constexpr const char* kSkinFolder = "skins/";

// Reads a model through the import library: every mesh of the scene in its
// node's placement, morph targets as further frames.
bool ImportMesh(const std::string& path, SMesh& mesh, std::string& error);
// A coarser copy for level of detail `level` (1 and up): positions merged
// on a grid over frame 0's box, triangles that collapse dropped.
SMesh SimplifyMesh(const SMesh& mesh, int level);
// The pack's members, or false with what the format cannot hold.
bool BuildMeshMembers(const SMesh& mesh, SPackMembers& members, std::string& error);
bool WriteMeshPack(const std::string& path, const SPackMembers& members, std::string& error);
// "mesh import": the base file and `lods` levels "<stem>_<n>.tmm" beside it;
// nothing is written when any level fails. `report` gets one line per file.
// With `skinsDir`, each skin's picture (found beside IN) goes into its
// texture pack there and an effector script "<stem>_skins.tes" maps every
// skin once (see WriteMeshSkins).
bool ImportMeshFile(const std::string& in, const std::string& out, int lods, std::string& report,
                    std::string& error, const std::string& skinsDir = "");
// The skins of a model read from `in`: each picture as the member of its
// skin's name in the pack the renderer looks in ("skins/wood" in
// "<dir>/skins.ttx", other members of that pack kept), and one effector per
// skin in `script` that draws the picture lit, its st scaled back by
// 1/kStScale. Everything is read and checked before anything is written.
bool WriteMeshSkins(const SMesh& mesh, const std::string& in, const std::string& dir, const std::string& script,
                    std::string& report, std::string& error);

// "mesh shape": a model drawn by code ("urn", with skin "skins/demo_urn")
// written as glTF text; false with a message.
bool WriteShapeGltf(const std::string& shape, const std::string& path, std::string& error);
// Standard Base64 with "=" padding, for buffers inside glTF text.
std::string Base64(const std::vector<uint8_t>& bytes);

// What is wrong with a pack's members: one line per problem, none when the
// loader takes it.
std::vector<std::string> CheckMesh(const SPackMembers& members);
void PrintMeshInfo(const SPackMembers& members, FILE* out);
// "mesh info FILE": the listing, then the problems; 0 sound, 1 damaged.
int MeshInfoCommand(const std::string& path, FILE* out);
}  // namespace meshtool
