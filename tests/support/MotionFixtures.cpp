/*
 * Packs a skeletal model into the level fixture's member map. Bones, joints and the info header
 * refer to shared lists by first index and count, so mfPack walks the bones and joints in order,
 * appends their items and keeps running totals that serve first as start indices and finally as
 * header counts. Fixed-size records are zero-filled and patched at byte offsets, with each number
 * passing through CLevelRecord so that it follows the byte-order flag.
 */
#include "tests/support/MotionFixtures.h"

#include <cstring>

namespace
{
struct SBoneOffsets
{
  int mFace[2], mParent[2], mChild[2], mVert[2], mRendCount, mRendFirst, mRot, mMatrix, mEf[2];
};

// Offsets of the fields that differ between the three record sizes.
SBoneOffsets OffsetsFor(int size)
{
  // Any size other than 324 gets the second layout. Its mEf offsets start at 284, past the end of
  // a 284-byte record, so mfPack skips them for that size.
  if (size == 324)
    return {{196, 204}, {212, 214}, {216, 218}, {220, 222}, 224, 232, 248, 252, {316, 320}};
  return {{192, 194}, {196, 198}, {200, 202}, {204, 206}, 208, 212, 216, 220, {284, 288}};
}

// Overwrites in place without growing the record, so the caller has to size it to hold offset plus
// value.
void Put(std::vector<uint8_t>& record, int offset, const CLevelRecord& value)
{
  memcpy(record.data() + offset, value.mBytes.data(), value.mBytes.size());
}

void PutShort(std::vector<uint8_t>& record, int offset, int v)
{
  Put(record, offset, CLevelRecord().mfShort(int16_t(v)));
}

void PutInt(std::vector<uint8_t>& record, int offset, int v)
{
  Put(record, offset, CLevelRecord().mfInt(v));
}
}  // namespace

CLevelFixture SMotionFixture::mfPack() const
{
  CLevelFixture pack;
  CLevelRecord faces, childs, parents, bones, boneEfs, names, verts, st, weights, joints, depends;
  for (int16_t c : mRootChilds)
    childs.mfShort(c);
  // The root's childs are already at the front of the list, so with two of them the first bone's
  // childs start at index 2.
  int faceCount = 0, childCount = int(mRootChilds.size()), parentCount = 0, efCount = 0;
  for (const SMotionFixtureBone& b : mBones)
  {
    std::vector<uint8_t> r(size_t(mnBoneSize), 0);
    const SBoneOffsets o = OffsetsFor(mnBoneSize);
    Put(r, 0, CLevelRecord().mfName(b.mName.c_str(), 64));
    Put(r, 64, CLevelRecord().mfFloats({b.mOffset[0], b.mOffset[1], b.mOffset[2]}));
    Put(r, 112, CLevelRecord().mfFloats({b.mMins[0], b.mMins[1], b.mMins[2], b.mMaxs[0], b.mMaxs[1], b.mMaxs[2]}));
    PutInt(r, 188, b.mnFlags);
    // These pairs hold the first index, then the count. The totals still exclude this bone, which
    // makes them its start indices.
    PutShort(r, o.mFace[0], faceCount), PutShort(r, o.mFace[1], int(b.mFaces.size()));
    PutShort(r, o.mParent[0], parentCount), PutShort(r, o.mParent[1], int(b.mParents.size()));
    PutShort(r, o.mChild[0], childCount), PutShort(r, o.mChild[1], int(b.mChilds.size()));
    PutShort(r, o.mVert[0], b.mnFirstVert), PutShort(r, o.mVert[1], b.mnVerts);
    PutInt(r, o.mRot, b.mnRotCode);
    CLevelRecord matrix;
    for (float v : b.mRest)
      matrix.mfFloat(v);
    Put(r, o.mMatrix, matrix);
    // Here the count comes before the first index, the reverse of the pairs above.
    if (mnBoneSize != 284)
      PutInt(r, o.mEf[0], int(b.mEffectors.size())), PutInt(r, o.mEf[1], efCount);
    bones.mBytes.insert(bones.mBytes.end(), r.begin(), r.end());
    for (const auto& f : b.mFaces)
    {
      for (int16_t v : f)
        faces.mfShort(v);
      faces.mfInt(0);
    }
    for (int16_t c : b.mChilds)
      childs.mfShort(c);
    for (int16_t p : b.mParents)
      parents.mfShort(p);
    for (uint8_t e : b.mEffectors)
      boneEfs.mfBytes({e});
    // Advances only after the record is written; doing it earlier would point the bone past its
    // own items.
    faceCount += int(b.mFaces.size()), childCount += int(b.mChilds.size());
    parentCount += int(b.mParents.size()), efCount += int(b.mEffectors.size());
  }
  for (size_t i = 0; i < mVerts.size(); i++)
  {
    const auto& v = mVerts[i];
    // Vertices beyond the end of mVertFlags get flag 0, so the flag list may be shorter or empty.
    verts.mfFloats({v[0], v[1], v[2], v[3], v[4], v[5], 0, 0, 0}).mfInt(i < mVertFlags.size() ? mVertFlags[i] : 0);
  }
  for (const auto& p : mSt)
    st.mfFloats({p[0], p[1]});
  for (const std::string& n : mEffectorNames)
    names.mfName(n.c_str(), 64);
  int weightCount = 0;
  for (const SMotionFixtureJoint& j : mJoints)
  {
    // A weights go in before B weights, and the joint's two start indices depend on that. With 5
    // weights stored, 2 for A and 3 for B, A starts at 5, B at 7 and the next joint at 10.
    for (const auto& w : j.mWeightsA)
      weights.mfInt(w.first).mfFloat(w.second);
    for (const auto& w : j.mWeightsB)
      weights.mfInt(w.first).mfFloat(w.second);
    const int a = int(j.mWeightsA.size()), b = int(j.mWeightsB.size());
    joints.mfInts({0, 0, 0})
        .mfBytes({uint8_t(j.mnBoneA), uint8_t(j.mnBoneB)})
        .mfShort(int16_t(weightCount))
        .mfShort(int16_t(weightCount + a))
        .mfShort(int16_t(a))
        .mfShort(int16_t(b))
        .mfShort(0)
        .mfInts({j.mbChildA, j.mbChildB});
    weightCount += a + b;
  }
  for (const SMotionFixtureDepend& d : mDepends)
  {
    depends.mfShort(d.mnCount);
    for (int16_t v : d.mnVerts)
      depends.mfShort(v);
    depends.mfBytes({d.mnBones[0], d.mnBones[1], d.mnBones[2], d.mnBones[3]});
  }
  // The short header ends right after the scale at 160..163; the two effector counts at 164 and
  // 166 exist only in the long one.
  std::vector<uint8_t> info(mbLongHeader ? 168 : 164, 0);
  PutInt(info, 64, 1);
  PutShort(info, 68, int(mVerts.size()));
  PutShort(info, 70, int(mSt.size()));
  PutShort(info, 72, int(mBones.size()));
  PutShort(info, 74, faceCount);
  PutShort(info, 76, childCount);
  PutShort(info, 78, parentCount);
  PutShort(info, 80, weightCount);
  PutShort(info, 84, int(mJoints.size()));
  PutShort(info, 86, int(mDepends.size()));
  PutInt(info, 88, 0);
  Put(info, 92, CLevelRecord().mfName(mDefaultEffector.c_str(), 64));
  PutShort(info, 156, mnRootPos);
  Put(info, 160, CLevelRecord().mfFloat(mfScale));
  if (mbLongHeader)
    PutShort(info, 164, efCount), PutShort(info, 166, int(mEffectorNames.size()));
  pack["MModelInfo"] = info;
  const std::pair<const char*, CLevelRecord*> members[] = {
      {"MVertexes", &verts}, {"MTexCoords", &st},     {"MBones", &bones},       {"MFaces", &faces},
      {"MChilds", &childs},  {"MParents", &parents}, {"MWeights", &weights},   {"MJoints", &joints},
      {"MDepends", &depends}, {"MBoneEffectors", &boneEfs}, {"MNameEffectors", &names}};
  // Lists without items still become empty members here, which mfWrite then leaves out of the
  // file.
  for (const auto& m : members)
    pack[m.first] = m.second->mBytes;
  return pack;
}

// Does nothing when the header is too short: offset 164 fits the 168-byte header but not the
// 164-byte one.
void MotionSetInfoShort(CLevelFixture& pack, int offset, int16_t value)
{
  std::vector<uint8_t>& info = pack["MModelInfo"];
  if (info.size() >= size_t(offset + 2))
    PutShort(info, offset, value);
}

SMotionFixture MotionTwoSquares(float half, float reach, const char* skin)
{
  SMotionFixture m;
  m.mDefaultEffector = skin;
  // Seen from -x: +y is to the left, +z up. Top left, top right, bottom
  // right, bottom left, normals toward the eye.
  const float h = half;
  // Both bones store the same square around the origin; the distance between them comes from the
  // arm's rest matrix alone. With half 8 the corners, as y and z, are (8, 8), (-8, 8), (-8, -8)
  // and (8, -8).
  for (int bone = 0; bone < 2; bone++)
    for (const auto& c : {std::array<float, 2>{h, h}, {-h, h}, {-h, -h}, {h, -h}})
      m.mVerts.push_back({0, c[0], c[1], -1, 0, 0});
  m.mSt = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  SMotionFixtureBone body;
  body.mName = "body";
  body.mnVerts = 4;
  // Clockwise as the eye sees it, the way faces are seen from their front.
  body.mFaces = {{0, 1, 2, 0, 1, 2}, {0, 2, 3, 0, 2, 3}};
  body.mChilds = {1};
  body.mMins[0] = body.mMaxs[0] = 0;
  // Copies the body once it is filled in, so the arm shares its faces. That works because face
  // indices count from the bone's first vertex, which is 4 for the arm.
  SMotionFixtureBone arm = body;
  arm.mName = "arm";
  arm.mnFirstVert = 4;
  // The copied list names bone 1, the arm itself, so it has to go.
  arm.mChilds.clear();
  arm.mParents = {0};
  arm.mRest[13] = reach;
  m.mBones = {body, arm};
  return m;
}
