// The render buffer: one batch of vertices and triangles drawn with one
// effector. Render elements append to it (positions, normals, client colours,
// texture coordinates, indices); the back-end evaluates the effector's layers
// into the output arrays and draws each layer from them.
#pragma once

#include <cstdint>
#include <cstring>

#include "RenderDll/Common/Effectors/EfLayer.h"

class CEffector;
class CREBase;
struct SLevelFog;

// Layer copies of a fogged batch (the effector's layers plus fog layers).
inline constexpr int kRBLayerCopies = 32;
// Per-light vector arrays of the type-1 bump pass: the light vectors of
// kRBBumpLights lights, then their half-angle vectors.
inline constexpr int kRBBumpLights = 4;
inline constexpr int kRBBumpArrays = 2 * kRBBumpLights;
// Spare entries after the last position and normal.
inline constexpr int kRBSpareVerts = 2;

// Frame textures one batch of an animated sequence may show.
inline constexpr int kRBSeqRuns = 32;

struct STexture;

// A run of a sequence batch: the triangles drawn with one frame texture.
struct SRBSeqRun
{
  STexture* mpTexture;
  int mnFirstIndex;
  int mnIndices;
};

using TRBVec4 = float[4];
using TRBVec2 = float[2];
using TRBColor = uint8_t[4];

struct SRenderBuffer
{
  CEffector* mpEffector;  // effector of the running batch
  int mnPasses;           // layers to draw (the effector's, plus fog layers)
  uint64_t mnLightMask;   // the view's dynamic lights touching the batch (bit i: light i)
  uint32_t* mpIndices;    // 3 per triangle, capacity mnMaxTris * 3
  int mnIndices;
  int mnVerts;
  SLevelFog* mpFog;       // fog volume of the batch or null
  int mnFog;              // its index in the level's fog list, 0 when none
  SEfLayer* mpLayers;     // the effector's own layers or mLayerCopies
  CREBase* mpDirect;      // an element that draws the batch itself, or null
  int16_t* mpStrips;      // strip list (count, indices...; 0 ends), or null
  int mbFogDone;          // a blended layer has taken the fog into its colours

  int mnMaxVerts;
  int mnMaxTris;

  // Producer side (always in system memory). The fourth word of a position
  // is the edge mark; the fourth value of a normal is not read (the shadow
  // pass keeps extruded positions there).
  TRBVec4* mpPositions;   // mnMaxVerts + 2 entries
  TRBVec4* mpNormals;     // mnMaxVerts + 2 entries
  TRBColor* mpClientColors;
  TRBVec2* mpBaseTexCoords;
  TRBVec2* mpLmTexCoords;
  float* mpFogFactors;
  // What OpenGL reads (these five may point into a fast chunk).
  TRBColor* mpOutColors;
  TRBVec2* mpOutTexCoords[3];
  // Per-light vectors of the bump pass (type-1 bump only, else null).
  TRBVec4* mpBumpVectors[kRBBumpArrays];

  SEfLayer mLayerCopies[kRBLayerCopies];
  // Runs of an animated sequence batch, per layer of the effector (layer
  // state eES_ClientSequence): emptied when a batch starts, filled by the
  // element.
  SRBSeqRun mSeqRuns[kRBLayerCopies][kRBSeqRuns];
  int mnSeqRuns[kRBLayerCopies];
};

// Producer-side layout bits of an effector's pass flags (0-7).
inline constexpr int kRBLayoutLmCoords = 1;
inline constexpr int kRBLayoutEdgeMark = 2;
inline constexpr int kRBLayoutNormals = 4;

// Writes vertex `v` (position, st, lightmap st, normal; an edge mark where
// the vertex has one, else 0) at `at` in the fields layout `Layout` asks for.
template <int Layout, typename TVert>
inline void RBWriteVertex(const TVert& v, int at, SRenderBuffer& rb)
{
  float* pos = rb.mpPositions[at];
  pos[0] = v.mPos[0];
  pos[1] = v.mPos[1];
  pos[2] = v.mPos[2];
  rb.mpBaseTexCoords[at][0] = v.mST[0];
  rb.mpBaseTexCoords[at][1] = v.mST[1];
  if constexpr ((Layout & kRBLayoutLmCoords) != 0)
  {
    rb.mpLmTexCoords[at][0] = v.mLM[0];
    rb.mpLmTexCoords[at][1] = v.mLM[1];
  }
  if constexpr ((Layout & kRBLayoutEdgeMark) != 0)
  {
    if constexpr (requires { v.mnEdge; })
      memcpy(&pos[3], &v.mnEdge, sizeof v.mnEdge);
    else
      pos[3] = 0;
  }
  if constexpr ((Layout & kRBLayoutNormals) != 0)
  {
    float* normal = rb.mpNormals[at];
    normal[0] = v.mNormal[0];
    normal[1] = v.mNormal[1];
    normal[2] = v.mNormal[2];
  }
}
