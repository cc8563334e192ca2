// Stencil shadows: the volume of a caster's batch counted into the stencil
// buffer, the darkening of what it marked, and the test that switches them
// off on displays whose stencil buffer is not in hardware.
#pragma once

#include <cstdint>

// Vertices and indices of a caster the edge table covers.
inline constexpr int kShadowMaxVerts = 1024;
inline constexpr int kShadowMaxIndices = 6144;
// Directed edges one vertex keeps.
inline constexpr int kShadowEdgesPerVert = 32;
// Stencil bits the shadows need.
inline constexpr int kShadowMinStencilBits = 4;

struct SShadowEdge
{
  uint16_t mnOther;
  uint16_t mbLit;
};

enum EStencilVerdict
{
  eStencilUnknown,
  eStencilHardware,
  eStencilSoftware,
};

struct SGLShadowState
{
  SShadowEdge mEdges[kShadowMaxVerts][kShadowEdgesPerVert];
  uint8_t mnEdges[kShadowMaxVerts];
  // The hardware test: requested, then timed by the next volume.
  bool mbTestPending;
  bool mbTestTimed;
  double mdTestTime;  // seconds, when the timed volume stopped
  int meVerdict;      // EStencilVerdict
  int mnQuads;        // silhouette quads of the volume being drawn
};

// A test volume stops after this many quads; a frame begin this long after
// it means the stencil buffer is in software.
inline constexpr int kShadowTestQuads = 2;
inline constexpr double kShadowTestSeconds = 0.4;

class CRender3DOpenGL;
// The shadow state lives with the render buffer (open to close).
void GLShadowsCreate(CRender3DOpenGL* gl);
void GLShadowsFree(CRender3DOpenGL* gl);
