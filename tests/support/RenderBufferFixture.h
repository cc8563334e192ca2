// Arrays for a render buffer of n vertices, owned by the test or benchmark
// and wired into an SRenderBuffer.
#pragma once

#include <vector>

#include "RenderDll/Common/Renderer/RenderBuffer.h"

struct SRenderBufferArrays
{
  std::vector<TRBVec4> mPositions, mNormals;
  std::vector<TRBVec2> mBase, mLm, mOut[3];
  std::vector<TRBColor> mClient, mColors;
  std::vector<float> mFog;

  explicit SRenderBufferArrays(int n)
      : mPositions(n + kRBSpareVerts), mNormals(n + kRBSpareVerts), mBase(n), mLm(n),
        mOut{std::vector<TRBVec2>(n), std::vector<TRBVec2>(n), std::vector<TRBVec2>(n)}, mClient(n), mColors(n),
        mFog(n)
  {
  }

  void mfAttach(SRenderBuffer& rb)
  {
    rb.mnMaxVerts = (int)mBase.size();
    rb.mpPositions = mPositions.data();
    rb.mpNormals = mNormals.data();
    rb.mpBaseTexCoords = mBase.data();
    rb.mpLmTexCoords = mLm.data();
    rb.mpClientColors = mClient.data();
    rb.mpOutColors = mColors.data();
    rb.mpFogFactors = mFog.data();
    for (int s = 0; s < 3; s++)
      rb.mpOutTexCoords[s] = mOut[s].data();
  }
};
