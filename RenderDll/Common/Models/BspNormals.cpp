// Normals for deformed world faces: vertices that faces of one effector
// share get one normal, so a deformation moves them together; vertices on
// an edge shared with another effector's face stay in place.
#include <cmath>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"

namespace
{
// Tolerance on each axis within which two positions count as the same vertex.
constexpr float kWeld = 0.031f;
// Cosine limit for OnLine: the directions to the two ends must be within about 8 degrees of
// exactly opposite.
constexpr float kOnLine = 0.99f;
// Values of SLevelVertex::mnDeform: a vertex with its group's normal, and one held in place on an
// edge.
constexpr uint32_t kGrouped = 1;
constexpr uint32_t kOnEdge = 2;

struct SDeformFace
{
  CREFlatSurf* mpFace;
  CEffector* mpEffector;
};

// Compares axis by axis, so the tolerance is a cube around the point and not a sphere.
bool Near(const float* a, const float* b)
{
  return std::fabs(a[0] - b[0]) <= kWeld && std::fabs(a[1] - b[1]) <= kWeld && std::fabs(a[2] - b[2]) <= kWeld;
}

SVec3 Unit(const SVec3& n)
{
  SVec3 out = n;
  MathNormalize(out);
  return out;
}

void SetNormal(SLevelVertex& v, const SVec3& n, uint32_t flag)
{
  v.mNormal[0] = n.x;
  v.mNormal[1] = n.y;
  v.mNormal[2] = n.z;
  v.mnDeform = flag;
}

bool HasVertexNear(const CREFlatSurf& face, const float* p)
{
  for (int i = 0; i < face.mVerts.Num(); i++)
    if (Near(face.mVerts[i].mPos, p))
      return true;
  return false;
}

// Another effector's face that starts at one end of the edge and reaches
// the other.
bool EdgeShared(const TArray<SDeformFace>& all, const SDeformFace& self, const float* a, const float* b)
{
  for (int i = 0; i < all.Num(); i++)
  {
    const SDeformFace& other = all[i];
    if (other.mpEffector == self.mpEffector || !other.mpFace->mVerts.Num())
      continue;
    const float* start = other.mpFace->mVerts[0].mPos;
    if ((Near(start, a) && HasVertexNear(*other.mpFace, b)) || (Near(start, b) && HasVertexNear(*other.mpFace, a)))
      return true;
  }
  return false;
}

bool OnLine(const float* p, const float* a, const float* b)
{
  // The ends are settled first, because a point on an end would give a zero-length direction
  // below.
  if (Near(p, a) || Near(p, b))
    return true;
  const SVec3 toA = Unit({a[0] - p[0], a[1] - p[1], a[2] - p[2]});
  const SVec3 toB = Unit({b[0] - p[0], b[1] - p[1], b[2] - p[2]});
  // Between the ends the two directions oppose each other. For a at x 0 and b at x 10, a point at
  // x 5 gives 1 and passes; at x 15 both directions point the same way, the result is -1, and it
  // fails.
  return -Dot(toA, toB) > kOnLine;
}

// The first face in the list that holds a position decides the normal there; later faces of the
// same effector take it over.
void GroupNormals(TArray<SDeformFace>& faces)
{
  for (int f = 0; f < faces.Num(); f++)
  {
    CREFlatSurf& face = *faces[f].mpFace;
    const SVec3 n = Unit(face.mPlane.mNormal);
    for (int v = 0; v < face.mVerts.Num(); v++)
    {
      if (face.mVerts[v].mnDeform == kGrouped)
        continue;
      const float* p = face.mVerts[v].mPos;
      // Earlier faces need no visit, since their vertices were all grouped when their own turn
      // came.
      for (int g = f + 1; g < faces.Num(); g++)
      {
        if (faces[g].mpEffector != faces[f].mpEffector)
          continue;
        for (int w = 0; w < faces[g].mpFace->mVerts.Num(); w++)
        {
          SLevelVertex& other = faces[g].mpFace->mVerts[w];
          if (other.mnDeform != kGrouped && Near(other.mPos, p))
            SetNormal(other, n, kGrouped);
        }
      }
      SetNormal(face.mVerts[v], n, kGrouped);
    }
  }
}
}  // namespace

void CModelBsp::mfCalcNormals()
{
  TGUARD("CModelBsp::mfCalcNormals")
  HostLog(eLogLoading, "  Calculate normals for RT deformations...\n\n");
  TArray<SDeformFace> deformed, planar;
  for (int i = 0; i < mSurfaces.Num(); i++)
  {
    const SLevelSurface& s = mSurfaces[i];
    if (s.meType != eLST_Planar || !s.mpElement)
      continue;
    const SDeformFace face = {static_cast<CREFlatSurf*>(s.mpElement), s.mpEffector};
    planar.AddElem(face);
    // Reads the surfaces' effectors, so mfPrepareWorld must have run. The planar list also keeps
    // faces that do not deform, as these can border a deformed one.
    if (s.mpEffector && s.mpEffector->mDeforms.Num())
      deformed.AddElem(face);
  }
  // Has to come before the edge pass: grouping overwrites marks other than kGrouped and would wipe
  // out the edge marks.
  GroupNormals(deformed);
  for (int f = 0; f < deformed.Num(); f++)
  {
    const SDeformFace& self = deformed[f];
    if (!(self.mpEffector->mFlags & EF_NODEFORMEDGES))
      continue;
    TArray<SLevelVertex>& verts = self.mpFace->mVerts;
    for (int e = 0; e < verts.Num(); e++)
    {
      const float* a = verts[e].mPos;
      // The modulo closes the outline: with 4 vertices the last edge runs from vertex 3 to vertex
      // 0.
      const float* b = verts[(e + 1) % verts.Num()].mPos;
      if (!EdgeShared(planar, self, a, b))
        continue;
      // Tests all vertices of the face, so those lying between the edge's ends are held too. The
      // normal given by grouping stays.
      for (int v = 0; v < verts.Num(); v++)
        if (OnLine(verts[v].mPos, a, b))
        {
          verts[v].mnDeform = kOnEdge;
          verts[v].mnEdge = 1;
        }
    }
  }
  TUNGUARD
}
