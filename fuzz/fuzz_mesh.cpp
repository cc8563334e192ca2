// Mesh packs of any content, member by member: the input is a list of
// members (a name chosen from the mesh's, a length, the bytes) laid over the
// split-square fixture mesh; the pack is loaded through the registry and
// the model, when it loads, is asked for its levels and its element read
// through. A fatal error from the host is a pass; a crash, a hang, an
// overread or a block left behind is a finding.
//
// Seeds are the fixture mesh's members and, where the mesh tool is built,
// what it writes for the demo's urn:
//   TAVRO_WRITE_SEEDS=build/fuzz/corpus/fuzz_mesh build/fuzz/bin/fuzz_mesh
// writes them and exits.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/rendelements/CREMeshModel.h"
#include "fuzz/FuzzModel.h"
#ifdef TAVRO_FUZZ_MESHTOOL
#include "fuzz/FuzzDemoMesh.h"
#endif
#include "host/Host.h"
#include "tests/support/Files.h"
#include "tests/support/MeshFixtures.h"

namespace
{
const char* const kMembers[] = {"TMMHeader", "TMMSt", "TMMTris", "TMMFrames", "TMMSkins"};
constexpr int kMemberNames = int(sizeof kMembers / sizeof kMembers[0]);

// Every member as one input, each also alone ("<name>_<member>.bin").
void WriteSeed(const std::string& dir, const std::string& name, const std::map<std::string, std::vector<uint8_t>>& members)
{
  for (int m = 0; m < kMemberNames; m++)
  {
    auto found = members.find(kMembers[m]);
    if (found != members.end() && found->second.size() <= 0xFFFF)
      WriteBytesFile(dir + "/" + name + "_" + kMembers[m] + ".bin", FuzzChunk(m, found->second));
  }
  WriteBytesFile(dir + "/" + name + ".bin", FuzzChunks(members, kMembers, kMemberNames));
}

void WriteSeedsIfAsked()
{
  const char* dir = getenv("TAVRO_WRITE_SEEDS");
  if (!dir)
    return;
  WriteSeed(dir, "split_square", MeshSplitSquare().mfPack().mMembers);
#ifdef TAVRO_FUZZ_MESHTOOL
  for (const auto& [name, members] : FuzzDemoMeshes())
    WriteSeed(dir, name, members);
#endif
  _exit(0);
}

// The fixture mesh with the input's members laid over it.
CLevelFixture MeshFromInput(const uint8_t* data, size_t size)
{
  return FuzzLayChunks(MeshSplitSquare().mfPack(), kMembers, kMemberNames, data, size);
}

// Every render vertex must name a position and an st pair the model has,
// every index a render vertex: what a fill would read.
void ReadTheElement(CRModelMesh& mesh)
{
  const CREMeshModel* element = mesh.mpElement;
  if (!element)
    return;
  volatile float sum = 0.0f;
  for (int i = 0; i < element->mIndices.Num(); i++)
  {
    const SMeshRenderVert& v = element->mVerts[int(element->mIndices[i])];
    sum = sum + MeshFramePosition(mesh.mFrames[0], v.mnVert).x + mesh.mSt[2 * v.mnSt] + mesh.mNormals[v.mnVert].x;
  }
  for (float distance : {0.0f, 300.0f, 1e30f})
    mesh.mfLodFor(distance);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool seeded = (WriteSeedsIfAsked(), true);
  (void)seeded;
  if (size > (1u << 20))
    return 0;
  FuzzLoadModel(MeshFromInput(data, size), "fuzz_mesh", ".tmm", gHost.mszModelsPath,
                [](CModel& model) { ReadTheElement(static_cast<CRModelMesh&>(model)); });
  return 0;
}
