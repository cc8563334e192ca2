// The skeletal animation of a motion model: named actions, each a track of
// key frames per bone, read from the text animation script, and played on up
// to four channels whose key frames blend into the bones' animated angles
// and translations.
#pragma once

#include <cstdint>

#include "Shared/TArray.h"
#include "TavroDll/Geometry/MathLib.h"

class CRModelMotion;

// Key-frame flags.
inline constexpr uint32_t kKeyFrameEffectorMask = 0xFF;
inline constexpr uint32_t kKeySpline = 0x100;
inline constexpr uint32_t kKeySmooth = 0x200;
inline constexpr uint32_t kKeyPresent = 0x400;
inline constexpr uint32_t kKeyDisabled = 0x800;
// The track gives translations (a key of ours: the compiled file carries it
// so both forms of an animation move the same bones).
inline constexpr uint32_t kKeyTransGiven = 0x1000;
// Frame numbers a script may give.
inline constexpr int kAnimMaxFrame = 32767;
inline constexpr int kAnimChannels = 4;

struct SMKeyFrame
{
  int32_t mnFrame;
  SVec3 mAngles;  // degrees
  SVec3 mTrans;
  uint32_t mnFlags;
};
static_assert(sizeof(SMKeyFrame) == 32);

// Keys indexed by frame number: every slot filled (a gap takes the key
// before it, slots before the first key the first key), plus one more copy
// of the last key.
struct SMTrack
{
  int mnBone;
  int mbTrans;
  TArray<SMKeyFrame> mKeys;
};

struct SAnimParam
{
  char mszName[32];
  char mszValue[32];
  int meType;  // EAnimParam
  float mfValue;
  int mnValue;
};

enum EAnimParam
{
  eAP_Float = 0,
  eAP_Int = 1,
  eAP_String = 2,
};

struct SAnimAction
{
  char mszName[64];
  TArray<SAnimParam> mParams;
  TArray<SMTrack*> mTracks;  // by bone number, null for none
  float mfFrameTime;         // the "FrameTime" parameter, 0 when absent
  int mnLastFrame;           // the last key frame of any track
  ~SAnimAction();
};

// Channel flags.
inline constexpr int kChanPlaying = 1 << 3;
inline constexpr int kChanEndReported = 1 << 28;
inline constexpr int kChanReverse = 1 << 29;

using TfnAnimEnd = void (*)(void* data, int channel);

struct SMChannel
{
  int mnAction;  // 1-based, 0 = free
  float mfFrame;             // where the last update put it
  int mnFirst, mnLast;       // the frame range played
  int mnLoopFirst, mnLoopLast;  // the range a loop repeats; first > last: no loop
  int mnFlags;
  int mnBlend;               // 0, 1, 5, 6 (7 plays as 0)
  int mnDivisor;             // mode 5's n
  float mfStart;             // time the action started
  float mfFrameTime;
  TfnAnimEnd mfnEnd;
  void* mpEndData;
  // Mode 6 blends from the bones' values at the start.
  SVec3 mStartAngles[64], mStartTrans[64];
};

// Bones an alias may list (the compiled record has room for 31 and the
// negative word that ends them); a longer list stops there.
inline constexpr int kAnimMaxAliasBones = 31;

enum EAliasType
{
  eAT_Other = -1,
  eAT_Body = 0,
  eAT_Hand = 1,
  eAT_Leg = 2,
  eAT_Head = 3,
};

// A named set of bones with its damage factor and body part: the object
// keeps one visibility/skin state byte per alias group.
struct SMAliasGroup
{
  char mszName[64];
  int mnBones;
  int16_t mnBone[kAnimMaxAliasBones];
  float mfDamage;
  int meType;  // EAliasType
};

// A bone known by another name as well: one per bone a `Group` lists.
struct SMBoneAlias
{
  int mnBone;
  char mszName[32];
};

class CMAnimation
{
public:
  ~CMAnimation();
  // The action of that name (case ignored), 1-based; 0 when there is none.
  int mfFindAction(const char* name) const;
  // Starts `action` (1-based) on `channel` at `time`: frames first..last,
  // looping over loopFirst..loopLast (first > last: no loop); a first frame
  // past the last sets the reverse bit. Values past the action's last frame
  // are clamped to it.
  bool mfPlay(SMChannel* channels, int channel, int action, int blend, int first, int last, int loopFirst,
              int loopLast, float time, TfnAnimEnd end, void* data);
  // Advances every playing channel to `time` and writes the bones' animated
  // values; then reports the ends reached.
  void mfUpdate(SMChannel* channels, float time);

  CRModelMotion* mpModel;
  float mfScale;
  TArray<SAnimAction*> mActions;
  TArray<SMAliasGroup> mAliasGroups;
  TArray<SMBoneAlias> mBoneAliases;
};

// Reads the model's ".txt" script beside `packPath` and the animation files it
// names; an animation is made only when some action was read.
void MotionLoadAnimations(CRModelMotion& model, const char* packPath);
// Parses one text animation script into `anim` (the text is written into);
// false when the script is rejected.
bool AnimParseScript(CMAnimation& anim, char* text, const char* file);
// A key's values from the script's axes: rotation `axis` (0-2 for X, Y, Z)
// and translation `axis` in the model's scale.
void AnimKeyRot(SMKeyFrame& key, int axis, float v);
void AnimKeyTrans(SMKeyFrame& key, int axis, float v, float scale);
// Puts `key` (frame 0..kAnimMaxFrame) into its slot, filling the slots
// before it; false, with the message, when the frame already has a key: the
// track ends there.
bool AnimTrackAdd(SMTrack& track, SMKeyFrame key, const char* boneName);
// Appends the copy of the last key and raises the action's last frame.
void AnimTrackClose(SAnimAction& action, SMTrack& track);
// The bone of that name (case ignored), or -1.
int AnimFindBone(const CRModelMotion& model, const char* name);
// The body part a `Type` word names: "Leg", "Hand" and "Head" by their
// first 3, 4 and 4 letters, "Body" whole; anything else eAT_Other.
int AnimAliasType(const char* word);
// Reads the `Aliases` block of a script into `anim`.
void AnimParseAliases(CMAnimation& anim, char* text);
// Reads a compiled animation pack into `anim`; false, with the member's
// message, when the pack is rejected (nothing of it is kept).
bool AnimReadTma(CMAnimation& anim, const char* path);
// Angle b moved by whole turns to within 120 degrees of a, the short way.
float AnimUnwrap(float a, float b);
