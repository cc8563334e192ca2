/*
 * Builds level packs in memory as a map from member name to raw bytes. The number writers append
 * to one record and return it, so calls chain; mfAdd then joins records end to end, which makes a
 * record's index the order it was added in. Surfaces, leaves, nodes and brush sides refer to other
 * records by such indices, so an extra or reordered record shifts what the others point to. The
 * static byte-order flag is read while a number is written, so it has to be set before a fixture
 * is built.
 */
#include "tests/support/LevelFixtures.h"

#include <cstring>

#include "tests/support/TexFixtures.h"

bool CLevelRecord::sbSwapped;

// The shifts put the low byte first on any host: 0x50534254 is stored as 54 42 53 50. With
// sbSwapped set the value is reversed beforehand and comes out as 50 53 42 54.
CLevelRecord& CLevelRecord::mfInt(int32_t value)
{
  const uint32_t v = sbSwapped ? __builtin_bswap32(uint32_t(value)) : uint32_t(value);
  for (int i = 0; i < 4; i++)
    mBytes.push_back(uint8_t(v >> (8 * i)));
  return *this;
}

CLevelRecord& CLevelRecord::mfShort(int16_t value)
{
  const uint16_t v = sbSwapped ? __builtin_bswap16(uint16_t(value)) : uint16_t(value);
  mBytes.push_back(uint8_t(v));
  mBytes.push_back(uint8_t(v >> 8));
  return *this;
}

// The bit pattern goes through mfInt, so floats follow sbSwapped as well.
CLevelRecord& CLevelRecord::mfFloat(float value)
{
  uint32_t bits;
  memcpy(&bits, &value, 4);
  return mfInt(int32_t(bits));
}

CLevelRecord& CLevelRecord::mfFloats(std::initializer_list<float> values)
{
  for (float v : values)
    mfFloat(v);
  return *this;
}

CLevelRecord& CLevelRecord::mfInts(std::initializer_list<int32_t> values)
{
  for (int32_t v : values)
    mfInt(v);
  return *this;
}

// Raw bytes keep their order whatever sbSwapped says.
CLevelRecord& CLevelRecord::mfBytes(std::initializer_list<uint8_t> values)
{
  mBytes.insert(mBytes.end(), values.begin(), values.end());
  return *this;
}

CLevelRecord& CLevelRecord::mfName(const char* text, int size)
{
  const size_t length = strnlen(text, size_t(size));
  mBytes.insert(mBytes.end(), text, text + length);
  // size() already includes the text here, so only the remainder is added: "fog/thick" in 64 bytes
  // gets 55 zeros.
  mBytes.resize(mBytes.size() + size_t(size) - length, 0);
  return *this;
}

// Creates the member on first use, even for an empty record; mfWrite leaves such a member out.
void CLevelFixture::mfAdd(const char* member, const CLevelRecord& record)
{
  std::vector<uint8_t>& bytes = mMembers[member];
  bytes.insert(bytes.end(), record.mBytes.begin(), record.mBytes.end());
}

bool CLevelFixture::mfWrite(const std::string& path) const
{
  // The map iterates by name, so members go out sorted by name and not in the order they were
  // added.
  std::vector<STtxMember> members;
  for (const auto& [name, bytes] : mMembers)
    if (!bytes.empty())
      members.push_back({name, bytes});
  return WriteTtx(path, members);
}

// Writes 34 four-byte values, 136 bytes. The field order has to match the record that AddRowFloor
// writes by hand.
CLevelRecord LevelPlanarSurface(int firstVert, int firstIndex, int fog, int lightmapX)
{
  CLevelRecord r;
  r.mfInts({0, fog, 1, firstVert, 4, firstIndex, 6, 0, 0, 0, 0});  // texinfo, fog, type, set A, set B
  r.mfInts({0, lightmapX, 0, 16, 16});                               // lightmap, x, y, w, h
  r.mfFloats({0, 0, 0, 0.25f, 0, 0, 0, 0.25f, 0, 0, 0, 1});         // origin, s, t, normal
  r.mfInts({0, 0, 0, 0, 0, 0});                                      // style, record, flag, plane, patch
  return r;
}

namespace
{
// Has to be the first to add planes: the node in LevelTwoRooms splits on plane 0, and the brush
// sides below count from plane 1.
void AddPlanes(CLevelFixture& level)
{
  level.mfAdd("SPlanes", CLevelRecord().mfFloats({1, 0, 0, 0}).mfInt(0));  // x = 0
  const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; a++)
    for (int side = 0; side < 2; side++)
    {
      const float sign = side ? 1.0f : -1.0f;
      // Normals point out of the box, so a lower bound is negated along with its axis: x >= -64
      // becomes normal (-1, 0, 0) with distance 64.
      const float dist = side ? SLevelFixtureInfo::kFogMaxs[a] : -SLevelFixtureInfo::kFogMins[a];
      level.mfAdd("SPlanes", CLevelRecord()
                                 .mfFloats({sign * axes[a][0], sign * axes[a][1], sign * axes[a][2], dist})
                                 .mfInt(side ? a : 3));
      // Planes 1 to 6 in the order they are added: axis 1, side 1 gives 1 + 2 + 1 = 4.
      level.mfAdd("SBrushSides", CLevelRecord().mfInts({1 + 2 * a + side, a == 0 && side == 0 ? -1 : 1}));
    }
  level.mfAdd("SBrushes", CLevelRecord().mfInts({0, 6, 1}));
  level.mfAdd("SFog", CLevelRecord().mfName("fog/thick", 64).mfInts({0, 5}));
}

void AddFaces(CLevelFixture& level)
{
  // Room 0 has its floor at x -64..-8 and room 1 at 8..64, leaving a gap around the splitting
  // plane. The second coordinate pair maps -64..64 to 0..16.
  for (int room = 0; room < 2; room++)
  {
    const float x0 = room ? 8.0f : -64.0f, x1 = room ? 64.0f : -8.0f;
    const float corners[4][2] = {{x0, -64}, {x1, -64}, {x1, 64}, {x0, 64}};
    for (const auto& c : corners)
      level.mfAdd("SVertexes", CLevelRecord()
                                   .mfFloats({c[0], c[1], 0, c[0], c[1], (c[0] + 64) / 8, (c[1] + 64) / 8, 0, 0, 1})
                                   .mfBytes({200, 100, 50, 255}));
    // Indices count from the surface's own first vertex, so both rooms store the same six.
    level.mfAdd("SIndexes", CLevelRecord().mfInts({0, 1, 2, 0, 2, 3}));
    // Room 1 uses vertices 4-7, indices 6-11 and fog 0; room 0 has no fog (-1).
    level.mfAdd("SSurfaces", LevelPlanarSurface(4 * room, 6 * room, room ? 0 : -1, 16 * room));
    level.mfAdd("SLeafFaces", CLevelRecord().mfInt(room));
    level.mfAdd("SLeafs", CLevelRecord()
                              .mfInts({room, 0, room ? 0 : -128, -128, -64, room ? 128 : 0, 128, 128, room, 1})
                              .mfShort(int16_t(10 + room))
                              .mfShort(int16_t(20 + room))
                              .mfInt(1));
  }
}
}  // namespace

CLevelFixture LevelTwoRooms()
{
  CLevelFixture level;
  level.mfAdd("SHeader", CLevelRecord().mfInts({0x50534254, 50}));  // "TBSP"
  level.mfAdd("STexInfo", CLevelRecord().mfFloats({1, 0, 0, 0, 0, 1, 0, 0}).mfInts({0, 0}).mfName("textures/wall", 36));
  level.mfAdd("STexInfo",
              CLevelRecord().mfFloats({1, 0, 0, 0, 0, 1, 0, 0}).mfInts({0x40000, 0}).mfName("textures/fog", 36));
  AddPlanes(level);
  AddFaces(level);
  level.mfAdd("SModels", CLevelRecord().mfFloats({-128, -128, -64, 128, 128, 128, 0, 0, 0}).mfInts({0, 2, 7, 0, 0}));
  level.mfAdd("SLeafBrushes", CLevelRecord().mfInt(0));
  // A negative child is leaf -(n + 1): the front of x = 0 is -2, leaf 1, and the back is -1, leaf
  // 0.
  level.mfAdd("SNodes", CLevelRecord().mfInts({0, -2, -1, -128, -128, -64, 128, 128, 128}));
  // The count and two offset pairs take 4 + 2 x 8 = 20 bytes, so the rows lie at 20, 21 and 22.
  // Each pair is the seen row, then the heard row; both clusters share the heard row at 22.
  level.mfAdd("SVisibility", CLevelRecord().mfInts({2, 20, 22, 21, 22}).mfBytes({0x01, 0x03, 0x03}));
  std::vector<uint8_t>& light = level["SLighting"];
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++)
      light.insert(light.end(), {uint8_t(2 * x), uint8_t(2 * y), 64});
  level.mfAdd("SLStyles", CLevelRecord().mfInts({1, 2, 3, 4, 5, 1}));
  level.mfAdd("SLStyleData", CLevelRecord().mfBytes({'a', 'b', 'c'}));
  for (int i = 0; i < SLevelFixtureInfo::kGridPoints; i++)
    level.mfAdd("SGridPoints", CLevelRecord().mfBytes({uint8_t(i), 10, 20, 100, 40, 0, 7, 9}));
  const char* objects = "{ \"classname\" \"worldspawn\" }";
  // strlen leaves the terminating NUL out of the member.
  level["SObjects"].assign(objects, objects + strlen(objects));
  return level;
}

namespace
{
// The width must exceed 16 and the half depth 8, or the inset leaves no floor and s and t divide
// by zero or flip. With the default width, room 1 spans x 264..504.
void AddRowFloor(CLevelFixture& level, const SLevelRoomRow& row, int room)
{
  const float inset = 8.0f;
  const float x0 = room * row.mfWidth + inset, x1 = (room + 1) * row.mfWidth - inset;
  const float y0 = -row.mfHalfY + inset, y1 = row.mfHalfY - inset;
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (const auto& c : corners)
  {
    const float s = (c[0] - x0) / (x1 - x0), t = (c[1] - y0) / (y1 - y0);
    level.mfAdd("SVertexes",
                CLevelRecord().mfFloats({c[0], c[1], 0, s, t, s, t, 0, 0, 1}).mfBytes({255, 255, 255, 255}));
  }
  // Clockwise seen from above, the side the normal points to.
  level.mfAdd("SIndexes", CLevelRecord().mfInts({0, 2, 1, 0, 3, 2}));
  CLevelRecord face;
  face.mfInts({0, -1, 1, 4 * room, 4, 6 * room, 6, 0, 0, 0, 0});  // texinfo, fog, type, set A, set B
  face.mfInts({0, 0, 0, 128, 128});                              // lightmap, x, y, w, h
  face.mfFloats({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});          // origin, s, t, normal
  face.mfInts({0, 0, 1, -1, 0, 0});                              // style, record, flag, plane, patch
  level.mfAdd("SSurfaces", face);
  level.mfAdd("SLeafFaces", CLevelRecord().mfInt(room));
  // Leaf bounds are integers, so fractional room sizes are cut here while vertices and planes keep
  // them.
  const int leafX0 = int(room * row.mfWidth), leafX1 = int((room + 1) * row.mfWidth);
  const int halfY = int(row.mfHalfY), height = int(row.mfHeight);
  level.mfAdd("SLeafs", CLevelRecord()
                            .mfInts({room, 0, leafX0, -halfY, 0, leafX1, halfY, height, room, 1})
                            .mfShort(0)
                            .mfShort(0)
                            .mfInt(1));
}

// The cluster count is the size of mVisRows, not mnRooms, so callers keep the two equal.
void AddRowVisibility(CLevelFixture& level, const SLevelRoomRow& row)
{
  if (row.mVisRows.empty())
    return;
  const int clusters = (int)row.mVisRows.size();
  CLevelRecord vis;
  vis.mfInt(clusters);
  std::vector<uint8_t> rows;
  for (int c = 0; c < clusters; c++)
  {
    // Offsets count from the member's start, past the count and one pair per cluster. Rows {1, 0,
    // 3} give 4 + 24 = 28, then 29 and 31, since a zero row takes two bytes.
    const int offset = 4 + 8 * clusters + (int)rows.size();
    vis.mfInts({offset, offset});
    if (row.mVisRows[size_t(c)])
      rows.push_back(row.mVisRows[size_t(c)]);
    else
      rows.insert(rows.end(), {0, 1});
  }
  // The rows are collected apart and appended last because the offset table has to be complete
  // before them.
  vis.mBytes.insert(vis.mBytes.end(), rows.begin(), rows.end());
  level.mfAdd("SVisibility", vis);
}
}  // namespace

CLevelFixture LevelRoomRow(const SLevelRoomRow& row)
{
  CLevelFixture level;
  level.mfAdd("SHeader", CLevelRecord().mfInts({0x50534254, 50}));
  level.mfAdd("STexInfo", CLevelRecord().mfFloats({1, 0, 0, 0, 0, 1, 0, 0}).mfInts({0, 0}).mfName("textures/wall", 36));
  const int halfY = int(row.mfHalfY), height = int(row.mfHeight), length = int(row.mnRooms * row.mfWidth);
  for (int room = 0; room < row.mnRooms; room++)
    AddRowFloor(level, row, room);
  for (int k = 0; k + 1 < row.mnRooms; k++)
  {
    const float x = (k + 1) * row.mfWidth;
    level.mfAdd("SPlanes", CLevelRecord().mfFloats({1, 0, 0, x}).mfInt(0));
    // The last node's front is the last leaf instead of another node. With three rooms, node 0 has
    // front node 1 and back -1 (leaf 0); node 1 has front -3 (leaf 2) and back -2 (leaf 1). A
    // single room gets no nodes or planes.
    const int front = k + 2 < row.mnRooms ? k + 1 : -(k + 1) - 1;
    level.mfAdd("SNodes", CLevelRecord().mfInts({k, front, -k - 1, int(k * row.mfWidth), -halfY, 0, length, halfY,
                                                 height}));
  }
  level.mfAdd("SModels", CLevelRecord()
                             .mfFloats({0, -row.mfHalfY, 0, (float)length, row.mfHalfY, row.mfHeight, 0, 0, 0})
                             .mfInts({0, row.mnRooms, 0, 0, 0}));
  AddRowVisibility(level, row);
  std::vector<uint8_t>& light = level["SLighting"];
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++)
      light.insert(light.end(), {uint8_t(2 * x), uint8_t(2 * y), 64});
  return level;
}
