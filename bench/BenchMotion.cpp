// Motion models: the deformation of a jointed bone of 1024 vertices (every
// vertex weighted halfway toward the other bone), in skinned vertices per
// second, against a copy of the same vertices; and the pose of a 64-bone
// chain, in poses per second, against 64 products of the math library's
// 4 x 4 matrices.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "bench/BenchFiles.h"
#include "tests/support/Files.h"
#include "tests/support/MotionFixtures.h"

namespace
{
// Must not exceed kMotionMaxBoneVerts, the size of the output array that DeformOurs hands to
// MotionDeformBone.
constexpr int kVerts = 1024;
constexpr int kChain = 64;

// Keeps the fixture's first four vertices for bone 1 and appends a 32-wide sheet for bone 0, so
// bone 0 starts at vertex 4. The last one, i = 1023, lies at (31, 31, 1).
SMotionFixture JointedBone()
{
  SMotionFixture m = MotionTwoSquares(10, 30, "skins/bench");
  m.mVerts.resize(4);
  for (int i = 0; i < kVerts; i++)
    m.mVerts.push_back({float(i % 32), float(i / 32), float(i % 7), 0, 0, 1});
  m.mBones[0].mnFirstVert = 4;
  m.mBones[0].mnVerts = kVerts;
  m.mBones[0].mFaces = {{0, 1, 2, 0, 1, 2}};
  m.mBones[1].mnFirstVert = 0;
  SMotionFixtureJoint joint;
  // Weight indices count from the bone's own first vertex, so they run from 0 to 1023 although the
  // vertices sit at 4 to 1027 in the file.
  for (int i = 0; i < kVerts; i++)
    joint.mWeightsA.push_back({i, 0.5f});
  joint.mWeightsB.push_back({0, 0.5f});
  m.mJoints = {joint};
  return m;
}

// Clones bone 1 into a single line of parents and children: bone 0 has no parent, bone 63 no
// child, and all share vertices 0 to 3, which keeps geometry small beside the posing.
SMotionFixture Chain()
{
  SMotionFixture m = MotionTwoSquares(10, 30, "skins/bench");
  m.mBones.resize(kChain, m.mBones[1]);
  for (int i = 0; i < kChain; i++)
  {
    SMotionFixtureBone& b = m.mBones[size_t(i)];
    b.mName = "b" + std::to_string(i);
    b.mnFirstVert = 0, b.mnVerts = 4;
    b.mChilds = i + 1 < kChain ? std::vector<int16_t>{int16_t(i + 1)} : std::vector<int16_t>{};
    b.mParents = i ? std::vector<int16_t>{int16_t(i - 1)} : std::vector<int16_t>{};
    // The low three bits cycle through 1 to 6 with bit 3 set: bone 0 gets 9, bone 5 gets 14, bone
    // 6 gets 9 again.
    b.mnRotCode = 8 | (i % 6 + 1);
    b.mRest[13] = 3;
  }
  return m;
}

CRModelMotion* Load(const SMotionFixture& fixture, const char* stem)
{
  const std::string path = ScratchPath(stem, ".tmd");
  static std::vector<SBenchFile> files;
  if (!fixture.mfPack().mfWrite(path))
    return nullptr;
  // The static list keeps the directory string alive after the return, because gHost holds only a
  // pointer into it. The pointer is taken after the push, which may move the strings.
  files.push_back(BenchFileAt(path));
  gHost.mszModelsPath = files.back().mDir.c_str();
  return static_cast<CRModelMotion*>(CModel::mfForName(files.back().mName.c_str(), 0));
}

void DeformOurs(benchmark::State& state)
{
  CRModelMotion* model = Load(JointedBone(), "bench_motion_joint");
  if (!model)
  {
    state.SkipWithError("the model did not load");
    return;
  }
  // Turning bone 1 makes the two bones' matrices differ. The pose is computed and copied once,
  // before timing, so the loop measures deformation of bone 0 alone.
  model->mBones[1]->mAnimAngles = {30, 10, 0};
  model->mfPose(SMatrix44::mfIdentity());
  SMotionPose pose{model, {}};
  for (int i = 0; i < model->mBones.Num(); i++)
    pose.mBoneToModel[i] = model->mBones[i]->mBoneToModel;
  static SMVertex out[kMotionMaxBoneVerts];
  for (auto _ : state)
  {
    MotionDeformBone(*model, 0, pose, out);
    benchmark::ClobberMemory();
  }
  CModel::mfClearAll();
  state.SetItemsProcessed(state.iterations() * kVerts);
}

void DeformAnchor(benchmark::State& state)
{
  std::vector<SMVertex> source(kVerts), target(kVerts);
  for (auto _ : state)
  {
    memcpy(target.data(), source.data(), sizeof(SMVertex) * kVerts);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVerts);
}

void PoseOurs(benchmark::State& state)
{
  CRModelMotion* model = Load(Chain(), "bench_motion_chain");
  // A shorter chain would make the figure incomparable with the anchor's kChain products.
  if (!model || model->mBones.Num() != kChain)
  {
    state.SkipWithError("the chain did not load");
    return;
  }
  for (int i = 0; i < kChain; i++)
    model->mBones[i]->mAnimAngles = {float(i), 5, -3};
  const SMatrix44 object = MotionTranslation({100, 0, 0});
  for (auto _ : state)
  {
    model->mfPose(object);
    benchmark::ClobberMemory();
  }
  CModel::mfClearAll();
  state.SetItemsProcessed(state.iterations());
}

void PoseAnchor(benchmark::State& state)
{
  SMatrix44 m = SMatrix44::mfIdentity(), step = SMatrix44::mfIdentity(), out;
  step.mElem[12] = 3;
  for (auto _ : state)
  {
    // Each product takes the previous result, as a child bone builds on its parent. The matrix
    // carries over between iterations, element 12 growing by 64 * 3 = 192 each time until float
    // rounding absorbs the step.
    for (int i = 0; i < kChain; i++)
    {
      MathMatMul44(step, m, out);
      m = out;
    }
    benchmark::DoNotOptimize(m.mElem);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(DeformOurs)->Name("MotionDeform1024/ours");
BENCHMARK(DeformAnchor)->Name("MotionDeform1024/anchor");
BENCHMARK(PoseOurs)->Name("MotionPose64/ours");
BENCHMARK(PoseAnchor)->Name("MotionPose64/anchor");
}  // namespace
