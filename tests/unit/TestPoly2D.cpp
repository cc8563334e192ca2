// The 2D polygon list and the effector draws that fill it.
#include <vector>

#include "NullRender.h"
#include "RenderDll/Common/Renderer/Poly2D.h"

namespace
{
// Feeds polygons to the null renderer, straight through mfAddPoly or by way of the mfDrawEf
// family, and reads the queued list back with Poly2DCount and Poly2DGet. Polygons pile up until
// mfClearPolys or Poly2DFree, so loops over cases clear first and index 0 is then the current
// case's polygon. The storage tests call Poly2DFree first, since only a list without storage asks
// the host for memory.
std::vector<SPolyVert> Fan(int count)
{
  std::vector<SPolyVert> verts(count);
  // Vertices differ from one another, so a wrong order or a missed one shows: i = 3 gives position
  // (3, 6), last colour byte 3 and final values 0.75 and 0.25.
  for (int i = 0; i < count; i++)
    verts[i] = {(float)i, (float)(2 * i), 0.5f, {1, 2, 3, (uint8_t)i}, 0.25f * i, 1.0f - 0.25f * i};
  return verts;
}

struct SCorner
{
  float mfX, mfY, mfS, mfT;
};

// A failed ASSERT leaves only this helper; the calling test carries on.
void ExpectQuad(const SPoly2D* poly, int efNum, const SCorner (&corners)[4], const uint8_t (&color)[4])
{
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->mnEffector, efNum);
  ASSERT_EQ(poly->mnVerts, 4);
  for (int i = 0; i < 4; i++)
  {
    const SPolyVert& v = poly->mVerts[i];
    EXPECT_FLOAT_EQ(v.mfX, corners[i].mfX) << i;
    EXPECT_FLOAT_EQ(v.mfY, corners[i].mfY) << i;
    EXPECT_FLOAT_EQ(v.mfS, corners[i].mfS) << i;
    EXPECT_FLOAT_EQ(v.mfT, corners[i].mfT) << i;
    for (int c = 0; c < 4; c++)
      EXPECT_EQ(v.mColor[c], color[c]) << i << "," << c;
  }
}

using Poly2DTest = CNullRenderTest;

TEST_F(Poly2DTest, OnlyThreeToSixteenVerticesAreAddedAndFanned)
{
  struct SCase
  {
    int mnVerts;
    bool mbAdded;
  };
  const SCase cases[] = {{2, false}, {3, true}, {16, true}, {17, false}, {0, false}, {-1, false}};
  for (const SCase& c : cases)
  {
    mpRender->mfClearPolys();
    // At least one vertex is built even for counts of 0 and -1, so the pointer is valid and the
    // count alone causes the refusal. A negative size would also make the vector throw.
    std::vector<SPolyVert> verts = Fan(c.mnVerts > 0 ? c.mnVerts : 1);
    EXPECT_EQ(mpRender->mfAddPoly(9, c.mnVerts, verts.data()), c.mbAdded ? 1 : 0) << c.mnVerts;
    ASSERT_EQ(Poly2DCount(), c.mbAdded ? 1 : 0) << c.mnVerts;
    if (!c.mbAdded)
      continue;
    const SPoly2D* poly = Poly2DGet(0);
    EXPECT_EQ(poly->mnEffector, 9);
    EXPECT_EQ(poly->mnVerts, c.mnVerts);
    // Compares whole vertices, including the third value, which ExpectQuad leaves unchecked.
    EXPECT_EQ(memcmp(poly->mVerts, verts.data(), sizeof(SPolyVert) * c.mnVerts), 0);
    // A fan of n vertices has n - 2 triangles around vertex 0: 16 vertices give 14 triangles and
    // 42 indices, ending with 0, 14, 15.
    ASSERT_EQ(poly->mnIndices, 3 * (c.mnVerts - 2));
    for (int t = 0; t < c.mnVerts - 2; t++)
    {
      EXPECT_EQ(poly->mIndices[3 * t], 0) << t;
      EXPECT_EQ(poly->mIndices[3 * t + 1], t + 1) << t;
      EXPECT_EQ(poly->mIndices[3 * t + 2], t + 2) << t;
    }
  }
  EXPECT_EQ(mpRender->mfAddPoly(9, 3, nullptr), 0);
}

TEST_F(Poly2DTest, TheFrameHoldsAtMost2048Polygons)
{
  std::vector<SPolyVert> verts = Fan(3);
  // The result is the count after adding. Each polygon's effector number equals its index, which
  // lets the check of the last entry notice an overwrite by 5000.
  for (int i = 0; i < kPoly2DMax; i++)
    ASSERT_EQ(mpRender->mfAddPoly(i, 3, verts.data()), i + 1);
  // A full list returns its unchanged count, not 0 as bad input does, so a nonzero result doesn't
  // prove that the polygon was added.
  EXPECT_EQ(mpRender->mfAddPoly(5000, 3, verts.data()), kPoly2DMax);
  EXPECT_EQ(Poly2DCount(), kPoly2DMax);
  EXPECT_EQ(Poly2DGet(kPoly2DMax - 1)->mnEffector, kPoly2DMax - 1);
  EXPECT_EQ(Poly2DGet(kPoly2DMax), nullptr);

  mpRender->mfClearPolys();
  EXPECT_EQ(Poly2DCount(), 0);
  EXPECT_EQ(mpRender->mfAddPoly(1, 3, verts.data()), 1) << "a new frame starts empty";
}

TEST_F(Poly2DTest, StorageComesFromTheHostOnFirstUseAndGoesBackOnFree)
{
  Poly2DFree();
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag(kPoly2DTag), 0);
  mpRender->mfClearPolys();
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag(kPoly2DTag), 0) << "clearing allocates nothing";

  std::vector<SPolyVert> verts = Fan(4);
  mpRender->mfAddPoly(1, 4, verts.data());
  mpRender->mfAddPoly(1, 4, verts.data());
  // Two polygons, one live block: storage is taken once and shared.
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag(kPoly2DTag), 1);
  Poly2DFree();
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag(kPoly2DTag), 0);
  EXPECT_EQ(Poly2DCount(), 0);
  EXPECT_EQ(mpRender->mfAddPoly(1, 4, verts.data()), 1) << "usable again after a free";
}

TEST_F(Poly2DTest, DrawEfQueuesTheWholeImageAsARectangle)
{
  CEffector* ef = mpRender->mfAddEffector("pic", 42, 64, 32);
  const float color[4] = {1.0f, 0.5f, 0.0f, 2.0f};
  EXPECT_EQ(mpRender->mfDrawEf(ef, 10, 20, 30, 40, color), 1);
  const uint8_t bytes[4] = {255, 128, 0, 255};  // 0.5 rounds up; beyond 1 is 255
  // Corners run from (x, y) across, then down, with the far corner at 10 + 30 and 20 + 40. The 64
  // x 32 image size plays no part, as the whole image spans 0 to 1.
  ExpectQuad(Poly2DGet(0), 42, {{10, 20, 0, 0}, {40, 20, 1, 0}, {40, 60, 1, 1}, {10, 60, 0, 1}}, bytes);
  EXPECT_EQ(Poly2DGet(0)->mnIndices, 6);

  const uint8_t white[4] = {255, 255, 255, 255};
  EXPECT_EQ(mpRender->mfDrawEfForName("PIC", 1, 2, 3, 4, nullptr), 1);
  ExpectQuad(Poly2DGet(1), 42, {{1, 2, 0, 0}, {4, 2, 1, 0}, {4, 6, 1, 1}, {1, 6, 0, 1}}, white);
  SNullCall lookup = mpRender->mfCallsOf("mfForName").back();
  EXPECT_EQ(lookup.mName, "PIC");
  EXPECT_EQ(lookup.mArgs, (std::vector<float>{-1, 5, 0})) << "no lightmap, picture class, no create flags";
}

TEST_F(Poly2DTest, PartialDrawMapsTheSourceRectangleIntoTheImage)
{
  struct SCase
  {
    int mnImageWidth, mnImageHeight;  // 0: no first layer
    float mfScaleX, mfScaleY;
  };
  const SCase cases[] = {{64, 32, 1, 1}, {0, 0, 1, 1}, {300, 100, 2, 0.5f}};
  const float src[4] = {16, 8, 32, 16};
  const float color[4] = {0, 0, 1, 0.25f};
  const uint8_t bytes[4] = {0, 0, 255, 64};
  // A new number for each case keeps an earlier case's polygon from passing.
  int slot = 50;
  for (const SCase& c : cases)
  {
    mpRender->mfClearPolys();
    CEffector* ef = mpRender->mfAddEffector("part", slot, c.mnImageWidth, c.mnImageHeight);
    EXPECT_EQ(mpRender->mfDrawPartialEf(ef, 100, 200, src, color, c.mfScaleX, c.mfScaleY), 1);
    // Without a first layer the image counts as 256 x 256, so s0 is 16 / 256 = 0.0625.
    float w = c.mnImageWidth ? (float)c.mnImageWidth : 256.0f;
    float h = c.mnImageHeight ? (float)c.mnImageHeight : 256.0f;
    // Scale stretches the screen rectangle but not the texture coordinates: the third case ends at
    // x 100 + 64 and y 200 + 8, while s still runs from 16 / 300 to 48 / 300.
    float x1 = 100 + 32 * c.mfScaleX, y1 = 200 + 16 * c.mfScaleY;
    float s0 = 16 / w, t0 = 8 / h, s1 = 48 / w, t1 = 24 / h;
    ExpectQuad(Poly2DGet(0), slot, {{100, 200, s0, t0}, {x1, 200, s1, t0}, {x1, y1, s1, t1}, {100, y1, s0, t1}},
               bytes);
    slot++;
  }
}

TEST_F(Poly2DTest, NumbersOfEmptySlotsOrOutOfRangeDrawWithTheDefaultEffector)
{
  CEffector* ef = mpRender->mfAddEffector("used", 7);
  mTable[7] = ef;
  const float src[4] = {0, 0, 8, 8};
  struct SCase
  {
    int mnNum, mnDrawn;
  };
  // Slot 34 is empty; -1 and kEffectorSlots lie just outside the two ends of the table.
  const SCase cases[] = {{7, 7}, {34, kDefaultSlot}, {-1, kDefaultSlot}, {kEffectorSlots, kDefaultSlot}};
  for (const SCase& c : cases)
  {
    mpRender->mfClearPolys();
    EXPECT_EQ(mpRender->mfDrawEfForNum(c.mnNum, 0, 0, 8, 8, nullptr), 1) << c.mnNum;
    EXPECT_EQ(mpRender->mfDrawPartialEfForNum(c.mnNum, 0, 0, src, nullptr, 1, 1), 1) << c.mnNum;
    ASSERT_EQ(Poly2DCount(), 2);
    EXPECT_EQ(Poly2DGet(0)->mnEffector, c.mnDrawn) << c.mnNum;
    EXPECT_EQ(Poly2DGet(1)->mnEffector, c.mnDrawn) << c.mnNum;
  }
}

TEST_F(Poly2DTest, WithoutAnyEffectorNothingIsDrawn)
{
  // The default is reachable through this pointer and its table slot, so both are cleared.
  gpDefaultEffector = nullptr;
  mTable[kDefaultSlot] = nullptr;
  const float src[4] = {0, 0, 8, 8};
  EXPECT_EQ(mpRender->mfDrawEfForNum(34, 0, 0, 8, 8, nullptr), 0);
  EXPECT_EQ(mpRender->mfDrawPartialEfForNum(34, 0, 0, src, nullptr, 1, 1), 0);
  EXPECT_EQ(mpRender->mfDrawEfForName("missing", 0, 0, 8, 8, nullptr), 0);
  EXPECT_EQ(mpRender->mfDrawPartialEfForName("missing", 0, 0, src, nullptr, 1, 1), 0);
  EXPECT_EQ(mpRender->mfDrawPartialEf(&mDefault, 0, 0, nullptr, nullptr, 1, 1), 0) << "no source rectangle";
  EXPECT_EQ(Poly2DCount(), 0);
}

TEST_F(Poly2DTest, DrawEfNamesItselfWhenTheHostFails)
{
  Poly2DFree();
  // With true the host throws CHostError; with false, as in the next test, it returns null.
  mHost.mMemory.mfFailTag(kPoly2DTag, true);
  EXPECT_THROW(mpRender->mfDrawEf(&mDefault, 0, 0, 8, 8, nullptr), CHostError);
  mHost.mMemory.mfFailTag(nullptr, true);
  ASSERT_FALSE(mHost.mLog.mfUnwindHistory().empty());
  EXPECT_EQ(mHost.mLog.mfUnwindHistory().front(), "CRender3D::mfDrawEf");
  EXPECT_EQ(Poly2DCount(), 0);
}

TEST_F(Poly2DTest, AHostThatGivesNullLeavesTheListEmpty)
{
  Poly2DFree();
  mHost.mMemory.mfFailTag(kPoly2DTag, false);
  std::vector<SPolyVert> verts = Fan(3);
  EXPECT_EQ(mpRender->mfAddPoly(1, 3, verts.data()), 0);
  EXPECT_EQ(Poly2DCount(), 0);
  // The failure isn't switched off in between, so it is spent on the first request.
  EXPECT_EQ(mpRender->mfAddPoly(1, 3, verts.data()), 1) << "a later call tries again";
}
}  // namespace
