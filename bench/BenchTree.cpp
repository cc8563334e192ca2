// Growing a procedural tree at the vertex budget (fullness 3 asks for far
// more, so the growth runs until the budget stops it): the whole build of
// bark and leaves per iteration, counted in vertices per second. The anchor
// is a memcpy of the bytes the finished tree holds.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "RenderDll/Common/rendelements/ProcTree/ProcTree.h"

namespace
{
CProcTree* BudgetTree()
{
  CProcTree* tree = new CProcTree;
  tree->mfBalance = 0.5f;
  tree->mfFullness = 3.0f;
  tree->mfSizeThreshold = TreeSizeThreshold(1.0f);
  tree->mnTreeDepth = kTreeDepthMax;
  tree->mnCharacter = 3;
  return tree;
}

size_t TreeBytes(const CProcTree& tree)
{
  const CREBranches& b = *tree.mpBranches;
  const CRELeaves& l = *tree.mpLeaves;
  return size_t(b.mfVertCount()) * (2 * sizeof(SVec3) + sizeof(STreeUV)) + size_t(b.mfIndexCount()) * 4 +
         size_t(l.mfVertCount()) * (sizeof(SVec3) + sizeof(STreeUV) + 4) + size_t(l.mnLeaves) * sizeof(SVec3);
}

void TreeBuildOurs(benchmark::State& state)
{
  CProcTree* tree = BudgetTree();
  long long verts = 0;
  for (auto _ : state)
  {
    TreeRandomSeed(1.0);
    tree->mbDirty = 1;
    tree->mfUpdate();
    verts += tree->mpBranches->mfVertCount() + tree->mpLeaves->mfVertCount();
  }
  state.SetItemsProcessed(verts);
  delete tree;
}

void TreeBuildAnchor(benchmark::State& state)
{
  CProcTree* tree = BudgetTree();
  tree->mbDirty = 1;
  tree->mfUpdate();
  const int verts = tree->mpBranches->mfVertCount() + tree->mpLeaves->mfVertCount();
  std::vector<char> from(TreeBytes(*tree), 1), to(from.size());
  delete tree;
  for (auto _ : state)
  {
    memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetItemsProcessed(state.iterations() * verts);
}
}  // namespace

BENCHMARK(TreeBuildOurs)->Name("TreeBuild/ours");
BENCHMARK(TreeBuildAnchor)->Name("TreeBuild/anchor");
