// Playing actions: each channel's place in its frame range at a time, the
// two key frames around it per track, and their values blended into the
// bones by the channel's mode.
#include <cmath>

#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Models/MotionAnim.h"
#include "Shared/Util/Text.h"

namespace
{
// Mode 6 reaches its target over this many frame times per second.
constexpr float kBlendRate = 30.30303f;

// The frame a channel shows at `time`: the range once, then the loop range
// over and over; false once the range has played out without a loop.
bool ChannelFrame(const SMChannel& c, float time, float& frame)
{
  const bool reverse = (c.mnFlags & kChanReverse) != 0;
  const float dir = reverse ? -1.0f : 1.0f;
  // Without a frame time the channel holds its first frame.
  const float steps = c.mfFrameTime > 0.0f && time > c.mfStart ? (time - c.mfStart) / c.mfFrameTime : 0.0f;
  const float span = float(reverse ? c.mnFirst - c.mnLast : c.mnLast - c.mnFirst);
  if (steps <= span)
  {
    frame = float(c.mnFirst) + dir * steps;
    return true;
  }
  const float loop = float(reverse ? c.mnLoopFirst - c.mnLoopLast : c.mnLoopLast - c.mnLoopFirst);
  if (loop > 0.0f)
  {
    // Each pass jumps from the loop's last frame back to its first.
    frame = float(c.mnLoopFirst) + dir * std::fmod(steps - span, loop);
    return true;
  }
  frame = float(c.mnLast);
  return false;
}

const SMKeyFrame& KeyAt(const SMTrack& track, int frame)
{
  const int last = track.mKeys.Num() - 1;
  return track.mKeys[frame < 0 ? 0 : (frame > last ? last : frame)];
}

void Blend(SMBone& bone, const SMChannel& c, int n, const SVec3& angles, const SVec3& trans, bool hasTrans,
           float time, int boneIndex)
{
  switch (c.mnBlend)
  {
    case 1:
      bone.mAnimAngles += angles;
      break;
    case 5:
      // Without a divisor the target is set at once.
      if (n <= 0)
      {
        bone.mAnimAngles = angles;
        if (hasTrans)
          bone.mAnimTrans = trans;
        break;
      }
      for (int a = 0; a < 3; a++)
      {
        const float target = AnimUnwrap(bone.mAnimAngles[a], angles[a]);
        bone.mAnimAngles[a] += (target - bone.mAnimAngles[a]) / float(n);
      }
      if (hasTrans)
        bone.mAnimTrans += (trans - bone.mAnimTrans) / float(n);
      break;
    case 6:
    {
      const float w = (time - c.mfStart) * c.mfFrameTime * kBlendRate;
      const int b = boneIndex < 64 ? boneIndex : 63;
      if (!(w < 1.0f))
      {
        bone.mAnimAngles = angles;
        if (hasTrans)
          bone.mAnimTrans = trans;
        break;
      }
      const float k = w > 0.0f ? w : 0.0f;
      for (int a = 0; a < 3; a++)
        bone.mAnimAngles[a] = c.mStartAngles[b][a] + (AnimUnwrap(c.mStartAngles[b][a], angles[a]) - c.mStartAngles[b][a]) * k;
      if (hasTrans)
        bone.mAnimTrans = c.mStartTrans[b] + (trans - c.mStartTrans[b]) * k;
      break;
    }
    default:
      bone.mAnimAngles = angles;
      if (hasTrans)
        bone.mAnimTrans = trans;
      break;
  }
}

void EvaluateTrack(CRModelMotion& model, const SMTrack& track, const SMChannel& c, float frame, float time)
{
  if (track.mnBone >= model.mBones.Num() || !track.mKeys.Num())
    return;
  const bool reverse = (c.mnFlags & kChanReverse) != 0;
  const int a = reverse ? int(std::ceil(frame)) : int(std::floor(frame));
  const int b = reverse ? a - 1 : a + 1;
  const float t = std::fabs(frame - float(a));
  const SMKeyFrame& ka = KeyAt(track, a);
  const SMKeyFrame& kb = KeyAt(track, b);
  SVec3 angles, trans;
  for (int i = 0; i < 3; i++)
  {
    angles[i] = ka.mAngles[i] + (AnimUnwrap(ka.mAngles[i], kb.mAngles[i]) - ka.mAngles[i]) * t;
    trans[i] = ka.mTrans[i] + (kb.mTrans[i] - ka.mTrans[i]) * t;
  }
  SMBone& bone = *model.mBones[track.mnBone];
  Blend(bone, c, c.mnDivisor, angles, trans, track.mbTrans != 0, time, track.mnBone);
  // The later key decides the bone's state, unless it hides the bone and the
  // earlier one still holds.
  const SMKeyFrame& state = t < 0.5f && (kb.mnFlags & kKeyDisabled) ? ka : kb;
  bone.mnSkin = int(state.mnFlags & kKeyFrameEffectorMask);
  bone.mnFlags = (state.mnFlags & kKeyDisabled) ? bone.mnFlags | kBoneHidden : bone.mnFlags & ~kBoneHidden;
}
}  // namespace

int CMAnimation::mfFindAction(const char* name) const
{
  for (int i = 0; i < mActions.Num(); i++)
    if (TextEqualNoCase(mActions[i]->mszName, name))
      return i + 1;
  return 0;
}

bool CMAnimation::mfPlay(SMChannel* channels, int channel, int action, int blend, int first, int last,
                         int loopFirst, int loopLast, float time, TfnAnimEnd end, void* data)
{
  if (channel < 0 || channel >= kAnimChannels || action < 1 || action > mActions.Num() || first < 0 || last < 0)
    return false;
  const SAnimAction& act = *mActions[action - 1];
  const int top = act.mnLastFrame;
  SMChannel& c = channels[channel];
  c = SMChannel{};
  c.mnAction = action;
  c.mnFirst = first > top ? top : first;
  c.mnLast = last > top ? top : last;
  c.mnLoopFirst = loopFirst > top ? top : loopFirst;
  c.mnLoopLast = loopLast > top ? top : loopLast;
  c.mnFlags = kChanPlaying | (first > last ? kChanReverse : 0);
  c.mnBlend = blend;
  c.mfStart = time;
  c.mfFrameTime = act.mfFrameTime;
  c.mfnEnd = end;
  c.mpEndData = data;
  c.mfFrame = float(c.mnFirst);
  for (int b = 0; b < mpModel->mBones.Num() && b < 64; b++)
  {
    c.mStartAngles[b] = mpModel->mBones[b]->mAnimAngles;
    c.mStartTrans[b] = mpModel->mBones[b]->mAnimTrans;
  }
  return true;
}

void CMAnimation::mfUpdate(SMChannel* channels, float time)
{
  bool ended[kAnimChannels] = {};
  for (int i = 0; i < kAnimChannels; i++)
  {
    SMChannel& c = channels[i];
    if (!(c.mnFlags & kChanPlaying) || c.mnAction < 1 || c.mnAction > mActions.Num())
      continue;
    ended[i] = !ChannelFrame(c, time, c.mfFrame);
    const SAnimAction& action = *mActions[c.mnAction - 1];
    for (int t = 0; t < action.mTracks.Num(); t++)
      if (action.mTracks[t])
        EvaluateTrack(*mpModel, *action.mTracks[t], c, c.mfFrame, time);
  }
  for (int i = 0; i < kAnimChannels; i++)
  {
    SMChannel& c = channels[i];
    if (!ended[i] || (c.mnFlags & kChanEndReported))
      continue;
    c.mnFlags |= kChanEndReported;
    if (c.mfnEnd)
      c.mfnEnd(c.mpEndData, i);
  }
}
