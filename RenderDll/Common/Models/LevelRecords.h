// The in-memory level: what the loader makes of each member of a ".tlv"
// pack. Arrays of these live in CModelBsp.
#pragma once

#include <cstdint>

#include "TavroDll/Geometry/MathLib.h"

class CEffector;
class CREBase;
struct SPatchCollide;

// 13 words: the layout the world surface elements copy into the buffer.
struct SLevelVertex
{
  float mPos[3];
  float mST[2];
  float mLM[2];
  float mNormal[3];
  uint32_t mnDeform;  // 0, 1 grouped normal, 2 on an edge of another effector
  uint8_t mColor[4];
  uint32_t mnEdge;    // non-zero: deformation leaves the vertex in place
};
static_assert(sizeof(SLevelVertex) == 52);

struct SLevelModel
{
  SVec3 mMins;  // file mins - 1
  SVec3 mMaxs;  // file maxs + 1
  SVec3 mOrigin;
  float mfRadius;
  int mnFirstSurface;
  int mnSurfaces;
  int mnKept;
};

struct SLevelTexInfo
{
  float mVecs[2][4];  // s and t: vector and offset
  CEffector* mpEffector;
  int mnFlags;
  char* mpName;  // own allocation
};

struct SLevelLightStyle
{
  int mnA;
  int mnZero[3];
  int mnB, mnC, mnD, mnE;
  const uint8_t* mpData;  // into the style data
};

enum ELevelSurfType
{
  eLST_Planar = 1,
  eLST_Patch = 2,
  eLST_TriSoup = 3,
  eLST_WorldEffect = 4,
};

inline constexpr int kLevelSurfNoTexNormalise = 1;  // flag bit 0
inline constexpr int kLevelTexSky = 4;              // texinfo flag
inline constexpr int kLevelNoLightmap = -2;
inline constexpr uint32_t kLevelFogContents = 0x40000;

struct SLevelSurface
{
  int mnFlags;
  SLevelTexInfo* mpTexInfo;
  int mnFog;  // file value + 1, 0 none
  int mnLightmap;
  int mnLightStyle;
  SLevelLightStyle* mpLightStyle;
  SPlane* mpPlane;
  CEffector* mpEffector;
  CREBase* mpElement;
  int meType;  // ELevelSurfType
};

struct SLevelNode;

// What nodes and leaves share: contents -1 marks a node.
struct SLevelTreeItem
{
  int mnContents;
  int mnVisFrame;
  SVec3 mMins;
  SVec3 mMaxs;
  SLevelNode* mpParent;
};

struct SLevelLeaf : SLevelTreeItem
{
  int mnCluster;  // -1: outside the world
  int mnArea;
  SLevelSurface** mpFirstFace;
  int mnFaces;
  int16_t mnKept[2];
  int mnPatchCollides;
  SPatchCollide** mpPatchCollides;  // the patches' collision records (the patches own them); own allocation
};

struct SLevelNode : SLevelTreeItem
{
  SPlane* mpPlane;
  SLevelTreeItem* mpChildren[2];  // front, back
  int mnChildren[2];              // as the file gives them
};

struct SLevelBrush
{
  int mnTexInfo;
  int mnFirstSide;
  uint8_t mnSides;
  CEffector* mpEffector;  // fog brushes: the fog effector
};

struct SLevelBrushSide
{
  SPlane* mpPlane;
  SLevelTexInfo* mpTexInfo;
};

struct SLevelGridPoint
{
  uint8_t mAmbient[3];
  uint8_t mDirected[3];
  uint8_t mDir[2];
};
static_assert(sizeof(SLevelGridPoint) == 8);

// The start of the visibility member, converted in place: the cluster count,
// then per cluster the byte offsets of its visible set and second set. The
// offsets run on past the record, so they are reached through the member's
// words rather than as a fixed-size array.
struct SLevelVisHeader
{
  int32_t mnClusters;

  int32_t& mfOffset(int cluster, int set) { return reinterpret_cast<int32_t*>(this)[1 + 2 * cluster + set]; }
  int32_t mfOffset(int cluster, int set) const
  {
    return reinterpret_cast<const int32_t*>(this)[1 + 2 * cluster + set];
  }
};
