// Mesh packs for tests and fuzz seeds, typed in by hand: positions as the
// bytes a frame stores, texture coordinates as the int16 values a file
// holds, triangles as position and st indices.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/LevelFixtures.h"

struct SMeshFixtureFrame
{
  float mScale[3] = {1, 1, 1};
  float mTranslate[3] = {0, 0, 0};
  std::vector<std::array<uint8_t, 3>> mVerts;
};

struct SMeshFixture
{
  std::vector<std::array<int16_t, 2>> mSt;
  // Positions 0-2, then st 0-2.
  std::vector<std::array<int16_t, 6>> mTris;
  std::vector<SMeshFixtureFrame> mFrames;
  std::vector<std::string> mSkins;

  // The pack's members; the header counts what the lists hold and strides
  // frames at 40 + 4 bytes per position.
  CLevelFixture mfPack() const;
};

// Overwrites header integer `index` of a pack.
void MeshSetHeader(CLevelFixture& pack, int index, int32_t value);

// A square of four positions in two triangles, plus a third triangle that
// takes position 0 again with the st that made it split: position 0 is used
// with st 0 and st 3. Frame 0 spans 0..255 scaled by (1, 2, 0.5) and moved by
// (-10, 0, 4); frame 1 is the same square lifted, so it widens the bounds.
SMeshFixture MeshSplitSquare();
