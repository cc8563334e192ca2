// Shapes drawn by code and written as glTF text, so the demo (and anyone
// trying the importer) has a model without an outside asset.
#include <cmath>
#include <cstring>
#include <fstream>

#include "tools/mesh/MeshTool.h"

namespace meshtool
{
// Builds an urn as raw vertex, st and index bytes and writes it as a single glTF text with those
// bytes embedded. WriteShapeGltf accepts the shape's name before opening the file; UrnGltf then
// fills three arrays, joins them into one buffer, describes their offsets in JSON and appends the
// buffer through Base64. Base64 cuts three bytes, taken as a 24-bit number, into four six-bit
// digits and pads a short last group with '=': two bytes left over give three digits and one '='.
std::string Base64(const std::vector<uint8_t>& bytes)
{
  static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3)
  {
    const uint32_t n = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    const size_t used = (bytes.size() - i < 3 ? bytes.size() - i : 3) + 1;
    for (size_t k = 0; k < 4; k++)
      text += k < used ? kDigits[(n >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kSegments = 16;  // around
constexpr int kRings = 12;     // up

void PutFloat(std::vector<uint8_t>& out, float value)
{
  uint8_t bytes[4];
  // The bytes keep the host's order, which is the little-endian order glTF asks for on a
  // little-endian machine.
  memcpy(bytes, &value, 4);
  out.insert(out.end(), bytes, bytes + 4);
}

// An urn 64 units high: a surface of revolution about z, its radius a
// swelling belly and a narrow neck, open at both ends. Triangles wind
// counter-clockwise seen from outside, as glTF has them.
std::string UrnGltf()
{
  std::vector<uint8_t> positions, st, indices;
  float mins[3] = {1e9f, 1e9f, 1e9f}, maxs[3] = {-1e9f, -1e9f, -1e9f};
  for (int r = 0; r <= kRings; r++)
  {
    const double v = double(r) / kRings;
    // The radius is 10 at the foot, about 21.7 halfway up and about 10.5 at the rim, where the
    // last term flares the neck out again above v = 0.85.
    const double radius = 10.0 + 12.0 * std::sin(kPi * v * 1.15) + (v > 0.85 ? (v - 0.85) * 40.0 : 0.0);
    // Runs one past the last segment: column 16 repeats the positions of column 0 but has st of 2
    // instead of 0. Sharing the vertices would squeeze the whole picture backwards into the last
    // segment.
    for (int s = 0; s <= kSegments; s++)
    {
      const double u = double(s) / kSegments, angle = 2.0 * kPi * u;
      const float p[3] = {float(radius * std::cos(angle)), float(radius * std::sin(angle)), float(64.0 * v)};
      for (int k = 0; k < 3; k++)
      {
        PutFloat(positions, p[k]);
        mins[k] = std::fmin(mins[k], p[k]);
        maxs[k] = std::fmax(maxs[k], p[k]);
      }
      PutFloat(st, float(u * 2.0));
      // Flipped because glTF has t growing downwards, so the rim gets 0 and the foot 1.
      PutFloat(st, float(1.0 - v));
    }
  }
  // Rows are 17 vertices long, so corner(3, 2) is 37. The highest index is 220, well within 16
  // bits.
  const auto corner = [](int s, int r) { return uint16_t(r * (kSegments + 1) + s); };
  for (int r = 0; r < kRings; r++)
    for (int s = 0; s < kSegments; s++)
      for (uint16_t index : {corner(s, r), corner(s + 1, r), corner(s, r + 1), corner(s + 1, r), corner(s + 1, r + 1),
                             corner(s, r + 1)})
      {
        // Low byte first, as the component type 5123, an unsigned short, is stored in glTF.
        indices.push_back(uint8_t(index));
        indices.push_back(uint8_t(index >> 8));
      }
  const int points = (kRings + 1) * (kSegments + 1);
  // The offsets must match the order in which the arrays are joined below. The 221 vertices give
  // 2652 bytes of positions and 1768 of st, so the indices start at 4420.
  const size_t stAt = positions.size(), indexAt = stAt + st.size();
  std::vector<uint8_t> buffer = positions;
  buffer.insert(buffer.end(), st.begin(), st.end());
  buffer.insert(buffer.end(), indices.begin(), indices.end());
  // Has to hold the whole JSON head: snprintf would cut longer text short and leave the file
  // malformed.
  char head[2048];
  snprintf(head, sizeof head,
           "{\"asset\": {\"version\": \"2.0\", \"generator\": \"tavrokit mesh shape\"}, \"scene\": 0,\n"
           "\"scenes\": [{\"nodes\": [0]}], \"nodes\": [{\"mesh\": 0, \"name\": \"urn\"}],\n"
           "\"meshes\": [{\"primitives\": [{\"attributes\": {\"POSITION\": 0, \"TEXCOORD_0\": 1}, \"indices\": 2,"
           " \"material\": 0}]}],\n"
           "\"materials\": [{\"name\": \"urn\", \"pbrMetallicRoughness\": {\"baseColorTexture\": {\"index\": 0}}}],\n"
           "\"textures\": [{\"source\": 0}], \"images\": [{\"uri\": \"skins/demo_urn.tga\"}],\n"
           "\"accessors\": [\n"
           " {\"bufferView\": 0, \"componentType\": 5126, \"count\": %d, \"type\": \"VEC3\","
           " \"min\": [%g, %g, %g], \"max\": [%g, %g, %g]},\n"
           " {\"bufferView\": 1, \"componentType\": 5126, \"count\": %d, \"type\": \"VEC2\"},\n"
           " {\"bufferView\": 2, \"componentType\": 5123, \"count\": %zu, \"type\": \"SCALAR\"}],\n"
           "\"bufferViews\": [{\"buffer\": 0, \"byteOffset\": 0, \"byteLength\": %zu},"
           " {\"buffer\": 0, \"byteOffset\": %zu, \"byteLength\": %zu},"
           " {\"buffer\": 0, \"byteOffset\": %zu, \"byteLength\": %zu}],\n"
           "\"buffers\": [{\"byteLength\": %zu, \"uri\": \"data:application/octet-stream;base64,",
           points, mins[0], mins[1], mins[2], maxs[0], maxs[1], maxs[2], points, indices.size() / 2,
           positions.size(), stAt, st.size(), indexAt, indices.size(), buffer.size());
  // The head stops inside the data string, so the tail closes the string, the buffer object, the
  // array and the document.
  return head + Base64(buffer) + "\"}]}\n";
}
}  // namespace

bool WriteShapeGltf(const std::string& shape, const std::string& path, std::string& error)
{
  if (shape != "urn")
  {
    error = "unknown shape '" + shape + "' (there is: urn)";
    return false;
  }
  std::ofstream file(path, std::ios::binary);
  file << UrnGltf();
  // One test covers opening and writing, since a stream that failed to open stays failed through
  // the output.
  if (!file)
  {
    error = "can't write '" + path + "'";
    return false;
  }
  return true;
}
}  // namespace meshtool
