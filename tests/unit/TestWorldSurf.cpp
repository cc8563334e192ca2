// World faces and triangle soups as render elements, on the null back-end:
// cull tests, the fill by vertex layout, batching and overflow, animated
// frames, custom normals and the status lines.
#include <bit>
#include <memory>

#include "PipelineTest.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"
#include "tests/support/StatusLines.h"

namespace
{
constexpr float kUnset = -7.0f;

struct SSurfDeleter
{
  void operator()(CRELevelSurf* e) const { delete e; }
};
template <typename T>
using TSurf = std::unique_ptr<T, SSurfDeleter>;

// A fan of n vertices whose every field differs by vertex; extra indices
// repeat the fan's first triangle.
template <typename T>
TSurf<T> Surf(int verts, int indices = -1)
{
  TSurf<T> face(new T);
  for (int i = 0; i < verts; i++)
  {
    const float f = (float)i;
    const SLevelVertex v = {{f, 10 + f, 20 + f}, {0.5f + f, 1.5f + f}, {2.5f + f, 3.5f + f}, {0, 0.6f, 0.8f},
                            0, {1, 2, 3, 4}, uint32_t(i % 2)};
    face->mVerts.AddElem(v);
  }
  const int count = indices < 0 ? 3 * (verts - 2) : indices;
  for (int i = 0; i < count; i++)
  {
    const int tri = i / 3, corner = i % 3;
    const int fan = tri < verts - 2 ? tri : 0;
    face->mIndices.AddElem(corner == 0 ? 0 : fan + corner);
  }
  return face;
}

class CWorldSurf : public CPipelineTest
{
protected:
  void SetUp() override
  {
    CPipelineTest::SetUp();
    WorldSurfStatsClear();
  }

  SRenderBuffer& mfRB() { return *mpRender->mpRB; }

  void mfStart(CEffector& ef)
  {
    mpRender->mBatches.clear();
    mpRender->mfRB_Start(&ef, nullptr);
  }

  void mfClearArrays(int verts)
  {
    SRenderBuffer& rb = mfRB();
    for (int i = 0; i < verts; i++)
    {
      for (int c = 0; c < 4; c++)
        rb.mpPositions[i][c] = rb.mpNormals[i][c] = kUnset;
      for (int c = 0; c < 2; c++)
        rb.mpBaseTexCoords[i][c] = rb.mpLmTexCoords[i][c] = kUnset;
    }
  }
};

// Mode 0 culls a face the eye is more than 8 units behind, mode 1 one it is
// more than 8 units in front of, mode 2 nothing; each call is counted.
TEST_F(CWorldSurf, CullKeepsEightUnitsOfSlack)
{
  TSurf<CREFlatSurf> face = Surf<CREFlatSurf>(4);
  face->mPlane.mNormal = {0, 0, 1};
  face->mPlane.mfDist = 10;
  const struct
  {
    int mnMode;
    float mfEyeZ;
    int mnCulled;
  } cases[] = {{0, -10, 1}, {0, 5, 0}, {0, 15, 0}, {0, 30, 0}, {1, -10, 0}, {1, 5, 0},
               {1, 15, 0},  {1, 30, 1}, {2, -10, 0}, {2, 5, 0},  {2, 30, 0}, {0, 1.9f, 1}};
  int calls = 0, visible = 0;
  for (const auto& c : cases)
  {
    mpRender->mView.mEye = {100, -50, c.mfEyeZ};
    EXPECT_EQ(face->mfCullMode(c.mnMode), c.mnCulled) << c.mnMode << " at " << c.mfEyeZ;
    calls++;
    visible += !c.mnCulled;
    EXPECT_EQ(gWorldSurfStats.mnFlatCullTests, calls);
    EXPECT_EQ(gWorldSurfStats.mnFlatVisible, visible);
  }
  // The element's own test asks its effector.
  mOpaque.meCull = eCULL_Back;
  face->mpEffector = &mOpaque;
  mpRender->mView.mEye = {0, 0, 30};
  EXPECT_EQ(face->mfCullTest(nullptr), 1);
}

// Each layout writes exactly its fields; the fourth word of a position and
// the fields a layout leaves out keep what they held.
TEST_F(CWorldSurf, FillWritesTheFieldsOfItsLayout)
{
  TSurf<CREFlatSurf> face = Surf<CREFlatSurf>(4);
  for (int showNormals = 0; showNormals < 2; showNormals++)
    for (int layout = 0; layout < 8; layout++)
    {
      CVarScope show(CV_r_ShowNormals, (float)showNormals);
      const bool lm = layout & 1, edge = layout & 2, normals = (layout & 4) || showNormals;
      mOpaque.mnPassFlags = layout;
      mfStart(mOpaque);
      mfClearArrays(4);
      face->mfFillRB();
      const SRenderBuffer& rb = mfRB();
      ASSERT_EQ(rb.mnVerts, 4);
      for (int v = 0; v < 4; v++)
      {
        const SLevelVertex& in = face->mVerts[v];
        SCOPED_TRACE(testing::Message() << "layout " << layout << " show " << showNormals << " vertex " << v);
        EXPECT_EQ(rb.mpPositions[v][0], in.mPos[0]);
        EXPECT_EQ(rb.mpPositions[v][2], in.mPos[2]);
        EXPECT_EQ(rb.mpBaseTexCoords[v][1], in.mST[1]);
        EXPECT_EQ(rb.mpLmTexCoords[v][1], lm ? in.mLM[1] : kUnset);
        EXPECT_EQ(std::bit_cast<uint32_t>(rb.mpPositions[v][3]),
                  edge ? in.mnEdge : std::bit_cast<uint32_t>(kUnset));
        EXPECT_EQ(rb.mpNormals[v][1], normals ? in.mNormal[1] : kUnset);
      }
    }
}

// A second face's indices start after the first face's vertices; an
// effector with a custom normal gives it to every vertex written.
TEST_F(CWorldSurf, FacesShareABatch)
{
  TSurf<CREFlatSurf> quad = Surf<CREFlatSurf>(4), tri = Surf<CREFlatSurf>(3);
  mOpaque.mnPassFlags = 4;
  mOpaque.meNormal = eNRM_Custom;
  mOpaque.mNormal[0] = 0.25f;
  mfStart(mOpaque);
  quad->mfFillRB();
  tri->mfFillRB();
  const SRenderBuffer& rb = mfRB();
  ASSERT_EQ(rb.mnVerts, 7);
  ASSERT_EQ(rb.mnIndices, 9);
  const std::vector<uint32_t> indices(rb.mpIndices, rb.mpIndices + 9);
  EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
  for (int v = 0; v < 7; v++)
    EXPECT_EQ(rb.mpNormals[v][0], 0.25f) << v;
  EXPECT_EQ(gWorldSurfStats.mnFlatVerts, 7);
  EXPECT_EQ(gWorldSurfStats.mnFlatIndices, 9);
}

// A face that does not fit draws the batch and starts it again with the
// same effector; the room asked for is the larger of the vertex count's
// triangles and the indices really appended.
TEST_F(CWorldSurf, OverflowDrawsTheBatchAndStartsAgain)
{
  mpRender->mfSetRBLimits(10, 5);
  TSurf<CREFlatSurf> quad = Surf<CREFlatSurf>(4);
  mfStart(mOpaque);
  quad->mfFillRB();
  quad->mfFillRB();
  EXPECT_EQ(mpRender->mBatches.size(), 1u);
  quad->mfFillRB();  // 8 + 4 vertices do not fit in 10
  ASSERT_EQ(mpRender->mBatches.size(), 2u);
  EXPECT_EQ(mpRender->mBatches[0].mnVerts, 8);
  EXPECT_EQ(mpRender->mBatches[1].mpEffector, &mOpaque);
  EXPECT_EQ(mfRB().mnVerts, 4);
  EXPECT_EQ(mfRB().mpIndices[0], 0u) << "indices start again from the new batch";

  // 4 vertices allow 2 triangles, but 9 indices are appended: with 6 in the
  // batch they would reach the last slot, so the batch is drawn first.
  TSurf<CRETriSurf> soup = Surf<CRETriSurf>(4, 9);
  soup->mfFillRB();
  EXPECT_EQ(mpRender->mBatches.size(), 3u);
  EXPECT_EQ(mfRB().mnIndices, 9);
  EXPECT_EQ(gWorldSurfStats.mnSoupFills, 1);
  EXPECT_EQ(gWorldSurfStats.mnSoupIndices, 9);
}

TEST_F(CWorldSurf, AFaceLargerThanTheBufferIsFatal)
{
  mpRender->mfSetRBLimits(10, 8);
  const struct
  {
    int mnVerts, mnIndices;
    const char* mszMessage;
  } cases[] = {{10, -1, "CRender3D::mfRB_CheckOverflow: verts > MAX (10 > 10)"},
               {4, 24, "CRender3D::mfRB_CheckOverflow: indices > MAX (24 > 24)"}};
  for (const auto& c : cases)
  {
    TSurf<CREFlatSurf> face = Surf<CREFlatSurf>(c.mnVerts, c.mnIndices);
    mfStart(mOpaque);
    EXPECT_THROW(face->mfFillRB(), CHostError);
    EXPECT_EQ(mHost.mLog.mfLastFatal().rfind(c.mszMessage, 0), 0u) << mHost.mLog.mfLastFatal();
  }
}

// The first element of a batch shows each animated slot's frame for the
// frame time; later elements of the batch leave them; a slot without frames
// is left alone and a slot with nothing ends its layer.
TEST_F(CWorldSurf, FirstFillOfABatchAdvancesAnimatedSlots)
{
  STexture frames[3]{};
  frames[0].mpNextFrame = &frames[1];
  frames[1].mpNextFrame = &frames[2];
  auto animate = [&](SEfTexSlot& slot, int count) {
    slot.mpFirstFrame = slot.mpTexture = &frames[0];
    slot.mnFrames = count;
    slot.mfFrameTime = 0.5f;
  };
  SEfLayer& layer = *mOpaque.mLayers.AddElem(SEfLayer{});
  animate(layer.mSlots[0], 3);
  animate(layer.mSlots[2], 3);  // after an empty slot: not reached
  animate(mOpaque.mLayers.AddElem(SEfLayer{})->mSlots[0], 0);

  TSurf<CREFlatSurf> face = Surf<CREFlatSurf>(3);
  mpRender->mfFrameTime = 1.2f;  // frame 2
  mfStart(mOpaque);
  face->mfFillRB();
  EXPECT_EQ(mOpaque.mLayers[0].mSlots[0].mpTexture, &frames[2]);
  EXPECT_EQ(mOpaque.mLayers[0].mSlots[2].mpTexture, &frames[0]) << "after an empty slot";
  EXPECT_EQ(mOpaque.mLayers[1].mSlots[0].mpTexture, &frames[0]) << "no frame count";
  mpRender->mfFrameTime = 1.6f;  // frame 0 of the next round
  face->mfFillRB();
  EXPECT_EQ(mOpaque.mLayers[0].mSlots[0].mpTexture, &frames[2]) << "not the batch's first element";
  mfStart(mOpaque);
  face->mfFillRB();
  EXPECT_EQ(mOpaque.mLayers[0].mSlots[0].mpTexture, &frames[0]);
}

// Sphere outside: culled without the box; crossing: the box decides.
TEST_F(CWorldSurf, SoupCullTestsSphereThenBox)
{
  mView.mnFlags = 0;
  mpRender->mfBuildView(mView);  // at the origin looking down +x
  TSurf<CRETriSurf> soup = Surf<CRETriSurf>(3);
  const struct
  {
    SVec3 mCentre;
    float mfRadius;
    SVec3 mMins, mMaxs;
    int mnCulled;
  } cases[] = {
      {{100, 0, 0}, 10, {1000, 1000, 1000}, {1001, 1001, 1001}, 0},   // inside: the box is not asked
      {{-100, 0, 0}, 10, {90, -5, -5}, {110, 5, 5}, 1},                // outside: neither is it
      {{0, 0, 0}, 50, {-50, -50, -50}, {50, 50, 50}, 0},               // crossing, box reaches in
      {{-20, 0, 0}, 30, {-50, -5, -5}, {-10, 5, 5}, 1},                // crossing, box behind
  };
  int calls = 0;
  for (const auto& c : cases)
  {
    soup->mCentre = c.mCentre;
    soup->mfRadius = c.mfRadius;
    soup->mMins = c.mMins;
    soup->mMaxs = c.mMaxs;
    EXPECT_EQ(soup->mfCullTest(nullptr), c.mnCulled) << calls;
    EXPECT_EQ(gWorldSurfStats.mnSoupCullTests, ++calls);
  }
}

// The counters of a frame, printed in the pages' order; the next frame's
// start clears them.
TEST_F(CWorldSurf, StatusLinesOfBothKinds)
{
  TSurf<CREFlatSurf> face = Surf<CREFlatSurf>(4);
  TSurf<CRETriSurf> soup = Surf<CRETriSurf>(3);
  mpRender->mView.mEye = {0, 0, 100};
  face->mPlane.mNormal = {0, 0, 1};
  face->mPlane.mfDist = 0;
  face->mfCullMode(0);
  face->mfCullMode(1);
  mfStart(mOpaque);
  face->mfFillRB();
  soup->mfFillRB();
  soup->mfFillRB();
  std::vector<std::string> lines = StatusLinesOf(FlatSurfStatusLines);
  for (const std::string& line : StatusLinesOf(TriSurfStatusLines))
    lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"Num Indices: 6\n", "Num Verts: 4\n", "Num Rend. Details: 0\n",
                                             "Num Calc. Details: 0\n", "Num Rend Polys: 1\n",
                                             "Num BSP Occluded Polys: 2\n", "\nPolys status info:\n",
                                             "Num Indices: 6\n", "Num Verts: 6\n", "Num Rend. Meshs: 2\n",
                                             "Num Occlude Meshs: 0\n", "\nTriMeshs status info:\n"}));
  mpRender->mfStartRenderFrame();
  EXPECT_EQ(StatusLinesOf(TriSurfStatusLines)[2], "Num Rend. Meshs: 0\n");
}
}  // namespace
