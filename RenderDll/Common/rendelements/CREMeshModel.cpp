// Filling a mesh model: frame 0 decoded into the shared scratch, then every
// render vertex copied with its texture coordinates, and the indices moved
// past what the batch already holds.
#include "RenderDll/Common/rendelements/CREMeshModel.h"

#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"

SMeshStats gMeshStats;

namespace
{
void DecodeFrame(const CRModelMesh& mesh, const STMMFrame& frame)
{
  for (int i = 0; i < mesh.mnVerts; i++)
  {
    SMTransVert& out = gMeshTransVerts[i];
    out.mPos = MeshFramePosition(frame, i);
    out.mNormal = mesh.mNormals[i];
    // Mesh vertices carry no edge mark.
    out.mnExtra = 0;
  }
}
}  // namespace

void FillModelVerts(const TArray<SMeshRenderVert>& verts, const TArray<uint32_t>& indices, const SMTransVert* positions,
                    const float* st)
{
  gRenderer->mfRB_CheckOverflow(verts.Num(), indices.Num() / 3);
  SRenderBuffer& rb = *gRenderer->mpRB;
  const int base = rb.mnVerts;
  for (int j = 0; j < verts.Num(); j++)
  {
    const SMTransVert& v = positions[verts[j].mnVert];
    float* position = rb.mpPositions[base + j];
    position[0] = v.mPos.x, position[1] = v.mPos.y, position[2] = v.mPos.z;
    // The edge mark an effector that keeps edges reads.
    position[3] = float(v.mnExtra);
    if (rb.mpNormals)
    {
      float* n = rb.mpNormals[base + j];
      n[0] = v.mNormal.x, n[1] = v.mNormal.y, n[2] = v.mNormal.z, n[3] = 0.0f;
    }
    const int pair = verts[j].mnSt;
    rb.mpBaseTexCoords[base + j][0] = pair >= 0 ? st[2 * pair] : 0.0f;
    rb.mpBaseTexCoords[base + j][1] = pair >= 0 ? st[2 * pair + 1] : 0.0f;
  }
  for (int i = 0; i < indices.Num(); i++)
    rb.mpIndices[rb.mnIndices + i] = indices[i] + uint32_t(base);
  if (base == 0)
    EvalAdvanceSequences(rb.mpEffector, gRenderer->mpCurObject, gRenderer->mfFrameTime);
  rb.mnVerts += verts.Num();
  rb.mnIndices += indices.Num();
  gMeshStats.mnVerts += verts.Num();
  gMeshStats.mnIndices += indices.Num();
}

void CREMeshModel::mfFillRB()
{
  if (!gRenderer || !gRenderer->mpRB || !mpModel || !mpModel->mFrames.Num())
    return;
  DecodeFrame(*mpModel, mpModel->mFrames[0]);
  FillModelVerts(mVerts, mIndices, gMeshTransVerts, mpModel->mSt.mpData);
}
