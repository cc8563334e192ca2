// The animations of a skinned model sampled into key frames. A bone of the
// motion import has a frame parallel to the model's at rest, at its joint's
// bind place; posed, its frame is the joint's motion since the bind applied
// to that rest frame. What the script keeps per bone is that motion
// relative to the parent bone's: the angles in the bone's rotation order and
// the translation beyond the rest offset, in the script's axes.
#include <cmath>
#include <map>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "RenderDll/Common/Models/ModelMotion.h"
#include "tools/motion/AnimTool.h"

namespace motiontool
{
namespace
{
// The rotation code the motion import gives every bone.
constexpr int kBoneRotCode = 1;
// Translations smaller than this are taken as none.
constexpr double kNoTrans = 1e-4;

// Bones are matched to scene nodes and animation channels by name alone. The parent is an index
// into the same vector, and -1 marks a bone with no other bone above it.
struct SBoneInfo
{
  std::string mName;
  int mnParent = -1;
  aiMatrix4x4 mOffset;     // model space at bind to the joint's space
  aiMatrix4x4 mPlacement;  // the skinned mesh's node
  aiVector3D mOrigin;      // model space at bind
};

// Index of the last key not later than `time`, or 0 when time lies before the first key. Keys must
// be in ascending order and there must be at least one: with keys at 0, 10 and 20, time 12 gives 1
// and time 20 gives 2.
template <class TKey>
unsigned KeyBefore(const TKey* keys, unsigned count, double time)
{
  unsigned i = 0;
  while (i + 1 < count && keys[i + 1].mTime <= time)
    i++;
  return i;
}

// Weight of key i + 1 against key i: with keys at 10 and 20, time 12 gives 0.2. It is 0 at the
// last key and for two keys at the same time, which would divide by zero, and the clamp holds the
// first key's value for earlier times.
template <class TKey>
double Blend(const TKey* keys, unsigned count, unsigned i, double time)
{
  if (i + 1 >= count || keys[i + 1].mTime <= keys[i].mTime)
    return 0.0;
  const double t = (time - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime);
  return t < 0 ? 0 : (t > 1 ? 1 : t);
}

// `none` is what the caller wants when the channel has no keys of this kind.
aiVector3D Lerp(const aiVectorKey* keys, unsigned count, double time, const aiVector3D& none)
{
  if (!count)
    return none;
  const unsigned i = KeyBefore(keys, count, time);
  const float w = float(Blend(keys, count, i, time));
  return i + 1 < count ? keys[i].mValue + (keys[i + 1].mValue - keys[i].mValue) * w : keys[i].mValue;
}

aiQuaternion Slerp(const aiQuatKey* keys, unsigned count, double time, const aiQuaternion& none)
{
  if (!count)
    return none;
  const unsigned i = KeyBefore(keys, count, time);
  if (i + 1 >= count)
    return keys[i].mValue;
  // The result is normalized because it is made into a matrix next, and a quaternion that isn't of
  // unit length would bring in scale.
  aiQuaternion out;
  aiQuaternion::Interpolate(out, keys[i].mValue, keys[i + 1].mValue, float(Blend(keys, count, i, time)));
  return out.Normalize();
}

// The node's own transform at `time`: its channel's keys, else its default.
aiMatrix4x4 LocalAt(const aiNode& node, const aiNodeAnim* channel, double time)
{
  if (!channel)
    return node.mTransformation;
  aiVector3D scale, position;
  aiQuaternion rotation;
  // A channel may have keys for only some of position, scale and rotation. The node's own
  // transform is taken apart so that its value fills in for each part without keys.
  node.mTransformation.Decompose(scale, rotation, position);
  position = Lerp(channel->mPositionKeys, channel->mNumPositionKeys, time, position);
  scale = Lerp(channel->mScalingKeys, channel->mNumScalingKeys, time, scale);
  rotation = Slerp(channel->mRotationKeys, channel->mNumRotationKeys, time, rotation);
  return aiMatrix4x4(scale, rotation, position);
}

// Samples one clip at a time. For each frame the whole node tree is posed into mGlobal first, and
// the bones' keys are read from it after. The scene and the bones are held by reference and must
// outlive the sampler.
class CSampler
{
public:
  CSampler(const aiScene& scene, const std::vector<SBoneInfo>& bones) : mScene(scene), mBones(bones) {}

  bool mfClip(const aiAnimation& anim, double fps, SAnimClip& clip, std::string& error)
  {
    std::map<std::string, const aiNodeAnim*> channels;
    for (unsigned c = 0; c < anim.mNumChannels; c++)
      channels[anim.mChannels[c]->mNodeName.C_Str()] = anim.mChannels[c];
    // The file may leave the tick rate at 0; 25 ticks a second is assumed then.
    const double perSecond = anim.mTicksPerSecond > 0 ? anim.mTicksPerSecond : 25.0;
    const double seconds = anim.mDuration / perSecond;
    // The end of the clip gets a frame of its own: 48 ticks at 24 a second are 2 seconds, which at
    // 10 frames a second makes 20 + 1 = 21 frames, 0 to 20.
    const double frames = std::floor(seconds * fps + 0.5) + 1;
    // Compared as a double, before the count is turned into an int that a huge one would overflow.
    // The last frame number allowed is kAnimMaxFrames itself.
    if (frames > kAnimMaxFrames + 1)
    {
      error = "action '" + clip.mName + "' has " + std::to_string(int64_t(frames)) + " frames at " +
              std::to_string(fps) + " a second (at most " + std::to_string(kAnimMaxFrames + 1) + ")";
      return false;
    }
    clip.mfFrameTime = 1.0 / fps;
    // Entry t of `tracked` is the bone of clip.mTracks[t]; both lists grow together. Bones without
    // a channel get no track.
    std::vector<int> tracked;
    for (size_t b = 0; b < mBones.size(); b++)
      if (channels.count(mBones[b].mName))
      {
        tracked.push_back(int(b));
        clip.mTracks.push_back({mBones[b].mName, false, {}});
      }
    for (int f = 0; f < int(frames); f++)
    {
      // Rounding can put the last frame past the end: 0.96 seconds at 10 a second gives frames 0
      // to 10, and frame 10 is sampled at 0.96 seconds instead of 1.0.
      const double time = std::min(double(f) / fps * perSecond, anim.mDuration);
      mGlobal.clear();
      mfGlobals(*mScene.mRootNode, aiMatrix4x4(), channels, time);
      for (size_t t = 0; t < tracked.size(); t++)
        clip.mTracks[t].mKeys.push_back(mfKey(tracked[t], f));
    }
    // One key that moves by more than kNoTrans on some axis marks the whole track as having
    // translation, so this can be decided only after all keys are in.
    for (SAnimTrack& track : clip.mTracks)
      for (const SAnimKey& key : track.mKeys)
        for (double v : key.mTrans)
          track.mbTrans = track.mbTrans || std::fabs(v) > kNoTrans;
    return true;
  }

private:
  const aiScene& mScene;
  const std::vector<SBoneInfo>& mBones;
  std::map<std::string, aiMatrix4x4> mGlobal;

  // Fills mGlobal with each node's transform to the scene's root space. All nodes are visited, not
  // just bones, because a plain node between two bones also moves what hangs below it.
  void mfGlobals(const aiNode& node, const aiMatrix4x4& parent, const std::map<std::string, const aiNodeAnim*>& channels,
                 double time)
  {
    const auto found = channels.find(node.mName.C_Str());
    const aiMatrix4x4 global = parent * LocalAt(node, found == channels.end() ? nullptr : found->second, time);
    mGlobal[node.mName.C_Str()] = global;
    for (unsigned c = 0; c < node.mNumChildren; c++)
      mfGlobals(*node.mChildren[c], global, channels, time);
  }

  // The bone's motion since the bind, in model space.
  aiMatrix4x4 mfMotion(int b) const
  {
    const SBoneInfo& bone = mBones[size_t(b)];
    // Read from right to left, the product takes a point out of the mesh's placement, into the
    // joint's space at bind, along with the joint as posed, and back into the placement. Where the
    // joint's transform cancels mOffset the result is the identity, so a joint that hasn't moved
    // gives no motion.
    aiMatrix4x4 back = bone.mPlacement;
    back.Inverse();
    return bone.mPlacement * mGlobal.at(bone.mName) * bone.mOffset * back;
  }

  SAnimKey mfKey(int b, int frame) const
  {
    const SBoneInfo& bone = mBones[size_t(b)];
    const aiMatrix4x4 motion = mfMotion(b);
    aiMatrix3x3 turn(motion);
    aiVector3D place = motion * bone.mOrigin;
    aiVector3D rest = bone.mOrigin;
    // The parent's motion is taken out of both the turn and the place. If the parent turns 90
    // degrees about z and carries along a child resting at (1, 0, 0) from it, the child is found
    // at (0, 1, 0), is turned back to (1, 0, 0), and nothing is left beyond the rest offset.
    if (bone.mnParent >= 0)
    {
      const SBoneInfo& parent = mBones[size_t(bone.mnParent)];
      const aiMatrix4x4 up = mfMotion(bone.mnParent);
      aiMatrix3x3 upTurn(up);
      // The transpose serves as the inverse, which holds for a rotation without scale.
      upTurn.Transpose();
      turn = upTurn * turn;
      place = upTurn * (place - up * parent.mOrigin);
      rest = bone.mOrigin - parent.mOrigin;
    }
    // Row vectors: the column matrix's transpose.
    SMatrix44 rotation = SMatrix44::mfIdentity();
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++)
        rotation.mElem[r * 4 + c] = turn[c][r];
    const SVec3 angles = MotionAnglesOf(kBoneRotCode, rotation);
    const aiVector3D moved = place - rest;
    SAnimKey key;
    key.mnFrame = frame;
    // The loader's remapping undone: angles 0, 1, 2 are -RotX, RotY, -RotZ;
    // translations x, y, z are -TransZ, -TransX, TransY.
    key.mRot = {-double(angles[0]), double(angles[1]), -double(angles[2])};
    // A move of (1, 2, 3) in the model becomes TransX -2, TransY 3, TransZ -1.
    key.mTrans = {-double(moved.y), double(moved.z), -double(moved.x)};
    return key;
  }
};

// Transform of the node that holds the mesh, with all its parents applied. If several nodes share
// the mesh, the first one reached counts; if none holds it, the result is the identity.
aiMatrix4x4 Placement(const aiScene& scene, const aiMesh& mesh)
{
  std::vector<const aiNode*> stack = {scene.mRootNode};
  while (!stack.empty())
  {
    const aiNode* node = stack.back();
    stack.pop_back();
    for (unsigned i = 0; i < node->mNumMeshes; i++)
      if (scene.mMeshes[node->mMeshes[i]] == &mesh)
      {
        aiMatrix4x4 placement;
        for (const aiNode* n = node; n; n = n->mParent)
          placement = n->mTransformation * placement;
        return placement;
      }
    for (unsigned c = 0; c < node->mNumChildren; c++)
      stack.push_back(node->mChildren[c]);
  }
  return aiMatrix4x4();
}

// Collects the bones of all meshes, then links the parents. A bone used by several meshes is
// entered once, with the offset and placement of the first mesh that names it.
std::vector<SBoneInfo> Bones(const aiScene& scene)
{
  std::vector<SBoneInfo> bones;
  std::map<std::string, int> index;
  for (unsigned m = 0; m < scene.mNumMeshes; m++)
  {
    const aiMesh& mesh = *scene.mMeshes[m];
    for (unsigned b = 0; b < mesh.mNumBones; b++)
    {
      const std::string name = mesh.mBones[b]->mName.C_Str();
      if (index.count(name))
        continue;
      SBoneInfo bone;
      bone.mName = name;
      bone.mOffset = mesh.mBones[b]->mOffsetMatrix;
      bone.mPlacement = Placement(scene, mesh);
      // The inverse of the offset leads from the joint's space to the mesh's, so the joint's own
      // origin ends up at its bind place in the model.
      aiMatrix4x4 bind = bone.mOffset;
      bind.Inverse();
      bone.mOrigin = bone.mPlacement * (bind * aiVector3D(0, 0, 0));
      index[name] = int(bones.size());
      bones.push_back(bone);
    }
  }
  // A second pass, since a parent may be listed after its child and the index must be complete.
  // The climb passes over nodes that aren't bones: for a hand below a helper node below an arm,
  // the parent is the arm.
  for (SBoneInfo& bone : bones)
  {
    const aiNode* node = scene.mRootNode->FindNode(bone.mName.c_str());
    for (const aiNode* up = node ? node->mParent : nullptr; up && bone.mnParent < 0; up = up->mParent)
      if (index.count(up->mName.C_Str()))
        bone.mnParent = index[up->mName.C_Str()];
  }
  return bones;
}
}  // namespace

bool ImportAnimations(const std::string& path, double fps, SAnimSet& set, std::string& error)
{
  // Written as a negation so that NaN is refused as well.
  if (!(fps > 0 && fps <= 1000))
  {
    error = "frames a second must be above 0 and at most 1000";
    return false;
  }
  // The importer owns the scene, so it has to live until the last clip is sampled.
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_LimitBoneWeights);
  if (!scene || !scene->mRootNode)
  {
    error = "can't import '" + path + "': " + importer.GetErrorString();
    return false;
  }
  const std::vector<SBoneInfo> bones = Bones(*scene);
  if (bones.empty())
  {
    error = "the model has no skin (no bones)";
    return false;
  }
  if (!scene->mNumAnimations)
  {
    error = "the model has no animation";
    return false;
  }
  // The caller's set is replaced only once the model is known to have bones and animations. If a
  // later clip fails, the clips before it stay in the set.
  set = SAnimSet();
  CSampler sampler(*scene, bones);
  for (unsigned a = 0; a < scene->mNumAnimations; a++)
  {
    SAnimClip clip;
    clip.mName = scene->mAnimations[a]->mName.length ? scene->mAnimations[a]->mName.C_Str() : "action" + std::to_string(a);
    if (!sampler.mfClip(*scene->mAnimations[a], fps, clip, error))
      return false;
    set.mClips.push_back(std::move(clip));
  }
  return true;
}
}  // namespace motiontool
