// Surfaces: planar faces, curved patches, triangle soups and world effects,
// each with its vertices and triangles checked against the file's arrays.
#include <cmath>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/BspLoad.h"
#include "RenderDll/Common/Models/BspReader.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Tess/Tess.h"
#include "RenderDll/Common/rendelements/CRECurve.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"
#include "TavroDll/engine/CurvWorld.h"

namespace
{
// Handed to the reader's range checks and to most fatal messages here, so errors raised in the
// helpers carry the loader's name.
constexpr const char* kFunction = "CModelBsp::mfLoadFaces";

// The int32 fields of a surface record, by offset / 4.
enum ESurfField
{
  eSF_TexInfo = 0,
  eSF_Fog = 1,
  eSF_Type = 2,
  // Four consecutive fields laid out as SSurfSet, here fields 3 to 6; the second set follows in
  // fields 7 to 10.
  eSF_SetA = 3,
  eSF_SetB = 7,
  eSF_Lightmap = 11,
  eSF_LMRect = 12,
  eSF_LMOrigin = 16,
  // Lightmap S axis of a planar face. Patches and triangle soups keep the minimum corner of their
  // box here and the maximum corner in eSF_LMVecT.
  eSF_LMVecS = 19,
  eSF_LMVecT = 22,
  // Plane normal of a planar face; a triangle soup uses only the first float, as its radius.
  eSF_Normal = 25,
  eSF_Style = 28,
  eSF_StyleRecord = 29,
  eSF_Flag = 30,
  eSF_Plane = 31,
  eSF_PatchWidth = 32,
  eSF_PatchHeight = 33,
};

// A view of one record inside the file's data; it owns nothing and checks no offsets. Field 33 is
// the last one read, bytes 132 to 135, so the record has to be at least 136 bytes long.
struct SSurfRecord
{
  const uint8_t* mpData;
  int mnIndex;
  int mfInt(int field) const { return BspLong(mpData + 4 * field); }
  SVec3 mfVec(int field) const { return {BspFloat(mpData + 4 * field), BspFloat(mpData + 4 * field + 4),
                                         BspFloat(mpData + 4 * field + 8)}; }
};

// A vertex and index set: first vertex, vertices, first index, indices.
struct SSurfSet
{
  int mnFirstVert, mnVerts, mnFirstIndex, mnIndices;
};

// State shared by the helpers during one BspLoadSurfaces call. The level and the reader are held
// by reference and must outlive it.
struct SSurfContext
{
  CModelBsp& mLevel;
  CBspReader& mReader;
  SBspMember mVerts;
  SBspMember mIndices;
  // Surfaces loaded so far, indexed by surface type. ReadSurface raises a count only after its
  // switch has turned away unknown types.
  int mnCounts[5];
};

SSurfSet ReadSet(const SSurfRecord& r, int field)
{
  return {r.mfInt(field), r.mfInt(field + 1), r.mfInt(field + 2), r.mfInt(field + 3)};
}

// Decodes one packed vertex of 44 bytes: position at 0, texture coordinates at 12, lightmap
// coordinates at 20, normal at 28, colour at 40. Other members of SLevelVertex are not touched.
void ReadVertex(const uint8_t* p, SLevelVertex& v)
{
  BspFloats(p, v.mPos, 3);
  BspFloats(p + 12, v.mST, 2);
  BspFloats(p + 20, v.mLM, 2);
  BspFloats(p + 28, v.mNormal, 3);
  memcpy(v.mColor, p + 40, 4);
}

// The set's vertices and triangles, every index inside the set.
void CopySet(SSurfContext& c, const SSurfSet& set, int surface, CRELevelSurf& element)
{
  // Both ranges come straight from the file, so they are checked before the element's arrays are
  // sized and before a record is fetched with them.
  c.mReader.mfCheckRange(set.mnFirstVert, set.mnVerts, c.mVerts.mnCount, kFunction, "bad vertex range");
  c.mReader.mfCheckRange(set.mnFirstIndex, set.mnIndices, c.mIndices.mnCount, kFunction, "bad index range");
  SLevelVertex* verts = BspAlloc(element.mVerts, set.mnVerts, 0);
  for (int i = 0; i < set.mnVerts; i++)
    ReadVertex(c.mVerts.mfRecord(set.mnFirstVert + i, kBspVertexSize), verts[i]);
  int* indices = BspAlloc(element.mIndices, set.mnIndices, 0);
  for (int i = 0; i < set.mnIndices; i++)
  {
    // Indices count from the set's own first vertex, not from the start of the file's vertex
    // array. A set of 4 vertices starting at vertex 100 uses indices 0 to 3; an index of 100 is
    // fatal.
    indices[i] = BspLong(c.mIndices.mfRecord(set.mnFirstIndex + i, kBspIndexSize));
    if (indices[i] < 0 || indices[i] >= set.mnVerts)
      HostFatal("%s: bad index %d in surface %d (%d vertices) in resource <%s>", kFunction, indices[i], surface,
                set.mnVerts, c.mLevel.mszName);
  }
}

// The lightmap rectangle of a face or patch, and its texels' corner in the
// lightmap block; null texels when the surface has no lightmap.
template <class TSurf>
void LightmapPlace(SSurfContext& c, const SSurfRecord& r, TSurf& out)
{
  // The rectangle is copied even for a surface without a lightmap; in that case it is not range
  // checked, as no texel pointer is built from it.
  out.mnLMX = r.mfInt(eSF_LMRect);
  out.mnLMY = r.mfInt(eSF_LMRect + 1);
  out.mnLMWidth = r.mfInt(eSF_LMRect + 2);
  out.mnLMHeight = r.mfInt(eSF_LMRect + 3);
  out.mpTexels = nullptr;
  const int lightmap = r.mfInt(eSF_Lightmap);
  if (lightmap < 0 || !c.mLevel.mpLightmaps)
    return;
  c.mReader.mfCheckRange(out.mnLMX, out.mnLMWidth, kLightmapPage, kFunction, "bad lightmap x range");
  c.mReader.mfCheckRange(out.mnLMY, out.mnLMHeight, kLightmapPage, kFunction, "bad lightmap y range");
  // Lightmap pages lie one after another, each kLightmapPage texels wide and high, 4 bytes a
  // texel. With a page side of P, lightmap 2 at x 5, y 3 starts at byte ((2 * P + 3) * P + 5) * 4.
  // ReadSurface has already checked the lightmap number against the level's count, and the size_t
  // casts keep the product out of int arithmetic.
  out.mpTexels = c.mLevel.mpLightmaps +
                 ((size_t(lightmap) * kLightmapPage + size_t(out.mnLMY)) * kLightmapPage + size_t(out.mnLMX)) * 4;
}

CREBase* MakePlanar(SSurfContext& c, const SSurfRecord& r, SLevelSurface& surface)
{
  const SSurfSet setB = ReadSet(r, eSF_SetB);
  SSurfSet set = ReadSet(r, eSF_SetA);
  // The second set replaces the first as a whole whenever it has indices; vertices and indices are
  // never mixed between the two.
  if (setB.mnIndices != 0)
    set = setB;
  // The plane distance below is taken from vertex 0, so an empty face cannot go further.
  if (set.mnVerts <= 0)
    HostFatal("%s: face %d has no vertices in resource <%s>", kFunction, r.mnIndex, c.mLevel.mszName);
  CREFlatSurf* face = new CREFlatSurf;
  // Stored before CopySet runs, so that a fatal error in there leaves the element reachable from
  // the surface.
  surface.mpElement = face;
  CopySet(c, set, r.mnIndex, *face);
  face->mPlane.mNormal = r.mfVec(eSF_Normal);
  const SLevelVertex& first = face->mVerts[0];
  // The distance is derived from the first vertex instead of being read: with normal (0, 0, 1) and
  // a first vertex at z 64 it is 64. The normal must be set before this and before the type and
  // sign bits.
  face->mPlane.mfDist = Dot(face->mPlane.mNormal, {first.mPos[0], first.mPos[1], first.mPos[2]});
  face->mPlane.mnType = uint8_t(MathPlaneType(face->mPlane.mNormal));
  MathPlaneSignBits(face->mPlane);
  face->mLMOrigin = r.mfVec(eSF_LMOrigin);
  face->mLMVecs[0] = r.mfVec(eSF_LMVecS);
  face->mLMVecs[1] = r.mfVec(eSF_LMVecT);
  LightmapPlace(c, r, *face);
  // Relies on ReadSurface setting the texinfo before it switches on the surface type.
  const SLevelTexInfo& tex = *surface.mpTexInfo;
  for (int a = 0; a < 2; a++)
  {
    float lo = 1e30f, hi = -1e30f;
    for (int i = 0; i < face->mVerts.Num(); i++)
    {
      const float* p = face->mVerts[i].mPos;
      // The position projected on texture axis a, with the axis's fourth value as offset; the
      // result is in texels.
      const float v = p[0] * tex.mVecs[a][0] + p[1] * tex.mVecs[a][1] + p[2] * tex.mVecs[a][2] + tex.mVecs[a][3];
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
    // Only the lower bound is snapped, downwards to a multiple of 16: 37 becomes 32 and -5 becomes
    // -16. The upper bound stays exact.
    face->mTexMins[a] = std::floor(lo / 16.0f) * 16.0f;
    face->mTexMaxs[a] = hi;
  }
  return face;
}

// A working host block freed however the load ends (a fatal error unwinds
// through it).
template <typename T>
struct THostBlock
{
  explicit THostBlock(int count) : mpData(static_cast<T*>(HostAlloc(sizeof(T) * size_t(count), "malloc"))) {}
  ~THostBlock() { HostFree(mpData); }
  // A copy would free the same block a second time.
  THostBlock(const THostBlock&) = delete;
  THostBlock& operator=(const THostBlock&) = delete;
  T* mpData;
};

// A patch becomes the tessellator's element, with the collision facets of
// its control positions; the control points themselves are not kept.
void MakeCurve(SSurfContext& c, const SSurfRecord& r, SLevelSurface& surface)
{
  const SSurfSet set = ReadSet(r, eSF_SetA);
  const int width = r.mfInt(eSF_PatchWidth), height = r.mfInt(eSF_PatchHeight);
  // Multiplied in 64 bits, since 65536 by 65536 would wrap to 0 in 32 bits and could match an
  // empty vertex set.
  if (int64_t(width) * int64_t(height) != int64_t(set.mnVerts))
    HostFatal("Bad Curve patch definition");
  c.mReader.mfCheckRange(set.mnFirstVert, set.mnVerts, c.mVerts.mnCount, kFunction, "bad vertex range");
  const THostBlock<SCurveVert> pointBlock(set.mnVerts);
  const THostBlock<SVec3> positionBlock(set.mnVerts);
  SCurveVert* points = pointBlock.mpData;
  SVec3* positions = positionBlock.mpData;
  for (int i = 0; i < set.mnVerts; i++)
  {
    // Only position, both coordinate pairs and normal go on to the tessellator; the vertex colour
    // is dropped.
    SLevelVertex v;
    ReadVertex(c.mVerts.mfRecord(set.mnFirstVert + i, kBspVertexSize), v);
    memcpy(points[i].mPos, v.mPos, sizeof v.mPos);
    memcpy(points[i].mST, v.mST, sizeof v.mST);
    memcpy(points[i].mLM, v.mLM, sizeof v.mLM);
    memcpy(points[i].mNormal, v.mNormal, sizeof v.mNormal);
    positions[i] = {v.mPos[0], v.mPos[1], v.mPos[2]};
  }
  // The tessellator refuses what it cannot take (too small, even, wider
  // than its work grid, points out of bounds) with its own message.
  if (CRECurve* curve = CTess::mfTessCurve(width, height, points))
  {
    surface.mpElement = curve;
    const SVec3 mins = r.mfVec(eSF_LMVecS), maxs = r.mfVec(eSF_LMVecT);
    // The box centre and half its diagonal: corners (0, 0, 0) and (6, 8, 0) give centre (3, 4, 0)
    // and radius 5.
    curve->mDetailCentre = (mins + maxs) * 0.5f;
    curve->mfDetailRadius = Length(mins - curve->mDetailCentre);
    LightmapPlace(c, r, *curve);
    // Built from the control positions, not from the tessellated vertices. BspLoadLeaves later
    // collects these records for the leaves, so surfaces have to be loaded before leaves.
    curve->mpCollide = CCurvWorld().mfCreatePatchFacets(width, height, positions);
  }
  else
    HostLog(eLogWarning, "Empty curve patch!\n");
}

CREBase* MakeTriSoup(SSurfContext& c, const SSurfRecord& r, SLevelSurface& surface)
{
  CRETriSurf* soup = new CRETriSurf;
  surface.mpElement = soup;
  CopySet(c, ReadSet(r, eSF_SetA), r.mnIndex, *soup);
  // A soup has no lightmap vectors, so its bounding sphere and box are read from the fields that
  // hold them in a planar face.
  soup->mCentre = r.mfVec(eSF_LMOrigin);
  soup->mMins = r.mfVec(eSF_LMVecS);
  soup->mMaxs = r.mfVec(eSF_LMVecT);
  soup->mfRadius = r.mfVec(eSF_Normal).x;
  return soup;
}

// Without a renderer, or when the effector has no client effect, the surface stays in the level
// with a null element. Later code must therefore test mpElement. Otherwise the surface gets a
// duplicate of the effector's client effect.
CREBase* MakeWorldEffect(const SLevelSurface& surface)
{
  CEffector* ef = gRenderer ? gRenderer->mfForName(surface.mpTexInfo->mpName, -1, eEfWorldEffect, 0) : nullptr;
  if (!ef || !ef->mpClientEffect)
  {
    HostLog(eLogWarning, "World effect '%s' hasn't ClientEffect stage (ignoring)\n", surface.mpTexInfo->mpName);
    return nullptr;
  }
  return ef->mpClientEffect->mfDuplicate();
}

void ReadSurface(SSurfContext& c, const SSurfRecord& r, SLevelSurface& surface)
{
  CModelBsp& level = c.mLevel;
  // Entry 0 of mFogs stands for no fog, so file numbers are one lower than array positions. With 3
  // entries the file may name fog 0 or 1, stored as 1 or 2, and -1 becomes 0.
  const int fogs = level.mFogs.Num() ? level.mFogs.Num() - 1 : 0;
  const int fog = r.mfInt(eSF_Fog);
  if (fog != -1 && !gHost.mbNoDisplay)
    c.mReader.mfCheckIndex(fog, fogs, kFunction, "bad fog number");
  surface.mnFog = gHost.mbNoDisplay ? 0 : fog + 1;
  surface.mnLightmap = r.mfInt(eSF_Lightmap);
  if (surface.mnLightmap >= 0 && level.mpLightmaps)
    c.mReader.mfCheckIndex(surface.mnLightmap, level.mnLightmaps, kFunction, "bad lightmap number");
  const int style = r.mfInt(eSF_Style);
  surface.mnLightStyle = style < 0 ? 0 : style;
  // A style is kept only if the level has style records to point at; otherwise it falls back to 0
  // and the record number is never read.
  if (surface.mnLightStyle && level.mLightStyles.Num())
  {
    const int record = r.mfInt(eSF_StyleRecord);
    c.mReader.mfCheckIndex(record, level.mLightStyles.Num(), kFunction, "bad light style record");
    surface.mpLightStyle = &level.mLightStyles[record];
  }
  else
    surface.mnLightStyle = 0;
  surface.mnFlags = r.mfInt(eSF_Flag) ? kLevelSurfNoTexNormalise : 0;
  const int texInfo = r.mfInt(eSF_TexInfo);
  if (texInfo < 0 || texInfo >= level.mTexInfos.Num())
    HostFatal("CModelBsp::mfLoadFaces: Error texinfo number (%i >= %i)", texInfo, level.mTexInfos.Num());
  // Points into the level's array, as do the plane, light style and fog pointers, so those arrays
  // must not be reallocated while surfaces exist.
  surface.mpTexInfo = &level.mTexInfos[texInfo];
  const int plane = r.mfInt(eSF_Plane);
  // A negative plane number is allowed and leaves the plane pointer unset.
  if (plane >= 0)
  {
    c.mReader.mfCheckIndex(plane, level.mPlanes.Num(), kFunction, "bad plane number");
    surface.mpPlane = &level.mPlanes[plane];
  }
  surface.meType = r.mfInt(eSF_Type);
  switch (surface.meType)
  {
    case eLST_Planar: MakePlanar(c, r, surface); break;
    case eLST_Patch: MakeCurve(c, r, surface); break;
    case eLST_TriSoup: MakeTriSoup(c, r, surface); break;
    case eLST_WorldEffect: surface.mpElement = MakeWorldEffect(surface); break;
    default: HostFatal("Unknown surface type %d\n", surface.meType);
  }
  // Faces, patches and soups inside a fog volume are drawn with its fog layers.
  if (surface.mpElement && surface.mnFog && surface.meType != eLST_WorldEffect)
    surface.mpElement->mpFog = &level.mFogs[surface.mnFog];
  c.mnCounts[surface.meType]++;
}
}  // namespace

// Texinfos, planes, fogs, light styles and lightmaps must already be in the level, because each
// surface record is checked against them and linked to them.
void BspLoadSurfaces(CModelBsp& level, CBspReader& reader)
{
  const SBspMember m = reader.mfRecords("SSurfaces", kBspSurfaceSize, "CModelBsp::mfLoadSurfaces");
  SSurfContext c{level, reader, reader.mfMember("SVertexes"), reader.mfMember("SIndexes"), {}};
  // These two members are fetched by name without a record size, so their counts are worked out
  // here; a partial record at the end is dropped by the division.
  c.mVerts.mnCount = c.mVerts.mnLength / kBspVertexSize;
  c.mIndices.mnCount = c.mIndices.mnLength / kBspIndexSize;
  SLevelSurface* out = BspAlloc(level.mSurfaces, m.mnCount, 0);
  for (int i = 0; i < m.mnCount; i++)
    ReadSurface(c, {m.mfRecord(i, kBspSurfaceSize), i}, out[i]);
  HostLog(eLogLoading, "\n  %d Faces loaded\n", c.mnCounts[eLST_Planar]);
  HostLog(eLogLoading, "  %d Curve patches loaded\n", c.mnCounts[eLST_Patch]);
  HostLog(eLogLoading, "  %d World models loaded\n", c.mnCounts[eLST_TriSoup]);
  HostLog(eLogLoading, "  %d World effects loaded\n", c.mnCounts[eLST_WorldEffect]);
}
