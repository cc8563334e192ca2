// Reading a mesh pack. Every count and index the file gives is checked
// before it is used: a damaged mesh is a fatal error naming the pack, as a
// header the renderer cannot use is.
#include <cmath>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Models/BspReader.h"
#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Models/RenderVertTable.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/rendelements/CREMeshModel.h"
#include "Shared/Util/Text.h"

// ReadHeader refuses meshes with more than kMeshMaxVerts vertices, so a vertex index of a loaded
// mesh fits this array.
SMTransVert gMeshTransVerts[kMeshMaxVerts];

namespace
{
// The box starts inside out, minimum at +99999 and maximum at -99999, so that the first ordinary
// position replaces both.
constexpr float kBoundsStart = 99999.0f;

// ReadHeader fills this by position, so the order of the fields must match its initializer.
struct SMeshHeader
{
  int mnFrameSize, mnVerts, mnSt, mnTris, mnFrames;
};

// The counts it returns are all positive, which the loaders below rely on when they size arrays
// and when st pair 0 is used as a default.
SMeshHeader ReadHeader(CBspReader& reader)
{
  const char* file = reader.mfModel();
  const SBspMember header = reader.mfMember("TMMHeader");
  // Must come before the first call of `at`, which reads the member without a check of its own.
  if (header.mnLength < kMeshHeaderSize)
    HostFatal("Mesh model '%s' has a short header (%i bytes, must be %i)", file, header.mnLength, kMeshHeaderSize);
  auto at = [&](int i) { return BspLong(header.mpData + 4 * i); };
  if (at(eMH_Version) != kMeshVersion)
    HostFatal("Mesh model '%s' has wrong version %i (must be %i)", file, at(eMH_Version), kMeshVersion);
  const SMeshHeader h = {at(eMH_FrameSize), at(eMH_Verts), at(eMH_St), at(eMH_Tris), at(eMH_Frames)};
  if (h.mnVerts <= 0)
    HostFatal("Mesh model '%s' has no vertices", file);
  if (h.mnSt <= 0)
    HostFatal("Mesh model '%s' has no st vertices", file);
  if (h.mnTris <= 0)
    HostFatal("Mesh model '%s' has no triangles", file);
  if (h.mnFrames <= 0)
    HostFatal("Mesh model '%s' has no frames", file);
  if (h.mnVerts > kMeshMaxVerts)
    HostFatal("Mesh model '%s' has too many vertices (%i, at most %i)", file, h.mnVerts, kMeshMaxVerts);
  // Widened to 64 bits first, as a damaged count times 3 could overflow an int and slip under the
  // limit.
  if (int64_t(h.mnTris) * 3 > kMeshMaxCorners)
    HostFatal("Mesh model '%s' has too many triangles (%i, at most %i)", file, h.mnTris, kMeshMaxCorners / 3);
  return h;
}

// The member, which must hold `count` records of `size` bytes.
SBspMember ReadRecords(CBspReader& reader, const char* name, int64_t count, int size)
{
  const SBspMember member = reader.mfMember(name);
  // A longer member is accepted and its tail ignored. `count` is 64 bits wide, so the product is
  // not cut; an absent member has length 0 and fails here for any positive size.
  if (member.mnLength < count * size)
    HostFatal("Mesh model '%s' has a short %s member (%i bytes, needs %lld)", reader.mfModel(), name,
              member.mnLength, (long long)(count * size));
  return member;
}

void LoadSt(CRModelMesh& mesh, CBspReader& reader, const SMeshHeader& h)
{
  const SBspMember st = ReadRecords(reader, "TMMSt", h.mnSt, kMeshStSize);
  // Two floats per st pair, s and t side by side: pair 3 is at elements 6 and 7.
  mesh.mSt.Add(h.mnSt * 2);
  // Stored files hold the values unscaled; skins are written to match.
  for (int i = 0; i < h.mnSt * 2; i++)
    mesh.mSt[i] = float(BspShort(st.mpData + 2 * i));
}

void LoadTris(CRModelMesh& mesh, CBspReader& reader, const SMeshHeader& h)
{
  const SBspMember tris = ReadRecords(reader, "TMMTris", h.mnTris, kMeshTriSize);
  mesh.mTris.Add(h.mnTris);
  for (int i = 0; i < h.mnTris; i++)
  {
    // A record holds three 16-bit vertex indices, then from byte 6 three st indices for the same
    // corners.
    const uint8_t* r = tris.mfRecord(i, kMeshTriSize);
    STMMTri& tri = mesh.mTris[i];
    for (int k = 0; k < 3; k++)
    {
      tri.mnVert[k] = BspShort(r + 2 * k);
      tri.mnSt[k] = BspShort(r + 6 + 2 * k);
      // A negative index would read before the arrays.
      if (tri.mnVert[k] < 0 || tri.mnVert[k] >= h.mnVerts)
        HostFatal("Mesh model '%s' has a bad vertex index %i in triangle %i", reader.mfModel(), tri.mnVert[k], i);
      if (tri.mnSt[k] < 0 || tri.mnSt[k] >= h.mnSt)
        HostFatal("Mesh model '%s' has a bad st index %i in triangle %i", reader.mfModel(), tri.mnSt[k], i);
    }
  }
}

// Copies the vertex data out of the pack, so the mesh stays usable after the pack has left the
// cache.
void LoadFrames(CRModelMesh& mesh, CBspReader& reader, const SMeshHeader& h)
{
  const int64_t vertBytes = int64_t(h.mnVerts) * kMeshVertSize;
  // The frame size is the stride from one frame to the next. It may exceed the head plus the
  // vertices, but a smaller one would make frames overlap.
  if (h.mnFrameSize < kMeshFrameHeadSize + vertBytes)
    HostFatal("Mesh model '%s' has a bad frame size %i (at least %lld)", reader.mfModel(), h.mnFrameSize,
              (long long)(kMeshFrameHeadSize + vertBytes));
  // The last frame needs only its head and vertices, not a full stride: 3 frames take two strides
  // plus that.
  const int64_t needed = int64_t(h.mnFrames - 1) * h.mnFrameSize + kMeshFrameHeadSize + vertBytes;
  const SBspMember frames = ReadRecords(reader, "TMMFrames", needed, 1);
  mesh.mFrames.Add(h.mnFrames);
  // Keeps mpVerts null in frames not yet reached.
  memset(static_cast<void*>(mesh.mFrames.mpData), 0, sizeof(STMMFrame) * size_t(h.mnFrames));
  for (int i = 0; i < h.mnFrames; i++)
  {
    const uint8_t* r = frames.mfRecord(i, h.mnFrameSize);
    STMMFrame& frame = mesh.mFrames[i];
    // Three scale floats, then three translate floats from byte 12, are converted to host order;
    // the vertices after the head are copied byte for byte.
    BspFloats(r, &frame.mScale.x, 3);
    BspFloats(r + 12, &frame.mTranslate.x, 3);
    frame.mpVerts = static_cast<STMMVert*>(HostAlloc(size_t(vertBytes), "TMMVert"));
    if (!frame.mpVerts)
      HostFatal("Mesh model '%s': out of memory for frame %i", reader.mfModel(), i);
    memcpy(frame.mpVerts, r + kMeshFrameHeadSize, size_t(vertBytes));
  }
}

// The box covers all frames, not just the first, so it holds for any frame of the animation.
void ComputeBounds(CRModelMesh& mesh)
{
  mesh.mMins = {kBoundsStart, kBoundsStart, kBoundsStart};
  mesh.mMaxs = -mesh.mMins;
  for (int f = 0; f < mesh.mFrames.Num(); f++)
  {
    const STMMFrame& frame = mesh.mFrames[f];
    for (int i = 0; i < mesh.mnVerts; i++)
    {
      const SVec3 p = MeshFramePosition(frame, i);
      // A position that is not a number compares false and is left out,
      // as fmin and fmax would leave it, without their calls.
      for (int k = 0; k < 3; k++)
      {
        if (p[k] < mesh.mMins[k])
          mesh.mMins[k] = p[k];
        if (p[k] > mesh.mMaxs[k])
          mesh.mMaxs[k] = p[k];
      }
    }
  }
  // Rounded outward to whole units, so the box never shrinks: -3.2 becomes -4 and 7.1 becomes 8.
  for (int k = 0; k < 3; k++)
  {
    mesh.mMins[k] = std::floor(mesh.mMins[k]);
    mesh.mMaxs[k] = std::ceil(mesh.mMaxs[k]);
  }
}

// Faces wind clockwise seen from their front; each adds its normal,
// weighted by its area, to its three positions.
void ComputeNormals(CRModelMesh& mesh)
{
  // Normals come from frame 0 alone.
  const STMMFrame& frame = mesh.mFrames[0];
  mesh.mNormals.Add(mesh.mnVerts);
  for (int i = 0; i < mesh.mnVerts; i++)
    mesh.mNormals[i] = {0.0f, 0.0f, 0.0f};
  for (int t = 0; t < mesh.mTris.Num(); t++)
  {
    const int16_t* v = mesh.mTris[t].mnVert;
    const SVec3 p0 = MeshFramePosition(frame, v[0]);
    // The third corner comes first in the product because of the clockwise winding: corners
    // (0,0,0), (0,1,0), (1,0,0) give (0,0,1), towards the viewer. The length is twice the
    // triangle's area and is left unnormalized here to act as the weight.
    const SVec3 normal = Cross(MeshFramePosition(frame, v[2]) - p0, MeshFramePosition(frame, v[1]) - p0);
    for (int k = 0; k < 3; k++)
      mesh.mNormals[v[k]] += normal;
  }
  // Only after all triangles are summed; normalizing earlier would lose the area weights.
  for (int i = 0; i < mesh.mnVerts; i++)
    MathNormalize(mesh.mNormals[i]);
}

void LoadSkins(CRModelMesh& mesh, CBspReader& reader)
{
  const SBspMember skins = reader.mfMember("TMMSkins");
  // A partial name at the end is dropped by the division, and a pack without the member simply has
  // no skins.
  int count = skins.mnLength / kMeshSkinNameSize;
  if (count > kMeshMaxSkins)
  {
    HostLog(eLogWarning, "Mesh model '%s' has %i skins (only the first %i are used)\n", reader.mfModel(), count,
            kMeshMaxSkins);
    count = kMeshMaxSkins;
  }
  for (int i = 0; i < count; i++)
  {
    char name[kMeshSkinNameSize];
    // A name that fills its field is cut, never read past.
    memcpy(name, skins.mfRecord(i, kMeshSkinNameSize), kMeshSkinNameSize);
    name[kMeshSkinNameSize - 1] = 0;
    // Without a renderer a null is still added, so the skin count and numbering match the file;
    // mfItemEffector tests for null before using skin 0.
    mesh.mSkins.AddElem(gRenderer ? gRenderer->mfForName(name, -1, eEfSkin, 0) : nullptr);
  }
}

// Turns separate position and st indices into a single index per corner. Corners (5, 2) and (5, 7)
// share position 5 but need two render vertices, as their st pairs differ.
void BuildElement(CRModelMesh& mesh, CBspReader& reader)
{
  CPairTable table(mesh.mnVerts, kMeshMaxRenderVerts);
  CREMeshModel* element = new CREMeshModel(&mesh);
  // Handed to the mesh at once, as its destructor is what deletes the element.
  mesh.mpElement = element;
  element->mIndices.Add(mesh.mTris.Num() * 3);
  for (int t = 0; t < mesh.mTris.Num(); t++)
    for (int k = 0; k < 3; k++)
    {
      const int vert = table.mfFind(mesh.mTris[t].mnVert[k], mesh.mTris[t].mnSt[k]);
      if (vert < 0)
        HostFatal("Mesh model '%s' has too many render vertices (more than %i)", reader.mfModel(),
                  kMeshMaxRenderVerts);
      element->mIndices[t * 3 + k] = uint32_t(vert);
    }
  // The number of render vertices is known only after every corner has gone through the table.
  element->mVerts.Add(table.mfCount());
  for (int j = 0; j < table.mfCount(); j++)
  {
    // A position no triangle uses takes st pair 0 (the count is above 0).
    const SPairEntry& e = table[j];
    element->mVerts[j] = e.mbUsed ? SMeshRenderVert{e.mnVert, e.mnSt} : SMeshRenderVert{int16_t(j), 0};
  }
}
}  // namespace

// Reads the pack in gpCurResFile, which the caller must set first. The order matters: the header's
// counts size everything, triangles and frames must be in place for the normals, and the element
// is built from the checked triangles.
void CRModelMesh::mfLoadModel()
{
  TGUARD("CRModelMesh::mfLoadModel")
  if (!gpCurResFile)
    return;
  // Errors name the pack by its path in the resource cache, not by the model's registry name.
  CBspReader reader(*gpCurResFile, gResCache[gpCurResFile->mfGetSlot()].mszPath);
  const SMeshHeader h = ReadHeader(reader);
  mnVerts = h.mnVerts;
  LoadSt(*this, reader, h);
  LoadTris(*this, reader, h);
  LoadFrames(*this, reader, h);
  ComputeBounds(*this);
  ComputeNormals(*this);
  LoadSkins(*this, reader);
  BuildElement(*this, reader);
  // Set last, so a mesh counts as valid only when every step has finished; mfOcclude draws nothing
  // before that.
  mbValid = 1;
  TUNGUARD
}

CRModelMesh::~CRModelMesh()
{
  delete mpElement;
  // Each frame's vertices are a HostAlloc block of their own, which the frame array does not free.
  for (int i = 0; i < mFrames.Num(); i++)
    HostFree(mFrames[i].mpVerts);
}
