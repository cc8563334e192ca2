// Level packs for tests, benchmarks and fuzz seeds, written record by
// record in the file's byte order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One record's bytes, little-endian.
class CLevelRecord
{
public:
  CLevelRecord& mfInt(int32_t value);
  CLevelRecord& mfShort(int16_t value);
  CLevelRecord& mfFloat(float value);
  CLevelRecord& mfFloats(std::initializer_list<float> values);
  CLevelRecord& mfInts(std::initializer_list<int32_t> values);
  CLevelRecord& mfBytes(std::initializer_list<uint8_t> values);
  // `text` in a field of `size` bytes, the rest zero (no NUL when it fills it).
  CLevelRecord& mfName(const char* text, int size);

  std::vector<uint8_t> mBytes;
  // Writes every number byte-swapped (a file for a host of the other order).
  static bool sbSwapped;
};

// The members of a level by name.
class CLevelFixture
{
public:
  void mfAdd(const char* member, const CLevelRecord& record);
  std::vector<uint8_t>& operator[](const char* member) { return mMembers[member]; }
  void mfRemove(const char* member) { mMembers.erase(member); }
  // Writes the pack (members with bytes only) and releases its cache slot.
  bool mfWrite(const std::string& path) const;

  std::map<std::string, std::vector<uint8_t>> mMembers;
};

// Geometry of the fixture level, for the tests that check what it loads.
struct SLevelFixtureInfo
{
  static constexpr float kFogMins[3] = {-64, -64, 0};
  static constexpr float kFogMaxs[3] = {64, 64, 32};
  static constexpr int kGridPoints = 5 * 5 * 2;  // the world box on 64 x 64 x 128
};

// Two rooms either side of the plane x = 0, one cluster each: a node, two
// leaves with a floor face each, a fog volume with its brush, one lightmap
// page (texel x, y = 2x, 2y, 64), a light style, the light grid, visibility
// (cluster 0 sees itself, cluster 1 both; both hear both) and entity text.
CLevelFixture LevelTwoRooms();

// A surface record of the fixture's layout: planar face over vertices
// [firstVert, firstVert + 4) and indices [firstIndex, firstIndex + 6).
CLevelRecord LevelPlanarSurface(int firstVert, int firstIndex, int fog, int lightmapX);

// A row of box rooms along +x, one leaf and one cluster each, split by the
// planes x = k x width under a chain of nodes (node k: back room k, front
// the rest). Every room has one floor face at z = 0, inset by 8 units, with
// texture s, t already normalised and lightmap s, t running 0..1 across it
// on the whole page (texel x, y = 2x, 2y, 64), wound clockwise seen from
// above as faces are seen from their front.
struct SLevelRoomRow
{
  int mnRooms = 3;
  float mfWidth = 256;  // along x
  float mfHalfY = 128;
  float mfHeight = 128;
  // Per cluster, bit c: it sees cluster c (at most 8 rooms); empty: no
  // visibility member (everything visible).
  std::vector<uint8_t> mVisRows;
};

CLevelFixture LevelRoomRow(const SLevelRoomRow& row);
