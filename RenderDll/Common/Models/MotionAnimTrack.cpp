// Building a track key by key, the same for the text script and the compiled
// file: values in the bone's axes, every frame slot filled, one more copy of
// the last key behind them.
#include <cctype>

#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Models/MotionAnim.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "Shared/Util/Text.h"

// Script axes to the bone's: X, Y, Z rotations go to angles 0, 1, 2 as -x, y,
// -z; X, Y, Z translations to 1, 2, 0 as -x, y, -z, in the model's scale.
void AnimKeyRot(SMKeyFrame& key, int axis, float v)
{
  key.mAngles[axis] = axis == 1 ? v : -v;
}

void AnimKeyTrans(SMKeyFrame& key, int axis, float v, float scale)
{
  static const int kTo[3] = {1, 2, 0};
  key.mTrans[kTo[axis]] = (axis == 1 ? v : -v) * scale;
}

bool AnimTrackAdd(SMTrack& track, SMKeyFrame key, const char* boneName)
{
  if (key.mnFrame < track.mKeys.Num() && (track.mKeys[key.mnFrame].mnFlags & kKeyPresent))
  {
    HostLog(eLogLoading, "Duplicate KeyFrame %i for bone '%s'", key.mnFrame, boneName);
    return false;
  }
  key.mnFlags |= kKeyPresent;
  // Slots up to the key take the key before them.
  while (track.mKeys.Num() < key.mnFrame)
  {
    SMKeyFrame filler = track.mKeys.Num() ? track.mKeys[track.mKeys.Num() - 1] : key;
    filler.mnFrame = track.mKeys.Num();
    filler.mnFlags &= ~kKeyPresent;
    track.mKeys.AddElem(filler);
  }
  if (track.mKeys.Num() == key.mnFrame)
    track.mKeys.AddElem(key);
  else
    // A key before the last one given: it fills back to the earlier keys.
    track.mKeys[key.mnFrame] = key;
  // Slots before the first key are copies of it.
  if (!(track.mKeys[0].mnFlags & kKeyPresent))
    for (int i = 0; i < key.mnFrame && !(track.mKeys[i].mnFlags & kKeyPresent); i++)
    {
      track.mKeys[i] = key;
      track.mKeys[i].mnFrame = i;
      track.mKeys[i].mnFlags &= ~kKeyPresent;
    }
  return true;
}

void AnimTrackClose(SAnimAction& action, SMTrack& track)
{
  if (!track.mKeys.Num())
    return;
  SMKeyFrame last = track.mKeys[track.mKeys.Num() - 1];
  last.mnFrame = track.mKeys.Num();
  track.mKeys.AddElem(last);
  if (track.mKeys.Num() - 2 > action.mnLastFrame)
    action.mnLastFrame = track.mKeys.Num() - 2;
}

int AnimFindBone(const CRModelMotion& model, const char* name)
{
  for (int i = 0; i < model.mBones.Num(); i++)
    if (TextEqualNoCase(model.mBones[i]->mszName, name))
      return i;
  return -1;
}

namespace
{
// `word` begins with `prefix`, case ignored.
bool StartsNoCase(const char* word, const char* prefix)
{
  for (; *prefix; word++, prefix++)
    if (tolower(static_cast<unsigned char>(*word)) != tolower(static_cast<unsigned char>(*prefix)))
      return false;
  return true;
}
}  // namespace

int AnimAliasType(const char* word)
{
  if (StartsNoCase(word, "Leg"))
    return eAT_Leg;
  if (StartsNoCase(word, "Hand"))
    return eAT_Hand;
  if (StartsNoCase(word, "Head"))
    return eAT_Head;
  return TextEqualNoCase(word, "Body") ? eAT_Body : eAT_Other;
}
