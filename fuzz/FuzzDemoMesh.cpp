/*
 * Draws the urn as a scratch glTF file, imports it once and builds seed sets from that one mesh:
 * the urn itself, three simplified levels and a two-frame copy. Add turns each mesh into members,
 * and a failure at any stage leaves the caller with an empty list.
 */
#include "fuzz/FuzzDemoMesh.h"

#include <cstdio>

#include "tests/support/Files.h"
#include "tools/mesh/MeshTool.h"

namespace
{
constexpr int kLevels = 3;

bool Add(const meshtool::SMesh& mesh, const std::string& name, std::vector<std::pair<std::string, TFuzzMembers>>& out)
{
  SPackMembers members;
  std::string error;
  if (!meshtool::BuildMeshMembers(mesh, members, error))
  {
    fprintf(stderr, "fuzz: the urn's %s: %s\n", name.c_str(), error.c_str());
    return false;
  }
  out.emplace_back(name, std::move(members));
  return true;
}
}  // namespace

std::vector<std::pair<std::string, TFuzzMembers>> FuzzDemoMeshes()
{
  std::vector<std::pair<std::string, TFuzzMembers>> meshes;
  const std::string gltf = ScratchPath("fuzz_urn", ".gltf");
  meshtool::SMesh urn;
  std::string error;
  const bool imported = meshtool::WriteShapeGltf("urn", gltf, error) && meshtool::ImportMesh(gltf, urn, error);
  // Removed before the result is checked, so the scratch file goes on failure too.
  remove(gltf.c_str());
  if (!imported)
  {
    fprintf(stderr, "fuzz: the urn: %s\n", error.c_str());
    return meshes;
  }
  // Once one set fails, the && chain skips the later ones, simplifying included.
  bool built = Add(urn, "urn", meshes);
  for (int level = 1; level <= kLevels; level++)
    built = built && Add(meshtool::SimplifyMesh(urn, level), "urn_" + std::to_string(level), meshes);
  // A second frame, squeezed, so frame strides and every frame's bounds are
  // in play.
  meshtool::SMesh twoFrames = urn;
  meshtool::SMeshFrame squeezed = urn.mFrames[0];
  squeezed.mName = "frame1";
  for (meshtool::SPoint& p : squeezed.mPositions)
    p = {p[0] * 0.8, p[1] * 0.8, p[2] * 1.2};
  twoFrames.mFrames.push_back(squeezed);
  built = built && Add(twoFrames, "urn_frames", meshes);
  if (!built)
    meshes.clear();
  return meshes;
}
