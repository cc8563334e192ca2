// A skeleton written as the members of a motion pack: the long header, bones
// of the longest record, rest matrices without rotation, faces numbering
// each bone's own vertices. What the format cannot hold is refused with the
// reason, so no broken file is ever written.
#include <cstring>

#include "RenderDll/Common/Resources/ResFile.h"
#include "tools/motion/MotionTool.h"
#include "tools/motion/PackRecord.h"

namespace motiontool
{
namespace
{
// Each bone, face, weight and joint becomes a fixed-size record appended to the byte array of its
// member, and records point into other members by first index and count. BuildMotionMembers adds
// up the totals, has Check test them, and only then emits the bones, the st pairs and the joints.
// Running cursors supply the first indices and at the end also serve as totals in MModelInfo, so
// every append must be matched by its cursor. ImportMotionFile wraps this between the import and
// the pack writer.
constexpr int kInfoSize = 168, kBoneSize = 324, kNameSize = 64;
constexpr int kRotYZX = 1, kTranslatePresent = 8;

// Returns the reason for a refusal, or an empty string when the model fits. It has to run before
// any record is filled, because CRecord checks neither its offsets nor the range of a short.
std::string Check(const SModel& model, size_t verts, size_t faces, size_t weights)
{
  if (model.mBones.empty())
    return "the model has no bones";
  if (model.mBones.size() > size_t(kMaxBones))
    return "the model has " + std::to_string(model.mBones.size()) + " bones (at most 64)";
  for (const SBone& bone : model.mBones)
  {
    if (bone.mPositions.size() > size_t(kMaxBoneVerts))
      return "bone '" + bone.mName + "' has " + std::to_string(bone.mPositions.size()) + " vertices (at most 1024)";
    // The limit is 63 characters, so that a zero byte is left to end the name in its 64-byte
    // field. mfName copies the whole string, and a longer one would run into the fields behind it.
    if (bone.mName.size() >= size_t(kNameSize))
      return "bone name '" + bone.mName + "' has 64 characters or more";
  }
  if (model.mSkin.size() >= size_t(kNameSize))
    return "skin name '" + model.mSkin + "' has 64 characters or more";
  // The children figure is a bound rather than a count of mChilds: one entry for the root and one
  // for each bone.
  const std::pair<const char*, size_t> counts[] = {
      {"vertices", verts}, {"faces", faces}, {"st pairs", model.mSt.size()}, {"weights", weights},
      {"joints", model.mJoints.size()}, {"children", model.mBones.size() + 1}};
  // The totals need their own limit although each bone passed: 32 bones of 1024 vertices make
  // 32768, one more than a signed short holds.
  for (const auto& c : counts)
    if (c.second > size_t(kMaxCount))
      return std::string("the model has ") + std::to_string(c.second) + " " + c.first + " (at most 32767)";
  return "";
}

// The four first indices are the caller's cursors before this bone's own data is counted.
void PutBone(const SBone& bone, int firstFace, int firstParent, int firstChild, int firstVert, std::vector<uint8_t>& out)
{
  CRecord r(kBoneSize);
  r.mfName(0, bone.mName);
  // The first vertex sets both corners, so a bone lying wholly away from the origin does not get a
  // box stretched to it. A bone without vertices keeps an all-zero box.
  double mins[3] = {0, 0, 0}, maxs[3] = {0, 0, 0};
  for (size_t i = 0; i < bone.mPositions.size(); i++)
    for (int k = 0; k < 3; k++)
    {
      const double v = bone.mPositions[i][size_t(k)];
      mins[k] = i == 0 || v < mins[k] ? v : mins[k];
      maxs[k] = i == 0 || v > maxs[k] ? v : maxs[k];
    }
  for (int k = 0; k < 3; k++)
    r.mfFloat(112 + 4 * size_t(k), mins[k]), r.mfFloat(124 + 4 * size_t(k), maxs[k]);
  r.mfShort(196, firstFace), r.mfShort(204, int(bone.mFaces.size()));
  r.mfShort(212, firstParent), r.mfShort(214, bone.mnParent >= 0 ? 1 : 0);
  r.mfShort(216, firstChild), r.mfShort(218, int(bone.mChilds.size()));
  r.mfShort(220, firstVert), r.mfShort(222, int(bone.mPositions.size()));
  r.mfInt(248, kRotYZX | kTranslatePresent);
  // Elements 0, 5, 10 and 15 are the diagonal, which makes this a 4x4 identity.
  for (int i = 0; i < 16; i++)
    r.mfFloat(252 + 4 * size_t(i), i % 5 == 0 ? 1.0 : 0.0);
  // 48 bytes are twelve floats, so the rest origin lands in elements 12 to 14, the translation in
  // the fourth row.
  for (int k = 0; k < 3; k++)
    r.mfFloat(252 + 48 + 4 * size_t(k), bone.mRest[size_t(k)]);
  r.mfAppendTo(out);
}
}  // namespace

// On a refusal `members` keeps its old content, since it is cleared only after the check. Each
// bone's mNormals and mSt must be as long as its mPositions, because both are indexed by vertex
// number without a test.
bool BuildMotionMembers(const SModel& model, SPackMembers& members, std::string& error)
{
  size_t verts = 0, faces = 0, weights = 0;
  for (const SBone& bone : model.mBones)
    verts += bone.mPositions.size(), faces += bone.mFaces.size();
  for (const SJoint& joint : model.mJoints)
    weights += joint.mWeights[0].size() + joint.mWeights[1].size();
  error = Check(model, verts, faces, weights);
  if (!error.empty())
    return false;
  members.clear();
  // Naming a member here creates it, so a model without joints still gets empty MWeights and
  // MJoints. The references stay in use while further members are added, so SPackMembers must not
  // move its elements on insertion.
  std::vector<uint8_t>&vertsOut = members["MVertexes"], &stOut = members["MTexCoords"], &bonesOut = members["MBones"],
  &facesOut = members["MFaces"], &childsOut = members["MChilds"], &parentsOut = members["MParents"],
  &weightsOut = members["MWeights"], &jointsOut = members["MJoints"];
  // Entry 0 of MChilds is the root's own bone number and belongs to no bone's child list, which is
  // why firstChild starts at 1.
  CRecord root(2);
  root.mfShort(0, 0);
  root.mfAppendTo(childsOut);
  int firstFace = 0, firstParent = 0, firstChild = 1, firstVert = 0;
  std::vector<int> firstVertOf;
  // In a chain of three bones MChilds becomes 0, 1, 2 with firstChild 1, 2, 3, and MParents
  // becomes 0, 1 with firstParent 0, 0, 1.
  for (const SBone& bone : model.mBones)
  {
    PutBone(bone, firstFace, firstParent, firstChild, firstVert, bonesOut);
    firstVertOf.push_back(firstVert);
    for (size_t i = 0; i < bone.mPositions.size(); i++)
    {
      CRecord v(40);
      for (int k = 0; k < 3; k++)
        v.mfFloat(4 * size_t(k), bone.mPositions[i][size_t(k)]), v.mfFloat(12 + 4 * size_t(k), bone.mNormals[i][size_t(k)]);
      v.mfAppendTo(vertsOut);
    }
    for (const auto& face : bone.mFaces)
    {
      CRecord f(16);
      // A face stores three vertex numbers and then three st numbers, the latter looked up through
      // the vertex, so a corner cannot have an st pair different from its vertex's.
      for (int k = 0; k < 3; k++)
        f.mfShort(2 * size_t(k), face[size_t(k)]), f.mfShort(6 + 2 * size_t(k), bone.mSt[size_t(face[size_t(k)])]);
      f.mfAppendTo(facesOut);
    }
    for (int child : bone.mChilds)
    {
      CRecord c(2);
      c.mfShort(0, child);
      c.mfAppendTo(childsOut);
    }
    if (bone.mnParent >= 0)
    {
      CRecord p(2);
      p.mfShort(0, bone.mnParent);
      p.mfAppendTo(parentsOut);
    }
    // The cursors move only after PutBone has stored them. The root adds nothing to firstParent,
    // as it wrote no parent entry.
    firstFace += int(bone.mFaces.size()), firstParent += bone.mnParent >= 0;
    firstChild += int(bone.mChilds.size()), firstVert += int(bone.mPositions.size());
  }
  for (const auto& st : model.mSt)
  {
    CRecord s(8);
    s.mfFloat(0, st[0]), s.mfFloat(4, st[1]);
    s.mfAppendTo(stOut);
  }
  int firstWeight = 0;
  for (const SJoint& joint : model.mJoints)
  {
    CRecord j(32);
    for (int side = 0; side < 2; side++)
    {
      // A bone number fits a byte because Check allows at most 64 bones.
      j.mfByte(12 + size_t(side), uint8_t(joint.mnBone[side]));
      j.mfShort(14 + 2 * size_t(side), firstWeight);
      j.mfShort(18 + 2 * size_t(side), int(joint.mWeights[side].size()));
      j.mfInt(24 + 4 * size_t(side), joint.mbChild[side]);
      for (const SWeight& w : joint.mWeights[side])
      {
        CRecord r(8);
        r.mfInt(0, w.mnVert), r.mfFloat(4, w.mfWeight);
        r.mfAppendTo(weightsOut);
      }
      // Both sides share one weight array: with 3 and 2 weights, side 0 starts at 0, side 1 at 3
      // and the next joint at 5.
      firstWeight += int(joint.mWeights[side].size());
    }
    j.mfAppendTo(jointsOut);
  }
  CRecord info(kInfoSize);
  info.mfInt(64, 1);
  info.mfShort(68, int(verts)), info.mfShort(70, int(model.mSt.size())), info.mfShort(72, int(model.mBones.size()));
  // firstChild has counted the root's extra entry too, so it equals the number of records in
  // MChilds.
  info.mfShort(74, int(faces)), info.mfShort(76, firstChild), info.mfShort(78, firstParent);
  info.mfShort(80, firstWeight), info.mfShort(84, int(model.mJoints.size()));
  info.mfName(92, model.mSkin);
  info.mfFloat(160, 1.0);
  info.mfAppendTo(members["MModelInfo"]);
  return true;
}

bool ImportMotionFile(const std::string& in, const std::string& out, std::string& report, std::string& error)
{
  SModel model;
  SPackMembers members;
  // The build is skipped when the import fails, so `error` holds the message of the step that
  // stopped.
  if (!ImportMotion(in, model, error) || !BuildMotionMembers(model, members, error))
    return false;
  static const std::vector<const char*> kOrder = {"MModelInfo", "MVertexes", "MTexCoords", "MBones",
                                                  "MBoneEffectors", "MNameEffectors", "MFaces", "MChilds",
                                                  "MParents", "MWeights", "MJoints", "MRendCmds", "MDepends"};
  if (!WritePackMembers(out, members, kOrder, error))
    return false;
  size_t verts = 0;
  for (const SBone& bone : model.mBones)
    verts += bone.mPositions.size();
  // The report is set only once the pack is written; on failure it is left as the caller passed
  // it.
  report = out + ": " + std::to_string(model.mBones.size()) + " bones, " + std::to_string(verts) + " vertices, " +
           std::to_string(model.mJoints.size()) + " joints, skin '" + model.mSkin + "'\n";
  return true;
}
}  // namespace motiontool
