/*
 * Appends one quad, as four vertices and two triangles, at the render buffer's current counts.
 */
#include "RenderDll/Common/rendelements/REQuad.h"

#include "RenderDll/Common/Renderer/RenderBuffer.h"

void REWriteQuad(SRenderBuffer& rb, const SVec3 corners[4], const SVec3& normal, const uint8_t* color)
{
  static const float kTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  static const uint32_t kOrder[6] = {3, 0, 2, 2, 0, 1};
  const int base = rb.mnVerts;
  for (int i = 0; i < 4; i++)
  {
    float* position = rb.mpPositions[base + i];
    position[0] = corners[i].x, position[1] = corners[i].y, position[2] = corners[i].z, position[3] = 0.0f;
    // Normals are optional, while the position, colour and texture coordinate arrays must exist.
    if (rb.mpNormals)
    {
      float* n = rb.mpNormals[base + i];
      n[0] = normal.x, n[1] = normal.y, n[2] = normal.z, n[3] = 0.0f;
    }
    for (int c = 0; c < 4; c++)
      rb.mpClientColors[base + i][c] = color[c];
    rb.mpBaseTexCoords[base + i][0] = kTexCoords[i][0];
    rb.mpBaseTexCoords[base + i][1] = kTexCoords[i][1];
  }
  // Indices count from the start of the buffer: with 8 vertices already there, the six are 11, 8,
  // 10, 10, 8, 9.
  for (int k = 0; k < 6; k++)
    rb.mpIndices[rb.mnIndices + k] = (uint32_t)base + kOrder[k];
  rb.mnVerts += 4;
  rb.mnIndices += 6;
}
