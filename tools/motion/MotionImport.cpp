// Skinned models read through the import library into the tool's skeleton.
// Bones are the skin's joints, linked by their nearest joint ancestor; every
// bone's frame is parallel to the model's at rest (zero rest angles), its
// origin the joint's bind place. A triangle goes to the bone that holds most
// of its weight, and each of its vertices becomes a vertex of that bone,
// joined toward the other bone that weighs on it.
#include <algorithm>
#include <map>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "tools/mesh/MeshTool.h"
#include "tools/motion/MotionTool.h"

namespace motiontool
{
namespace
{
// A bone of -1 means the place is empty.
struct SInfluence
{
  int mnBone = -1;
  double mfWeight = 0.0;
};

// A mesh vertex's two strongest bones.
struct STwoBones
{
  SInfluence mFirst, mSecond;
  // Keeps the two largest weights in whatever order they come: 0.3, 0.5, 0.2 ends with 0.5 first
  // and 0.3 second. Comparisons are strict, so a tie keeps the earlier bone and a zero weight
  // never takes a place.
  void mfAdd(int bone, double weight)
  {
    if (weight > mFirst.mfWeight)
      mSecond = mFirst, mFirst = {bone, weight};
    else if (weight > mSecond.mfWeight)
      mSecond = {bone, weight};
  }
};

SPoint Point(const aiVector3D& v)
{
  return {v.x, v.y, v.z};
}

// Fills the model in two steps. mfBones has to succeed before mfGeometry runs, since the mesh code
// looks up bone indices and origins that the first step records. It keeps references only, so
// scene and model must outlive it.
class CSkeletonBuilder
{
public:
  CSkeletonBuilder(const aiScene& scene, SModel& model) : mScene(scene), mModel(model) {}

  bool mfBones(std::string& error)
  {
    // Keyed by name, so a joint used by several meshes counts once and keeps the origin from the
    // first of them.
    std::map<std::string, SPoint> origins;
    for (unsigned m = 0; m < mScene.mNumMeshes; m++)
    {
      const aiMesh& mesh = *mScene.mMeshes[m];
      const aiMatrix4x4 placement = mfPlacement(mesh);
      for (unsigned b = 0; b < mesh.mNumBones; b++)
      {
        // The offset matrix leads from mesh space to the joint's space. Its inverse takes the
        // joint's zero point back to the mesh, and the placement carries it on to model space. A
        // copy is inverted, as the scene is const.
        aiMatrix4x4 bind = mesh.mBones[b]->mOffsetMatrix;
        bind.Inverse();
        origins.emplace(mesh.mBones[b]->mName.C_Str(), Point(placement * (bind * aiVector3D(0, 0, 0))));
      }
    }
    if (origins.empty())
    {
      error = "the model has no skin (no bones)";
      return false;
    }
    if (origins.size() > size_t(kMaxBones))
    {
      error = "the model has " + std::to_string(origins.size()) + " bones (at most " + std::to_string(kMaxBones) + ")";
      return false;
    }
    std::vector<const aiNode*> roots;
    for (const auto& [name, origin] : origins)
    {
      const aiNode* node = mScene.mRootNode->FindNode(name.c_str());
      if (!node)
      {
        error = "bone '" + name + "' has no node";
        return false;
      }
      if (name.size() >= 64)
      {
        error = "bone name '" + name + "' has 64 characters or more";
        return false;
      }
      // A bone with no bone above it is a root. With exactly one root, every other bone has a
      // chain of ancestors leading to it, so the single mfAdd call below reaches them all.
      if (!mfBoneAncestor(node, origins))
        roots.push_back(node);
    }
    if (roots.size() != 1)
    {
      error = "the skeleton has " + std::to_string(roots.size()) + " root bones (one is needed)";
      return false;
    }
    mfAdd(roots[0], -1, origins);
    return true;
  }

  bool mfGeometry(std::string& error)
  {
    for (unsigned m = 0; m < mScene.mNumMeshes; m++)
      mfMesh(*mScene.mMeshes[m]);
    // Counted after all meshes are in, because one bone can collect vertices from several of them.
    for (const SBone& bone : mModel.mBones)
      if (bone.mPositions.size() > size_t(kMaxBoneVerts))
      {
        error = "bone '" + bone.mName + "' has " + std::to_string(bone.mPositions.size()) + " vertices (at most " +
                std::to_string(kMaxBoneVerts) + ")";
        return false;
      }
    return true;
  }

private:
  const aiScene& mScene;
  SModel& mModel;
  std::map<std::string, int> mBoneOf;
  std::vector<SPoint> mOrigins;  // model space, by bone
  std::map<std::array<double, 2>, int> mStOf;
  std::map<std::pair<int, int>, int> mJointOf;

  aiMatrix4x4 mfPlacement(const aiMesh& mesh) const
  {
    // The mesh's node places it; the first node that uses it.
    aiMatrix4x4 placement;
    std::vector<const aiNode*> stack = {mScene.mRootNode};
    while (!stack.empty())
    {
      const aiNode* node = stack.back();
      stack.pop_back();
      for (unsigned i = 0; i < node->mNumMeshes; i++)
        if (mScene.mMeshes[node->mMeshes[i]] == &mesh)
        {
          // Climbing from the node to the root and multiplying on the left gives root * ... *
          // parent * node, so a point is moved by its own node first.
          for (const aiNode* n = node; n; n = n->mParent)
            placement = n->mTransformation * placement;
          return placement;
        }
      for (unsigned c = 0; c < node->mNumChildren; c++)
        stack.push_back(node->mChildren[c]);
    }
    // A mesh that no node uses stays where it is, under the identity matrix.
    return placement;
  }

  static const aiNode* mfBoneAncestor(const aiNode* node, const std::map<std::string, SPoint>& bones)
  {
    for (const aiNode* up = node->mParent; up; up = up->mParent)
      if (bones.count(up->mName.C_Str()))
        return up;
    return nullptr;
  }

  // Depth first, so each bone's children follow it.
  void mfAdd(const aiNode* node, int parent, const std::map<std::string, SPoint>& origins)
  {
    // The bone's index is its place in mBones; mOrigins grows by one entry in the same call, so
    // both are indexed alike.
    const int index = int(mModel.mBones.size());
    const SPoint origin = origins.at(node->mName.C_Str());
    mModel.mBones.emplace_back();
    // This reference goes stale once a recursive call below makes mBones grow, so it must not be
    // used after the child loop starts.
    SBone& bone = mModel.mBones.back();
    bone.mName = node->mName.C_Str();
    bone.mnParent = parent;
    const SPoint base = parent >= 0 ? mOrigins[size_t(parent)] : SPoint{0, 0, 0};
    // No rotation is involved, so the rest offset is a plain difference: a parent at height 40 and
    // a child at 50 give 10. The root's is its own origin.
    bone.mRest = {origin[0] - base[0], origin[1] - base[1], origin[2] - base[2]};
    mOrigins.push_back(origin);
    mBoneOf[bone.mName] = index;
    if (parent >= 0)
      mModel.mBones[size_t(parent)].mChilds.push_back(index);
    // The list grows while it is walked, which is why the loop uses an index. A child that is a
    // bone is not added, as its own call searches beneath it; adding it here would visit its
    // children twice.
    std::vector<const aiNode*> below = {node};
    // Children that are bones, found through nodes that are not.
    for (size_t i = 0; i < below.size(); i++)
      for (unsigned c = 0; c < below[i]->mNumChildren; c++)
      {
        const aiNode* child = below[i]->mChildren[c];
        if (origins.count(child->mName.C_Str()))
          mfAdd(child, index, origins);
        else
          below.push_back(child);
      }
  }

  int mfSt(const aiMesh& mesh, unsigned v)
  {
    std::array<double, 2> st{0, 0};
    // A mesh without texture coordinates uses the one shared pair (0, 0).
    if (mesh.HasTextureCoords(0))
      st = {mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y};
    // Only exactly equal pairs are merged, across all meshes of the model.
    const auto [found, added] = mStOf.emplace(st, int(mModel.mSt.size()));
    if (added)
      mModel.mSt.push_back(st);
    return found->second;
  }

  // Climbs the parent links; a bone does not count as below itself.
  bool mfIsBelow(int bone, int above) const
  {
    for (int b = mModel.mBones[size_t(bone)].mnParent; b >= 0; b = mModel.mBones[size_t(b)].mnParent)
      if (b == above)
        return true;
    return false;
  }

  void mfJoin(int owner, int local, int other, double weight)
  {
    // The smaller index goes first, so (2, 5) and (5, 2) find the same joint.
    const std::pair<int, int> key = {std::min(owner, other), std::max(owner, other)};
    auto found = mJointOf.find(key);
    if (found == mJointOf.end())
    {
      SJoint joint;
      joint.mnBone[0] = key.first, joint.mnBone[1] = key.second;
      // Exactly one side is the child: the one below the other, else the later.
      const bool firstChild = mfIsBelow(key.first, key.second);
      joint.mbChild[0] = firstChild, joint.mbChild[1] = !firstChild;
      found = mJointOf.emplace(key, int(mModel.mJoints.size())).first;
      mModel.mJoints.push_back(joint);
    }
    SJoint& joint = mModel.mJoints[size_t(found->second)];
    // The vertex is listed on its owner's side, with a number local to that bone. The weight is
    // the share of the bone on the other side.
    joint.mWeights[joint.mnBone[0] == owner ? 0 : 1].push_back({local, weight});
  }

  void mfMesh(const aiMesh& mesh)
  {
    std::string skin, file;
    // The first mesh that yields a skin name decides it for the whole model.
    if (mModel.mSkin.empty() && meshtool::MaterialSkin(mScene, mesh, skin, file))
      mModel.mSkin = skin;
    const aiMatrix4x4 placement = mfPlacement(mesh);
    // The 3x3 part has no translation, which must not shift normals.
    aiMatrix3x3 turn(placement);
    std::vector<STwoBones> influences(mesh.mNumVertices);
    for (unsigned b = 0; b < mesh.mNumBones; b++)
    {
      const aiBone& bone = *mesh.mBones[b];
      const int index = mBoneOf[bone.mName.C_Str()];
      for (unsigned w = 0; w < bone.mNumWeights; w++)
        if (bone.mWeights[w].mVertexId < mesh.mNumVertices)
          influences[bone.mWeights[w].mVertexId].mfAdd(index, bone.mWeights[w].mWeight);
    }
    // Unweighted vertices ride the root.
    for (STwoBones& two : influences)
      if (two.mFirst.mnBone < 0)
        two.mFirst = {0, 1.0};
    // A vertex is numbered per owning bone. If triangles of two bones share it, each bone gets its
    // own copy, while triangles of the same bone reuse one.
    std::map<std::pair<unsigned, int>, int> localOf;
    for (unsigned f = 0; f < mesh.mNumFaces; f++)
    {
      const aiFace& face = mesh.mFaces[f];
      if (face.mNumIndices != 3)
        continue;
      std::map<int, double> held;
      for (int k = 0; k < 3; k++)
      {
        const STwoBones& two = influences[face.mIndices[k]];
        held[two.mFirst.mnBone] += two.mFirst.mfWeight;
        if (two.mSecond.mnBone >= 0)
          held[two.mSecond.mnBone] += two.mSecond.mfWeight;
      }
      // The three corners' weights are summed per bone and the largest sum wins. On a tie the
      // comparison ranks the lower index higher, so bones 1 and 2 with 1.5 each give bone 1 and
      // the result is repeatable.
      const int owner = std::max_element(held.begin(), held.end(), [](const auto& a, const auto& b) {
                          return a.second < b.second || (a.second == b.second && a.first > b.first);
                        })->first;
      SBone& bone = mModel.mBones[size_t(owner)];
      std::array<int, 3> corners;
      for (int k = 0; k < 3; k++)
      {
        // Corners are taken in the order 0, 2, 1.
        const unsigned v = face.mIndices[k == 0 ? 0 : 3 - k];  // counter-clockwise in, clockwise out
        // The new number is the size before the push; positions, normals and st below each grow by
        // one entry to stay in step.
        const auto [found, added] = localOf.emplace(std::make_pair(v, owner), int(bone.mPositions.size()));
        corners[size_t(k)] = found->second;
        if (!added)
          continue;
        // Subtracting the owner's origin is enough to reach its space, because bone axes are
        // parallel to the model's at rest.
        const SPoint p = Point(placement * mesh.mVertices[v]);
        const SPoint& o = mOrigins[size_t(owner)];
        bone.mPositions.push_back({p[0] - o[0], p[1] - o[1], p[2] - o[2]});
        aiVector3D n = mesh.HasNormals() ? turn * mesh.mNormals[v] : aiVector3D(0, 0, 1);
        n.Normalize();
        bone.mNormals.push_back(Point(n));
        bone.mSt.push_back(mfSt(mesh, v));
        const STwoBones& two = influences[v];
        // Shares are of the two kept weights only. With 0.6 and 0.2 the sum is 0.8: a vertex owned
        // by the first bone joins the second with 0.25, and one owned by the second joins the
        // first with 0.75.
        const double sum = two.mFirst.mfWeight + std::max(two.mSecond.mfWeight, 0.0);
        if (two.mFirst.mnBone == owner && two.mSecond.mnBone >= 0 && two.mSecond.mfWeight > 0)
          mfJoin(owner, found->second, two.mSecond.mnBone, two.mSecond.mfWeight / sum);
        else if (two.mSecond.mnBone == owner)
          mfJoin(owner, found->second, two.mFirst.mnBone, two.mFirst.mfWeight / sum);
        else if (two.mFirst.mnBone != owner)
          mfJoin(owner, found->second, two.mFirst.mnBone, 1.0);
      }
      bone.mFaces.push_back(corners);
    }
  }
};
}  // namespace

bool ImportMotion(const std::string& path, SModel& model, std::string& error)
{
  // The importer owns the scene, so it has to live until the builder is done.
  Assimp::Importer importer;
  // Sorting by primitive type puts points and lines into meshes of their own, whose faces the
  // builder skips. Normals are generated only where the file has none.
  const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                                                     aiProcess_LimitBoneWeights | aiProcess_FlipUVs |
                                                     aiProcess_SortByPType);
  if (!scene || !scene->mRootNode)
  {
    error = "can't import '" + path + "': " + importer.GetErrorString();
    return false;
  }
  model = SModel();
  CSkeletonBuilder builder(*scene, model);
  // Geometry runs only if the bones were accepted. On failure the model may be partly filled.
  return builder.mfBones(error) && builder.mfGeometry(error);
}
}  // namespace motiontool
