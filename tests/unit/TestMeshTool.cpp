// The mesh tool: models written here as text, imported, and read back by the
// renderer's own loader; the limits it refuses; its checker on damaged packs.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "NullRender.h"
#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Textures/TexturePack.h"
#include "tests/support/Files.h"
#include "tests/support/ImageFixtures.h"
#include "tools/mesh/MeshTool.h"

namespace
{
// A box from (-8, -4, 2) to (24, 12, 34): six quads counter-clockwise seen
// from outside, as modellers export them, each spanning its skin once.
const double kCubeMins[3] = {-8, -4, 2}, kCubeSize[3] = {32, 16, 32};

// Corners 0 to 3 lie at z 2 and 4 to 7 at z 34, each set running around its rectangle, so corner 6
// is (24, 12, 34). All six quads reuse the same eight positions and the same four texture corners,
// which is why the cube test can expect 8 vertices and only four distinct st pairs.
std::string CubeObj()
{
  std::string text = "mtllib cube.mtl\nusemtl crate\n";
  for (int i = 0; i < 8; i++)
    text += "v " + std::to_string(kCubeMins[0] + kCubeSize[0] * ((i == 1 || i == 2 || i == 5 || i == 6) ? 1 : 0)) +
            " " + std::to_string(kCubeMins[1] + kCubeSize[1] * ((i == 2 || i == 3 || i == 6 || i == 7) ? 1 : 0)) +
            " " + std::to_string(kCubeMins[2] + kCubeSize[2] * (i >= 4 ? 1 : 0)) + "\n";
  text += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  // OBJ indices count from 1, so entry 1 here is corner 0 of the loop above. The order within a
  // quad sets the way it faces: {1, 4, 3, 2} runs clockwise seen from above, hence
  // counter-clockwise from below, where the bottom is seen from outside. Swapping two entries
  // breaks the normals check.
  const int quads[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {3, 4, 8, 7}, {1, 5, 8, 4}, {2, 3, 7, 6}};
  for (const auto& quad : quads)
    text += "f " + std::to_string(quad[0]) + "/1 " + std::to_string(quad[1]) + "/2 " + std::to_string(quad[2]) +
            "/3 " + std::to_string(quad[3]) + "/4\n";
  return text;
}

// `count` triangles, each of three positions of its own when `shared` is 0,
// else spread over a grid of `shared` positions per row; skin k for
// triangle k when `skins` is set.
std::string TriangleSoup(int count, int shared, bool skins)
{
  std::string text = skins ? "mtllib cube.mtl\n" : "";
  const int rows = shared ? shared : 3 * count;
  // With sharing, the loop writes a square grid of shared * shared positions; without it, three
  // per triangle. The unshared x is the index itself, so no two positions are equal and none can
  // be merged before the importer counts them.
  for (int i = 0; i < (shared ? shared * shared : rows); i++)
    text += "v " + std::to_string(shared ? i % shared : i) + " " + std::to_string(shared ? i / shared : i % 7) +
            " " + std::to_string(i % 3) + "\n";
  for (int t = 0; t < count; t++)
  {
    if (skins)
      text += "usemtl m" + std::to_string(t) + "\n";
    // The modulus keeps all three corners inside the grid. For 30 per row it is 30 * 29 - 1 = 869,
    // so a is at most 868 and c = a + 30 at most 898, below the 900 positions written. Triangle
    // 869 starts over at a = 0, so a large count repeats triangles and adds no positions.
    const int a = shared ? t % (shared * (shared - 1) - 1) : 3 * t;
    const int b = shared ? a + 1 : a + 1, c = shared ? a + shared : a + 2;
    text += "f " + std::to_string(a + 1) + " " + std::to_string(b + 1) + " " + std::to_string(c + 1) + "\n";
  }
  return text;
}

// One triangle in the glTF text format, its buffer inline, with one morph
// target that lifts every corner by 5 on z.
std::string MorphingTriangleGltf()
{
  std::vector<uint8_t> buffer;
  // Appends the floats as the host lays them out in memory. glTF buffers are little-endian, so the
  // result is a valid buffer only on a little-endian host.
  const auto floats = [&](std::initializer_list<float> values) {
    for (float v : values)
    {
      uint8_t bytes[4];
      memcpy(bytes, &v, 4);
      buffer.insert(buffer.end(), bytes, bytes + 4);
    }
  };
  floats({0, 0, 0, 10, 0, 0, 0, 10, 0});
  // glTF morph targets hold offsets from the base positions, not positions, so these three (0, 0,
  // 5) entries move each corner straight up and leave its x and y alone.
  floats({0, 0, 5, 0, 0, 5, 0, 0, 5});
  // The indices 0, 1, 2 as 16-bit little-endian numbers, then two bytes of padding. That makes 36
  // + 36 + 6 + 2 = 80 bytes, the byteLength declared below; the third buffer view covers only the
  // six index bytes. A change to any of these blocks must be carried into the JSON's offsets and
  // lengths.
  buffer.insert(buffer.end(), {0, 0, 1, 0, 2, 0, 0, 0});
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
"meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 2, "targets": [{"POSITION": 1}]}],
            "weights": [0]}],
"accessors": [
 {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [10, 10, 0]},
 {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 5], "max": [0, 0, 5]},
 {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}],
"bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 36},
                {"buffer": 0, "byteOffset": 72, "byteLength": 6}],
"buffers": [{"byteLength": 80, "uri": "data:application/octet-stream;base64,)" +
         meshtool::Base64(buffer) + R"("}]})";
}

// Each test writes a model as text, turns it into a pack with Import, then reads it back through
// Load or has it checked through Info. All the files derive from one scratch stem, so a test works
// on a single model at a time, and a second Import writes to the same output path.
class CMeshTool : public CNullRenderTest
{
protected:
  // The folder the renderer looks for models in. Load cuts this prefix and one slash off the
  // output path, so the scratch path has to lie directly under it.
  std::string mDir = "/tmp";
  std::string mStem;
  // The number of registry entries before the test. TearDown destroys and removes those from here
  // on, so records that existed earlier stay untouched.
  int mnFirst = 0;
  CEffector* mpCrate = nullptr;

  void SetUp() override
  {
    CNullRenderTest::SetUp();
    mnFirst = gModels.Num();
    const std::string path = ScratchPath("meshtool", ".tmm");
    mStem = path.substr(0, path.size() - 4);
    // The pointer stays valid only while mDir lives and keeps its text, so tests must not assign
    // to mDir after this.
    gHost.mszModelsPath = mDir.c_str();
    mpCrate = mpRender->mfAddEffector("skins/crate", 20);
    // The texture is written with a backslash and an extension, while the effector registered
    // above is "skins/crate". The cube test therefore also covers the importer's clean-up of skin
    // names.
    std::string mtl = "newmtl crate\nmap_Kd skins\\crate.tga\n";
    // Materials m0 to m64, one for each of the 65 triangles that TriangleSoup gives a skin of its
    // own in the refusal test. A larger soup with skins needs more of them here.
    for (int k = 0; k < 65; k++)
      mtl += "newmtl m" + std::to_string(k) + "\nmap_Kd skins/s" + std::to_string(k) + ".tga\n";
    WriteText(mDir + "/cube.mtl", mtl);
  }

  void TearDown() override
  {
    for (int i = gModels.Num() - 1; i >= mnFirst; i--)
      gModels[i]->mfDestroy(1);
    gModels.Remove(mnFirst, gModels.Num() - mnFirst);
    // Covers the full model and levels 1 to 3. A test that imports more levels must raise this
    // bound or it leaves files behind. Removing a level that was not written merely fails, and the
    // result is ignored.
    for (int n = 0; n <= 3; n++)
      remove(Out(n).c_str());
    remove((mDir + "/cube.mtl").c_str());
    CNullRenderTest::TearDown();
  }

  static void WriteText(const std::string& path, const std::string& text)
  {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string Out(int level = 0) const
  {
    return level ? mStem + "_" + std::to_string(level) + ".tmm" : mStem + ".tmm";
  }

  // The source goes beside cube.mtl, since the OBJ texts name their material library without a
  // folder. It is deleted whether or not the import succeeds; the output stays for Load and Info
  // until TearDown. The extension must match the format of the text.
  bool Import(const std::string& text, int lods, std::string& error, const char* extension = ".obj",
              const std::string& skinsDir = "")
  {
    const std::string in = mStem + extension;
    WriteText(in, text);
    std::string report;
    const bool imported = meshtool::ImportMeshFile(in, Out(), lods, report, error, skinsDir);
    remove(in.c_str());
    return imported;
  }

  // Passing 0 makes a failed load return null instead of raising the fatal error, so callers must
  // assert on the result. The cast is unchecked and relies on the ".tmm" ending making a mesh
  // record.
  CRModelMesh* Load()
  {
    return static_cast<CRModelMesh*>(CModel::mfForName(Out().substr(mDir.size() + 1).c_str(), 0));
  }

  int Info(std::string& text)
  {
    FILE* out = tmpfile();
    const int code = meshtool::MeshInfoCommand(Out(), out);
    // The position after the command has run equals the number of bytes it wrote, so it must be
    // taken before the rewind. Each call replaces the whole text, and nothing from an earlier
    // report can satisfy a later search.
    text.assign(size_t(ftell(out)), '\0');
    rewind(out);
    EXPECT_EQ(fread(text.data(), 1, text.size(), out), text.size());
    fclose(out);
    return code;
  }
};

TEST_F(CMeshTool, ACubeLoadsWithItsCornersSkinAndOutwardFaces)
{
  std::string error;
  ASSERT_TRUE(Import(CubeObj(), 0, error)) << error;
  CRModelMesh* mesh = Load();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->mnVerts, 8);
  EXPECT_EQ(mesh->mTris.Num(), 12);
  ASSERT_EQ(mesh->mFrames.Num(), 1);
  // Every stored position lies within half a quantization step of its own corner.
  const STMMFrame& frame = mesh->mFrames[0];
  // Each position becomes a three-bit number, bit 0 for high x, bit 1 for y and bit 2 for z: (24,
  // -4, 34) gives 1 + 4 = 5. Eight different numbers from eight positions prove that no corner is
  // missing or doubled, in whatever order the importer stored them.
  std::set<int> corners;
  SVec3 center{};
  for (int p = 0; p < 8; p++)
  {
    const SVec3 pos = MeshFramePosition(frame, p);
    const float got[3] = {pos.x, pos.y, pos.z};
    const float step[3] = {frame.mScale.x, frame.mScale.y, frame.mScale.z};
    int corner = 0;
    for (int k = 0; k < 3; k++)
    {
      // The dividing values are the box's middle, 8, 4 and 18, far from every corner compared with
      // the quantization error.
      const bool high = got[k] > kCubeMins[k] + kCubeSize[k] / 2;
      corner |= high << k;
      EXPECT_NEAR(got[k], kCubeMins[k] + (high ? kCubeSize[k] : 0), step[k] / 2 + 1e-4) << p << " axis " << k;
      // Positions are stored in 255 steps along each axis of the frame's box, so x moves in steps
      // of 32 / 255, about 0.125, and may be off by half of that, about 0.063.
      EXPECT_NEAR(step[k], kCubeSize[k] / 255, 1e-5);
    }
    corners.insert(corner);
    center = {center.x + pos.x / 8, center.y + pos.y / 8, center.z + pos.z / 8};
  }
  EXPECT_EQ(corners.size(), 8u) << "each corner once";
  // The loader takes clockwise faces as fronts: the normals point outwards.
  for (int p = 0; p < 8; p++)
  {
    const SVec3 pos = MeshFramePosition(frame, p);
    const SVec3& n = mesh->mNormals[p];
    // The box is convex, so the line from its center to a corner points outwards, and a positive
    // dot product means the normal does too. If the importer kept the source's winding, every
    // normal would be inverted and all eight checks would fail.
    EXPECT_GT(n.x * (pos.x - center.x) + n.y * (pos.y - center.y) + n.z * (pos.z - center.z), 0) << p;
  }
  // st in 1/256 of the skin, the picture's top at t 0.
  std::set<std::pair<float, float>> st;
  // mSt is a flat list of s and t in turn. The set folds repeated pairs together, so the test
  // doesn't depend on how many the file stores. Exact comparison works because 0 and 256 have
  // exact float values.
  for (int i = 0; i + 1 < mesh->mSt.Num(); i += 2)
    st.emplace(mesh->mSt[i], mesh->mSt[i + 1]);
  const std::set<std::pair<float, float>> expected = {{0, 256}, {256, 256}, {256, 0}, {0, 0}};
  EXPECT_EQ(st, expected);
  ASSERT_EQ(mesh->mSkins.Num(), 1);
  EXPECT_EQ(mesh->mSkins[0], mpCrate) << "skin named from the material's texture, without its extension";
}

TEST_F(CMeshTool, AMorphTargetBecomesASecondFrame)
{
  std::string error;
  ASSERT_TRUE(Import(MorphingTriangleGltf(), 0, error, ".gltf")) << error;
  CRModelMesh* mesh = Load();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->mnVerts, 3);
  ASSERT_EQ(mesh->mFrames.Num(), 2);
  for (int p = 0; p < 3; p++)
  {
    const SVec3 base = MeshFramePosition(mesh->mFrames[0], p), lifted = MeshFramePosition(mesh->mFrames[1], p);
    // An importer that took the target's offsets for positions would put x at 0 here, while the
    // second corner's base x is 10.
    EXPECT_NEAR(lifted.x, base.x, 1e-4) << p;
    EXPECT_NEAR(lifted.y, base.y, 1e-4) << p;
    EXPECT_NEAR(base.z, 0, 1e-4) << p;
    EXPECT_NEAR(lifted.z, 5, 1e-4) << p;
  }
  EXPECT_GE(mesh->mMaxs.z, 5) << "the second frame bounds the model";
}

TEST_F(CMeshTool, WhatTheFormatCannotHoldIsRefusedAndNothingWritten)
{
  struct SCase
  {
    const char* mWhat;
    std::string mObj;
    const char* mMessage;
  };
  // Each model passes one limit only, so the message can't come from another check. 342 triangles
  // make 342 * 3 = 1026 positions; 65 triangles with skins make just 195; 21846 triangles share
  // the 900 positions of a 30 by 30 grid.
  const SCase cases[] = {
      {"positions", TriangleSoup(342, 0, false), "1026 positions in a frame (the format holds at most 1024)"},
      {"skins", TriangleSoup(65, 0, true), "65 skins (the format holds at most 64)"},
      {"triangles", TriangleSoup(21846, 30, false), "21846 triangles (the format holds at most 21845)"},
  };
  for (const SCase& c : cases)
  {
    std::string error;
    EXPECT_FALSE(Import(c.mObj, 0, error)) << c.mWhat;
    EXPECT_NE(error.find(c.mMessage), std::string::npos) << c.mWhat << ": " << error;
    // Opening the file tells whether it exists. This holds only because no import in this test has
    // succeeded yet; the accepted model has to come after the loop.
    EXPECT_FALSE(std::ifstream(Out()).is_open()) << c.mWhat;
  }
  // The same shapes one short of each limit are written.
  std::string error;
  // 341 * 3 = 1023 positions, the most that whole separate triangles can have under 1024.
  EXPECT_TRUE(Import(TriangleSoup(341, 0, false), 0, error)) << error;
}

TEST_F(CMeshTool, LevelsOfDetailLoadAsAChainOfFewerTriangles)
{
  std::string text;
  const int side = 20;
  for (int i = 0; i < side * side; i++)
    text += "v " + std::to_string(i % side) + " " + std::to_string(i / side) + " " +
            std::to_string(std::sin(i % side * 0.7) * 3) + "\n";
  for (int y = 0; y + 1 < side; y++)
    for (int x = 0; x + 1 < side; x++)
    {
      // The one-based index of the cell's first corner. For x = 2, y = 1 it is 23, and the two
      // triangles are 23, 24, 44 and 23, 44, 43, which share the diagonal. The grid has 19 * 19
      // cells and so 722 triangles from 400 positions.
      const int a = y * side + x + 1;
      text += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + side + 1) + "\n";
      text += "f " + std::to_string(a) + " " + std::to_string(a + side + 1) + " " + std::to_string(a + side) + "\n";
    }
  std::string error;
  ASSERT_TRUE(Import(text, 2, error)) << error;
  CRModelMesh* mesh = Load();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->mTris.Num(), 2 * 19 * 19);
  int levels = 0;
  // Loading the full model alone links the coarser ones behind it. Each step compares a level with
  // the one after it, while the width is held against the full model, so small losses can't add up
  // unnoticed. The count reaches 2 because the import's argument counts the extra levels, not the
  // full one.
  for (CRModelMesh* lod = mesh; lod->mpNextLod; lod = lod->mpNextLod, levels++)
  {
    EXPECT_LT(lod->mpNextLod->mTris.Num(), lod->mTris.Num()) << levels;
    EXPECT_GT(lod->mpNextLod->mTris.Num(), 0) << levels;
    // A coarser level keeps the model's extent.
    EXPECT_NEAR(lod->mpNextLod->mMaxs.x - lod->mpNextLod->mMins.x, mesh->mMaxs.x - mesh->mMins.x, 1) << levels;
  }
  EXPECT_EQ(levels, 2);
}

TEST_F(CMeshTool, InfoPassesASoundFileAndFailsADamagedOne)
{
  std::string error, text;
  ASSERT_TRUE(Import(CubeObj(), 0, error)) << error;
  EXPECT_EQ(Info(text), 0) << text;
  for (const char* listed : {"TMMHeader", "TMMFrames", "8 positions per frame", "12 triangles", "skin 0 'skins/crate'",
                             "sound"})
    EXPECT_NE(text.find(listed), std::string::npos) << listed << " in " << text;

  // The sound members are kept unchanged as the source for every damaged copy, so one kind of
  // damage never carries over into the next case.
  SPackMembers members;
  ASSERT_TRUE(ReadPackMembers(Out(), members, error)) << error;
  struct SCase
  {
    const char* mWhat;
    void (*mfBreak)(SPackMembers&);
    const char* mMessage;
  };
  // The cube's positions are 0 to 7, so 8 is the first index outside them. The header is cut four
  // bytes below its minimum of 68. The lambdas capture nothing, which lets them convert to the
  // plain function pointer in SCase.
  const SCase cases[] = {
      {"a triangle index past the positions", [](SPackMembers& m) { m["TMMTris"][0] = 8; }, "outside their lists"},
      {"frames cut short", [](SPackMembers& m) { m["TMMFrames"].resize(60); }, "end past \"TMMFrames\""},
      {"a short header", [](SPackMembers& m) { m["TMMHeader"].resize(64); }, "(at least 68)"},
  };
  for (const SCase& c : cases)
  {
    SPackMembers damaged = members;
    c.mfBreak(damaged);
    // The writer accepts members whose contents are damaged, so the pack itself is well formed
    // here and the failure has to come from the checker's look inside it.
    ASSERT_TRUE(meshtool::WriteMeshPack(Out(), damaged, error)) << error;
    EXPECT_EQ(Info(text), 1) << c.mWhat;
    EXPECT_NE(text.find(c.mMessage), std::string::npos) << c.mWhat << ": " << text;
  }
  // The pack itself cut in half.
  ASSERT_TRUE(meshtool::WriteMeshPack(Out(), members, error)) << error;
  std::ifstream whole(Out(), std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  // The bytes are in memory by now; the stream is closed before the same path is written again.
  whole.close();
  ASSERT_TRUE(WriteBytesFile(Out(), bytes.data(), bytes.size() / 2));
  EXPECT_EQ(Info(text), 1) << text;
}

// A picture named without a folder becomes a skin under "skins/"; with a
// skins folder the import puts the picture into "skins.ttx" beside what the
// pack held, and refuses, writing nothing, when the picture can't be read.
TEST_F(CMeshTool, SkinsGoIntoTheirPackBesideWhatItHeld)
{
  const std::string picture = mStem + "_crate", dir = mStem + "_data", pack = dir + "/skins.ttx";
  const std::string skin = "skins/" + picture.substr(mDir.size() + 1);
  // Replaces the library from SetUp but keeps the material name crate, which CubeObj selects. The
  // texture now has a name of this test's own and no folder.
  WriteText(mDir + "/cube.mtl", "newmtl crate\nmap_Kd " + picture.substr(mDir.size() + 1) + ".tga\n");
  std::filesystem::create_directories(dir);
  std::string error, report;
  ASSERT_TRUE(WritePackMembers(pack, {{"skins/old", {1, 2, 3}}}, {"skins/old"}, error)) << error;

  // This import must run before the picture is written below, since the missing picture is what it
  // tests.
  EXPECT_FALSE(Import(CubeObj(), 0, error, ".obj", dir));
  EXPECT_NE(error.find("skin '" + skin + "': no picture file"), std::string::npos) << error;
  EXPECT_FALSE(std::ifstream(Out()).is_open());

  STgaFixture tga;
  tga.mnWidth = 3;
  tga.mnHeight = 2;
  tga.mPixels.assign(6, 0xFF204060u);
  ASSERT_TRUE(WriteBytesFile(picture + ".tga", WriteTga(tga)));
  ASSERT_TRUE(Import(CubeObj(), 0, error, ".obj", dir)) << error;
  SPackMembers members;
  ASSERT_TRUE(ReadPackMembers(pack, members, error)) << error;
  EXPECT_EQ(members["skins/old"], std::vector<uint8_t>({1, 2, 3}));
  // Checked before members[skin] is used, because operator[] would add an empty entry for a
  // missing name and the parse would fail with a misleading message.
  ASSERT_EQ(members.count(skin), 1u);
  STexPackMember texture;
  const char* why = "";
  ASSERT_TRUE(TexParseMember(members[skin].data(), int(members[skin].size()), nullptr, texture, &why)) << why;
  EXPECT_EQ(texture.mHeader.mnWidth, 3);
  EXPECT_EQ(texture.mHeader.mnHeight, 2);
  // Cuts the folder, the slash and ".tmm" off the output path; the 5 is the slash plus those four
  // characters. "/tmp/abc.tmm" has 12 characters, so 12 - 4 - 5 = 3 leaves "abc" and the script is
  // "abc_skins.tes".
  std::ifstream script(dir + "/" + Out().substr(mDir.size() + 1, Out().size() - mDir.size() - 5) + "_skins.tes");
  const std::string text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(".Effector '" + skin + "'"), std::string::npos) << text;
  // 0.00390625 is 1 / 256, which brings the mesh's st, counted in 1/256 of the skin, back to the
  // range 0 to 1.
  EXPECT_NE(text.find("UScale = 0.00390625"), std::string::npos) << text;
  remove((picture + ".tga").c_str());
  std::filesystem::remove_all(dir);
}
}  // namespace

// The urn the demo imports: the shape verb's glTF goes through the importer
// and loads with its skin and its faces turned outwards (the axis is z, so
// outwards is away from it).
TEST_F(CMeshTool, TheUrnShapeImportsWithOutwardFaces)
{
  const std::string gltf = mStem + ".gltf";
  std::string error, report;
  ASSERT_TRUE(meshtool::WriteShapeGltf("urn", gltf, error)) << error;
  ASSERT_TRUE(meshtool::ImportMeshFile(gltf, Out(), 0, report, error)) << error;
  remove(gltf.c_str());
  CRModelMesh* mesh = Load();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->mnVerts, 221);
  EXPECT_EQ(mesh->mTris.Num(), 384);
  ASSERT_EQ(mesh->mSkins.Num(), 1);
  int outward = 0;
  for (int p = 0; p < mesh->mnVerts; p++)
  {
    const SVec3 pos = MeshFramePosition(mesh->mFrames[0], p);
    const SVec3& n = mesh->mNormals[p];
    // Only x and y enter the product, so the normal's tilt along the axis doesn't matter. The
    // comparison is strict: a vertex on the axis itself would give 0 and count as not outward, so
    // the shape must have none.
    outward += n.x * pos.x + n.y * pos.y > 0;
  }
  EXPECT_EQ(outward, mesh->mnVerts);
  EXPECT_FALSE(meshtool::WriteShapeGltf("teapot", gltf, error));
  EXPECT_NE(error.find("unknown shape"), std::string::npos);
}
