// Creating and freeing the render buffer: one host block carved into aligned
// arrays and, with the vertex-array-range and fence extensions, F chunks of
// fast AGP memory that the driver reads while the next batch is filled.
#include <cstdlib>
#include <cstring>
#include <new>

#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/RenderRandom.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLFrame.h"
#include "RenderDll/Lumex_dll/GLLight.h"
#include "RenderDll/Lumex_dll/GLRB.h"
#include "RenderDll/Lumex_dll/GLShadows.h"
#include "RenderDll/Lumex_dll/GLVars.h"

namespace
{
// Smallest limits a buffer is made with: one quad.
constexpr int kMinVerts = 4;
constexpr int kMinTris = 2;

size_t AlignUp(size_t n)
{
  // Rounds up to the next multiple of the boundary by masking, which works only while kGLRBAlign
  // is a power of two: 24 gives 32, 32 stays 32 and 33 gives 64.
  return (n + kGLRBAlign - 1) & ~(kGLRBAlign - 1);
}

// Bytes of one array for the limits.
size_t ArrayBytes(int array, size_t verts, size_t tris)
{
  switch (array)
  {
  case eRBA_Positions:
  case eRBA_Normals:
    // Positions and normals get kRBSpareVerts entries beyond the limit, so the vertex slot
    // CheckSentinels reads, mnMaxVerts - 1, is not the end of the array.
    return (verts + kRBSpareVerts) * sizeof(TRBVec4);
  case eRBA_OutColors:
  case eRBA_ClientColors:
    return verts * sizeof(TRBColor);
  case eRBA_OutTex0:
  case eRBA_OutTex1:
  case eRBA_OutTex2:
  case eRBA_BaseTex:
  case eRBA_LmTex:
    return verts * sizeof(TRBVec2);
  case eRBA_Indices:
    // Three 32-bit indices per triangle: the minimum of 2 triangles takes 24 bytes, which
    // GLRBLayout then pads to 32.
    return tris * 3 * sizeof(uint32_t);
  case eRBA_FogFactors:
    return verts * sizeof(float);
  default:  // the bump pass's per-light vectors
    return (verts + kRBSpareVerts) * sizeof(TRBVec4);
  }
}

template <class T>
T* At(void* base, size_t offset)
{
  return reinterpret_cast<T*>(static_cast<uint8_t*>(base) + offset);
}

// The read arrays of a block or chunk that starts at `base`.
SGLRBReadArrays CarveRead(void* base, const SGLRBLayout& layout)
{
  // One set of offsets serves both the block and a chunk, because the read arrays come first in
  // the layout and a chunk is laid out like the start of the block.
  SGLRBReadArrays arrays;
  arrays.mpPositions = At<TRBVec4>(base, layout.mOffsets[eRBA_Positions]);
  arrays.mpOutColors = At<TRBColor>(base, layout.mOffsets[eRBA_OutColors]);
  for (int i = 0; i < 3; i++)
    arrays.mpOutTexCoords[i] = At<TRBVec2>(base, layout.mOffsets[eRBA_OutTex0 + i]);
  return arrays;
}

void CarveBlock(SGLRenderBuffer& glrb, const SGLRBLayout& layout)
{
  SRenderBuffer& rb = glrb.mRB;
  void* base = glrb.mpBlock;
  glrb.mSystem = CarveRead(base, layout);
  // The buffer starts on the system arrays, which matches the mnCurFence of -1 that mfRB_Init
  // sets.
  GLRBUseArrays(rb, glrb.mSystem);
  rb.mpIndices = At<uint32_t>(base, layout.mOffsets[eRBA_Indices]);
  rb.mpNormals = At<TRBVec4>(base, layout.mOffsets[eRBA_Normals]);
  rb.mpClientColors = At<TRBColor>(base, layout.mOffsets[eRBA_ClientColors]);
  rb.mpBaseTexCoords = At<TRBVec2>(base, layout.mOffsets[eRBA_BaseTex]);
  rb.mpLmTexCoords = At<TRBVec2>(base, layout.mOffsets[eRBA_LmTex]);
  rb.mpFogFactors = At<float>(base, layout.mOffsets[eRBA_FogFactors]);
  for (int i = 0; i < kRBBumpArrays; i++)
    rb.mpBumpVectors[i] = glrb.mbBump ? At<TRBVec4>(base, layout.mOffsets[eRBA_Bump0 + i]) : nullptr;
}

bool FastFunctionsBound()
{
  // All or nothing: a single missing entry point keeps the buffer in system memory, so later code
  // can call these functions whenever mnFences is above zero.
  return gGL.wglAllocateMemoryNV && gGL.wglFreeMemoryNV && gGL.glVertexArrayRangeNV && gGL.glGenFencesNV &&
         gGL.glSetFenceNV && gGL.glTestFenceNV && gGL.glFinishFenceNV && gGL.glDeleteFencesNV;
}

// Asks for F chunks, two fewer after each refusal while more than two are
// asked for; F is 0 when nothing was given.
void AllocateFast(SGLRenderBuffer& glrb, const SGLRBLayout& layout, int fences)
{
  const SRenderBuffer& rb = glrb.mRB;
  HostLog(eLogStartup, "\nInit render buffer for NVidia (%d verts, %d tris)...\n", rb.mnMaxVerts, rb.mnMaxTris);
  void* memory = nullptr;
  // Starting from 8, the requests are for 8, 6 and 4 chunks; at 2 the loop ends without asking.
  // The break skips the decrement, so fences still holds the number that was granted.
  for (; fences > 2 && !memory; fences -= 2)
  {
    const size_t size = layout.mnChunkSize * size_t(fences);
    HostLog(eLogStartup, "  Allocating %f kbytes of fast AGP memory for NVidia cards (%d fences)...",
            double(size) / 1000.0, fences);
    memory = gGL.wglAllocateMemoryNV(GLsizei(size), 0.0f, 0.0f, 0.5f);
    if (memory)
      break;
    HostLog(eLogStartup, "Failed\n");
  }
  if (!memory)
  {
    HostLog(eLogStartup, "Failed\n");
    glrb.mnFences = 0;
    return;
  }
  HostLog(eLogStartup, "Ok\n");
  const size_t size = layout.mnChunkSize * size_t(fences);
  // The range spans all the chunks, so moving from one to the next only changes array pointers. It
  // is left disabled here; GLRBChooseArrays enables it when the first simple effector takes a
  // chunk.
  gGL.glVertexArrayRangeNV(GLsizei(size), memory);
  gGL.glDisableClientState(GL_VERTEX_ARRAY_RANGE_NV);
  // CheckSentinels expects a zero in the last vertex slot of whichever arrays are current, so each
  // chunk has to start out cleared.
  memset(memory, 0, size);
  glrb.mpFast = memory;
  glrb.mnFences = fences;
  for (int i = 0; i < fences; i++)
    glrb.mChunks[i] = CarveRead(At<uint8_t>(memory, layout.mnChunkSize * size_t(i)), layout);
  // The fences are only named here. FinishArrays sets them, and GLRBChooseArrays tests none until
  // the counter has gone once round the chunks.
  gGL.glGenFencesNV(fences, glrb.mFences);
}

int ClampLimit(int value, int minimum)
{
  return value < minimum ? minimum : value;
}
}  // namespace

float gRBNoiseFloats[kRBNoiseSize];
int gRBNoiseInts[kRBNoiseSize];

// From the renderer's generator, so a fixed seed gives the same tables on
// every run-time library.
void GLRBBuildNoise()
{
  for (int i = 0; i < kRBNoiseSize; i++)
  {
    // Maps 0..kRenderRandMax onto -1..1. Each step draws the float first and the integer second,
    // so changing that order changes both tables for a given seed.
    gRBNoiseFloats[i] = float(RenderRand()) / float(kRenderRandMax) * 2.0f - 1.0f;
    gRBNoiseInts[i] = RenderRand() & 255;
  }
}

SGLRBLayout GLRBLayout(int maxVerts, int maxTris, bool bumpArrays)
{
  // Offsets start at zero and those of the bump arrays stay so when they are left out; CarveBlock
  // then stores null pointers instead of using them.
  SGLRBLayout layout{};
  const int count = bumpArrays ? eRBA_Count : eRBA_Bump0;
  size_t at = 0;
  for (int array = 0; array < eRBA_Count; array++)
  {
    if (array == count)
      break;
    // Offsets are relative to the start of the block, and each array begins where the padded end
    // of the one before it lies.
    layout.mOffsets[array] = at;
    at = AlignUp(at + ArrayBytes(array, size_t(maxVerts), size_t(maxTris)));
    // After the last read array, the running offset is the size of everything OpenGL reads,
    // padding included, so chunks can be placed back to back.
    if (array == kGLRBReadArrays - 1)
      layout.mnChunkSize = at;
  }
  layout.mnSize = at;
  return layout;
}

void GLRBUseArrays(SRenderBuffer& rb, const SGLRBReadArrays& arrays)
{
  // Only pointers change and nothing is copied, so the switch must come before a batch writes its
  // vertices. Indices, normals and the other arrays stay in the host block.
  rb.mpPositions = arrays.mpPositions;
  rb.mpOutColors = arrays.mpOutColors;
  for (int i = 0; i < 3; i++)
    rb.mpOutTexCoords[i] = arrays.mpOutTexCoords[i];
}

void CRender3DOpenGL::mfRB_Init()
{
  TGUARD("CRender3DOpenGL::mfRB_Init")
  mfRB_Free();
  // Value-initialised, so mpFast, mpBlock and the cached textures are null until something fills
  // them in.
  SGLRenderBuffer* glrb = new SGLRenderBuffer{};
  mpGLRB = glrb;
  mpRB = &glrb->mRB;
  SRenderBuffer& rb = glrb->mRB;
  // The limits are copied once and size every array, so a changed variable takes effect only at
  // the next mfRB_Init. A setting of 0 gives 4 vertices and 2 triangles.
  rb.mnMaxVerts = ClampLimit(CV_gl_RB_Verts.mnValue, kMinVerts);
  rb.mnMaxTris = ClampLimit(CV_gl_RB_Tris.mnValue, kMinTris);
  glrb->mnFenceCounter = 0;
  glrb->mnCurFence = -1;
  // Decided before the layout is computed, since it determines both the block size and whether
  // CarveBlock hands out bump pointers.
  glrb->mbBump = mGLC.mgl_Bump && mGLC.mnBumpType == 1;
  const SGLRBLayout layout = GLRBLayout(rb.mnMaxVerts, rb.mnMaxTris, glrb->mbBump);

  glrb->mnFences = FastFunctionsBound() ? gnGLRBFences : 0;
  if (glrb->mnFences > kGLRBMaxFences)
    glrb->mnFences = kGLRBMaxFences;
  if (glrb->mnFences)
    AllocateFast(*glrb, layout, glrb->mnFences);
  // Tested afresh rather than as an else, because AllocateFast sets the count to 0 when every
  // request is refused.
  if (!glrb->mnFences)
    HostLog(eLogStartup, "\nInit render buffer in system memory (%d verts, %d tris)...\n", rb.mnMaxVerts,
            rb.mnMaxTris);
  // Needed even with fast memory: the indices and normals live only here, and effectors that are
  // not simple write their output here too.
  glrb->mpBlock = HostAlloc(layout.mnSize, "malloc");
  if (!glrb->mpBlock)
    HostFatal("Can't allocate buffers for RB");
  // The sentinel slots checked in mfRB_End must be zero before the first batch.
  memset(glrb->mpBlock, 0, layout.mnSize);
  CarveBlock(*glrb, layout);

  // The vertex array is enabled once here, while the colour and coordinate arrays are switched
  // batch by batch in SetClientArrays.
  if (GLDriverBound())
    gGL.glEnableClientState(GL_VERTEX_ARRAY);
  GLShadowsCreate(this);
  GLLightsCreate(this);
  EvalInitTables();
  GLRBBuildNoise();
  mfClearItems();
  TUNGUARD
}

void CRender3DOpenGL::mfRB_Free()
{
  SGLRenderBuffer* glrb = mpGLRB;
  if (!glrb)
    return;
  if (glrb->mpFast && gGL.wglFreeMemoryNV)
    gGL.wglFreeMemoryNV(glrb->mpFast);
  if (glrb->mnFences && gGL.glDeleteFencesNV)
    gGL.glDeleteFencesNV(glrb->mnFences, glrb->mFences);
  HostFree(glrb->mpBlock);
  GLShadowsFree(this);
  GLLightsFree(this);
  // The copies share what their layers own; nothing of it is theirs to free.
  memset(static_cast<void*>(glrb->mRB.mLayerCopies), 0, sizeof glrb->mRB.mLayerCopies);
  delete glrb;
  // Both pointers led into the deleted buffer. mfRB_End, mfRB_Free and mfRBFastMemory test mpGLRB
  // for null, so they do nothing, or report 0, until the next mfRB_Init.
  mpGLRB = nullptr;
  mpRB = nullptr;
}

int CRender3DOpenGL::mfRBFastMemory()
{
  // Reports the chunks actually granted, not whether the extensions exist.
  return mpGLRB && mpGLRB->mnFences > 0;
}
