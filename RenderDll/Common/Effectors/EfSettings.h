// Settings an effector script writes for the whole renderer (sky and
// lightning; the last effector that names them wins), the map-compiler
// record of edit mode, and the index of script bodies.
#pragma once

#include <cstdint>

struct STexture;
class CEffector;

inline constexpr int kEfSkyLayers = 8;
inline constexpr int kEfSkySides = 6;  // rt, bk, lf, ft, up, dn

struct SEfSky
{
  STexture* mpBox[kEfSkySides];
  float mTessPoint[3];
  float mPointColor[kEfSkyLayers][4];
  float mCornerColor[kEfSkyLayers][4];
  float mSmoothCornerColor0[kEfSkyLayers][4];
  float mSmoothCornerColor1[kEfSkyLayers][4];
  float mBorderColor[4];
  float mfSmoothZone0;
  float mfSmoothZone1;
  int mnSmoothLayersMask;
  int mbGiven;  // a SkyBox was read in the effector being compiled
};

inline constexpr int kEfLightningMapSize = 64;

struct SEfLightning
{
  char mMap[kEfLightningMapSize];
  CEffector* mpEffector;  // set when a level loads
  float mfDistanceMin, mfDistanceMax;
  float mfDelayMin, mfDelayMax;
  float mfSndDelayMin, mfSndDelayMax;
  float mfSndVolumeMin, mfSndVolumeMax;
  int mnReserved;  // cleared when a Lightning stage is compiled
};

inline constexpr int kEfMapTextureSize = 64;
inline constexpr int kEfSunParmsSize = 128;

enum EEfMapInfoFlags : uint32_t
{
  eMI_NoLightmap = 0x200000,
  eMI_TransHole = 0x800000,
};

// What a TavroMap block gives the level compiler (edit mode only).
struct SEfMapInfo
{
  int mnLMRes;
  uint32_t mFlags;  // EEfMapInfoFlags
  char mMapTexture[kEfMapTextureSize];
  int mbNoSkyLight;
  float mfSurfLight;
  float mSurfColor[4];
  int mnSurfLStyle;
  char mSunParms[kEfSunParmsSize];
  int mbLFPerPixel;
  int mbLFNormalizedColor;
  float mfLFScale;
  int meLFFunc;  // 1 Modulate
  int meLFType;  // 1 Color, 2 Alpha, 3 AlphaColor
};

// Where an effector's body lies in the script files.
struct SEfScriptRef
{
  int mnName;    // index in the names table
  int mnFile;    // script file
  int mnOffset;  // of the body in the file text
  int mnLength;  // of the body
  SEfScriptRef* mpNext;  // next record of the same hash
};

inline constexpr int kMaxEffectorFiles = 128;

struct SEfScriptFile
{
  char* mpName;  // relative to the effectors directory
  char* mpText;  // whole file, NUL-terminated
  int mnSize;
};
