// A model as a modeller exports it (glTF naming a picture file beside it)
// imported with its skins and drawn through the renderer: the picture comes
// from the texture pack the tool wrote, mapped once by the effector it wrote.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "GLMeshTest.h"
#include "tools/mesh/MeshTool.h"

namespace
{
namespace fs = std::filesystem;

// A square facing the eye, 40 units each way in y and z, counter-clockwise
// seen from the front as glTF has it, its material's picture `uri`.
std::string SquareGltf(const char* uri)
{
  std::vector<uint8_t> buffer;
  const auto put = [&](const void* data, size_t size) {
    buffer.insert(buffer.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  };
  // Top left, top right, bottom right, bottom left as the eye sees them (y
  // grows to the screen's left).
  const float positions[] = {0, 40, 40, 0, -40, 40, 0, -40, -40, 0, 40, -40};
  const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
  const uint16_t indices[] = {0, 3, 2, 0, 2, 1};
  put(positions, sizeof positions);
  put(uvs, sizeof uvs);
  put(indices, sizeof indices);
  return std::string(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
"meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "indices": 2, "material": 0}]}],
"materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
"textures": [{"source": 0}], "images": [{"uri": ")") +
         uri + R"("}],
"accessors": [
 {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [0, -40, -40], "max": [0, 40, 40]},
 {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC2"},
 {"bufferView": 2, "componentType": 5123, "count": 6, "type": "SCALAR"}],
"bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48}, {"buffer": 0, "byteOffset": 48, "byteLength": 32},
                {"buffer": 0, "byteOffset": 80, "byteLength": 12}],
"buffers": [{"byteLength": 92, "uri": "data:application/octet-stream;base64,)" +
         meshtool::Base64(buffer) + R"("}]})";
}

class CGLMeshImportSystem : public CGLMeshTest
{
protected:
  std::string mImport;  // the tool's report, or its error

  // The model and its picture live outside the textures folder, so the
  // renderer can find the picture only in the pack the import writes.
  void mfBeforeOpen() override
  {
    const fs::path model = fs::path(mSystemDir) / "Model";
    fs::create_directories(model / "pics");
    mfWriteImage("../Model/pics/quad", 8, 8, Quadrants());
    std::ofstream(model / "square.gltf", std::ios::binary) << SquareGltf("pics/quad.tga");
    std::string error;
    if (!meshtool::ImportMeshFile((model / "square.gltf").string(), mTexDir + "/square.tmm", 0, mImport, error,
                                  mTexDir))
      mImport = error;
    // Textures and effectors share a folder, as in a game's data.
    fs::copy_file(fs::path(mEffectorsDir) / "fonts.tes", fs::path(mTexDir) / "fonts.tes");
    gHost.mszEffectorsPath = mTexDir.c_str();
  }
};

TEST_F(CGLMeshImportSystem, ImportedSkinDrawsItsPictureOnce)
{
  EXPECT_TRUE(fs::exists(fs::path(mTexDir) / "pics.ttx")) << mImport;
  EXPECT_TRUE(fs::exists(fs::path(mTexDir) / "square_skins.tes")) << mImport;
  CModel* model = mpGL->mfLoadModel("square.tmm", 0);
  ASSERT_NE(model, nullptr) << mHost.mLog.mfLastFatal();
  mObject.mnModel = model->mnNumber;
  Render(100);
  const SImgProbe probes[] = {
      {320 - 64, 240 - 64, Lit(kImgRed, kAmbient), "top left"},
      {320 + 64, 240 - 64, Lit(kImgGreen, kAmbient), "top right"},
      {320 - 64, 240 + 64, Lit(kImgBlue, kAmbient), "bottom left"},
      {320 + 64, 240 + 64, Lit(kImgWhite, kAmbient), "bottom right"},
      {320 - 160, 240, kImgBlack, "left of it"},
  };
  for (const SImgProbe& p : probes)
    EXPECT_TRUE(mfNear(p.mnX, p.mnY, p.mColor)) << p.mszWhat;
}
}  // namespace
