// The level's members, record by record in the file's byte order, and the
// pack they are written into.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/common/PackMembers.h"
#include "tools/level/LevelCompile.h"

namespace level
{
namespace
{
// Turns a scene into the byte arrays of a level pack, one map entry per record type, with numbers
// stored lowest byte first. CompileLevel runs the build stages over one SLevel and hands it to
// CWriter, whose mfRun appends records to the caller's map; WriteLevelPack stores such a map in
// the order of kMemberOrder. Records refer to each other by index, so the order of writing is the
// numbering. The texinfo and plane tables are written after the steps that ask the level for
// indices into them.
constexpr int32_t kVersion = 50;

// Appends fields to a vector it doesn't own, so the vector must outlive it. The calls return the
// writer itself, which lets a record be written as one chain in field order.
class CRecords
{
public:
  explicit CRecords(std::vector<uint8_t>& out) : mOut(out) {}
  CRecords& mfInt(int64_t v)
  {
    // Shifting makes the byte order independent of the host: 50 becomes 32 00 00 00 in hex. Bits
    // above the low 32 are dropped.
    for (int i = 0; i < 4; i++)
      mOut.push_back(uint8_t(uint32_t(int32_t(v)) >> (8 * i)));
    return *this;
  }
  CRecords& mfFloat(double v)
  {
    const float f = float(v);
    // The float's bit pattern goes through mfInt to get the same byte order: 1.0 is 0x3F800000 and
    // is stored as 00 00 80 3F.
    uint32_t bits;
    memcpy(&bits, &f, 4);
    return mfInt(int32_t(bits));
  }
  CRecords& mfVec(const SVec& v) { return mfFloat(v[0]).mfFloat(v[1]).mfFloat(v[2]); }
  CRecords& mfShort(int v)
  {
    mOut.push_back(uint8_t(v));
    mOut.push_back(uint8_t(v >> 8));
    return *this;
  }
  CRecords& mfName(const std::string& name, size_t size)
  {
    // At least one zero must end the field, so a name of 70 characters in a field of 64 keeps its
    // first 63. A size of 0 would wrap around here.
    const size_t length = std::min(name.size(), size - 1);
    mOut.insert(mOut.end(), name.begin(), name.begin() + long(length));
    mOut.resize(mOut.size() + size - length, 0);
    return *this;
  }
  CRecords& mfBox(const SBox& box)  // as whole units, the box inside them
  {
    // Rounding goes outward so that no part of the box is lost: mins of -3.2 become -4 and maxs of
    // 5.1 become 6.
    for (int k = 0; k < 3; k++)
      mfInt(int64_t(std::floor(box.mMins[k])));
    for (int k = 0; k < 3; k++)
      mfInt(int64_t(std::ceil(box.mMaxs[k])));
    return *this;
  }

private:
  std::vector<uint8_t>& mOut;
};

int PlaneType(const SVec& normal)
{
  // An exact +1 is needed: (0, 1, 0) gives 1, while (0, -1, 0) and slanted normals give 3.
  for (int k = 0; k < 3; k++)
    if (normal[size_t(k)] == 1)
      return k;
  return 3;
}

using SMembers = std::map<std::string, std::vector<uint8_t>>;

class CWriter
{
public:
  CWriter(SLevel& level, SMembers& members) : mLevel(level), mMembers(members) {}
  void mfRun();

private:
  SLevel& mLevel;
  SMembers& mMembers;
  // Indexed like mLevel.mFaces and mLevel.mPatches. mfTexturesAndPlanes fills them, so it has to
  // run before mfFace and mfPatch.
  std::vector<int> mFaceTex, mFacePlane, mPatchTex;
  int mnWorldFaces = 0;

  CRecords mfOut(const char* member) { return CRecords(mMembers[member]); }
  // Patch surfaces sit between the world's faces and the submodels' faces. With 100 world faces
  // and 8 patches, face 99 is surface 99 but face 100 is surface 108.
  int mfSurfaceOfFace(int face) const
  {
    return face < mnWorldFaces ? face : face + int(mLevel.mPatches.size());
  }
  void mfTexturesAndPlanes();
  void mfFogs();
  void mfVertex(const SVec& pos, double s, double t, double ls, double lt, const SVec& normal, const SVec& light);
  void mfFace(int f);
  void mfPatch(int p);
  void mfTree();
  void mfModels();
};

void CWriter::mfTexturesAndPlanes()
{
  for (const SFace& face : mLevel.mFaces)
  {
    mFaceTex.push_back(mLevel.mfTexInfo(face.mEffector, face.mnAxis, face.mbSky ? kSkyTexFlag : 0));
    // The sign turns a coordinate on the axis into a distance along the normal: 64 with a sign of
    // -1 gives -64.
    mFacePlane.push_back(mLevel.mfPlane(face.mfNormal(), face.mnSign * face.mfPlane));
  }
  for (const SPatchSurface& patch : mLevel.mPatches)
    mPatchTex.push_back(mLevel.mfTexInfo(patch.mpPatch->mEffector, 2, 0));
}

// A fog volume is a brush of six sides, -x, +x, -y, +y, -z, +z, whose
// texinfo carries the fog contents flag and the fog's effector.
void CWriter::mfFogs()
{
  const std::vector<SFogVolume>& fogs = mLevel.mpScene->mFogs;
  for (size_t f = 0; f < fogs.size(); f++)
  {
    const int tex = mLevel.mfTexInfo(fogs[f].mEffector, 2, kFogContents);
    for (int side = 0; side < eSide_Count; side++)
    {
      const int axis = side / 2;
      const double sign = side % 2 ? 1 : -1;
      SVec normal{0, 0, 0};
      normal[size_t(axis)] = sign;
      // Distance is measured along the outward normal, so the low sides are negated: a box
      // starting at x = -32 has the normal (-1, 0, 0) and the distance 32.
      const double dist = side % 2 ? fogs[f].mBox.mMaxs[axis] : -fogs[f].mBox.mMins[axis];
      mfOut("SBrushSides").mfInt(mLevel.mfPlane(normal, dist)).mfInt(tex);
    }
    // Brushes are written nowhere else in this writer, so fog f owns brush f and its sides start
    // at 6 * f, which is 12 for fog 2. The SFog record relies on this when it stores f as its
    // brush.
    mfOut("SBrushes").mfInt(int64_t(f) * eSide_Count).mfInt(eSide_Count).mfInt(tex);
    mfOut("SFog").mfName(fogs[f].mEffector, 64).mfInt(int64_t(f)).mfInt(-1);
  }
}

void CWriter::mfVertex(const SVec& pos, double s, double t, double ls, double lt, const SVec& normal,
                       const SVec& light)
{
  // A vertex is ten floats and four colour bytes, 44 in all. mfFace and mfPatch divide by 44 to
  // number vertices, so a change of layout must reach them too.
  CRecords out = mfOut("SVertexes");
  out.mfVec(pos).mfFloat(s).mfFloat(t).mfFloat(ls).mfFloat(lt).mfVec(normal);
  std::vector<uint8_t>& bytes = mMembers["SVertexes"];
  // Light of 0.5 becomes 128. Anything above 1 stays at 255 instead of wrapping round to a dark
  // value.
  for (int c = 0; c < 3; c++)
    bytes.push_back(uint8_t(std::clamp(std::lround(light[size_t(c)] * 255), 0L, 255L)));
  bytes.push_back(255);
}

// Four corners, clockwise seen from the side the face looks at.
void CWriter::mfFace(int f)
{
  const SFace& face = mLevel.mFaces[size_t(f)];
  const STexInfoOut& tex = mLevel.mTexInfos[size_t(mFaceTex[size_t(f)])];
  const double luxel = mLevel.mpScene->mfLuxel;
  // Taken before anything is appended, so these are the numbers of the first vertex and index this
  // face is about to add.
  const int firstVert = int(mMembers["SVertexes"].size() / 44), firstIndex = int(mMembers["SIndexes"].size() / 4);
  // The two orders are mirror images. A face with a positive sign goes along v first, one with a
  // negative sign along u first, which keeps both clockwise from their own front.
  const double corners[2][4][2] = {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  const SVec normal = face.mfNormal();
  for (const auto& corner : corners[face.mnSign > 0 ? 0 : 1])
  {
    const double u = face.mU[int(corner[0])], v = face.mV[int(corner[1])];
    const SVec pos = face.mfPoint(u, v);
    const double s = Dot(pos, {tex.mVecs[0][0], tex.mVecs[0][1], tex.mVecs[0][2]}) + tex.mVecs[0][3];
    const double t = Dot(pos, {tex.mVecs[1][0], tex.mVecs[1][1], tex.mVecs[1][2]}) + tex.mVecs[1][3];
    // The half puts the coordinate on a luxel's centre. With luxels of 16 units, a corner 64 units
    // past mU[0] lands at mnX + 4.5, then is scaled to the page.
    const double ls = (face.mLM.mnX + 0.5 + (u - face.mU[0]) / luxel) / kPage;
    const double lt = (face.mLM.mnY + 0.5 + (v - face.mV[0]) / luxel) / kPage;
    // Light is sampled one unit in from the edges, away from surfaces that meet the face there:
    // for u from 0 to 128 the samples are at 1 and 127. The vertex itself keeps its true corner.
    const SVec inside = face.mfPoint(std::clamp(u, face.mU[0] + 1, face.mU[1] - 1),
                                     std::clamp(v, face.mV[0] + 1, face.mV[1] - 1));
    const SVec light = Add(mLevel.mpScene->mAmbient, LightAt(mLevel, inside, &normal, false, nullptr));
    mfVertex(pos, s, t, ls, lt, normal, light);
  }
  // Indices count from the surface's own first vertex, so these six are the same for all faces.
  // The two triangles share the diagonal from 0 to 2.
  CRecords indices = mfOut("SIndexes");
  for (int i : {0, 1, 2, 0, 2, 3})
    indices.mfInt(i);
  // Scaled by 1 / luxel, so that the dot product of an offset in world units with an axis gives
  // luxels.
  SVec axisU{0, 0, 0}, axisV{0, 0, 0};
  axisU[size_t((face.mnAxis + 1) % 3)] = 1 / luxel;
  axisV[size_t((face.mnAxis + 2) % 3)] = 1 / luxel;
  // The third value is 1 for a flat face and 2 for a patch. Both kinds write 34 four-byte values,
  // 136 bytes, and must stay equally long for surface numbers to hold.
  mfOut("SSurfaces")
      .mfInt(mFaceTex[size_t(f)]).mfInt(face.mnFog).mfInt(1)
      .mfInt(firstVert).mfInt(4).mfInt(firstIndex).mfInt(6)
      .mfInt(0).mfInt(0).mfInt(0).mfInt(0)
      .mfInt(face.mLM.mnPage).mfInt(face.mLM.mnX).mfInt(face.mLM.mnY).mfInt(face.mLM.mnW).mfInt(face.mLM.mnH)
      .mfVec(face.mfPoint(face.mU[0], face.mV[0])).mfVec(axisU).mfVec(axisV).mfVec(normal)
      .mfInt(0).mfInt(0).mfInt(0).mfInt(mFacePlane[size_t(f)]).mfInt(0).mfInt(0);
}

// Control points as given; their lightmap st spread evenly over the rectangle.
void CWriter::mfPatch(int p)
{
  const SPatchSurface& surface = mLevel.mPatches[size_t(p)];
  const SPatch& patch = *surface.mpPatch;
  const int firstVert = int(mMembers["SVertexes"].size() / 44);
  for (int r = 0; r < patch.mnHeight; r++)
    for (int c = 0; c < patch.mnWidth; c++)
    {
      // Runs from 0 to 1 inclusive, so a width of 3 gives 0, 0.5 and 1. A patch needs at least two
      // rows and two columns, or this divides by zero.
      const double u = double(c) / (patch.mnWidth - 1), v = double(r) / (patch.mnHeight - 1);
      SVec onSurface, normal;
      // Light and normal come from the point on the curved surface, while the position stored
      // below is the control point, which need not lie on it.
      PatchPoint(patch, u, v, onSurface, normal);
      const SVec light = Add(mLevel.mpScene->mAmbient, LightAt(mLevel, onSurface, &normal, true, nullptr));
      const size_t i = size_t(r * patch.mnWidth + c);
      mfVertex(patch.mPoints[i], patch.mST[i][0], patch.mST[i][1],
               (surface.mLM.mnX + 0.5 + u * (surface.mLM.mnW - 1)) / kPage,
               (surface.mLM.mnY + 0.5 + v * (surface.mLM.mnH - 1)) / kPage, normal, light);
    }
  // A patch has no indices and no single plane, hence the zeros and the -1. Its bounds take the
  // two vectors where a flat face keeps its lightmap axes.
  mfOut("SSurfaces")
      .mfInt(mPatchTex[size_t(p)]).mfInt(surface.mnFog).mfInt(2)
      .mfInt(firstVert).mfInt(patch.mnWidth * patch.mnHeight).mfInt(0).mfInt(0)
      .mfInt(0).mfInt(0).mfInt(0).mfInt(0)
      .mfInt(surface.mLM.mnPage).mfInt(surface.mLM.mnX).mfInt(surface.mLM.mnY).mfInt(surface.mLM.mnW)
      .mfInt(surface.mLM.mnH)
      .mfVec({0, 0, 0}).mfVec(surface.mBounds.mMins).mfVec(surface.mBounds.mMaxs).mfVec({0, 0, 0})
      .mfInt(0).mfInt(0).mfInt(0).mfInt(-1).mfInt(patch.mnWidth).mfInt(patch.mnHeight);
}

void CWriter::mfTree()
{
  for (const SLeafOut& leaf : mLevel.mLeaves)
  {
    // The leaf's first entry is the list's length before its own faces are added.
    const int first = int(mMembers["SLeafFaces"].size() / 4);
    for (int face : leaf.mFaces)
      mfOut("SLeafFaces").mfInt(face);  // world faces and patches keep their numbers
    mfOut("SLeafs").mfInt(leaf.mnCluster).mfInt(leaf.mnArea).mfBox(leaf.mBox)
        .mfInt(first).mfInt(int64_t(leaf.mFaces.size())).mfShort(0).mfShort(0).mfInt(leaf.mnContents);
    for (int brush : leaf.mBrushes)
      mfOut("SLeafBrushes").mfInt(brush);
  }
  for (const SNodeOut& node : mLevel.mNodes)
    mfOut("SNodes").mfInt(node.mnPlane).mfInt(node.mnChildren[0]).mfInt(node.mnChildren[1]).mfBox(node.mBox);
}

void CWriter::mfModels()
{
  // Model 0 is the world, its surfaces starting at 0; scene model m follows as model m + 1.
  mfOut("SModels").mfVec(mLevel.mWorld.mMins).mfVec(mLevel.mWorld.mMaxs).mfVec({0, 0, 0})
      .mfInt(0).mfInt(mLevel.mfWorldSurfaces()).mfInt(0).mfInt(0).mfInt(0);
  const std::vector<SSubModel>& models = mLevel.mpScene->mModels;
  for (size_t m = 0; m < models.size(); m++)
  {
    const int first = mLevel.mModelFirst[m];
    // A model's faces end where the next one's begin, and the last model's at the end of the list.
    // Firsts of 100 and 110 with 130 faces give counts of 10 and 20.
    const int end = m + 1 < models.size() ? mLevel.mModelFirst[m + 1] : int(mLevel.mFaces.size());
    mfOut("SModels").mfVec(models[m].mBox.mMins).mfVec(models[m].mBox.mMaxs).mfVec({0, 0, 0})
        .mfInt(mfSurfaceOfFace(first)).mfInt(end - first).mfInt(0).mfInt(0).mfInt(0);
  }
}

void CWriter::mfRun()
{
  // Without submodels all faces belong to the world. This must be set before the loops below and
  // before mfModels uses mfSurfaceOfFace.
  mnWorldFaces = mLevel.mModelFirst.empty() ? int(mLevel.mFaces.size()) : mLevel.mModelFirst[0];
  mfOut("SHeader").mfInt(0x50534254).mfInt(kVersion);  // "TBSP"
  mfTexturesAndPlanes();
  mfFogs();
  // World faces, patches, submodel faces: mfSurfaceOfFace and the leaf face lists depend on
  // exactly this order.
  for (int f = 0; f < mnWorldFaces; f++)
    mfFace(f);
  for (int p = 0; p < int(mLevel.mPatches.size()); p++)
    mfPatch(p);
  for (int f = mnWorldFaces; f < int(mLevel.mFaces.size()); f++)
    mfFace(f);
  mfTree();
  mfModels();
  for (const STexInfoOut& tex : mLevel.mTexInfos)
  {
    CRecords out = mfOut("STexInfo");
    for (int i = 0; i < 8; i++)
      out.mfFloat(tex.mVecs[i / 4][i % 4]);
    out.mfInt(tex.mnFlags).mfInt(0).mfName(tex.mName, 36);
  }
  for (const SPlaneOut& plane : mLevel.mPlanes)
    mfOut("SPlanes").mfVec(plane.mNormal).mfFloat(plane.mfDist).mfInt(PlaneType(plane.mNormal));
  mMembers["SLighting"] = mLevel.mLighting;
  mMembers["SVisibility"] = mLevel.mVisibility;
  mMembers["SGridPoints"] = mLevel.mGrid;
  mMembers["SObjects"].assign(mLevel.mObjects.begin(), mLevel.mObjects.end());
}

// The order the loader reads them in.
const char* const kMemberOrder[] = {"SHeader", "STexInfo", "SLighting", "SPlanes", "SBrushSides", "SBrushes",
                                    "SFog", "SSurfaces", "SIndexes", "SVertexes", "SLeafFaces", "SModels",
                                    "SLeafBrushes", "SLeafs", "SNodes", "SVisibility", "SGridPoints", "SObjects"};
}  // namespace

bool CompileLevel(const SScene& scene, SMembers& members, std::string& error)
{
  SLevel level;
  level.mpScene = &scene;
  BuildFaces(level);
  // A failure here returns before members is cleared, so the caller's map is left as it was.
  if (!PackLightmaps(level, error))
    return false;
  BuildTree(level);
  BakeLightmaps(level);
  BuildLightGrid(level);
  BuildVisibility(level);
  BuildObjects(level);
  // The writer appends, so records left from an earlier level would end up in front of the new
  // ones and shift every index.
  members.clear();
  CWriter(level, members).mfRun();
  return true;
}

bool CompileSceneFile(const std::string& path, SMembers& members, std::string& error)
{
  std::ifstream file(path, std::ios::binary);
  if (!file)
  {
    error = "can't read '" + path + "'";
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  SScene scene;
  return ParseScene(text.str(), scene, error) && CompileLevel(scene, members, error);
}

bool WriteLevelPack(const std::string& path, const SMembers& members, std::string& error)
{
  // The order is passed explicitly because the map itself would give the members alphabetically.
  return WritePackMembers(path, members, std::vector<const char*>(std::begin(kMemberOrder), std::end(kMemberOrder)),
                          error);
}
}  // namespace level
