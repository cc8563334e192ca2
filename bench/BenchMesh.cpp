// Mesh models: loading a 1024-position, 64-frame mesh (a 32 x 32 grid of
// positions, each with its own st, 1922 triangles, one skin) through the
// registry without a renderer, against a memcpy of the file; and the fill
// of its element into the render buffer of a back-end that does not draw,
// against a memcpy of the same bytes. Figures in bytes of the file and in
// vertices per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/rendelements/CREMeshModel.h"
#include "bench/BenchFiles.h"
#include "bench/BenchFillRender.h"
#include "tests/support/Files.h"
#include "tests/support/MeshFixtures.h"

namespace
{
constexpr int kSide = 32;
constexpr int kFrames = 64;

SMeshFixture GridMesh()
{
  SMeshFixture mesh;
  for (int y = 0; y < kSide; y++)
    for (int x = 0; x < kSide; x++)
      mesh.mSt.push_back({int16_t(x * 8), int16_t(y * 8)});
  for (int y = 0; y + 1 < kSide; y++)
    for (int x = 0; x + 1 < kSide; x++)
    {
      const int16_t a = int16_t(y * kSide + x), b = int16_t(a + 1), c = int16_t(a + kSide), d = int16_t(c + 1);
      mesh.mTris.push_back({a, c, b, a, c, b});
      mesh.mTris.push_back({b, c, d, b, c, d});
    }
  for (int f = 0; f < kFrames; f++)
  {
    SMeshFixtureFrame frame;
    for (int i = 0; i < kSide * kSide; i++)
      frame.mVerts.push_back({uint8_t(i % kSide * 8), uint8_t(i / kSide * 8), uint8_t((i + f) % 64)});
    mesh.mFrames.push_back(frame);
  }
  mesh.mSkins = {"skins/grid"};
  return mesh;
}

const SBenchFile& MeshFile()
{
  static const SBenchFile file = [] {
    const std::string path = ScratchPath("bench_mesh", ".tmm");
    return GridMesh().mfPack().mfWrite(path) ? BenchFileAt(path) : SBenchFile{};
  }();
  return file;
}

CRModelMesh* LoadMesh()
{
  gHost.mszModelsPath = MeshFile().mDir.c_str();
  return static_cast<CRModelMesh*>(CModel::mfForName(MeshFile().mName.c_str(), 0));
}

void LoadOurs(benchmark::State& state)
{
  int frames = 0;
  for (auto _ : state)
  {
    CRModelMesh* mesh = LoadMesh();
    frames = mesh ? mesh->mFrames.Num() : 0;
    CModel::mfClearAll();
  }
  if (frames != kFrames)
    state.SkipWithError("the mesh did not load");
  state.SetBytesProcessed(state.iterations() * (int64_t)MeshFile().mBytes.size());
}

void LoadAnchor(benchmark::State& state)
{
  const std::vector<uint8_t>& bytes = MeshFile().mBytes;
  std::vector<uint8_t> copy(bytes.size());
  for (auto _ : state)
  {
    memcpy(copy.data(), bytes.data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  if (copy.empty())
    state.SkipWithError("no mesh file");
  state.SetBytesProcessed(state.iterations() * (int64_t)copy.size());
}

void FillOurs(benchmark::State& state)
{
  CRender3DFill* renderer = CRender3DFill::mfCreate();
  CEffector effector{};
  effector.mnSort = eS_Opaque;
  renderer->mpRB->mpEffector = &effector;
  CRModelMesh* mesh = LoadMesh();
  int verts = 0;
  if (mesh && mesh->mpElement)
    for (auto _ : state)
    {
      renderer->mpRB->mnVerts = renderer->mpRB->mnIndices = 0;
      mesh->mpElement->mfFillRB();
      verts = renderer->mpRB->mnVerts;
      benchmark::ClobberMemory();
    }
  CModel::mfClearAll();
  renderer->mfDestroy(1);
  if (!verts)
    state.SkipWithError("the mesh filled nothing");
  state.SetItemsProcessed(state.iterations() * verts);
}

// A mesh vertex in the buffer: position, normal, texture coordinates, and
// its share of the indices (about two triangles per vertex on a grid).
constexpr size_t kMeshBytesPerVertex = 2 * sizeof(TRBVec4) + sizeof(TRBVec2) + 6 * sizeof(uint32_t);

void FillAnchor(benchmark::State& state)
{
  const int verts = kSide * kSide;
  std::vector<uint8_t> source(kMeshBytesPerVertex * verts), target(source.size());
  for (auto _ : state)
  {
    memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * verts);
}

BENCHMARK(LoadOurs)->Name("MeshLoad1024x64/ours");
BENCHMARK(LoadAnchor)->Name("MeshLoad1024x64/anchor");
BENCHMARK(FillOurs)->Name("MeshFill1024/ours");
BENCHMARK(FillAnchor)->Name("MeshFill1024/anchor");
}  // namespace
