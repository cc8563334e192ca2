// Models read through the import library into the tool's own mesh: one list
// of positions per frame shared by every mesh of the scene, st pairs, and
// triangles turned to the clockwise winding the renderer takes as the front.
#include <algorithm>
#include <map>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "tools/mesh/MeshTool.h"

namespace meshtool
{
namespace
{
class CCollector
{
public:
  CCollector(const aiScene& scene, SMesh& mesh) : mScene(scene), mMesh(mesh)
  {
    for (unsigned m = 0; m < scene.mNumMeshes; m++)
      mnFrames = std::max(mnFrames, int(scene.mMeshes[m]->mNumAnimMeshes) + 1);
    mMesh.mFrames.resize(size_t(mnFrames));
    for (int f = 0; f < mnFrames; f++)
      mMesh.mFrames[size_t(f)].mName = f ? "frame" + std::to_string(f) : "base";
  }

  void mfNode(const aiNode& node, const aiMatrix4x4& parent)
  {
    const aiMatrix4x4 placement = parent * node.mTransformation;
    for (unsigned i = 0; i < node.mNumMeshes; i++)
      mfMesh(*mScene.mMeshes[node.mMeshes[i]], placement);
    for (unsigned c = 0; c < node.mNumChildren; c++)
      mfNode(*node.mChildren[c], placement);
  }

private:
  const aiScene& mScene;
  SMesh& mMesh;
  int mnFrames = 1;
  std::map<std::vector<double>, int> mPositionOf;
  std::map<std::array<double, 2>, int> mStOf;
  std::map<std::string, bool> mSkinSeen;

  // Frame f's copy of vertex v: the morph target for the frame when the mesh
  // has one, else its own position.
  static aiVector3D mfVertex(const aiMesh& mesh, int f, unsigned v)
  {
    if (f > 0 && unsigned(f - 1) < mesh.mNumAnimMeshes && mesh.mAnimMeshes[f - 1]->HasPositions())
      return mesh.mAnimMeshes[f - 1]->mVertices[v];
    return mesh.mVertices[v];
  }

  int mfPosition(const aiMesh& mesh, unsigned v, const aiMatrix4x4& placement)
  {
    std::vector<double> key;
    for (int f = 0; f < mnFrames; f++)
    {
      const aiVector3D p = placement * mfVertex(mesh, f, v);
      key.insert(key.end(), {p.x, p.y, p.z});
    }
    const auto [found, added] = mPositionOf.emplace(key, int(mMesh.mFrames[0].mPositions.size()));
    if (added)
      for (int f = 0; f < mnFrames; f++)
        mMesh.mFrames[size_t(f)].mPositions.push_back({key[size_t(3 * f)], key[size_t(3 * f + 1)],
                                                       key[size_t(3 * f + 2)]});
    return found->second;
  }

  int mfSt(const aiMesh& mesh, unsigned v)
  {
    std::array<double, 2> st{0, 0};
    if (mesh.HasTextureCoords(0))
      st = {mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y};
    const auto [found, added] = mStOf.emplace(st, int(mMesh.mSt.size()));
    if (added)
      mMesh.mSt.push_back(st);
    return found->second;
  }

  // The material's texture names the skin's effector: the path without its
  // extension, with forward slashes. Textures inside the file have no name.
  void mfSkin(const aiMesh& mesh)
  {
    if (mesh.mMaterialIndex >= mScene.mNumMaterials)
      return;
    const aiMaterial& material = *mScene.mMaterials[mesh.mMaterialIndex];
    aiString path;
    if (material.GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS &&
        material.GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS)
      return;
    std::string file = path.C_Str();
    if (file.empty() || file[0] == '*')
      return;
    std::replace(file.begin(), file.end(), '\\', '/');
    std::string name = file;
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos)
      name.erase(dot);
    // Only a name with a folder lives in a texture pack.
    if (name.find('/') == std::string::npos)
      name = kSkinFolder + name;
    if (!mSkinSeen[name])
    {
      mSkinSeen[name] = true;
      mMesh.mSkins.push_back(name);
      mMesh.mSkinFiles.push_back(file);
    }
  }

  void mfMesh(const aiMesh& mesh, const aiMatrix4x4& placement)
  {
    mfSkin(mesh);
    for (unsigned i = 0; i < mesh.mNumFaces; i++)
    {
      const aiFace& face = mesh.mFaces[i];
      if (face.mNumIndices != 3)
        continue;  // points and lines draw nothing
      SMeshTri tri;
      for (int k = 0; k < 3; k++)
      {
        const unsigned v = face.mIndices[k == 0 ? 0 : 3 - k];  // counter-clockwise in, clockwise out
        tri.mnPos[k] = mfPosition(mesh, v, placement);
        tri.mnSt[k] = mfSt(mesh, v);
      }
      mMesh.mTris.push_back(tri);
    }
  }
};
}  // namespace

bool ImportMesh(const std::string& path, SMesh& mesh, std::string& error)
{
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(
      path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_FlipUVs | aiProcess_SortByPType);
  if (!scene || !scene->mRootNode)
  {
    error = "can't import '" + path + "': " + importer.GetErrorString();
    return false;
  }
  mesh = SMesh();
  CCollector collector(*scene, mesh);
  collector.mfNode(*scene->mRootNode, aiMatrix4x4());
  if (mesh.mTris.empty())
  {
    error = "'" + path + "' has no triangles";
    return false;
  }
  return true;
}
}  // namespace meshtool
