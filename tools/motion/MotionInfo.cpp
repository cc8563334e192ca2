// "motion info": a motion pack listed and checked by a reader of its own
// (never the renderer's loader, never the tests' fixture writer), so the
// writer and the loader cannot share a misreading.
#include <cstring>

#include "tools/motion/MotionTool.h"
#include "tools/motion/PackRecord.h"

namespace motiontool
{
namespace
{
// The header's counts and the bones' layout, as the loader decides them.
struct SLayout
{
  // True for the 168-byte header, which adds the two effector counts at its end.
  bool mbLong = false;
  int mnBoneSize = 0;
  // Byte offsets inside a bone record, copied in one block from the tables in ReadLayout, so the
  // order here must match theirs. Pairs hold the place of the first index and then of the count,
  // except mEf, where the count comes first.
  int mFace[2], mParent[2], mChild[2], mVert[2], mRendCount, mRendFirst, mRot, mEf[2];
  int mnVerts, mnSt, mnBones, mnFaces, mnChilds, mnParents, mnWeights, mnJoints, mnDepends, mnRend, mnEfBytes,
      mnEfNames, mnRoot;
};

// Returns true only if the header is known and every listed member has exactly the size its count
// calls for. CheckBones indexes by those counts, so it must not run after a false return.
bool ReadLayout(const SPackMembers& members, SLayout& l, std::vector<std::string>& problems)
{
  const SView info = Member(members, "MModelInfo");
  // The size is tested first, so the version is read only from a header long enough to hold it.
  if ((info.mfSize() != 164 && info.mfSize() != 168) || info.mfInt(64) != 1)
  {
    problems.push_back("MModelInfo is " + std::to_string(info.mfSize()) +
                       " bytes or not version 1 (164 or 168 bytes, version 1)");
    return false;
  }
  l.mbLong = info.mfSize() == 168;
  l.mnVerts = info.mfShort(68), l.mnSt = info.mfShort(70), l.mnBones = info.mfShort(72);
  l.mnFaces = info.mfShort(74), l.mnChilds = info.mfShort(76), l.mnParents = info.mfShort(78);
  l.mnWeights = info.mfShort(80), l.mnJoints = info.mfShort(84), l.mnDepends = info.mfShort(86);
  l.mnRend = info.mfInt(88), l.mnRoot = info.mfShort(156);
  // These two shorts fill bytes 164 to 167, which a short header doesn't have.
  l.mnEfBytes = l.mbLong ? info.mfShort(164) : 0, l.mnEfNames = l.mbLong ? info.mfShort(166) : 0;
  const size_t bones = Member(members, "MBones").mfSize();
  // A short header means 284-byte bones. A long one allows two sizes, told apart by the member's
  // length: 10 bones in 2920 bytes are 292 each. Anything else is taken as 324, and the size check
  // below reports it if that doesn't fit either.
  l.mnBoneSize = !l.mbLong ? 284 : (bones == size_t(l.mnBones) * 292 ? 292 : 324);
  if (l.mnBoneSize == 324)
  {
    const int o[] = {196, 204, 212, 214, 216, 218, 220, 222, 224, 232, 248, 316, 320};
    memcpy(&l.mFace, o, sizeof o);
  }
  else
  {
    // Serves both 284 and 292 bytes. The last two offsets lie past a 284-byte record, so they may
    // be read only for the longer one.
    const int o[] = {192, 194, 196, 198, 200, 202, 204, 206, 208, 212, 216, 284, 288};
    memcpy(&l.mFace, o, sizeof o);
  }
  bool sizes = true;
  const struct
  {
    const char* mszName;
    int mnCount, mnSize;
  } checks[] = {{"MVertexes", l.mnVerts, 40},   {"MTexCoords", l.mnSt, 8},       {"MBones", l.mnBones, l.mnBoneSize},
                {"MFaces", l.mnFaces, 16},      {"MChilds", l.mnChilds, 2},       {"MParents", l.mnParents, 2},
                {"MWeights", l.mnWeights, 8},   {"MJoints", l.mnJoints, 32},      {"MRendCmds", l.mnRend, 2},
                {"MDepends", l.mnDepends, 14},  {"MBoneEffectors", l.mnEfBytes, 1}, {"MNameEffectors", l.mnEfNames, 64}};
  for (const auto& c : checks)
    if (c.mnCount < 0 || Member(members, c.mszName).mfSize() != size_t(c.mnCount) * size_t(c.mnSize))
    {
      problems.push_back(std::string(c.mszName) + " is " + std::to_string(Member(members, c.mszName).mfSize()) +
                         " bytes; the header counts " + std::to_string(c.mnCount) + " of " + std::to_string(c.mnSize));
      sizes = false;
    }
  return sizes;
}

bool InRange(int first, int count, int total)
{
  // The sum is taken in 64 bits, since some values come from full ints and could overflow. An
  // empty range at the very end, such as 5 + 0 of 5, is accepted.
  return first >= 0 && count >= 0 && int64_t(first) + count <= total;
}

void CheckBones(const SPackMembers& members, const SLayout& l, std::vector<std::string>& problems)
{
  const SView bones = Member(members, "MBones"), faces = Member(members, "MFaces");
  const SView childs = Member(members, "MChilds"), parents = Member(members, "MParents");
  // vertsOf and children have entries for this many bones only, so later code compares an index
  // with kept before using it.
  const int kept = l.mnBones < kMaxBones ? l.mnBones : kMaxBones;
  std::vector<int> vertsOf(static_cast<size_t>(kept), 0);
  std::vector<std::vector<int>> children(static_cast<size_t>(kept));
  for (int b = 0; b < kept; b++)
  {
    const size_t r = size_t(b) * size_t(l.mnBoneSize);
    const std::string name = bones.mfName(r);
    const int fv = bones.mfShort(r + size_t(l.mVert[0])), nv = bones.mfShort(r + size_t(l.mVert[1]));
    const int ff = bones.mfShort(r + size_t(l.mFace[0])), nf = bones.mfShort(r + size_t(l.mFace[1]));
    const auto bad = [&](const std::string& what) { problems.push_back("bone " + std::to_string(b) + " '" + name + "': " + what); };
    // Saved for the joint check at the end, where weights name vertices by their number inside a
    // bone.
    vertsOf[size_t(b)] = nv;
    if (!InRange(fv, nv, l.mnVerts) || nv > kMaxBoneVerts)
      bad("vertices " + std::to_string(fv) + " + " + std::to_string(nv) + " outside the file or over 1024");
    // Faces are read only if their whole range lies in the member.
    if (!InRange(ff, nf, l.mnFaces))
      bad("faces " + std::to_string(ff) + " + " + std::to_string(nf) + " outside the file");
    else
      for (int f = ff; f < ff + nf; f++)
        for (size_t k = 0; k < 3; k++)
        {
          // A face holds three vertex shorts at 0, 2, 4 and three st shorts at 6, 8, 10. Vertex
          // numbers count from the bone's own first vertex, hence the test against nv, while st
          // numbers are for the whole file.
          const int v = faces.mfShort(size_t(f) * 16 + 2 * k), s = faces.mfShort(size_t(f) * 16 + 6 + 2 * k);
          if (v < 0 || v >= nv || s < 0 || s >= l.mnSt)
            bad("face " + std::to_string(f) + " names vertex " + std::to_string(v) + " or st " + std::to_string(s));
        }
    // Both lists have the same form, so one loop checks them; only the child links are kept, for
    // the walk from the root.
    const struct
    {
      const SView* mpList;
      int mnTotal;
      const int* mOffsets;
      const char* mszWhat;
    } lists[] = {{&childs, l.mnChilds, l.mChild, "children"}, {&parents, l.mnParents, l.mParent, "parents"}};
    for (const auto& list : lists)
    {
      const int first = bones.mfShort(r + size_t(list.mOffsets[0])), count = bones.mfShort(r + size_t(list.mOffsets[1]));
      if (!InRange(first, count, list.mnTotal))
      {
        bad(std::string(list.mszWhat) + " outside the file");
        continue;
      }
      for (int i = first; i < first + count; i++)
      {
        const int other = list.mpList->mfShort(size_t(i) * 2);
        if (other < 0 || other >= l.mnBones)
          bad(std::string("names bone ") + std::to_string(other) + " in its " + list.mszWhat);
        else if (list.mpList == &childs && other < kept)
          children[size_t(b)].push_back(other);
      }
    }
    if (!InRange(bones.mfInt(r + size_t(l.mRendFirst)), bones.mfShort(r + size_t(l.mRendCount)), l.mnRend))
      bad("render commands outside the file");
    // Bones of 284 bytes have no effector fields to read.
    if (l.mnBoneSize != 284)
    {
      const int first = bones.mfInt(r + size_t(l.mEf[1])), count = bones.mfInt(r + size_t(l.mEf[0]));
      if (!InRange(first, count, l.mnEfBytes))
        bad("effectors outside the file");
      else
        for (int i = first; i < first + count; i++)
          if (Member(members, "MBoneEffectors").mpBytes->at(size_t(i)) >= l.mnEfNames)
            bad("names an effector past the names");
    }
  }
  // The header gives a place in MChilds, not a bone number; the bone is read from that place.
  // Without a usable root there is nothing to walk, and the check ends here.
  if (l.mnRoot < 0 || l.mnRoot >= l.mnChilds)
  {
    problems.push_back("the root's place " + std::to_string(l.mnRoot) + " is not in MChilds");
    return;
  }
  const int root = childs.mfShort(size_t(l.mnRoot) * 2);
  if (root < 0 || root >= kept)
  {
    problems.push_back("the root bone " + std::to_string(root) + " is not a bone");
    return;
  }
  std::vector<bool> seen(size_t(kept), false);
  std::vector<int> stack = {root};
  // Marked before the walk, so a child link back to the root is noticed.
  seen[size_t(root)] = true;
  while (!stack.empty())
  {
    const int b = stack.back();
    stack.pop_back();
    for (int c : children[size_t(b)])
    {
      // In a tree each bone is reached once. A second visit means a loop or two parents, and
      // stopping also keeps the walk finite.
      if (seen[size_t(c)])
      {
        problems.push_back("bone " + std::to_string(c) + " is reached twice from the root");
        return;
      }
      seen[size_t(c)] = true;
      stack.push_back(c);
    }
  }
  const SView joints = Member(members, "MJoints"), weights = Member(members, "MWeights");
  for (int j = 0; j < l.mnJoints; j++)
    for (size_t side = 0; side < 2; side++)
    {
      const size_t r = size_t(j) * 32;
      // The two sides lie side by side in the 32-byte record: side 0 has its bone at byte 12,
      // first weight at 14 and count at 18; side 1 uses 13, 16 and 20. The bone is an unsigned
      // byte, so it can't be negative.
      const int bone = (*joints.mpBytes)[r + 12 + side];
      const int first = joints.mfShort(r + 14 + 2 * side), count = joints.mfShort(r + 18 + 2 * side);
      if (bone >= l.mnBones)
        problems.push_back("joint " + std::to_string(j) + " names bone " + std::to_string(bone));
      else if (!InRange(first, count, l.mnWeights))
        problems.push_back("joint " + std::to_string(j) + " has weights outside the file");
      else if (bone < kept)
        for (int w = first; w < first + count; w++)
          if (weights.mfInt(size_t(w) * 8) < 0 || weights.mfInt(size_t(w) * 8) >= vertsOf[size_t(bone)])
            problems.push_back("joint " + std::to_string(j) + " weights a vertex outside its bone");
    }
}
}  // namespace

// An empty list means no problem was found. Bones are looked at only when the sizes agree.
std::vector<std::string> CheckMotion(const SPackMembers& members)
{
  std::vector<std::string> problems;
  SLayout l;
  if (ReadLayout(members, l, problems))
    CheckBones(members, l, problems);
  return problems;
}

void PrintMotionInfo(const SPackMembers& members, FILE* out)
{
  // Sizes are printed before anything is interpreted, so even a pack with an unreadable header
  // gets this listing.
  for (const auto& [name, bytes] : members)
    fprintf(out, "%-16s %8zu bytes\n", name.c_str(), bytes.size());
  // Problems are dropped here because MotionInfoCommand gets the same ones from CheckMotion.
  std::vector<std::string> ignored;
  SLayout l;
  if (!ReadLayout(members, l, ignored))
    return;
  const SView info = Member(members, "MModelInfo"), bones = Member(members, "MBones");
  fprintf(out, "header %d bytes, bones of %d bytes, scale %g, skin '%s'\n", l.mbLong ? 168 : 164, l.mnBoneSize,
          double(info.mfFloat(160)), info.mfName(92).c_str());
  fprintf(out, "%d vertices, %d st, %d bones, %d faces, %d joints, %d weights, %d shared vertices\n", l.mnVerts, l.mnSt,
          l.mnBones, l.mnFaces, l.mnJoints, l.mnWeights, l.mnDepends);
  for (int b = 0; b < l.mnBones; b++)
  {
    const size_t r = size_t(b) * size_t(l.mnBoneSize);
    // The rest position is three floats from mRot + 52: bytes 268, 272 and 276 in the two smaller
    // bone records, 300, 304 and 308 in the largest.
    fprintf(out, "bone %2d %-16s vertices %4d faces %4d children %d rest (%g %g %g)\n", b, bones.mfName(r).c_str(),
            bones.mfShort(r + size_t(l.mVert[1])), bones.mfShort(r + size_t(l.mFace[1])),
            bones.mfShort(r + size_t(l.mChild[1])), double(bones.mfFloat(r + size_t(l.mRot) + 4 + 48)),
            double(bones.mfFloat(r + size_t(l.mRot) + 4 + 52)), double(bones.mfFloat(r + size_t(l.mRot) + 4 + 56)));
  }
}

// Returns 0 only for a pack that was read and has no problems, so a script can test the result.
// The listing comes first and appears for a damaged pack too.
int MotionInfoCommand(const std::string& path, FILE* out)
{
  SPackMembers members;
  std::string error;
  if (!ReadPackMembers(path, members, error))
  {
    fprintf(out, "%s\n", error.c_str());
    return 1;
  }
  PrintMotionInfo(members, out);
  const std::vector<std::string> problems = CheckMotion(members);
  for (const std::string& problem : problems)
    fprintf(out, "problem: %s\n", problem.c_str());
  fprintf(out, "%s\n", problems.empty() ? "sound" : "damaged");
  return problems.empty() ? 0 : 1;
}
}  // namespace motiontool
