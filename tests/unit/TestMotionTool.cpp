// The motion tool: the figure drawn by code as skinned glTF, imported, and
// read back by the renderer's own loader; the limits it refuses; its checker
// against the loader on damaged packs.
#include <cstdio>
#include <functional>

#include "NullRender.h"
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "tests/support/Files.h"
#include "tools/motion/MotionTool.h"

namespace
{
// Each test works on one scratch stem: the glTF and the pack made from it lie side by side under
// that stem, and TearDown removes both along with the models the test registered.
class CMotionTool : public CNullRenderTest
{
protected:
  std::string mDir = "/tmp";
  std::string mStem;
  // The registry's size before the test. Drop clears from here up, so models registered earlier
  // stay.
  int mnFirst = 0;

  void SetUp() override
  {
    CNullRenderTest::SetUp();
    mnFirst = gModels.Num();
    const std::string path = ScratchPath("motiontool", ".tmd");
    // Cuts the four characters of ".tmd", so that ".gltf" and ".tmd" can both be put on the same
    // stem.
    mStem = path.substr(0, path.size() - 4);
    gHost.mszModelsPath = mDir.c_str();
  }

  void TearDown() override
  {
    // Models go first, while what the base SetUp made is still there.
    Drop();
    remove(Out().c_str());
    remove((mStem + ".gltf").c_str());
    CNullRenderTest::TearDown();
  }

  void Drop()
  {
    // Every model is destroyed through its registry entry, so the entries are cut out only after
    // the loop.
    for (int i = gModels.Num() - 1; i >= mnFirst; i--)
      gModels[i]->mfDestroy(1);
    gModels.Remove(mnFirst, gModels.Num() - mnFirst);
  }

  std::string Out() const { return mStem + ".tmd"; }

  bool ImportFigure(std::string& error)
  {
    std::string report;
    // The import runs only if the glTF was written, so `error` comes from the first step that
    // failed. The import's report is dropped.
    return motiontool::WriteFigureGltf("figure", mStem + ".gltf", error) &&
           motiontool::ImportMotionFile(mStem + ".gltf", Out(), report, error);
  }

  CRModelMotion* Load()
  {
    // Clears this test's earlier models, so a second load of the same path cannot be answered with
    // one of them.
    Drop();
    // The name is relative to the models directory: with "/tmp", five characters go and
    // "/tmp/a.tmd" becomes "a.tmd". The cast is unchecked, but a null result stays null for the
    // callers to test.
    return static_cast<CRModelMotion*>(CModel::mfForName(Out().substr(mDir.size() + 1).c_str(), 0));
  }
};

TEST_F(CMotionTool, TheFigureLoadsWithItsSkeletonJointAndOutwardFaces)
{
  std::string error;
  ASSERT_TRUE(ImportFigure(error)) << error;
  CRModelMotion* model = Load();
  ASSERT_NE(model, nullptr);
  const char* names[] = {"hips", "torso", "head", "arm_l", "arm_r", "leg_l", "leg_r"};
  // Stops here on a wrong count, since the code below indexes bones 0 to 6.
  ASSERT_EQ(model->mBones.Num(), 7);
  for (int i = 0; i < 7; i++)
    EXPECT_STREQ(model->mBones[i]->mszName, names[i]);
  EXPECT_EQ(model->mnRoot, 0);
  EXPECT_STREQ(model->mszDefaultEffector, "skins/demo_figure");
  // Rest places relative to the parent; the model at rest is the figure.
  const SMBone& armL = *model->mBones[3];
  ASSERT_EQ(armL.mParents.Num(), 1);
  EXPECT_EQ(armL.mParents[0], 1);
  EXPECT_FLOAT_EQ(armL.mRestTrans.y, 14);
  EXPECT_FLOAT_EQ(armL.mRestTrans.z, 26);
  const float mins[3] = {-5, -17, 0}, maxs[3] = {5, 17, 90};
  for (int k = 0; k < 3; k++)
  {
    EXPECT_FLOAT_EQ(model->mMins[k], mins[k]) << k;
    EXPECT_FLOAT_EQ(model->mMaxs[k], maxs[k]) << k;
  }
  // The torso's bottom vertices lean 0.4 toward the hips; nothing else is
  // jointed.
  const SMBone& torso = *model->mBones[1];
  ASSERT_EQ(torso.mJoints.Num(), 1);
  EXPECT_EQ(torso.mJoints[0].mnOther, 0);
  EXPECT_TRUE(torso.mJoints[0].mbChild);
  int bottom = 0;
  for (int i = 0; i < torso.mnVerts; i++)
    bottom += model->mVerts[torso.mnFirstVert + i].mPos.z == 0.0f;
  EXPECT_EQ(torso.mJoints[0].mWeights.Num(), bottom);
  for (int i = 0; i < torso.mJoints[0].mWeights.Num(); i++)
  {
    const SMWeight& w = torso.mJoints[0].mWeights[i];
    // A weight's vertex number counts from its bone's first vertex, so mnFirstVert is added to
    // reach the model's array.
    EXPECT_FLOAT_EQ(model->mVerts[torso.mnFirstVert + w.mnVert].mPos.z, 0.0f);
    EXPECT_NEAR(w.mfWeight, 0.4f, 1e-6f);
  }
  // The hips' side of the joint weighs nothing, so only the torso deforms.
  for (int b = 0; b < 7; b++)
    EXPECT_EQ(model->mBones[b]->mnFlags & kBoneRigid, b == 1 ? 0 : kBoneRigid) << b;
  // Clockwise seen from the front: each face's winding agrees with its
  // vertices' outward normals.
  for (int b = 0; b < 7; b++)
  {
    const SMBone& bone = *model->mBones[b];
    for (int f = 0; f < bone.mFaces.Num(); f++)
    {
      // Face corners also count from the bone's first vertex.
      const SMVertex* v = &model->mVerts[bone.mnFirstVert];
      const int16_t* c = bone.mFaces[f].mnVert;
      // The edge to corner 2 comes first, which makes the product of a clockwise face point at the
      // viewer. Corners (0,0,0), (0,1,0), (1,0,0) are clockwise seen from +z, and x cross y gives
      // +z.
      const SVec3 front = Cross(v[c[2]].mPos - v[c[0]].mPos, v[c[1]].mPos - v[c[0]].mPos);
      // Strictly greater, so a face without area fails too.
      EXPECT_GT(Dot(front, v[c[0]].mNormal), 0.0f) << names[b] << " face " << f;
    }
  }
}

TEST_F(CMotionTool, WhatTheFormatCannotHoldIsRefused)
{
  const struct
  {
    const char* mWhat;
    std::function<void(motiontool::SModel&)> mEdit;
    const char* mError;
  } cases[] = {
      {"65 bones", [](motiontool::SModel& m) { m.mBones.resize(65); }, "65 bones (at most 64)"},
      {"1025 vertices in a bone",
       [](motiontool::SModel& m) {
         // All three arrays grow together, so the vertex count is the limit at fault and not
         // arrays of unequal length.
         m.mBones[0].mPositions.resize(1025);
         m.mBones[0].mNormals.resize(1025);
         m.mBones[0].mSt.resize(1025);
       },
       "1025 vertices (at most 1024)"},
      {"a long bone name", [](motiontool::SModel& m) { m.mBones[0].mName.assign(64, 'b'); }, "64 characters"},
      {"no bones", [](motiontool::SModel& m) { m.mBones.clear(); }, "no bones"},
  };
  for (const auto& c : cases)
  {
    // Each case starts from a fresh model of one bone and breaks a single limit.
    motiontool::SModel model;
    model.mBones.resize(1);
    model.mBones[0].mName = "root";
    c.mEdit(model);
    SPackMembers members;
    std::string error;
    EXPECT_FALSE(motiontool::BuildMotionMembers(model, members, error)) << c.mWhat;
    // Only part of the message is matched, which ties the refusal to the intended limit.
    EXPECT_NE(error.find(c.mError), std::string::npos) << c.mWhat << ": " << error;
  }
}

// The checker passes what the loader takes and fails what it refuses.
TEST_F(CMotionTool, InfoAgreesWithTheLoader)
{
  std::string error;
  ASSERT_TRUE(ImportFigure(error)) << error;
  SPackMembers sound;
  ASSERT_TRUE(ReadPackMembers(Out(), sound, error)) << error;
  // The undamaged pack must pass first, or the failures below would prove nothing about the
  // damage.
  EXPECT_TRUE(motiontool::CheckMotion(sound).empty());
  const struct
  {
    const char* mWhat;
    std::function<void(SPackMembers&)> mDamage;
  } cases[] = {
      {"a vertex short", [](SPackMembers& p) { p["MVertexes"].resize(p["MVertexes"].size() - 40); }},
      {"a face past its bone", [](SPackMembers& p) { p["MFaces"][0] = 200; }},
      {"a child past the bones", [](SPackMembers& p) { p["MChilds"][2] = 9; }},
      {"a cycle", [](SPackMembers& p) { p["MChilds"][2] = 0; }},
      {"a weight past its bone", [](SPackMembers& p) { p["MWeights"][0] = 99; }},
      {"version 2", [](SPackMembers& p) { p["MModelInfo"][64] = 2; }},
  };
  for (const auto& c : cases)
  {
    // A copy per case keeps the damages from adding up.
    SPackMembers damaged = sound;
    c.mDamage(damaged);
    EXPECT_FALSE(motiontool::CheckMotion(damaged).empty()) << c.mWhat;
    // A failed write has to stop the test: Load would otherwise read whatever an earlier step left
    // at the same path.
    ASSERT_TRUE(WritePackMembers(Out(), damaged,
                                 {"MModelInfo", "MVertexes", "MTexCoords", "MBones", "MFaces", "MChilds", "MParents",
                                  "MWeights", "MJoints"},
                                 error));
    EXPECT_EQ(Load(), nullptr) << c.mWhat;
  }
}
}  // namespace
