// Reading animations: the model's ".txt" script names animation files, each
// read as a text animation script. Every number the script gives is checked:
// frame numbers 0..32767, effector numbers in one byte, names within their
// fields.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/ModelMotion.h"
#include "RenderDll/Common/Models/MotionAnim.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Parser/Script.h"
#include "Shared/Util/Text.h"

namespace
{
enum
{
  eTop_Start = 1,
  eTop_End,
  eTop_Action,
  eTop_Version,
  eTop_Aliases
};
const SScrKeyword kTop[] = {{eTop_Start, ".StartScript"}, {eTop_End, ".EndScript"}, {eTop_Action, ".Action"},
                            {eTop_Version, "Version"},    {eTop_Aliases, "Aliases"},  {0, nullptr}};
enum
{
  eAct_Input = 1,
  eAct_Bone
};
const SScrKeyword kAction[] = {{eAct_Input, "Input"}, {eAct_Bone, "Bone"}, {0, nullptr}};
const SScrKeyword kBone[] = {{1, "KeyFrame"}, {0, nullptr}};
// mfKey gets an axis number by subtracting the X entry from the id, so RotX, RotY, RotZ and
// TransX, TransY, TransZ must each stay consecutive and in this order.
enum
{
  eKey_Var = 1,
  eKey_RotX,
  eKey_RotY,
  eKey_RotZ,
  eKey_Rot,
  eKey_TransX,
  eKey_TransY,
  eKey_TransZ,
  eKey_Trans,
  eKey_Spline,
  eKey_Smooth,
  eKey_Disable,
  eKey_Enable,
  eKey_EffectorNum,
  eKey_EffectorName
};
// Longer words first: the reader matches a keyword as a prefix.
const SScrKeyword kKey[] = {{eKey_Var, "Var"},
                            {eKey_RotX, "RotX"},
                            {eKey_RotY, "RotY"},
                            {eKey_RotZ, "RotZ"},
                            {eKey_Rot, "Rot"},
                            {eKey_TransX, "TransX"},
                            {eKey_TransY, "TransY"},
                            {eKey_TransZ, "TransZ"},
                            {eKey_Trans, "Trans"},
                            {eKey_Spline, "Spline"},
                            {eKey_Smooth, "Smooth"},
                            {eKey_Disable, "Disable"},
                            {eKey_Enable, "Enable"},
                            {eKey_EffectorNum, "EffectorNum"},
                            {eKey_EffectorName, "EffectorName"},
                            {0, nullptr}};
// MotionLoadAnimations treats both words alike: the file named by either one is loaded.
const SScrKeyword kModelScript[] = {{1, "FileAnim"}, {2, "FileAlias"}, {0, nullptr}};

constexpr float kScriptVersion = 1.0f;

// The file whole, NUL-ended, from the host allocator; null when it cannot
// be read.
char* ReadText(const char* path)
{
  // A file that cannot be opened gives null without a message; the later failures are logged. The
  // caller releases the returned text with HostFree.
  FILE* file = fopen(path, "rb");
  if (!file)
    return nullptr;
  long size = -1;
  if (fseek(file, 0, SEEK_END) == 0)
    size = ftell(file);
  // The upper limit leaves room for the terminator in the allocation below. A failed seek or tell
  // leaves size at -1 and ends here too.
  if (size < 0 || size >= 0x7FFFFFFF || fseek(file, 0, SEEK_SET) != 0)
  {
    fclose(file);
    HostLog(eLogWarning, "Can't load animation script file '%s'\n", path);
    return nullptr;
  }
  char* text = static_cast<char*>(HostAlloc(size_t(size) + 1, "malloc"));
  if (!text)
  {
    fclose(file);
    HostLog(eLogWarning, "Can't allocate buffer for animation script file '%s'\n", path);
    return nullptr;
  }
  // The terminator goes after the bytes actually read, so a short read still gives an ended
  // string.
  text[fread(text, 1, size_t(size), file)] = 0;
  fclose(file);
  return text;
}

// Walks the script by nested blocks: the data of each statement becomes the text of the next level
// down, from mfScript to mfAction, then to mfInput or mfTrack, and from mfTrack to mfKey. Results
// go straight into mAnim, whose mpModel must be set beforehand because bones are looked up in it.
class CParser
{
public:
  CParser(CMAnimation& anim, const char* file) : mAnim(anim), mpFile(file) {}

  bool mfScript(char* text)
  {
    char *name, *data;
    bool started = false;
    for (;;)
    {
      const int id = ScrNextStatement(&text, kTop, &name, &data);
      // Running out of text counts as success, with or without .EndScript. An .EndScript before
      // any .StartScript does not stop the reading.
      if (id == kScrEnd || (started && id == eTop_End))
        return true;
      if (id == eTop_Start)
        started = true;
      // Statements ahead of .StartScript are skipped, a Version among them.
      if (!started)
        continue;
      // The version is compared only where the statement occurs, so a script without one is
      // accepted. On a mismatch the reading stops, and actions parsed earlier stay in mAnim.
      if (id == eTop_Version && ScrGetFloat(data) != kScriptVersion)
      {
        HostLog(eLogLoading, "Anim Script version (%f) must be %f\n", double(ScrGetFloat(data)), double(kScriptVersion));
        return false;
      }
      if (id == eTop_Action && data)
        mfAction(name ? name : "", data);
      if (id == eTop_Aliases && data)
        AnimParseAliases(mAnim, data);
    }
  }

private:
  CMAnimation& mAnim;
  const char* mpFile;

  const CRModelMotion& mfModel() const { return *mAnim.mpModel; }

  int mfBone(const char* name) const { return AnimFindBone(mfModel(), name); }

  void mfAction(const char* actionName, char* text)
  {
    SAnimAction* action = new SAnimAction();
    TextCopy(action->mszName, actionName);
    // One slot per model bone, indexed by bone number. Null means that the action does not move
    // that bone, and mfUpdate skips such slots.
    action->mTracks.Add(mfModel().mBones.Num());
    for (int i = 0; i < action->mTracks.Num(); i++)
      action->mTracks[i] = nullptr;
    // From here on mAnim owns the action and its destructor frees it.
    mAnim.mActions.AddElem(action);
    char *name, *data;
    for (int id; (id = ScrNextStatement(&text, kAction, &name, &data)) != kScrEnd;)
    {
      if (id == eAct_Input && data)
        mfInput(*action, data);
      else if (id == eAct_Bone && data)
      {
        const int bone = name ? mfBone(name) : -1;
        if (bone < 0)
          HostLog(eLogLoading, "Bone <%s> not found (Model: %s, Action: %s)\n", name ? name : "", mfModel().mszName,
                  action->mszName);
        else if (!action->mTracks[bone])
          action->mTracks[bone] = mfTrack(*action, bone, data);
      }
    }
  }

  void mfInput(SAnimAction& action, char* text)
  {
    // strtok writes terminators into the text and keeps its place in static state, so nothing
    // called in this loop may use strtok itself.
    for (char* line = strtok(text, "\r\n"); line; line = strtok(nullptr, "\r\n"))
    {
      SAnimParam param = {};
      // The widths stop each word at 31 characters plus the terminator. A line with fewer than two
      // words is skipped.
      if (sscanf(line, "%31s %31s", param.mszName, param.mszValue) != 2)
        continue;
      const char* v = param.mszValue;
      // The spelling decides the type: a leading quote makes a string, a dot makes a float,
      // anything else an integer. For example, 0.05 is a float with mnValue 0, while 0x1F is read
      // in base 16 and gives 31.
      param.meType = v[0] == '"' ? eAP_String : strchr(v, '.') ? eAP_Float : eAP_Int;
      param.mfValue = float(atof(v));
      param.mnValue = int(strtol(v, nullptr, strchr(v, 'x') ? 16 : 10));
      // An integer's float form is taken from the parsed integer so that the two agree; a
      // FrameTime written without a dot therefore works as well.
      if (param.meType == eAP_Int)
        param.mfValue = float(param.mnValue);
      action.mParams.AddElem(param);
      // ChannelFrame divides elapsed time by this value, so it is the time one frame lasts. If it
      // is given more than once, the last one holds.
      if (TextEqualNoCase(param.mszName, "FrameTime"))
        action.mfFrameTime = param.mfValue;
    }
  }

  SMTrack* mfTrack(SAnimAction& action, int bone, char* text)
  {
    SMTrack* track = new SMTrack();
    track->mnBone = bone;
    // Holds the last accepted key. Each new key starts as a copy of it, so a KeyFrame block needs
    // to state only what changes; flags such as Disable also carry over until they are reversed.
    SMKeyFrame key = {};
    char *name, *data;
    for (int id; (id = ScrNextStatement(&text, kBone, &name, &data)) != kScrEnd;)
    {
      if (id != 1)
        continue;
      char* end = nullptr;
      const long frame = name ? strtol(name, &end, 10) : -1;
      // The whole word must be a number: an empty word, trailing characters as in 12a, or a value
      // out of range ends the track. Keys already added are kept.
      if (!name || end == name || *end || frame < 0 || frame > kAnimMaxFrame)
      {
        HostLog(eLogWarning, "Bad KeyFrame number '%s' for bone '%s' in '%s'\n", name ? name : "",
                mfModel().mBones[bone]->mszName, mpFile);
        break;
      }
      SMKeyFrame next = key;
      next.mnFrame = int(frame);
      if (data)
        mfKey(*track, next, data);
      // The key is passed by value, so the kKeyPresent flag set inside does not leak into the key
      // carried forward. A duplicate frame ends the track here.
      if (!AnimTrackAdd(*track, next, mfModel().mBones[bone]->mszName))
        break;
      key = next;
    }
    // Must follow the last AnimTrackAdd, since it appends a copy of the final key and raises the
    // action's last frame. With keys at 0 and 10 there are 11 slots, 12 after closing, and
    // mnLastFrame becomes at least 12 - 2 = 10.
    AnimTrackClose(action, *track);
    return track;
  }

  void mfKey(SMTrack& track, SMKeyFrame& key, char* text)
  {
    const SMBone& bone = *mfModel().mBones[track.mnBone];
    char *name, *data;
    for (int id; (id = ScrNextStatement(&text, kKey, &name, &data)) != kScrEnd;)
    {
      float v[3] = {0, 0, 0};
      switch (id)
      {
        case eKey_RotX:
        case eKey_RotY:
        // The subtraction gives axis 0, 1 or 2. RotX 30 is stored as -30 in angle 0, RotY 30 as 30
        // in angle 1.
        case eKey_RotZ: AnimKeyRot(key, id - eKey_RotX, ScrGetFloat(data)); break;
        case eKey_Rot:
          ScrGetVec3(data, v);
          for (int a = 0; a < 3; a++)
            AnimKeyRot(key, a, v[a]);
          break;
        case eKey_TransX:
        case eKey_TransY:
        case eKey_TransZ:
          AnimKeyTrans(key, id - eKey_TransX, ScrGetFloat(data), mAnim.mfScale);
          // One translated key marks the whole track. Without the mark, Blend leaves the bone's
          // translation alone and sets only angles.
          track.mbTrans = 1;
          key.mnFlags |= kKeyTransGiven;
          break;
        case eKey_Trans:
          ScrGetVec3(data, v);
          for (int a = 0; a < 3; a++)
            AnimKeyTrans(key, a, v[a], mAnim.mfScale);
          track.mbTrans = 1;
          key.mnFlags |= kKeyTransGiven;
          break;
        case eKey_Spline: key.mnFlags = ScrGetBool(data) ? key.mnFlags | kKeySpline : key.mnFlags & ~kKeySpline; break;
        case eKey_Smooth: key.mnFlags = ScrGetBool(data) ? key.mnFlags | kKeySmooth : key.mnFlags & ~kKeySmooth; break;
        case eKey_Disable: key.mnFlags |= kKeyDisabled; break;
        case eKey_Enable: key.mnFlags &= ~kKeyDisabled; break;
        case eKey_EffectorNum:
          if (!data || !*data)
            HostLog(eLogWarning, "Missing EffectorNum argument for animation script\n");
          else
            // A larger number would spill into the flag bits.
            key.mnFlags = (key.mnFlags & ~kKeyFrameEffectorMask) | (uint32_t(ScrGetInt(data)) & kKeyFrameEffectorMask);
          break;
        // The effector's name may arrive as the statement's name or as its data; the name is
        // preferred.
        case eKey_EffectorName: mfEffectorName(bone, key, name ? name : data); break;
        default: break;
      }
    }
  }

  // Turns an effector name into its index on the bone and stores it in the same bits as
  // EffectorNum. If nothing matches, the key keeps the number it already had, which may come from
  // the key before.
  static void mfEffectorName(const SMBone& bone, SMKeyFrame& key, const char* name)
  {
    if (!name || !*name)
    {
      HostLog(eLogWarning, "Missing EffectorName argument for bone '%s' in animation script\n", bone.mszName);
      return;
    }
    // The second bound keeps the index within the mask, so it cannot reach the flag bits.
    for (int i = 0; i < bone.mEffectors.Num() && i <= int(kKeyFrameEffectorMask); i++)
      if (bone.mEffectors[i] && TextEqualNoCase(bone.mEffectors[i]->mName, name))
      {
        key.mnFlags = (key.mnFlags & ~kKeyFrameEffectorMask) | uint32_t(i);
        return;
      }
    HostLog(eLogWarning, "Can't find Effector '%s' for bone '%s' in animation script\n", name, bone.mszName);
  }
};

// `path` without its extension, then `extension`; false when it does not fit.
bool WithExtension(const char* path, const char* extension, char* out, size_t size)
{
  const char* dot = strrchr(path, '.');
  const char* slash = strrchr(path, '/');
  // A dot counts only after the last slash: dir.v2/hero with .txt becomes dir.v2/hero.txt, not
  // dir.txt.
  const int stem = int(dot && (!slash || dot > slash) ? dot - path : strlen(path));
  const int written = snprintf(out, size, "%.*s%s", stem, path, extension);
  // snprintf returns the length it needed, so a result of `size` or more means the path was cut
  // off.
  return written > 0 && size_t(written) < size;
}

void LoadAnimationFile(CMAnimation& anim, const char* packPath, const char* file)
{
  // The file is named relative to the model's folder.
  THostPath base, path;
  const char* slash = strrchr(packPath, '/');
  // The folder part includes its slash; without a slash it is empty and the file name is used as
  // it stands.
  const int folder = slash ? int(slash - packPath + 1) : 0;
  if (snprintf(base, sizeof base, "%.*s%s", folder, packPath, file) >= int(sizeof base))
    return;
  // The compiled form when there is one, else the text.
  if (WithExtension(base, ".tma", path, sizeof path))
    if (FILE* compiled = fopen(path, "rb"))
    {
      fclose(compiled);
      AnimReadTma(anim, path);
      return;
    }
  if (!WithExtension(base, ".tms", path, sizeof path))
    return;
  char* text = ReadText(path);
  if (!text)
    return;
  AnimParseScript(anim, text, path);
  HostFree(text);
}
}  // namespace

// Moves b by one full turn when it lies more than 120 degrees from a, so that blending from a to
// the result does not sweep back through the circle. From 170 to -170 the difference is -340, the
// result is 190, and the blend covers 20 degrees. At most one turn is added or taken away.
float AnimUnwrap(float a, float b)
{
  if (b - a > 120.0f)
    return b - 360.0f;
  if (b - a < -120.0f)
    return b + 360.0f;
  return b;
}

SAnimAction::~SAnimAction()
{
  for (int i = 0; i < mTracks.Num(); i++)
    delete mTracks[i];
}

CMAnimation::~CMAnimation()
{
  // Each action deletes its own tracks in turn. AnimReadTma relies on this to drop a half-read
  // file.
  for (int i = 0; i < mActions.Num(); i++)
    delete mActions[i];
}

// The text must be writable, because parsing changes it in place.
bool AnimParseScript(CMAnimation& anim, char* text, const char* file)
{
  CParser parser(anim, file);
  return parser.mfScript(text);
}

void MotionLoadAnimations(CRModelMotion& model, const char* packPath)
{
  THostPath scriptPath;
  if (!WithExtension(packPath, ".txt", scriptPath, sizeof scriptPath))
    return;
  char* script = ReadText(scriptPath);
  if (!script)
    return;
  CMAnimation* anim = new CMAnimation();
  // The model and scale must be set before any file is loaded: both readers look up bones in the
  // model and scale translations.
  anim->mpModel = &model;
  anim->mfScale = model.mfScale;
  char *cursor = script, *name, *data;
  for (int id; (id = ScrNextStatement(&cursor, kModelScript, &name, &data)) != kScrEnd;)
    if (id != kScrUnknown && name)
      LoadAnimationFile(*anim, packPath, name);
  HostFree(script);
  // The model receives the animation only if some action was read; aliases alone are discarded
  // with it.
  if (anim->mActions.Num())
    model.mpAnim = anim;
  else
    delete anim;
}
