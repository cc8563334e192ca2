// The mesh model: a vertex-quantized triangle model read from a ".tmm" pack,
// its chain of coarser levels of detail and the one render element that
// copies frame 0 into the render buffer.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Models/ModelKinds.h"
#include "Shared/TArray.h"
#include "TavroDll/Geometry/MathLib.h"

class CEffector;
class CREMeshModel;
struct SRenderObject;

inline constexpr int kMeshVersion = 8;
inline constexpr int kMeshHeaderInts = 17;
inline constexpr int kMeshHeaderSize = kMeshHeaderInts * 4;
inline constexpr int kMeshStSize = 4;
inline constexpr int kMeshTriSize = 12;
inline constexpr int kMeshFrameHeadSize = 40;  // scale, translate, 16-byte name
inline constexpr int kMeshVertSize = 4;
inline constexpr int kMeshSkinNameSize = 64;
inline constexpr int kMeshMaxSkins = 64;
// Positions of one frame the shared decoding scratch holds.
inline constexpr int kMeshMaxVerts = 1024;
// Render vertices and triangle corners one element can number.
inline constexpr int kMeshMaxRenderVerts = 65536;
inline constexpr int kMeshMaxCorners = 65536;
inline constexpr int kMeshMaxLods = 15;

// Header integers that are read.
enum EMeshHeader
{
  eMH_Version = 1,
  eMH_FrameSize = 4,
  eMH_Verts = 6,
  eMH_St = 7,
  eMH_Tris = 8,
  eMH_Frames = 10,
};

struct STMMTri
{
  int16_t mnVert[3];
  int16_t mnSt[3];
};

struct STMMVert
{
  uint8_t mV[3];
  uint8_t mnExtra;  // not drawn
};

struct STMMFrame
{
  SVec3 mScale;
  SVec3 mTranslate;
  char mszName[16];
  STMMVert* mpVerts;  // one per position, from the host allocator
};

// Position i of a frame: the stored bytes scaled and moved.
inline SVec3 MeshFramePosition(const STMMFrame& frame, int i)
{
  const uint8_t* v = frame.mpVerts[i].mV;
  return {float(v[0]) * frame.mScale.x + frame.mTranslate.x, float(v[1]) * frame.mScale.y + frame.mTranslate.y,
          float(v[2]) * frame.mScale.z + frame.mTranslate.z};
}

// A decoded position: what mesh and motion models build before copying to
// the render buffer.
struct SMTransVert
{
  SVec3 mPos;
  SVec3 mNormal;
  float mfPad;
  uint32_t mnExtra;
};
static_assert(sizeof(SMTransVert) == 32);

// The scratch every mesh fill decodes its frame into.
extern SMTransVert gMeshTransVerts[kMeshMaxVerts];

class CRModelMesh final : public TModelAlloc<CRModelMesh>
{
public:
  static constexpr const char* kAllocTag = "new CRModelMesh";
  ~CRModelMesh();

  void mfLoadModel() override;
  void mfOcclude() override;

  // The eight world corners of frame 0's box for `object`; true when the
  // box lies wholly outside the view.
  bool mfCullModel(SVec3 corners[8], const SRenderObject& object);
  // The level drawn at `distance` from the eye: one step down the chain per
  // r_MeshModelLodBias units.
  CRModelMesh* mfLodFor(float distance);
  // The effector the model's item is queued with.
  CEffector* mfItemEffector() const;

  TArray<float> mSt;  // s, t pairs
  TArray<STMMTri> mTris;
  TArray<STMMFrame> mFrames;
  // Per position of frame 0, the one drawn: the mean of its faces' normals,
  // so that lit layers and dynamic lights shade the model.
  TArray<SVec3> mNormals;
  int mnVerts;
  TArray<CEffector*> mSkins;
  CEffector* mpCurEffector;  // none: skin 0, else the default effector
  CREMeshModel* mpElement;
  CRModelMesh* mpNextLod;
  SVec3 mMins, mMaxs;
};

// Builds the chain of levels "<name>_<n>.tmm" behind a base level that has
// just loaded from `path`.
void MeshLoadLods(CRModelMesh& base, const char* path);
