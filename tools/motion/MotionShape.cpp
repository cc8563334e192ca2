// A jointed figure drawn by code and written as skinned glTF text, so the
// demo (and anyone trying the importer) has a skeleton without an outside
// asset. Z is up, as the levels have it; the figure faces +x.
#include <cmath>
#include <cstring>
#include <fstream>

#include "tools/mesh/MeshTool.h"
#include "tools/motion/MotionTool.h"

namespace motiontool
{
namespace
{
// A joint's place in the list is its number in the skin, and its glTF node is that number plus
// one, as node 0 is the mesh.
struct SJointNode
{
  const char* mszName;
  int mnParent;     // index in the joint list, -1 for the root
  float mPos[3];    // model-space origin
};

// Hips at the waist, the torso above, head, two arms hanging from the
// shoulders, two legs from the hips.
const SJointNode kJoints[] = {
    {"hips", -1, {0, 0, 40}},   {"torso", 0, {0, 0, 50}},  {"head", 1, {0, 0, 80}},  {"arm_l", 1, {0, 14, 76}},
    {"arm_r", 1, {0, -14, 76}}, {"leg_l", 0, {0, 6, 40}}, {"leg_r", 0, {0, -6, 40}},
};
constexpr int kJointCount = int(sizeof kJoints / sizeof kJoints[0]);

// Corners are in model space, like the joints' origins, so a box needs no moving before it is
// written.
struct SBox
{
  int mnJoint;
  float mMins[3], mMaxs[3];
  // The weight the bottom face's vertices give to the parent joint (a seam
  // that bends with both).
  float mfBottomToParent;
};

// Only the torso has a seam: its lower vertices get 0.6 from the torso and 0.4 from the hips. The
// hips' box must keep 0, since that joint has no parent to share with.
const SBox kBoxes[] = {
    {0, {-5, -10, 36}, {5, 10, 50}, 0},    {1, {-5, -10, 50}, {5, 10, 78}, 0.4f}, {2, {-5, -5, 80}, {5, 5, 90}, 0},
    {3, {-3, 11, 46}, {3, 17, 76}, 0},     {4, {-3, -17, 46}, {3, -11, 76}, 0},   {5, {-3, 2, 0}, {3, 10, 40}, 0},
    {6, {-3, -10, 0}, {3, -2, 40}, 0},
};

// Two actions keyed at the same five times: a walk (legs and arms swing
// about the side axis, the hips bob) and a wave of the right arm.
constexpr int kAnimKeys = 5;
// The times run from 0 to 1, and AnimationsGltf writes those two limits out as fixed text; change
// both together.
const float kAnimTimes[kAnimKeys] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};

struct SAnimChannel
{
  int mnJoint;
  int mnAxis;  // 0-2: a turn about that axis in degrees; -1: the height of the joint
  float mValues[kAnimKeys];
};

// Channels are sampled at the shared times, so each needs kAnimKeys values.
struct SAnimSpec
{
  const char* mszName;
  std::vector<SAnimChannel> mChannels;
};

// Turns are measured from the rest pose, but the hips' values are heights in place of the rest
// height: 40 is at rest and 38 is two units lower.
const SAnimSpec kAnims[] = {
    {"walk",
     {{5, 1, {0, 30, 0, -30, 0}},
      {6, 1, {0, -30, 0, 30, 0}},
      {3, 1, {0, -25, 0, 25, 0}},
      {4, 1, {0, 25, 0, -25, 0}},
      {0, -1, {40, 38, 40, 38, 40}}}},
    {"wave", {{4, 0, {0, -150, -120, -150, -120}}}},
};

void Put(std::vector<uint8_t>& out, const void* value, size_t size)
{
  // Bytes are copied as they lie in memory. glTF data is little-endian, so this counts on a
  // little-endian machine.
  const uint8_t* bytes = static_cast<const uint8_t*>(value);
  out.insert(out.end(), bytes, bytes + size);
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
  Put(out, &value, 4);
}

// Vertex arrays that grow together, one entry per vertex. The limits start inside out, so the
// first vertex replaces both of them.
struct SArrays
{
  std::vector<uint8_t> mPositions, mNormals, mSt, mJoints, mWeights, mIndices, mInverseBinds;
  int mnVerts = 0;
  float mMins[3] = {1e9f, 1e9f, 1e9f}, mMaxs[3] = {-1e9f, -1e9f, -1e9f};
};

// Six faces of four vertices each, counter-clockwise seen from outside as
// glTF has them.
void AddBox(SArrays& a, const SBox& box)
{
  for (int axis = 0; axis < 3; axis++)
    for (int side = 0; side < 2; side++)
    {
      // The other two axes are taken in cyclic order, so u turned toward v points along +axis: for
      // axis 2 they are 0 and 1. That makes the corner order counter-clockwise on the high side.
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      static const int kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      const int first = a.mnVerts;
      for (int c = 0; c < 4; c++)
      {
        // Seen from outside, the low side is mirrored, so its corners are taken backwards.
        const int* corner = kCorners[side ? c : 3 - c];
        float p[3];
        p[axis] = side ? box.mMaxs[axis] : box.mMins[axis];
        p[u] = corner[0] ? box.mMaxs[u] : box.mMins[u];
        p[v] = corner[1] ? box.mMaxs[v] : box.mMins[v];
        float n[3] = {0, 0, 0};
        n[axis] = side ? 1.0f : -1.0f;
        for (int k = 0; k < 3; k++)
        {
          PutFloat(a.mPositions, p[k]);
          PutFloat(a.mNormals, n[k]);
          // The position accessor must state these limits, so they are gathered as the vertices
          // are written.
          a.mMins[k] = p[k] < a.mMins[k] ? p[k] : a.mMins[k];
          a.mMaxs[k] = p[k] > a.mMaxs[k] ? p[k] : a.mMaxs[k];
        }
        PutFloat(a.mSt, float(corner[0]));
        PutFloat(a.mSt, float(corner[1]));
        // An exact comparison works because p[2] was copied from the same field. It also catches
        // the lower corners of the four side faces, 12 of the box's 24 vertices, so copies at one
        // place move together and the box doesn't open at its edges.
        const bool seam = p[2] == box.mMins[2] && box.mfBottomToParent > 0;
        const int parent = kJoints[box.mnJoint].mnParent;
        // Unused places name joint 0 with weight 0.
        const uint8_t joints[4] = {uint8_t(box.mnJoint), uint8_t(seam ? parent : 0), 0, 0};
        Put(a.mJoints, joints, 4);
        const float w = seam ? box.mfBottomToParent : 0.0f;
        // The weights add up to 1, as skinning needs.
        for (float weight : {1.0f - w, w, 0.0f, 0.0f})
          PutFloat(a.mWeights, weight);
        a.mnVerts++;
      }
      // Each face is split along the diagonal from corner 0 to corner 2, and both triangles keep
      // the face's turning direction.
      for (int index : {0, 1, 2, 0, 2, 3})
      {
        // Seven boxes of 24 vertices make 168, far below what 16 bits can number.
        const uint16_t i = uint16_t(first + index);
        Put(a.mIndices, &i, 2);
      }
    }
}

// The animations' samplers appended to the buffer: their views and
// accessors from `view` on, and the "animations" array.
std::string AnimationsGltf(std::vector<uint8_t>& buffer, std::string& views, std::string& accessors, int view)
{
  // Appends one block and returns its index, which serves as view and accessor number alike. The
  // offset must be read before the bytes are inserted. The accessor's text is left open, so the
  // caller can add limits and has to close the brace.
  auto add = [&](const std::vector<uint8_t>& part, const char* type, int count) {
    views += ", {\"buffer\": 0, \"byteOffset\": " + std::to_string(buffer.size()) +
             ", \"byteLength\": " + std::to_string(part.size()) + "}";
    buffer.insert(buffer.end(), part.begin(), part.end());
    accessors += ",\n {\"bufferView\": " + std::to_string(view) + ", \"componentType\": 5126, \"count\": " +
                 std::to_string(count) + ", \"type\": \"" + type + "\"";
    return view++;
  };
  std::vector<uint8_t> times;
  for (float t : kAnimTimes)
    PutFloat(times, t);
  // One set of times serves every channel of both actions.
  const int input = add(times, "SCALAR", kAnimKeys);
  accessors += ", \"min\": [0], \"max\": [1]}";
  std::string anims;
  for (const SAnimSpec& anim : kAnims)
  {
    std::string samplers, channels;
    for (size_t c = 0; c < anim.mChannels.size(); c++)
    {
      const SAnimChannel& channel = anim.mChannels[c];
      std::vector<uint8_t> out;
      for (float v : channel.mValues)
      {
        // A translation replaces all three coordinates, so the resting x and y are repeated beside
        // the new height. They are model-space values, which equal the node's own translation only
        // for the root, the one joint moved this way.
        if (channel.mnAxis < 0)
          for (float x : {kJoints[channel.mnJoint].mPos[0], kJoints[channel.mnJoint].mPos[1], v})
            PutFloat(out, x);
        else
        {
          // A quaternion uses half the angle, hence 360 and not 180. A turn of 30 degrees gives
          // 0.2618 radians, so 0.2588 goes on the axis and 0.9659 into w, which glTF puts last.
          const float half = v * 3.14159265f / 360.0f;
          for (int k = 0; k < 3; k++)
            PutFloat(out, k == channel.mnAxis ? std::sin(half) : 0.0f);
          PutFloat(out, std::cos(half));
        }
      }
      const int output = add(out, channel.mnAxis < 0 ? "VEC3" : "VEC4", kAnimKeys);
      accessors += "}";
      samplers += std::string(c ? ", " : "") + "{\"input\": " + std::to_string(input) +
                  ", \"output\": " + std::to_string(output) + "}";
      channels += std::string(c ? ", " : "") + "{\"sampler\": " + std::to_string(c) +
                  ", \"target\": {\"node\": " + std::to_string(channel.mnJoint + 1) + ", \"path\": \"" +
                  (channel.mnAxis < 0 ? "translation" : "rotation") + "\"}}";
    }
    anims += std::string(anims.empty() ? "" : ", ") + "{\"name\": \"" + anim.mszName + "\", \"samplers\": [" +
             samplers + "], \"channels\": [" + channels + "]}";
  }
  return "\"animations\": [" + anims + "],\n";
}

std::string FigureGltf()
{
  SArrays a;
  for (const SBox& box : kBoxes)
    AddBox(a, box);
  for (const SJointNode& joint : kJoints)
    for (int i = 0; i < 16; i++)
      PutFloat(a.mInverseBinds, i % 5 == 0 ? 1.0f : (i >= 12 && i < 15 ? -joint.mPos[i - 12] : 0.0f));
  // A part's place here is its view and accessor number, which the mesh, the skin and the accessor
  // text further down use as fixed numbers.
  const std::vector<uint8_t>* parts[] = {&a.mPositions, &a.mNormals, &a.mSt,     &a.mJoints,
                                         &a.mWeights,   &a.mIndices, &a.mInverseBinds};
  std::vector<uint8_t> buffer;
  std::string views;
  for (const std::vector<uint8_t>* part : parts)
  {
    views += std::string(views.empty() ? "" : ", ") + "{\"buffer\": 0, \"byteOffset\": " +
             std::to_string(buffer.size()) + ", \"byteLength\": " + std::to_string(part->size()) + "}";
    // Each part's length is a multiple of four (the indices take 72 bytes per box), so every float
    // block starts aligned without padding.
    buffer.insert(buffer.end(), part->begin(), part->end());
  }
  std::string animAccessors;
  // Must follow the loop above: the animation blocks go behind the seven parts and are numbered
  // from 7.
  const std::string animations = AnimationsGltf(buffer, views, animAccessors, int(sizeof parts / sizeof parts[0]));
  std::string nodes = "{\"mesh\": 0, \"skin\": 0, \"name\": \"figure\"}";
  std::string jointList;
  for (int j = 0; j < kJointCount; j++)
  {
    const SJointNode& joint = kJoints[j];
    const float* parent = joint.mnParent >= 0 ? kJoints[joint.mnParent].mPos : nullptr;
    char node[256];
    // Node translations are relative to the parent, so the parent's origin is taken off: the head
    // at 80 above the torso at 50 gets 30.
    snprintf(node, sizeof node, ", {\"name\": \"%s\", \"translation\": [%g, %g, %g]", joint.mszName,
             joint.mPos[0] - (parent ? parent[0] : 0), joint.mPos[1] - (parent ? parent[1] : 0),
             joint.mPos[2] - (parent ? parent[2] : 0));
    nodes += node;
    std::string children;
    // The list stores parents but glTF wants children, so each joint searches for those that name
    // it.
    for (int c = 0; c < kJointCount; c++)
      if (kJoints[c].mnParent == j)
        children += (children.empty() ? "" : ", ") + std::to_string(c + 1);
    // The key is left out for a joint without children, because glTF doesn't allow an empty list.
    nodes += children.empty() ? "}" : ", \"children\": [" + children + "]}";
    jointList += (j ? ", " : "") + std::to_string(j + 1);
  }
  char accessors[1024];
  // The entries must stay in the order of the parts above. mIndices holds bytes, so its size is
  // halved to count 16-bit indices.
  snprintf(accessors, sizeof accessors,
           " {\"bufferView\": 0, \"componentType\": 5126, \"count\": %d, \"type\": \"VEC3\","
           " \"min\": [%g, %g, %g], \"max\": [%g, %g, %g]},\n"
           " {\"bufferView\": 1, \"componentType\": 5126, \"count\": %d, \"type\": \"VEC3\"},\n"
           " {\"bufferView\": 2, \"componentType\": 5126, \"count\": %d, \"type\": \"VEC2\"},\n"
           " {\"bufferView\": 3, \"componentType\": 5121, \"count\": %d, \"type\": \"VEC4\"},\n"
           " {\"bufferView\": 4, \"componentType\": 5126, \"count\": %d, \"type\": \"VEC4\"},\n"
           " {\"bufferView\": 5, \"componentType\": 5123, \"count\": %zu, \"type\": \"SCALAR\"},\n"
           " {\"bufferView\": 6, \"componentType\": 5126, \"count\": %d, \"type\": \"MAT4\"}",
           a.mnVerts, a.mMins[0], a.mMins[1], a.mMins[2], a.mMaxs[0], a.mMaxs[1], a.mMaxs[2], a.mnVerts, a.mnVerts,
           a.mnVerts, a.mnVerts, a.mIndices.size() / 2, kJointCount);
  // The scene lists the mesh node and the hips, through which the other joints are reached.
  return std::string("{\"asset\": {\"version\": \"2.0\", \"generator\": \"tavrokit motion shape\"}, \"scene\": 0,\n") +
         "\"scenes\": [{\"nodes\": [0, 1]}],\n\"nodes\": [" + nodes + "],\n" +
         "\"skins\": [{\"joints\": [" + jointList + "], \"inverseBindMatrices\": 6, \"skeleton\": 1}],\n" +
         "\"meshes\": [{\"primitives\": [{\"attributes\": {\"POSITION\": 0, \"NORMAL\": 1, \"TEXCOORD_0\": 2,"
         " \"JOINTS_0\": 3, \"WEIGHTS_0\": 4}, \"indices\": 5, \"material\": 0}]}],\n"
         "\"materials\": [{\"name\": \"figure\", \"pbrMetallicRoughness\": {\"baseColorTexture\": {\"index\": 0}}}],\n"
         "\"textures\": [{\"source\": 0}], \"images\": [{\"uri\": \"skins/demo_figure.tga\"}],\n" +
         animations + "\"accessors\": [\n" + accessors + animAccessors + "],\n\"bufferViews\": [" + views + "],\n" +
         "\"buffers\": [{\"byteLength\": " + std::to_string(buffer.size()) +
         ", \"uri\": \"data:application/octet-stream;base64," + meshtool::Base64(buffer) + "\"}]}\n";
}
}  // namespace

bool WriteFigureGltf(const std::string& shape, const std::string& path, std::string& error)
{
  // Tested before the file is opened, so a wrong name doesn't empty an existing file.
  if (shape != "figure")
  {
    error = "unknown shape '" + shape + "' (there is: figure)";
    return false;
  }
  std::ofstream file(path, std::ios::binary);
  file << FigureGltf();
  if (!file)
  {
    error = "can't write '" + path + "'";
    return false;
  }
  return true;
}
}  // namespace motiontool
