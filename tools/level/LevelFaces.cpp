// Faces of the level: each room side less its doorways, cut into rectangles
// whose lightmaps fit a page; the sides of the sub-models' boxes; patches.
#include <algorithm>
#include <cmath>

#include "tools/level/LevelCompile.h"

namespace level
{
namespace
{
// Turns the scene's rooms, sub-model boxes and patches into the level's surface list. BuildFaces
// drives it: room sides come first, then patches, then sub-model boxes, so mFaces holds the
// world's faces in front and mModelFirst marks where each sub-model's begin, which mfWorldSurfaces
// relies on. Each side ends up in AddPieces, room sides after CutHoles has taken out their
// doorways. Fog is assigned last, once all faces exist. The table methods of SLevel hand out
// indices and add an entry only when no equal one is there.
struct SRect
{
  double mU[2], mV[2];
};

// The rectangle less the holes, as few rectangles as rows of cells give.
std::vector<SRect> CutHoles(const SRect& whole, const std::vector<SRect>& holes)
{
  // The borders of the rectangle and of the holes become cut lines, forming a grid of cells.
  // Clamping keeps a hole that sticks out within the rectangle; one wholly outside collapses to a
  // single line and cuts nothing.
  std::vector<double> us = {whole.mU[0], whole.mU[1]}, vs = {whole.mV[0], whole.mV[1]};
  for (const SRect& h : holes)
    for (int i = 0; i < 2; i++)
    {
      us.push_back(std::clamp(h.mU[i], whole.mU[0], whole.mU[1]));
      vs.push_back(std::clamp(h.mV[i], whole.mV[0], whole.mV[1]));
    }
  for (std::vector<double>* list : {&us, &vs})
  {
    std::sort(list->begin(), list->end());
    // Exact comparison is enough here, since equal lines are copies of the same numbers. Without
    // it, zero-width cells would remain.
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  // No hole border runs through a cell, so testing the cell's centre settles the whole cell.
  const auto inHole = [&](double u, double v) {
    for (const SRect& h : holes)
      if (u > h.mU[0] && u < h.mU[1] && v > h.mV[0] && v < h.mV[1])
        return true;
    return false;
  };
  // Spans of filled cells per row, then rows with the same span merged.
  std::vector<SRect> pieces;
  for (size_t j = 0; j + 1 < vs.size(); j++)
  {
    const double vc = (vs[j] + vs[j + 1]) / 2;
    for (size_t i = 0; i + 1 < us.size();)
    {
      if (inHole((us[i] + us[i + 1]) / 2, vc))
      {
        i++;
        continue;
      }
      size_t end = i + 1;
      // Example: 0..10 by 0..10 with a hole 4..6 by 0..8 gives the spans 0..4 and 6..10 in the
      // lower row and 0..10 in the upper one. The spans differ, so three pieces result.
      while (end + 1 < us.size() && !inHole((us[end] + us[end + 1]) / 2, vc))
        end++;
      SRect span{{us[i], us[end]}, {vs[j], vs[j + 1]}};
      bool merged = false;
      // Rows are visited in ascending v, so a piece can only grow at its upper end, and only if
      // the u extents match exactly.
      for (SRect& p : pieces)
        if (p.mU[0] == span.mU[0] && p.mU[1] == span.mU[1] && p.mV[1] == span.mV[0])
        {
          p.mV[1] = span.mV[1];
          merged = true;
          break;
        }
      if (!merged)
        pieces.push_back(span);
      i = end;
    }
  }
  return pieces;
}

// Pieces no wider than a page of luxels allows.
void AddPieces(SLevel& level, SFace face, const SRect& rect)
{
  // One less than the page side, because Luxels puts a luxel at both ends of a length. With a
  // luxel of 16 the limit is 2032, so a 3000 wide side becomes two pieces of 1500.
  const double most = (kPage - 1) * level.mpScene->mfLuxel;
  const int nu = std::max(1, int(std::ceil((rect.mU[1] - rect.mU[0]) / most)));
  const int nv = std::max(1, int(std::ceil((rect.mV[1] - rect.mV[0]) / most)));
  for (int i = 0; i < nu; i++)
    for (int j = 0; j < nv; j++)
    {
      // Both ends are computed from the whole rectangle, so one piece's end and the next one's
      // start are the same number and leave no gap.
      face.mU[0] = rect.mU[0] + (rect.mU[1] - rect.mU[0]) * i / nu;
      face.mU[1] = rect.mU[0] + (rect.mU[1] - rect.mU[0]) * (i + 1) / nu;
      face.mV[0] = rect.mV[0] + (rect.mV[1] - rect.mV[0]) * j / nv;
      face.mV[1] = rect.mV[0] + (rect.mV[1] - rect.mV[0]) * (j + 1) / nv;
      level.mFaces.push_back(face);
    }
}

SRect SideRect(const SBox& box, int axis)
{
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  return {{box.mMins[u], box.mMaxs[u]}, {box.mMins[v], box.mMaxs[v]}};
}

void RoomFaces(SLevel& level, int r)
{
  const SScene& scene = *level.mpScene;
  const SRoom& room = scene.mRooms[size_t(r)];
  for (int side = 0; side < eSide_Count; side++)
  {
    SFace face;
    face.mnRoom = r;
    // Sides come in pairs per axis, the even one at the minimum and the odd one at the maximum:
    // side 3 is the maximum of axis 1, facing -1.
    face.mnAxis = side / 2;
    face.mnSign = side % 2 ? -1 : 1;  // into the room
    face.mfPlane = side % 2 ? room.mBox.mMaxs[face.mnAxis] : room.mBox.mMins[face.mnAxis];
    face.mEffector = room.mEffectors[side];
    face.mbSky = ((room.mnSkySides >> side) & 1) != 0;
    std::vector<SRect> holes;
    // A doorway is cut from both rooms it joins. Its plane must equal the side's exactly, or the
    // wall stays whole.
    for (const SDoorway& door : scene.mDoorways)
      if ((door.mnRooms[0] == r || door.mnRooms[1] == r) && door.mnAxis == face.mnAxis &&
          door.mfPlane == face.mfPlane)
        holes.push_back(SideRect(door.mRect, face.mnAxis));
    for (const SRect& piece : CutHoles(SideRect(room.mBox, face.mnAxis), holes))
      AddPieces(level, face, piece);
  }
}

void ModelFaces(SLevel& level, int m)
{
  const SSubModel& model = level.mpScene->mModels[size_t(m)];
  for (int side = 0; side < eSide_Count; side++)
  {
    SFace face;
    // Model 0 is the world, so sub-models count from 1.
    face.mnModel = m + 1;
    face.mnAxis = side / 2;
    face.mnSign = side % 2 ? 1 : -1;  // out of the box
    face.mfPlane = side % 2 ? model.mBox.mMaxs[face.mnAxis] : model.mBox.mMins[face.mnAxis];
    face.mEffector = model.mEffectors[side];
    AddPieces(level, face, SideRect(model.mBox, face.mnAxis));
  }
}

// The first fog volume the surface's box touches with some area.
int FogOf(const SScene& scene, const SBox& box)
{
  // Where volumes overlap, the one earlier in the scene wins.
  for (size_t f = 0; f < scene.mFogs.size(); f++)
  {
    const SBox& fog = scene.mFogs[f].mBox;
    bool inside = true;
    for (int k = 0; k < 3; k++)
    {
      // A flat box has no extent on its thin axis, so lying on the volume's border counts there.
      // On the other axes a mere touch does not.
      const bool thin = box.mMins[k] == box.mMaxs[k];
      inside = inside && (thin ? box.mMins[k] >= fog.mMins[k] && box.mMins[k] <= fog.mMaxs[k]
                               : box.mMins[k] < fog.mMaxs[k] && box.mMaxs[k] > fog.mMins[k]);
    }
    if (inside)
      return int(f);
  }
  return -1;
}

SBox FaceBox(const SFace& face)
{
  const int u = (face.mnAxis + 1) % 3, v = (face.mnAxis + 2) % 3;
  SBox box;
  box.mMins[face.mnAxis] = box.mMaxs[face.mnAxis] = face.mfPlane;
  box.mMins[u] = face.mU[0];
  box.mMaxs[u] = face.mU[1];
  box.mMins[v] = face.mV[0];
  box.mMaxs[v] = face.mV[1];
  return box;
}
}  // namespace

SVec Normalize(const SVec& a)
{
  const double length = std::sqrt(Dot(a, a));
  // A zero vector comes back as zero rather than dividing by zero; PatchPoint tests for that
  // result.
  return length > 0 ? Scale(a, 1 / length) : SVec{0, 0, 0};
}

SVec SFace::mfPoint(double u, double v) const
{
  SVec p;
  p[size_t(mnAxis)] = mfPlane;
  p[size_t((mnAxis + 1) % 3)] = u;
  p[size_t((mnAxis + 2) % 3)] = v;
  return p;
}

SVec SFace::mfNormal() const
{
  SVec n{0, 0, 0};
  n[size_t(mnAxis)] = mnSign;
  return n;
}

int SLevel::mfPlane(const SVec& normal, double dist)
{
  // Matches are exact, and entries are only appended here, so indices handed out earlier stay
  // valid.
  for (size_t i = 0; i < mPlanes.size(); i++)
    if (mPlanes[i].mNormal == normal && mPlanes[i].mfDist == dist)
      return int(i);
  mPlanes.push_back({normal, dist});
  return int(mPlanes.size() - 1);
}

// One texinfo per effector and facing axis: one texel per unit along the
// face's axes, upright on walls (t grows downwards).
int SLevel::mfTexInfo(const std::string& name, int axis, int flags)
{
  STexInfoOut tex;
  tex.mName = name;
  tex.mnFlags = flags;
  // For axis 0 this gives s = (0 1 0 0) and t = (0 0 -1 0). The sign of the facing plays no part,
  // so opposite walls with the same effector and flags share an entry.
  const int s = axis == 0 ? 1 : 0;
  tex.mVecs[0][s] = 1;
  if (axis == 2)
    tex.mVecs[1][1] = 1;
  else
    tex.mVecs[1][2] = -1;
  for (size_t i = 0; i < mTexInfos.size(); i++)
    if (mTexInfos[i].mName == name && mTexInfos[i].mnFlags == flags &&
        std::equal(&tex.mVecs[0][0], &tex.mVecs[0][0] + 8, &mTexInfos[i].mVecs[0][0]))
      return int(i);
  mTexInfos.push_back(tex);
  return int(mTexInfos.size() - 1);
}

int SLevel::mfWorldSurfaces() const
{
  // With 10 faces, mModelFirst[0] = 8 and 3 patches, 2 faces belong to sub-models and the result
  // is 11.
  const int modelFaces = mModelFirst.empty() ? 0 : int(mFaces.size()) - mModelFirst[0];
  return int(mFaces.size()) - modelFaces + int(mPatches.size());
}

void BuildFaces(SLevel& level)
{
  const SScene& scene = *level.mpScene;
  // Starting from a real room keeps the origin out of the bounds; the scene must have at least one
  // room.
  level.mWorld = scene.mRooms[0].mBox;
  for (size_t r = 0; r < scene.mRooms.size(); r++)
  {
    RoomFaces(level, int(r));
    for (int k = 0; k < 3; k++)
    {
      level.mWorld.mMins[k] = std::min(level.mWorld.mMins[k], scene.mRooms[r].mBox.mMins[k]);
      level.mWorld.mMaxs[k] = std::max(level.mWorld.mMaxs[k], scene.mRooms[r].mBox.mMaxs[k]);
    }
  }
  for (const SPatch& patch : scene.mPatches)
  {
    SPatchSurface surface;
    // Points into the scene, which must outlive the level and keep its patch list unchanged.
    surface.mpPatch = &patch;
    surface.mBounds.mMins = surface.mBounds.mMaxs = patch.mPoints[0];
    for (const SVec& p : patch.mPoints)
      for (int k = 0; k < 3; k++)
      {
        surface.mBounds.mMins[k] = std::min(surface.mBounds.mMins[k], p[k]);
        surface.mBounds.mMaxs[k] = std::max(surface.mBounds.mMaxs[k], p[k]);
      }
    surface.mnFog = FogOf(scene, surface.mBounds);
    level.mPatches.push_back(surface);
  }
  for (size_t m = 0; m < scene.mModels.size(); m++)
  {
    level.mModelFirst.push_back(int(level.mFaces.size()));
    ModelFaces(level, int(m));
  }
  // A face is fogged by the volume it looks into: one lying on a volume's
  // side but facing away from it stays clear.
  for (SFace& face : level.mFaces)
  {
    SBox box = FaceBox(face);
    // The flat box moves one unit along the normal. For fog at 0..64, a face on plane 64 facing -1
    // is tested at 63 and fogged; facing +1 it is tested at 65 and stays clear.
    box.mMins[face.mnAxis] += face.mnSign;
    box.mMaxs[face.mnAxis] += face.mnSign;
    face.mnFog = FogOf(scene, box);
  }
}
}  // namespace level
