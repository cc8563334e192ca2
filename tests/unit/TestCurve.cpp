// Curved patches: the tessellator's grid (refusals, flat lines, the chord
// test, errors that follow their columns, seam normals) and the curve
// element on the null back-end (level of detail, strips within the buffer,
// culling, lights, copies, status lines).
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PipelineTest.h"
#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Common/rendelements/CRECurve.h"

namespace
{
struct SCurveDeleter
{
  void operator()(CRECurve* e) const { delete e; }
};
using TCurve = std::unique_ptr<CRECurve, SCurveDeleter>;

// A control grid on the x-y plane, 64 units apart, lifted by `lift(c, r)`;
// s, t follow the columns and rows, lightmap s, t are a tenth of them.
template <typename F>
std::vector<SCurveVert> Grid(int width, int height, F lift)
{
  std::vector<SCurveVert> points;
  for (int r = 0; r < height; r++)
    for (int c = 0; c < width; c++)
    {
      const float s = float(c), t = float(r);
      points.push_back({{64 * s, 64 * t, lift(c, r)}, {s, t}, {s / 10, t / 10}, {0, 0, 1}});
    }
  return points;
}

std::vector<SCurveVert> Flat(int width, int height)
{
  return Grid(width, height, [](int, int) { return 0.0f; });
}

// The middle column raised so the curve point of every row lies `bulge`
// units from its chord (the middle control point is twice as high).
std::vector<SCurveVert> Bulge(float bulge)
{
  return Grid(3, 3, [bulge](int c, int) { return c == 1 ? 4 * bulge / 2 : 0.0f; });
}

TCurve Tess(const std::vector<SCurveVert>& points, int width, int height)
{
  return TCurve(CTess::mfTessCurve(width, height, points.data()));
}

SVec3 Pos(const SCurveVert& v)
{
  return {v.mPos[0], v.mPos[1], v.mPos[2]};
}

SVec3 Normal(const SCurveVert& v)
{
  return {v.mNormal[0], v.mNormal[1], v.mNormal[2]};
}

class CCurve : public CPipelineTest
{
protected:
  void SetUp() override
  {
    CPipelineTest::SetUp();
    CurveStatsClear();
    mVars.emplace_back(CV_r_CurveSubdivisions, 4.0f);
    mVars.emplace_back(CV_r_CurveLodBias, 150.0f);
  }

  // A view from `eye` down +x (left +y, up +z).
  void mfLook(float x, float y, float z)
  {
    mView.mEye[0] = x, mView.mEye[1] = y, mView.mEye[2] = z;
    mpRender->mfBuildView(mView);
    mpRender->mpCurObject = nullptr;
  }

  void mfStart(CEffector& ef)
  {
    mpRender->mBatches.clear();
    mpRender->mfRB_Start(&ef, nullptr);
  }

  SRenderBuffer& mfRB() { return *mpRender->mpRB; }
};

// Grids the tessellator cannot take give no element and say why.
TEST_F(CCurve, RefusedGridsGiveNoElement)
{
  const float nan = std::nanf("");
  const struct
  {
    int mnWidth, mnHeight;
    float mfBad;  // written into one control position when not 0
    const char* mszMessage;
  } cases[] = {{4, 3, 0, "Error patch matrix (4 x 3)"},   {3, 1, 0, "Error patch matrix (3 x 1)"},
               {3, 6, 0, "Error patch matrix (3 x 6)"},   {131, 3, 0, "Error patch matrix (131 x 3)"},
               {3, 3, nan, "Error patch points (3 x 3)"}, {5, 3, 1e30f, "Error patch points (5 x 3)"},
               {3, 3, -2e5f, "Error patch points (3 x 3)"}};
  for (const auto& c : cases)
  {
    mHost.mLog.mfClear();
    std::vector<SCurveVert> points = Flat(c.mnWidth, c.mnHeight);
    if (c.mfBad != 0)
      points[4].mPos[1] = c.mfBad;
    EXPECT_EQ(Tess(points, c.mnWidth, c.mnHeight), nullptr) << c.mszMessage;
    EXPECT_TRUE(mHost.mLog.mfContains(c.mszMessage, eLogWarning)) << c.mszMessage;
  }
}

// A flat patch keeps only its corners: one quad of two triangles however
// near the eye is, with the box and spheres of its corners.
TEST_F(CCurve, FlatPatchBecomesOneQuad)
{
  TCurve curve = Tess(Flat(3, 3), 3, 3);
  ASSERT_NE(curve, nullptr);
  ASSERT_EQ(curve->mnWidth, 2);
  ASSERT_EQ(curve->mnHeight, 2);
  EXPECT_EQ(Pos(curve->mpVerts[3]), (SVec3{128, 128, 0}));
  EXPECT_EQ(curve->mpVerts[3].mST[0], 2.0f);
  EXPECT_NEAR(Normal(curve->mpVerts[0]).z, 1.0f, 1e-6f);
  EXPECT_EQ(curve->mMaxs, (SVec3{128, 128, 0}));
  EXPECT_EQ(curve->mCullCentre, (SVec3{64, 64, 0}));
  EXPECT_FLOAT_EQ(curve->mfCullRadius, std::sqrt(2.0f) * 64);
  EXPECT_EQ(curve->mDetailCentre, curve->mCullCentre);
  for (float x : {-10000.0f, 60.0f})
  {
    mfLook(x, 64, 100);
    mfStart(mOpaque);
    curve->mfFillRB();
    ASSERT_EQ(mfRB().mnVerts, 4) << x;
    const std::vector<uint32_t> indices(mfRB().mpIndices, mfRB().mpIndices + mfRB().mnIndices);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 2, 1, 1, 2, 3})) << x;
  }
}

// The chord test: a curve point 5 units off its chord is split while the
// flatness allowed is 4, and kept with error 1/5 at 8. Split vertices lie on
// the curve, and the middle column keeps its own error after the split.
TEST_F(CCurve, ColumnsSplitUntilFlatEnough)
{
  {
    CVarScope subdivisions(CV_r_CurveSubdivisions, 8.0f);
    TCurve curve = Tess(Bulge(5), 3, 3);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->mnWidth, 3);
    EXPECT_EQ(curve->mnHeight, 2) << "the rows are straight, so the middle one goes";
    EXPECT_FLOAT_EQ(curve->mpColErrors[1], 1.0f / 5);
    EXPECT_FLOAT_EQ(curve->mpVerts[1].mPos[2], 5.0f) << "on the curve";
  }
  TCurve curve = Tess(Bulge(5), 3, 3);
  ASSERT_NE(curve, nullptr);
  ASSERT_EQ(curve->mnWidth, 5);
  // The halves' chords slope, so their curve points lie a little under
  // 5 / 4 from them.
  const float errors[5] = {0, 1 / 1.25f, 1.0f / 5, 1 / 1.25f, 0};
  for (int c = 0; c < 5; c++)
  {
    EXPECT_NEAR(curve->mpColErrors[c], errors[c], 0.01f) << c;
    const float u = c / 4.0f;
    EXPECT_FLOAT_EQ(curve->mpVerts[c].mPos[0], 128 * u) << c;
    EXPECT_FLOAT_EQ(curve->mpVerts[c].mPos[2], 2 * u * (1 - u) * 10) << "on the curve at " << c;
  }
  // Split twice: the first split's middle keeps its error where it moved.
  curve = Tess(Bulge(20), 3, 3);
  ASSERT_EQ(curve->mnWidth, 9);
  EXPECT_FLOAT_EQ(curve->mpColErrors[4], 1.0f / 20);
  EXPECT_GT(curve->mpColErrors[2], curve->mpColErrors[4]);
  EXPECT_GT(curve->mpColErrors[1], curve->mpColErrors[2]);
}

// A grid taller than wide is turned; rows and columns keep their errors.
TEST_F(CCurve, TallGridsAreTurned)
{
  std::vector<SCurveVert> points = Grid(3, 3, [](int, int r) { return r == 1 ? 40.0f : 0.0f; });
  TCurve curve = Tess(points, 3, 3);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->mnWidth, 9);
  EXPECT_EQ(curve->mnHeight, 2);
  EXPECT_FLOAT_EQ(curve->mpColErrors[4], 1.0f / 20);
  // The old rows, last first: the first column is the grid's last row.
  EXPECT_EQ(curve->mpVerts[0].mPos[1], 128.0f);
  EXPECT_EQ(curve->mpVerts[8].mPos[1], 0.0f);
}

// A ring whose first and last columns meet: the seam's normals see across
// it, so both ends of the seam get the same, outward, normal; a ring left
// open by two units does not wrap and its ends' normals differ.
TEST_F(CCurve, SeamNormalsSeeAcrossTheSeam)
{
  const float ring[9][2] = {{64, 0}, {64, 64}, {0, 64}, {-64, 64}, {-64, 0}, {-64, -64}, {0, -64}, {64, -64}, {64, 0}};
  for (float gap : {0.0f, 2.0f})
  {
    std::vector<SCurveVert> points;
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 9; c++)
        points.push_back({{ring[c][0], ring[c][1] - (c == 8 ? gap : 0), 32.0f * r}, {0, 0}, {0, 0}, {0, 0, 0}});
    CVarScope subdivisions(CV_r_CurveSubdivisions, 100.0f);
    TCurve curve = Tess(points, 9, 3);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->mnWidth, 9);
    const SVec3 first = Normal(curve->mpVerts[curve->mnWidth]), last = Normal(curve->mpVerts[2 * curve->mnWidth - 1]);
    if (gap == 0)
    {
      EXPECT_NEAR(first.x, last.x, 1e-5f);
      EXPECT_NEAR(first.y, last.y, 1e-5f);
      EXPECT_NEAR(std::fabs(first.x), 1.0f, 1e-4f) << "radial at the seam";
    }
    else
      EXPECT_GT(std::fabs(first.y - last.y), 0.1f) << "each end sees one side only";
  }
}

// Far away every inner line's error is above what the view allows, so only
// the lines where the control grid's pieces meet are drawn (the first and
// last, and the middle one of a grid of two pieces); near, every line is.
TEST_F(CCurve, DetailFollowsDistance)
{
  TCurve single = Tess(Bulge(20), 3, 3);
  TCurve curve = Tess(Grid(5, 5, [](int c, int r) { return (c % 2 ? 20.0f : 0.0f) + (r % 2 ? 20.0f : 0.0f); }), 5, 5);
  ASSERT_NE(curve, nullptr);
  const int full = curve->mnWidth * curve->mnHeight;
  ASSERT_GT(full, 25);
  const struct
  {
    CRECurve* mpCurve;
    float mfX;
    int mnWidth, mnHeight;
  } cases[] = {{single.get(), -100000, 2, 2},
               {single.get(), 100, single->mnWidth, 2},
               {curve.get(), -100000, 3, 3},
               {curve.get(), 100, curve->mnWidth, curve->mnHeight}};
  for (const auto& c : cases)
  {
    mfLook(c.mfX, 128, 50);
    mfStart(mOpaque);
    c.mpCurve->mfFillRB();
    EXPECT_EQ(mfRB().mnVerts, c.mnWidth * c.mnHeight) << c.mfX;
    EXPECT_EQ(mfRB().mnIndices, 6 * (c.mnWidth - 1) * (c.mnHeight - 1)) << c.mfX;
  }
  // The object's placement moves the detail sphere: placed far off, the
  // patch near the eye is drawn coarse.
  SRenderObject object{};
  object.mOrigin[0] = -100000;
  for (int a = 0; a < 3; a++)
    object.mAxes[a][a] = 1;
  mpRender->mpCurObject = &object;
  EXPECT_LT(curve->mfAllowedError(), 0.01f);
  mpRender->mpCurObject = nullptr;
  EXPECT_GT(curve->mfAllowedError(), 1.0f);
}

// Strips: with 990 vertices in the batch and 9 columns, the batch is drawn
// and started again first; a buffer smaller than the strip budget is never
// overrun; the triangles of every strip join its rows.
TEST_F(CCurve, StripsFitTheBuffer)
{
  TCurve curve = Tess(Grid(3, 3, [](int c, int r) { return c == 1 || r == 1 ? 64.0f : 0.0f; }), 3, 3);
  ASSERT_NE(curve, nullptr);
  ASSERT_EQ(curve->mnWidth, 9);
  mfLook(-10, 64, 64);
  mfStart(mOpaque);
  mfRB().mnVerts = 990;
  curve->mfFillRB();
  ASSERT_EQ(mpRender->mBatches.size(), 2u);
  EXPECT_TRUE(mpRender->mBatches[0].mbEnded);
  EXPECT_EQ(mpRender->mBatches[0].mnVerts, 990);
  EXPECT_EQ(mfRB().mnVerts, 81);
  EXPECT_EQ(gCurveStats.mnVerts, 81);
  EXPECT_EQ(gCurveStats.mnIndices, 6 * 64);

  // A buffer of 40 vertices takes four rows of 9 at a time; rows shared by
  // two strips are written twice.
  mpRender->mfSetRBLimits(40, 1000);
  mfStart(mOpaque);
  curve->mfFillRB();
  mpRender->mfRB_End();
  int quads = 0;
  for (const SNullBatch& batch : mpRender->mBatches)
  {
    EXPECT_LT(batch.mnVerts, 40);
    EXPECT_EQ(batch.mnVerts % 9, 0);
    quads += batch.mnIndices / 6;
  }
  EXPECT_EQ(quads, 64);
  EXPECT_EQ(mpRender->mBatches.size(), 3u) << "rows 0-3, 3-6, 6-8";
  // A buffer that cannot take two rows at all draws nothing of the patch.
  mpRender->mfSetRBLimits(12, 1000);
  mfStart(mOpaque);
  curve->mfFillRB();
  EXPECT_EQ(mfRB().mnVerts, 0);
  EXPECT_TRUE(mHost.mLog.mfContains("does not fit the render buffer", eLogWarning));
}

// Layout 7 writes lightmap coordinates, normals and a zero edge word; the
// batch's first strip advances animated slots, and a slot whose frame count
// is 0 is left as it is.
TEST_F(CCurve, FillWritesItsLayoutAndAdvancesFrames)
{
  TCurve curve = Tess(Flat(3, 3), 3, 3);
  STexture frames[2]{};
  frames[0].mpNextFrame = &frames[1];
  for (int count : {2, 0})
  {
    SEfTexSlot& slot = mOpaque.mLayers.AddElem(SEfLayer{})->mSlots[0];
    slot.mpFirstFrame = slot.mpTexture = &frames[0];
    slot.mnFrames = count;
    slot.mfFrameTime = 0.5f;
  }
  mOpaque.mnPassFlags = 7;
  mpRender->mfFrameTime = 0.7f;  // frame 1
  mfLook(-10, 64, 64);
  mfStart(mOpaque);
  curve->mfFillRB();
  const SRenderBuffer& rb = mfRB();
  ASSERT_EQ(rb.mnVerts, 4);
  EXPECT_EQ(rb.mpLmTexCoords[3][0], 0.2f);
  EXPECT_NEAR(rb.mpNormals[3][2], 1.0f, 1e-6f);
  EXPECT_EQ(rb.mpPositions[3][3], 0.0f);
  EXPECT_EQ(mOpaque.mLayers[0].mSlots[0].mpTexture, &frames[1]);
  EXPECT_EQ(mOpaque.mLayers[1].mSlots[0].mpTexture, &frames[0]) << "no frames to count";
  mOpaque.mLayers.Free();
  mOpaque.mnPassFlags = 0;
}

// Sphere first; a crossing sphere asks the box. Every outcome is counted,
// and the status page prints the counters in its order.
TEST_F(CCurve, CullCountsEveryOutcome)
{
  TCurve curve = Tess(Flat(3, 3), 3, 3);  // x, y 0..128 at z 0
  // Far off, in front; near, crossing the side planes; behind; high above
  // it, where the sphere crosses the bottom plane but the flat box lies
  // below it.
  const struct
  {
    float mfX, mfZ;
    int mnCulled;
  } cases[] = {{-1000, 8, 0}, {-10, 8, 0}, {300, 8, 1}, {-10, 150, 1}};
  for (const auto& c : cases)
  {
    mfLook(c.mfX, 64, c.mfZ);
    EXPECT_EQ(curve->mfCullTest(nullptr), c.mnCulled) << c.mfX << " " << c.mfZ;
  }
  const SCurveStats& s = gCurveStats;
  EXPECT_EQ(s.mnCullTests, 4);
  EXPECT_EQ(s.mnSphereIn, 1);
  EXPECT_EQ(s.mnSphereOut, 1);
  EXPECT_EQ(s.mnSphereClip, 2);
  EXPECT_EQ(s.mnBoxOut + s.mnBoxClip + s.mnBoxIn, 2);
  EXPECT_EQ(s.mnBoxOut, 1);

  std::vector<std::string> lines;
  CurveStatusLines([](void* out, const char* line) { static_cast<std::vector<std::string>*>(out)->push_back(line); },
                   &lines);
  const std::vector<std::string> expected = {
      "Num Indices: 0\n", "Num Verts: 0\n", "BBox Clip: " + std::to_string(s.mnBoxClip) + "\n",
      "BBox In: " + std::to_string(s.mnBoxIn) + "\n", "BBox Out: 1\n", "Sphere Clip: 2\n", "Sphere In: 1\n",
      "Sphere Out: 1\n", "Num Render Curves: 0\n", "Num BSP Occlude Curves: 4\n", "\nCurves status info:\n"};
  EXPECT_EQ(lines, expected);
}

// A light lights the patch when its box meets the patch's box; the lights
// found stay for the frame and reach every batch the patch goes into.
TEST_F(CCurve, LightsMeetTheBox)
{
  TCurve curve = Tess(Flat(3, 3), 3, 3);
  SPipeState& pipe = mpRender->mPipe;
  pipe.mnLights = 3;
  const float lights[3][4] = {{64, 64, 50, 60}, {64, 64, 50, 40}, {200, 64, 0, 80}};
  for (int i = 0; i < 3; i++)
  {
    pipe.mLights[i] = {};
    for (int a = 0; a < 3; a++)
      pipe.mLights[i].mOrigin[a] = lights[i][a];
    pipe.mLights[i].mfRadius = lights[i][3];
  }
  pipe.mnRenderFrame++;
  EXPECT_EQ(curve->mfApplyDynLights(7), 5u);
  EXPECT_EQ(curve->mfApplyDynLights(2), 5u) << "kept for the frame";
  mfLook(-10, 64, 64);
  mfStart(mOpaque);
  curve->mfFillRB();
  EXPECT_EQ(mfRB().mnLightMask, 5u);
  pipe.mnRenderFrame++;
  EXPECT_EQ(curve->mfApplyDynLights(2), 0u) << "a new frame starts empty";
  pipe.mnLights = 0;
}

// A copy owns arrays of its own and no collision record: either can go
// first.
TEST_F(CCurve, CopiesOwnTheirArrays)
{
  TCurve curve = Tess(Bulge(5), 3, 3);
  TCurve copy(static_cast<CRECurve*>(curve->mfDuplicate()));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->mpVerts, curve->mpVerts);
  EXPECT_NE(copy->mpColErrors, curve->mpColErrors);
  EXPECT_EQ(copy->mpCollide, nullptr);
  const SVec3 expected = Pos(curve->mpVerts[2]);
  curve.reset();
  EXPECT_EQ(Pos(copy->mpVerts[2]), expected);
  EXPECT_EQ(copy->mnType, eREType_Curve);
}
}  // namespace
