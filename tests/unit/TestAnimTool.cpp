// The animation tool and the compiled animation form: the figure's actions
// imported and played by the renderer land the limbs where the geometry
// says; the compiled and text forms of one set pose alike, bit for bit, and
// give the same aliases; a damaged compiled file is refused with its
// member's message, and the tool's own checker finds the same damage.
#include <cmath>
#include <cstdio>
#include <functional>

#include "NullRender.h"
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Models/MotionAnim.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "tests/support/Files.h"
#include "tools/motion/AnimTool.h"
#include "tools/motion/MotionTool.h"

namespace
{
void WriteTextFile(const std::string& path, const std::string& text)
{
  ASSERT_TRUE(WriteBytesFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

class CAnimTool : public CNullRenderTest
{
protected:
  std::string mDir = "/tmp";
  std::string mStem;
  std::vector<std::string> mFiles;
  int mnFirst = 0;
  SMChannel mChannels[kAnimChannels] = {};

  void SetUp() override
  {
    CNullRenderTest::SetUp();
    mnFirst = gModels.Num();
    const std::string path = ScratchPath("animtool", ".tmd");
    mStem = path.substr(0, path.size() - 4);
    gHost.mszModelsPath = mDir.c_str();
    std::string error, report;
    ASSERT_TRUE(motiontool::WriteFigureGltf("figure", mStem + ".gltf", error)) << error;
    ASSERT_TRUE(motiontool::ImportMotionFile(mStem + ".gltf", mStem + ".tmd", report, error)) << error;
    mFiles = {".gltf", ".tmd", ".tms", ".tma", ".txt"};
  }

  void TearDown() override
  {
    Drop();
    ResCloseAll();
    for (const std::string& ext : mFiles)
      remove((mStem + ext).c_str());
    CNullRenderTest::TearDown();
  }

  void Drop()
  {
    for (int i = gModels.Num() - 1; i >= mnFirst; i--)
      gModels[i]->mfDestroy(1);
    gModels.Remove(mnFirst, gModels.Num() - mnFirst);
  }

  // No pack slot is closed by the test: a file the loader kept open would
  // refuse the next write of it.
  CRModelMotion* Load()
  {
    Drop();
    return static_cast<CRModelMotion*>(CModel::mfForName((mStem.substr(mDir.size() + 1) + ".tmd").c_str(), 0));
  }

  // Plays walk on channel 0 and, when asked, wave on channel 1, and poses.
  void Pose(CRModelMotion& model, float time, bool wave)
  {
    CMAnimation& anim = *model.mpAnim;
    for (SMChannel& c : mChannels)
      c = {};
    const int walk = anim.mfFindAction("walk");
    ASSERT_TRUE(anim.mfPlay(mChannels, 0, walk, 0, 0, anim.mActions[walk - 1]->mnLastFrame, 0,
                            anim.mActions[walk - 1]->mnLastFrame, 0, nullptr, nullptr));
    if (wave)
    {
      ASSERT_TRUE(anim.mfPlay(mChannels, 1, anim.mfFindAction("wave"), 0, 0, 4, 1, 4, 0, nullptr, nullptr));
    }
    anim.mfUpdate(mChannels, time);
    model.mfPose(SMatrix44::mfIdentity());
  }

  static SVec3 At(const CRModelMotion& model, int bone, const SVec3& modelRest)
  {
    const SMBone& b = *model.mBones[bone];
    SVec3 origin = {0, 0, 0};
    for (int up = bone; up >= 0; up = model.mBones[up]->mParents.Num() ? model.mBones[up]->mParents[0] : -1)
      origin += model.mBones[up]->mRestTrans;
    return MotionPoint(b.mBoneToModel, modelRest - origin);
  }
};

TEST_F(CAnimTool, ImportedWalkPutsTheLimbsWhereTheKeysTurnThem)
{
  std::string error, report;
  // Four frames a second: the frames fall on the figure's keys.
  ASSERT_TRUE(motiontool::ImportAnimFile(mStem + ".gltf", mStem, 4.0, report, error)) << error;
  CRModelMotion* model = Load();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->mpAnim, nullptr);
  ASSERT_EQ(model->mpAnim->mActions.Num(), 2);
  Pose(*model, 0.25f, false);
  // At the first quarter the left leg has turned 30 degrees about the side
  // axis and the hips have dropped 2: the foot (40 below the hip joint)
  // swings back to x = -40 sin 30.
  const float c30 = std::cos(30 * 3.14159265f / 180), c25 = std::cos(25 * 3.14159265f / 180);
  const SVec3 foot = At(*model, 5, {0, 6, 0});
  EXPECT_NEAR(foot.x, -20.0f, 1e-3f);
  EXPECT_NEAR(foot.y, 6.0f, 1e-3f);
  EXPECT_NEAR(foot.z, 38.0f - 40.0f * c30, 1e-3f);
  // The left arm swings the other way by 25 degrees from the shoulder.
  const SVec3 hand = At(*model, 3, {0, 14, 46});
  EXPECT_NEAR(hand.x, 30.0f * std::sin(25 * 3.14159265f / 180), 1e-3f);
  EXPECT_NEAR(hand.z, 74.0f - 30.0f * c25, 1e-3f);
  // Blended on channel 1, the wave raises the right arm sideways, 150
  // degrees about the forward axis, over the walk's swing.
  Pose(*model, 0.25f, true);
  const SVec3 raised = At(*model, 4, {0, -14, 46});
  EXPECT_NEAR(raised.y, -14.0f - 30.0f * 0.5f, 1e-3f);
  EXPECT_NEAR(raised.z, 74.0f + 30.0f * std::cos(30 * 3.14159265f / 180), 1e-3f);
}

TEST_F(CAnimTool, CompiledAndTextFormsPoseAlikeAndGiveTheSameAliases)
{
  std::string error, report;
  ASSERT_TRUE(motiontool::ImportAnimFile(mStem + ".gltf", mStem, 7.0, report, error)) << error;
  // Aliases and groups written into both forms.
  motiontool::SAnimSet set;
  ASSERT_TRUE(motiontool::ImportAnimations(mStem + ".gltf", 7.0, set, error)) << error;
  set.mAliases = {{"Legs", {"leg_l", "leg_r"}, 0.5, "Legs"}, {"Top", {"head", "nobody", "torso"}, 2.0, "Heads"}};
  set.mGroups = {{"Arms", {"arm_l", "arm_r"}}};
  SPackMembers members;
  ASSERT_TRUE(motiontool::BuildAnimMembers(set, members, error)) << error;
  ASSERT_TRUE(WritePackMembers(mStem + ".tma", members, motiontool::AnimMemberOrder(), error)) << error;
  WriteTextFile(mStem + ".tms", motiontool::AnimScriptText(set));

  std::vector<std::vector<SMatrix44>> poses[2];
  std::vector<SMAliasGroup> groups[2];
  std::vector<SMBoneAlias> aliases[2];
  for (int form = 0; form < 2; form++)
  {
    if (form == 1)
      remove((mStem + ".tma").c_str());  // the text is read only without the compiled form
    CRModelMotion* model = Load();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->mpAnim, nullptr);
    for (float time : {0.0f, 0.13f, 0.37f, 0.8f, 2.9f})
    {
      Pose(*model, time, true);
      poses[form].emplace_back();
      for (int b = 0; b < model->mBones.Num(); b++)
        poses[form].back().push_back(model->mBones[b]->mBoneToModel);
    }
    for (int i = 0; i < model->mpAnim->mAliasGroups.Num(); i++)
      groups[form].push_back(model->mpAnim->mAliasGroups[i]);
    for (int i = 0; i < model->mpAnim->mBoneAliases.Num(); i++)
      aliases[form].push_back(model->mpAnim->mBoneAliases[i]);
  }
  ASSERT_EQ(poses[0].size(), poses[1].size());
  for (size_t p = 0; p < poses[0].size(); p++)
    for (size_t b = 0; b < poses[0][p].size(); b++)
      for (int e = 0; e < 16; e++)
        ASSERT_EQ(poses[0][p][b].mElem[e], poses[1][p][b].mElem[e]) << "pose " << p << " bone " << b;
  // The walk does move the bones: the comparison is not of rest poses.
  EXPECT_NE(poses[0][1][5].mElem[0], poses[0][0][5].mElem[0]);
  for (int form = 0; form < 2; form++)
  {
    ASSERT_EQ(groups[form].size(), 2u);
    EXPECT_STREQ(groups[form][0].mszName, "Legs");
    EXPECT_EQ(groups[form][0].meType, eAT_Leg);
    EXPECT_EQ(groups[form][0].mnBones, 2);
    EXPECT_EQ(groups[form][0].mnBone[1], 6);
    EXPECT_FLOAT_EQ(groups[form][1].mfDamage, 2.0f);
    EXPECT_EQ(groups[form][1].meType, eAT_Head) << "Heads begins with Head";
    EXPECT_EQ(groups[form][1].mnBones, 2) << "the bone that is not there is left out";
    ASSERT_EQ(aliases[form].size(), 2u);
    EXPECT_EQ(aliases[form][1].mnBone, 4);
    EXPECT_STREQ(aliases[form][1].mszName, "Arms");
  }
  EXPECT_TRUE(mHost.mLog.mfContains("Can't find bone 'nobody'", eLogWarning));
}

TEST_F(CAnimTool, DamagedCompiledFilesAreRefusedWithTheirMembersMessage)
{
  std::string error;
  motiontool::SAnimSet set;
  ASSERT_TRUE(motiontool::ImportAnimations(mStem + ".gltf", 4.0, set, error)) << error;
  set.mAliases = {{"Legs", {"leg_l", "leg_r"}, 0.5, "Leg"}};
  set.mGroups = {{"Arms", {"arm_l"}}};
  SPackMembers sound;
  ASSERT_TRUE(motiontool::BuildAnimMembers(set, sound, error)) << error;
  auto put16 = [](std::vector<uint8_t>& m, size_t at, int v) { m[at] = uint8_t(v), m[at + 1] = uint8_t(v >> 8); };
  struct SCase
  {
    const char* mszWhat;
    std::function<void(SPackMembers&)> mfnDamage;
    const char* mszMessage;
  };
  const SCase cases[] = {
      {"another version", [](SPackMembers& m) { m["MAHeader"][19] = 0x40; }, "Incorrect TMA file <"},
      {"short header", [](SPackMembers& m) { m["MAHeader"].resize(16); }, "Incorrect TMA file <"},
      {"torn key frames", [](SPackMembers& m) { m["MAKeyFrames"].pop_back(); }, "Incorrect size of Key Frames in file <"},
      {"bones past the member", [&](SPackMembers& m) { put16(m["MAActions"], 4, 500); },
       "Incorrect size of Actions in file <"},
      {"name number past the table", [&](SPackMembers& m) { put16(m["MABones"], 0, 300); },
       "Incorrect size of Bones in file <"},
      {"keys past the member", [&](SPackMembers& m) { put16(m["MABones"], 4, 32000); },
       "Incorrect size of Bones in file <"},
      {"negative frame", [&](SPackMembers& m) { put16(m["MAKeyFrames"], 0, -3); },
       "Incorrect size of Key Frames in file <"},
      {"name without an end", [](SPackMembers& m) { std::fill_n(m["MABoneNames"].begin(), 32, 'a'); },
       "Incorrect size of Bone Names in file <"},
      {"value past the data", [](SPackMembers& m) { m["MAParams"][36] = 0x7F; }, "Incorrect size of Params in file <"},
      {"unknown value type", [](SPackMembers& m) { m["MAParams"][32] = 3; }, "Incorrect size of Params in file <"},
      {"bone list without its end",
       [&](SPackMembers& m) {
         for (size_t i = 0; i < 32; i++)
           put16(m["MAAliasGroups"], 64 + 2 * i, 1);
       },
       "Incorrect size of AliasGroups in file <"},
      {"alias bone past the table", [&](SPackMembers& m) { put16(m["MAAliases"], 0, 999); },
       "Incorrect size of Aliases in file <"},
  };
  for (const SCase& c : cases)
  {
    SPackMembers members = sound;
    c.mfnDamage(members);
    EXPECT_FALSE(motiontool::CheckAnim(members).empty()) << c.mszWhat << ": the tool's checker agrees";
    ASSERT_TRUE(WritePackMembers(mStem + ".tma", members, motiontool::AnimMemberOrder(), error)) << error;
    WriteTextFile(mStem + ".txt", "FileAnim '" + mStem.substr(mDir.size() + 1) + "'\n");
    mHost.mLog.mfClear();
    CRModelMotion* model = Load();
    ASSERT_NE(model, nullptr) << c.mszWhat;
    EXPECT_EQ(model->mpAnim, nullptr) << c.mszWhat << ": nothing of the file is kept";
    EXPECT_TRUE(mHost.mLog.mfContains(c.mszMessage, eLogWarning)) << c.mszWhat;
  }
  // The sound set loads whole, and the checker finds nothing.
  EXPECT_TRUE(motiontool::CheckAnim(sound).empty());
  ASSERT_TRUE(WritePackMembers(mStem + ".tma", sound, motiontool::AnimMemberOrder(), error)) << error;
  CRModelMotion* model = Load();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->mpAnim, nullptr);
  EXPECT_EQ(model->mpAnim->mActions.Num(), 2);
  EXPECT_EQ(model->mpAnim->mAliasGroups.Num(), 1);
}
}  // namespace
