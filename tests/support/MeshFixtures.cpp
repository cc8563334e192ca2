/*
 * Turns hand-typed mesh lists into pack members through the level record writers, so they follow
 * the same byte-order flag. The header is derived from the lists at packing time; MeshSetHeader
 * can then override single integers.
 */
#include "tests/support/MeshFixtures.h"

#include <cstring>

namespace
{
constexpr int kHeaderInts = 17;
}

CLevelFixture SMeshFixture::mfPack() const
{
  CLevelFixture pack;
  // Frame 0 sets the position count and stride for the whole pack, so the other frames need as
  // many positions. Four positions give 40 + 16 = 56 bytes.
  const int verts = mFrames.empty() ? 0 : int(mFrames[0].mVerts.size());
  int32_t header[kHeaderInts] = {};
  header[1] = 8;
  header[4] = 40 + 4 * verts;
  header[6] = verts;
  header[7] = int32_t(mSt.size());
  header[8] = int32_t(mTris.size());
  header[10] = int32_t(mFrames.size());
  CLevelRecord h;
  for (int32_t v : header)
    h.mfInt(v);
  pack.mfAdd("TMMHeader", h);
  CLevelRecord st, tris, frames, skins;
  for (const auto& p : mSt)
    st.mfShort(p[0]).mfShort(p[1]);
  for (const auto& t : mTris)
    for (int16_t v : t)
      tris.mfShort(v);
  for (const SMeshFixtureFrame& f : mFrames)
  {
    frames.mfFloats({f.mScale[0], f.mScale[1], f.mScale[2], f.mTranslate[0], f.mTranslate[1], f.mTranslate[2]});
    frames.mfName("frame", 16);
    for (const auto& v : f.mVerts)
      frames.mfBytes({v[0], v[1], v[2], 0});
  }
  for (const std::string& name : mSkins)
    skins.mfName(name.c_str(), 64);
  pack.mfAdd("TMMSt", st);
  pack.mfAdd("TMMTris", tris);
  pack.mfAdd("TMMFrames", frames);
  pack.mfAdd("TMMSkins", skins);
  return pack;
}

void MeshSetHeader(CLevelFixture& pack, int index, int32_t value)
{
  CLevelRecord r;
  r.mfInt(value);
  std::vector<uint8_t>& header = pack["TMMHeader"];
  // A header too short for the index is left alone: 17 integers are 68 bytes, so 16 is the last
  // index that fits.
  if (header.size() >= size_t(4 * index + 4))
    memcpy(header.data() + 4 * index, r.mBytes.data(), 4);
}

SMeshFixture MeshSplitSquare()
{
  SMeshFixture mesh;
  mesh.mSt = {{0, 0}, {512, 0}, {512, -256}, {0, 300}};
  // Five distinct position and st pairs come from four positions.
  mesh.mTris = {{0, 1, 2, 0, 1, 2}, {0, 2, 3, 3, 2, 3}, {0, 3, 1, 3, 3, 1}};
  SMeshFixtureFrame frame;
  frame.mScale[0] = 1, frame.mScale[1] = 2, frame.mScale[2] = 0.5f;
  frame.mTranslate[0] = -10, frame.mTranslate[2] = 4;
  frame.mVerts = {{0, 0, 0}, {255, 0, 0}, {255, 255, 0}, {0, 255, 3}};
  mesh.mFrames.push_back(frame);
  // push_back copied the frame, so this lifts only the second one, from z 4..5.5 to 20.25..21.75.
  frame.mTranslate[2] = 20.25f;
  mesh.mFrames.push_back(frame);
  mesh.mSkins = {"skins/split"};
  return mesh;
}
