// The OpenGL render buffer: its one host block of arrays, the fast AGP
// chunks with their fences, and the draw routines a batch runs per layer.
// Files: GLRBCreate (layout, create, free), GLRBBatch (start, overflow,
// chunks), GLRBEnd (drawing a batch), GLRBDraw (draw routines), GLRBPrims
// (triangles by gl_Primitives), GLRBTexEnv (texture environments), GLRBDebug
// (overlays and debug lines).
#pragma once

#include <cstddef>
#include <cstdint>

#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "RenderDll/Lumex_dll/GLDefs.h"
#include "RenderDll/Lumex_dll/GLRender.h"

#ifndef GL_VERTEX_ARRAY_RANGE_NV
#define GL_VERTEX_ARRAY_RANGE_NV 0x851D
#endif

struct STexture;

// Fences of the fast chunks when the fence extension is in use.
inline constexpr int kGLRBMaxFences = 8;
// Every array starts on this boundary.
inline constexpr size_t kGLRBAlign = 32;
// The state word the outline and normals overlays draw with: lines, no depth test.
inline constexpr int kStateOverlay = kStateLines | kStateNoDepthTest;
// Effector flag: the colour and texture-coordinate arrays are pointed once
// for the whole batch.
inline constexpr uint32_t kEfArraysOnce = 0x400000;

// The arrays of the block, in block order. The first five are the ones
// OpenGL reads, and a fast chunk holds just those.
enum EGLRBArray
{
  eRBA_Positions,
  eRBA_OutColors,
  eRBA_OutTex0,
  eRBA_OutTex1,
  eRBA_OutTex2,
  eRBA_Indices,
  eRBA_Normals,
  eRBA_ClientColors,
  eRBA_BaseTex,
  eRBA_LmTex,
  eRBA_FogFactors,
  eRBA_LightIndices,
  eRBA_Bump0,
  eRBA_Count = eRBA_Bump0 + kRBBumpArrays,
};
inline constexpr int kGLRBReadArrays = eRBA_Indices;

// Byte offsets of every array and the size of the whole, from the limits.
struct SGLRBLayout
{
  size_t mOffsets[eRBA_Count];
  size_t mnSize;       // the block (with the bump arrays when asked for)
  size_t mnChunkSize;  // one fast chunk: the arrays OpenGL reads
};
SGLRBLayout GLRBLayout(int maxVerts, int maxTris, bool bumpArrays);

// The arrays OpenGL reads, in system memory or in one fast chunk.
struct SGLRBReadArrays
{
  TRBVec4* mpPositions;
  TRBColor* mpOutColors;
  TRBVec2* mpOutTexCoords[3];
};

struct SGLRenderBuffer
{
  SRenderBuffer mRB;
  void* mpBlock;              // the host block of every array
  SGLRBReadArrays mSystem;    // the read arrays of the block
  // Fast memory: F chunks in one AGP block, one fence each.
  void* mpFast;
  int mnFences;               // F: 0 without fast memory
  SGLRBReadArrays mChunks[kGLRBMaxFences];
  GLuint mFences[kGLRBMaxFences];
  uint64_t mnFenceCounter;    // fast batches so far; only grows
  int mnCurFence;             // the chunk of the running batch, -1 none
  bool mbBump;                // the bump arrays exist
  // The triangles a dynamic light's square touches, as indices.
  uint32_t* mpLightIndices;
  STexture* mpDynLightTex;    // the radial fall-off, found when first needed
  STexture* mpWhite;          // the white texture, found when first needed
  SLightMaterial* mpHWMaterial;  // the material given to the hardware lights
};

// Noise: random floats in -1..1 and random integers 0..255, built with the
// buffer.
inline constexpr int kRBNoiseSize = 1024;
extern float gRBNoiseFloats[kRBNoiseSize];
extern int gRBNoiseInts[kRBNoiseSize];
void GLRBBuildNoise();

// The renderer as the draw routines reach it.
CRender3DOpenGL* GLR();
SGLRenderBuffer& GLRB();

// Makes a set of read arrays the current ones of the buffer.
void GLRBUseArrays(SRenderBuffer& rb, const SGLRBReadArrays& arrays);
// Chooses the arrays of a new batch: the next fast chunk for a simple
// effector while fast memory is in use, else the system arrays.
void GLRBChooseArrays(CRender3DOpenGL* gl, SGLRenderBuffer& glrb, const CEffector* ef);

// The white texture (outlines, shadows, fog layers).
STexture* GLRBWhite();
// Binds the white texture on the current unit.
void GLRBBindWhite();

// --- Draw routines (GLRBDraw.cpp) ---
TfnDrawLayer GLRBDrawFunc(int kind);
// The batch's triangles as gl_Primitives asks.
void GLRBDrawTriangles(const SRenderBuffer& rb, bool twoUnits);
// Some of the batch's triangles (the passes that drop those they miss), the
// same way.
void GLRBDrawIndexed(const SRenderBuffer& rb, const uint32_t* indices, int count, bool twoUnits);
// The strip list, one draw per entry.
void GLRBDrawStrips(const int16_t* strips);
// The immediate strip path over the triangles: glArrayElement per vertex,
// or explicit colour, coordinates and position (both sets while two units
// are active).
void GLRBDrawImmediate(const SRenderBuffer& rb, const uint32_t* indices, int count, bool explicitVertex,
                       bool twoUnits);
// Sets the current unit's environment from a colour operation, through the
// cache.
void GLRBSetColorOp(CRender3DOpenGL* gl, int colorOp);
// Points the texture-coordinate array at a set, and the colour array.
void GLRBPointTexCoords(const SRenderBuffer& rb, int set);
void GLRBPointColors(const SRenderBuffer& rb);

// --- Lighting passes (GLDynLights.cpp) ---
// The fall-off texture of dynamic lights and of the detail fade.
STexture* GLRBDynLightTexture();

// --- Bump mapping (GLRenderBump.cpp, GLNormalMap.cpp) ---
// Per triangle of the batch, the light and half-angle vectors of `count`
// lights (object space) in each vertex's frame; a shared vertex keeps the
// last triangle's.
void GLBumpVectors(SRenderBuffer& rb, const SVec3* lights, int count, const SVec3& eye);
// The direction of texel (a, b) in -1..1 of cube-map face 0-5, and a face's
// texels as RGB bytes.
SVec3 GLCubeMapDirection(int face, float a, float b);
void GLCubeMapFace(int face, int size, uint8_t* out);

// --- Overlays (GLRBDebug.cpp) ---
void GLRBDrawOutline(CRender3DOpenGL* gl, const SRenderBuffer& rb);
void GLRBDrawNormals(CRender3DOpenGL* gl, const SRenderBuffer& rb);
