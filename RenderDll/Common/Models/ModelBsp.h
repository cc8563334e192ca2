// The level model: a ".tlv" pack read into the in-memory world, and the
// visibility queries the frame pipeline asks it.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Models/LevelRecords.h"
#include "RenderDll/Common/Models/ModelKinds.h"
#include "RenderDll/Common/Renderer/LevelFog.h"
#include "Shared/TArray.h"

struct STexture;

inline constexpr int kLevelVersion = 50;
inline constexpr int kLightmapPage = 128;
inline constexpr int kLightmapPageBytes = kLightmapPage * kLightmapPage * 3;
inline constexpr int kLightmapBlockBytes = kLightmapPage * kLightmapPage * 4;
// A visibility row; the spare bytes take a run that passes the row's end.
inline constexpr int kVisRowBytes = 32000;
inline constexpr int kVisRowSpare = 255;
inline constexpr int kMaxClusters = kVisRowBytes * 8;

class CModelBsp final : public TModelAlloc<CModelBsp>
{
public:
  static constexpr const char* kAllocTag = "new CModelBsp";
  ~CModelBsp() noexcept(false);

  void mfLoadModel() override;
  int mfDecompressVis(const uint8_t* in, uint8_t* out) override;
  SLevelLeaf* mfPointInLeaf(const float* point) override;
  uint8_t* mfClusterPVS(int cluster) override;
  uint8_t* mfClusterPHS(int cluster) override;

  void mfPostLoad();
  void mfBuildLightmaps();
  void mfPrepareWorld();
  void mfCalcNormals();
  // The effectors stop taking this level's lightmap textures.
  void mfReleaseLightmaps();
  // Writes `frame` into every leaf of a cluster set in `row` (and of an area
  // set in `areaMask`, when given) and up its parents to the first already
  // marked; without visibility data marks the whole tree.
  void mfMarkLeaves(const uint8_t* row, const uint8_t* areaMask, int frame);

  TArray<SLevelModel> mSubModels;
  TArray<SPlane> mPlanes;
  TArray<SLevelLeaf> mLeaves;
  TArray<SLevelNode> mNodes;
  TArray<SLevelTexInfo> mTexInfos;
  TArray<SLevelSurface> mSurfaces;
  TArray<SLevelSurface*> mLeafFaces;
  TArray<int> mLeafBrushes;
  TArray<SLevelBrush> mBrushes;
  TArray<SLevelBrushSide> mBrushSides;
  TArray<SLevelFog> mFogs;  // index 0 unused
  TArray<SLevelLightStyle> mLightStyles;
  TArray<uint8_t> mLightStyleData;
  TArray<SLevelGridPoint> mLightGrid;
  TArray<uint64_t> mAreas;
  TArray<int32_t> mAreaMatrix;

  int mnLightmaps;
  uint8_t* mpLightmaps;  // RGBA, kLightmapBlockBytes per lightmap
  TArray<STexture*> mLightmapTextures;
  uint8_t* mpVisData;
  int mnVisBytes;
  SLevelVisHeader* mpVis;
  int mnClusters;
  int mnAreas;
  SVec3 mGridSize;
  SVec3 mGridInverse;
  SVec3 mGridOrigin;
  int mGridBounds[3];
  char* mpObjects;  // the entity text, NUL-terminated
  int mnObjects;
  int mnEffectorsCreated;
  CEffector* mpSkyEffector;
};

// The level whose header was accepted last, until it is destroyed.
extern CModelBsp* gpCurWorld;
