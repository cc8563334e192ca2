// Filling the render buffer from a world face or a triangle soup: indices
// offset by the vertices already in the batch, vertices copied by the
// layout the running effector's pass flags ask for, one loop per layout.
#include <cstring>

#include "RenderDll/Common/Effectors/Effector.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Renderer/RenderBuffer.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"

namespace
{
template <int Layout>
void CopyVerts(const SLevelVertex* in, int count, SRenderBuffer& rb)
{
  const int base = rb.mnVerts;
  for (int i = 0; i < count; i++)
    RBWriteVertex<Layout>(in[i], base + i, rb);
}

using TfnCopyVerts = void (*)(const SLevelVertex*, int, SRenderBuffer&);
constexpr TfnCopyVerts kCopyVerts[8] = {CopyVerts<0>, CopyVerts<1>, CopyVerts<2>, CopyVerts<3>,
                                        CopyVerts<4>, CopyVerts<5>, CopyVerts<6>, CopyVerts<7>};

}  // namespace

int RBVertexLayout(const CEffector& ef)
{
  int layout = ef.mnPassFlags & 7;
  if (CV_r_ShowNormals.mnValue && layout < kRBLayoutNormals)
    layout += kRBLayoutNormals;
  return layout;
}

int CRELevelSurf::mfTrisNeeded() const
{
  const int byVerts = mVerts.Num() - 2;
  const int byIndices = (mIndices.Num() + 2) / 3;
  return byVerts > byIndices ? byVerts : byIndices;
}

int CRELevelSurf::mfCopyToBuffer()
{
  SRenderBuffer& rb = *gRenderer->mpRB;
  CEffector& ef = *rb.mpEffector;
  const int n = mVerts.Num(), m = mIndices.Num();
  const int base = rb.mnVerts;
  uint32_t* indices = rb.mpIndices + rb.mnIndices;
  for (int i = 0; i < m; i++)
    indices[i] = uint32_t(mIndices[i] + base);
  rb.mnIndices += m;
  if (n)
    kCopyVerts[RBVertexLayout(ef)](&mVerts[0], n, rb);
  // The first element of a batch picks the frames of its animated slots.
  if (!base)
    ef.mfAdvanceFrames(gRenderer->mfFrameTime);
  if (ef.meNormal == eNRM_Custom)
    for (int i = base; i < base + n; i++)
      memcpy(rb.mpNormals[i], ef.mNormal, sizeof ef.mNormal);
  rb.mnVerts += n;
  return n;
}

// The face's lights join the batch after the overflow check, so a batch
// started again by it still draws them.
void CREFlatSurf::mfFillRB()
{
  gWorldSurfStats.mnFlatVerts += mVerts.Num();
  gWorldSurfStats.mnFlatIndices += mIndices.Num();
  gRenderer->mfRB_CheckOverflow(mVerts.Num(), mfTrisNeeded());
  if (mnLitFrame == gRenderer->mPipe.mnRenderFrame)
    gRenderer->mpRB->mnLightMask |= mnLitMask;
  mfCopyToBuffer();
}

// Soups are queued without dynamic lights.
void CRETriSurf::mfFillRB()
{
  gWorldSurfStats.mnSoupFills++;
  gWorldSurfStats.mnSoupVerts += mVerts.Num();
  gWorldSurfStats.mnSoupIndices += mIndices.Num();
  gRenderer->mfRB_CheckOverflow(mVerts.Num(), mfTrisNeeded());
  mfCopyToBuffer();
}
