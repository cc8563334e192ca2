// Skeletal animation: the model's script and its text animation read with
// their checks (carry-over, duplicates, frame numbers, effector numbers),
// and actions played on channels: the short way round, loops, reverse, the
// end callbacks, frame time 0 and the blend modes.
#include <cstdio>
#include <fstream>

#include "PipelineTest.h"
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Models/MotionAnim.h"
#include "tests/support/Files.h"
#include "tests/support/MotionFixtures.h"

namespace
{
// Has a version and an action outside the start and end marks, a frame number given twice, a key
// missing at the front of a track, an unknown bone and a negative frame number. The expected key
// counts and angles in the first test follow from this text line by line, so an edit here changes
// them.
const char* const kScript = R"(// comments and words before the start do not count
Version = 7.0
.StartScript
Version = 1.0
.Action 'wave' {
  Input (
    FrameTime 0.5
    Name "hello"
    Mask 0x1F
  )
  Bone 'arm' {
    KeyFrame '0' ( RotY = 170 TransX = 2 )
    KeyFrame '3' ( RotY = -170 )
    KeyFrame '3' ( RotY = 5 )
    KeyFrame '4' ( RotY = 9 )
  }
  Bone 'body' {
    KeyFrame '1' ( Rot (10 20 30) EffectorNum = 258 )
    KeyFrame '2' ( Disable )
  }
  Bone 'nobody' { KeyFrame '0' ( RotX = 1 ) }
}
.Action 'bad' {
  Bone 'arm' {
    KeyFrame '0' ( RotX = 4 )
    KeyFrame '-2' ( RotX = 8 )
  }
}
.EndScript
.Action 'after' { }
)";

// Load writes a two-bone model with its script and returns it; the tests then look at the parsed
// tracks or play them on mChannels. In the model, bone 0 is 'body' and bone 1 is 'arm'.
class CMotionAnim : public CPipelineTest
{
protected:
  std::string mStem;
  int mnFirst = 0;
  // Zeroed for every test, and handed to each mfPlay and mfUpdate call, which keep the playing
  // state here.
  SMChannel mChannels[kAnimChannels] = {};

  void SetUp() override
  {
    CPipelineTest::SetUp();
    mnFirst = gModels.Num();
    const std::string path = ScratchPath("anim", ".tmd");
    mStem = path.substr(0, path.size() - 4);
    gHost.mszModelsPath = "/tmp";
  }

  void TearDown() override
  {
    for (int i = gModels.Num() - 1; i >= mnFirst; i--)
      gModels[i]->mfDestroy(1);
    gModels.Remove(mnFirst, gModels.Num() - mnFirst);
    for (const char* ext : {".tmd", ".txt", ".tms"})
      remove((mStem + ext).c_str());
    CPipelineTest::TearDown();
  }

  // Three files make up a model: the .tmd with the bones, the .txt that names the animation and
  // the .tms with the script itself. The name in the .txt is the bare stem, without folder or
  // extension. The streams are temporaries, so each file is closed and complete before the load
  // starts.
  CRModelMotion* Load(const char* script)
  {
    EXPECT_TRUE(MotionTwoSquares(10, 30, "skins/body").mfPack().mfWrite(mStem + ".tmd"));
    const std::string leaf = mStem.substr(mStem.rfind('/') + 1);
    std::ofstream(mStem + ".txt") << "FileAnim '" << leaf << "'\n";
    std::ofstream(mStem + ".tms") << script;
    return static_cast<CRModelMotion*>(CModel::mfForName((leaf + ".tmd").c_str(), 0));
  }

  // mfFindAction counts from 1, hence the - 1. The action must exist, because nothing here checks
  // the number before it is used as an index.
  const SMTrack& Track(CRModelMotion& model, const char* action, int bone)
  {
    return *model.mpAnim->mActions[model.mpAnim->mfFindAction(action) - 1]->mTracks[bone];
  }
};

TEST_F(CMotionAnim, TheScriptIsReadWithItsChecks)
{
  mHost.mLog.mfClear();
  CRModelMotion* model = Load(kScript);
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->mpAnim, nullptr);
  ASSERT_EQ(model->mpAnim->mActions.Num(), 2) << "nothing after .EndScript";
  const SAnimAction& wave = *model->mpAnim->mActions[0];
  EXPECT_STREQ(wave.mszName, "wave");
  EXPECT_FLOAT_EQ(wave.mfFrameTime, 0.5f);
  ASSERT_EQ(wave.mParams.Num(), 3);
  // FrameTime sets wave.mfFrameTime and is still listed as parameter 0, so "hello" is at 1 and
  // Mask, 0x1F or 31, at 2.
  EXPECT_EQ(wave.mParams[1].meType, eAP_String);
  EXPECT_EQ(wave.mParams[2].meType, eAP_Int);
  EXPECT_EQ(wave.mParams[2].mnValue, 31);
  EXPECT_TRUE(mHost.mLog.mfContains("Bone <nobody> not found (Model: ", eLogLoading));
  // Arm: the duplicate key ends the track, so key 4 never comes; slots 1
  // and 2 copy key 0 and a copy of key 3 follows it.
  EXPECT_TRUE(mHost.mLog.mfContains("Duplicate KeyFrame 3 for bone 'arm'", eLogLoading));
  const SMTrack& arm = Track(*model, "wave", 1);
  ASSERT_EQ(arm.mKeys.Num(), 5);
  // Frames 0 to 3 and then the closing copy. The values 5 and 9 don't appear: the second key 3 is
  // dropped and reading of the track stops there.
  const float armY[] = {170, 170, 170, -170, -170};
  for (int i = 0; i < 5; i++)
    EXPECT_FLOAT_EQ(arm.mKeys[i].mAngles[1], armY[i]) << i;
  // TransX carries over into key 3 (translation 1 is -x in the model's scale).
  EXPECT_FLOAT_EQ(arm.mKeys[3].mTrans[1], -2);
  EXPECT_TRUE(arm.mbTrans);
  // Body: slot 0 copies key 1; key 2 keeps key 1's angles and effector.
  const SMTrack& body = Track(*model, "wave", 0);
  // Frames 0, 1 and 2 plus the closing copy of the last key.
  ASSERT_EQ(body.mKeys.Num(), 4);
  // The script's Rot (10 20 30) is stored with its first and third angles negated, while RotY
  // keeps its sign.
  const float rot[3] = {-10, 20, -30};
  for (int k = 0; k < 3; k++)
  {
    EXPECT_FLOAT_EQ(body.mKeys[0].mAngles[k], rot[k]);
    EXPECT_FLOAT_EQ(body.mKeys[2].mAngles[k], rot[k]);
  }
  EXPECT_EQ(body.mKeys[1].mnFlags & kKeyFrameEffectorMask, 2u) << "258 masked to a byte";
  EXPECT_EQ(body.mKeys[1].mnFlags & ~kKeyFrameEffectorMask, kKeyPresent);
  EXPECT_TRUE(body.mKeys[2].mnFlags & kKeyDisabled);
  // A negative frame number ends its track at the key before.
  EXPECT_TRUE(mHost.mLog.mfContains("Bad KeyFrame number '-2' for bone 'arm'", eLogWarning));
  // Key 0 and its closing copy; the rejected key adds nothing.
  EXPECT_EQ(Track(*model, "bad", 1).mKeys.Num(), 2);
}

TEST_F(CMotionAnim, AWrongVersionRejectsTheScript)
{
  CRModelMotion* model = Load(".StartScript\nVersion = 2.0\n.Action 'a' { }\n.EndScript\n");
  ASSERT_NE(model, nullptr) << "the model loads without its animation";
  // The animation pointer is null after a rejected script, so code that plays actions has to test
  // it first.
  EXPECT_EQ(model->mpAnim, nullptr);
  EXPECT_TRUE(mHost.mLog.mfContains("Anim Script version (2.000000) must be 1.000000", eLogLoading));
}

TEST_F(CMotionAnim, AliasesTakeTheirBonesDamageAndBodyPart)
{
  mHost.mLog.mfClear();
  CRModelMotion* model = Load(R"(.StartScript
Aliases {
  Alias 'upper' { Bone 'arm' Bone 'arm' Bone 'wing' TakeDamage = 1.5 Type = Hands }
  Alias 'all' { Alias 'upper' Bone 'body' Type = Bodyguard TakeDamage = }
  Alias 'body' { Bone 'body' Type = body }
  Alias { Bone 'arm' }
  Alias 'empty'
  Group 'limbs' { Alias 'arm' Alias 'tail' }
  Group { Alias 'arm' }
}
.Action 'a' { Bone 'arm' { KeyFrame '0' ( RotX = 1 ) } }
.EndScript
)");
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->mpAnim, nullptr);
  const TArray<SMAliasGroup>& groups = model->mpAnim->mAliasGroups;
  // Of the five aliases, the one without a name and 'empty', which has no body, are left out.
  // 'upper', 'all' and 'body' keep the order of the script, so they are groups 0, 1 and 2.
  ASSERT_EQ(groups.Num(), 3);
  EXPECT_EQ(groups[0].mnBones, 1) << "a bone listed twice counts once, a missing one not at all";
  EXPECT_EQ(groups[0].mnBone[0], 1);
  EXPECT_FLOAT_EQ(groups[0].mfDamage, 1.5f);
  EXPECT_EQ(groups[0].meType, eAT_Hand) << "Hands begins with Hand";
  EXPECT_EQ(groups[1].mnBones, 2) << "an alias inside another brings its bones";
  EXPECT_EQ(groups[1].meType, eAT_Other) << "Body must be the whole word";
  // The script has "body" in small letters here, so the type is matched without regard to case.
  EXPECT_EQ(groups[2].meType, eAT_Body);
  // Group 'limbs' gives one entry for 'arm'; its missing bone 'tail' and the group without a name
  // give none.
  ASSERT_EQ(model->mpAnim->mBoneAliases.Num(), 1);
  EXPECT_EQ(model->mpAnim->mBoneAliases[0].mnBone, 1);
  EXPECT_STREQ(model->mpAnim->mBoneAliases[0].mszName, "limbs");
  for (const char* message :
       {"Can't find bone 'wing'(Model: ", "Missing 'TakeDamage' parameters in script for model <",
        "Missing 'alias name' parameters in script for model <", "Missing alias parameters in script for model <",
        "Can't find bone 'tail' for alias 'limbs' (Model: ", "Missing Group parameters in script for model <"})
    EXPECT_TRUE(mHost.mLog.mfContains(message, eLogWarning)) << message;
}

// One key per unit of time, so elapsed time reads directly as a key position. From key 0 to key 1
// the angle crosses 180. Key 2 hides the bone and key 3 shows it again with another effector.
const char* const kTurn = R"(.StartScript
.Action 'turn' {
  Input (
    FrameTime 1.0
  )
  Bone 'arm' {
    KeyFrame '0' ( RotY = 170 )
    KeyFrame '1' ( RotY = -170 )
    KeyFrame '2' ( RotY = -150 Disable )
    KeyFrame '3' ( RotY = -130 Enable EffectorNum = 4 )
  }
}
.EndScript
)";

// Filled by CountEnd through the data pointer given to mfPlay, so it must outlive the channel's
// playing.
struct SEnds
{
  int mnCalls = 0;
  int mnChannel = -1;
};

void CountEnd(void* data, int channel)
{
  SEnds* ends = static_cast<SEnds*>(data);
  ends->mnCalls++;
  ends->mnChannel = channel;
}

TEST_F(CMotionAnim, ChannelsPlayRangesLoopsAndReverse)
{
  CRModelMotion* model = Load(kTurn);
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->mpAnim, nullptr);
  CMAnimation& anim = *model->mpAnim;
  SMBone& arm = *model->mBones[1];
  const int turn = anim.mfFindAction("turn");
  ASSERT_EQ(turn, 1);
  // A loop range whose last key lies before its first, as in 1, 0, means no loop. All rows start
  // at time 10, so 11.25 is a quarter of the way from key 1 to key 2: -170 + 20 / 4 = -165. In the
  // looping row 7.5 keys have passed: 3 to reach key 3, two passes of 2, and 0.5 beyond key 1,
  // which gives -160.
  const struct
  {
    const char* mWhat;
    int mnFirst, mnLast, mnLoopFirst, mnLoopLast;
    float mfTime;
    float mfAngle;  // angle 1 of the arm
    bool mbHidden;
  } cases[] = {
      // Halfway from 170 to -170 is 180, the short way.
      {"half a key", 0, 3, 1, 0, 10.5f, 180, false},
      {"a key and a quarter", 0, 3, 1, 0, 11.25f, -165, false},
      // The disabled key hides the bone from halfway on.
      {"before the disabled key's half", 0, 3, 1, 0, 11.4f, -162, false},
      {"past the disabled key's half", 0, 3, 1, 0, 11.6f, -158, true},
      {"played out", 0, 3, 1, 0, 20, -130, false},
      // Each loop pass takes two keys and jumps from 3 back to 1.
      {"looping over 1..3", 0, 3, 1, 3, 10 + 3 + 4 + 0.5f, -160, true},
      {"reverse from 3", 3, 0, 1, 0, 10.5f, -140, true},
      {"past the action's end is clamped", 0, 9, 1, 0, 30, -130, false},
  };
  for (const auto& c : cases)
  {
    ASSERT_TRUE(anim.mfPlay(mChannels, 0, turn, 0, c.mnFirst, c.mnLast, c.mnLoopFirst, c.mnLoopLast, 10, nullptr,
                            nullptr))
        << c.mWhat;
    // A single update jumps straight to the time under test, so the result depends on the start
    // time and not on how many updates came between.
    anim.mfUpdate(mChannels, c.mfTime);
    EXPECT_NEAR(arm.mAnimAngles[1], c.mfAngle, 1e-3f) << c.mWhat;
    EXPECT_EQ((arm.mnFlags & kBoneHidden) != 0, c.mbHidden) << c.mWhat;
  }
  // Only the state left by the final row is checked, and that row must end on key 3.
  EXPECT_EQ(arm.mnSkin, 4) << "the last key's effector number";
}

TEST_F(CMotionAnim, EndsAreReportedOnceAndHostValuesAreChecked)
{
  CRModelMotion* model = Load(kTurn);
  ASSERT_NE(model, nullptr);
  CMAnimation& anim = *model->mpAnim;
  SEnds ends;
  // With a frame time of 1 and a start at 0 the range 0 to 3 is over at time 3. The update at 2.9
  // is still inside it, the one at 3.5 makes the call, and the later two must not repeat it.
  ASSERT_TRUE(anim.mfPlay(mChannels, 2, 1, 0, 0, 3, 1, 0, 0, CountEnd, &ends));
  for (float t : {1.0f, 2.9f})
    anim.mfUpdate(mChannels, t);
  EXPECT_EQ(ends.mnCalls, 0);
  for (float t : {3.5f, 4.0f, 9.0f})
    anim.mfUpdate(mChannels, t);
  EXPECT_EQ(ends.mnCalls, 1);
  EXPECT_EQ(ends.mnChannel, 2);
  // A looping channel never ends.
  ASSERT_TRUE(anim.mfPlay(mChannels, 2, 1, 0, 0, 3, 0, 3, 0, CountEnd, &ends));
  // 100 units are many passes in one update; the count stays at the 1 from before.
  anim.mfUpdate(mChannels, 100);
  EXPECT_EQ(ends.mnCalls, 1);
  // Channels 4 and -1 are out of range. Actions count from 1 and the script has one, so 2 and 0
  // are refused. Negative keys are refused at either end, whereas a last key past the action's end
  // is accepted and clamped.
  const struct
  {
    int mnChannel, mnAction, mnFirst, mnLast;
  } refused[] = {{4, 1, 0, 3}, {-1, 1, 0, 3}, {0, 2, 0, 3}, {0, 0, 0, 3}, {0, 1, -1, 3}, {0, 1, 0, -5}};
  for (const auto& r : refused)
    EXPECT_FALSE(anim.mfPlay(mChannels, r.mnChannel, r.mnAction, 0, r.mnFirst, r.mnLast, 1, 0, 0, nullptr, nullptr))
        << r.mnChannel << " " << r.mnAction << " " << r.mnFirst << " " << r.mnLast;
}

TEST_F(CMotionAnim, FrameTimeZeroHoldsAndModesBlend)
{
  // 13 is the length of "FrameTime 1.0". With that parameter gone the action's frame time is 0,
  // and key 1 stays in place however late the update comes.
  const std::string noTime = std::string(kTurn).replace(std::string(kTurn).find("FrameTime 1.0"), 13, "Speed 1.0");
  CRModelMotion* model = Load(noTime.c_str());
  ASSERT_NE(model, nullptr);
  CMAnimation& anim = *model->mpAnim;
  SMBone& arm = *model->mBones[1];
  ASSERT_TRUE(anim.mfPlay(mChannels, 0, 1, 0, 1, 3, 1, 0, 0, nullptr, nullptr));
  anim.mfUpdate(mChannels, 50);
  EXPECT_FLOAT_EQ(arm.mAnimAngles[1], -170) << "held at its first frame";
  // Mode 1 adds; mode 5 moves a third of the way (n = 3); n = 0 sets.
  arm.mAnimAngles = {0, 20, 0};
  ASSERT_TRUE(anim.mfPlay(mChannels, 0, 1, 1, 1, 3, 1, 0, 0, nullptr, nullptr));
  anim.mfUpdate(mChannels, 0);
  // The key's -170 added to the 20 set beforehand.
  EXPECT_FLOAT_EQ(arm.mAnimAngles[1], -150);
  // All rows aim at key 1's -170. From 160 the short way is +30, and a third of it gives 170. From
  // -100 it is -70, and half of it gives -135.
  const struct
  {
    int mnDivisor;
    float mfFrom, mfWant;
  } fifth[] = {{3, 160, 170}, {0, 160, -170}, {2, -100, -135}};
  for (const auto& c : fifth)
  {
    arm.mAnimAngles = {0, c.mfFrom, 0};
    ASSERT_TRUE(anim.mfPlay(mChannels, 0, 1, 5, 1, 3, 1, 0, 0, nullptr, nullptr));
    // mfPlay takes no divisor, so it is set on the channel afterwards, before the update that uses
    // it.
    mChannels[0].mnDivisor = c.mnDivisor;
    anim.mfUpdate(mChannels, 0);
    EXPECT_NEAR(arm.mAnimAngles[1], c.mfWant, 1e-3f) << c.mnDivisor << " from " << c.mfFrom;
  }
}
}  // namespace
