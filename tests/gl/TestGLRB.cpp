// The render buffer as the driver sees it: layout, batch boundaries, the
// strict overflow check, the triangle paths of gl_Primitives, fog layers,
// texture environments and the fast chunks cycled with fences.
#include "GLRBTest.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/RendElement.h"
#include "RenderDll/Lumex_dll/GLVars.h"
#include "Shared/Interface/DebugLine.h"

namespace
{
using TLines = std::vector<std::string>;

// --- Layout -----------------------------------------------------------------

struct SLayoutCase
{
  // Capacities handed to the layout, not counts of a batch in progress. The cases mix the full
  // size with odd values, where the arrays stop ending on a multiple of 32 bytes.
  int mnVerts, mnTris;
  bool mbBump;
};

// Bytes of each array, in block order, as the producers and OpenGL use them.
std::vector<size_t> ArrayBytes(const SLayoutCase& c)
{
  const size_t v = size_t(c.mnVerts), t = size_t(c.mnTris);
  // The two arrays of 16 bytes per vertex have room for two elements beyond the vertex count. The
  // 12 bytes per triangle are three 32-bit indices. The order must match the offsets of the
  // layout, because the test pairs both lists by index.
  std::vector<size_t> bytes = {16 * (v + 2), 4 * v, 8 * v, 8 * v, 8 * v, 12 * t, 16 * (v + 2), 4 * v, 8 * v, 8 * v,
                               4 * v, 12 * t};
  // Eight more arrays follow the twelve, so a bump layout is checked through offset 19 and a plain
  // one through offset 11.
  if (c.mbBump)
    bytes.insert(bytes.end(), 8, 16 * (v + 2));
  return bytes;
}

TEST(GLRBLayout, ArraysAreAlignedDisjointAndInsideTheBlock)
{
  const SLayoutCase kCases[] = {{1024, 2048, false}, {1024, 2048, true}, {1023, 2047, true}, {5, 3, true}};
  for (const SLayoutCase& c : kCases)
  {
    const SGLRBLayout layout = GLRBLayout(c.mnVerts, c.mnTris, c.mbBump);
    const std::vector<size_t> bytes = ArrayBytes(c);
    // Running end of the previous array. Each offset has to start at or after it, which proves
    // both the order and that no two arrays overlap.
    size_t end = 0;
    for (size_t i = 0; i < bytes.size(); i++)
    {
      EXPECT_EQ(layout.mOffsets[i] % 32, 0u) << c.mnVerts << " array " << i;
      EXPECT_GE(layout.mOffsets[i], end) << c.mnVerts << " array " << i;
      end = layout.mOffsets[i] + bytes[i];
      // Index 4 is the last array before the first index array, so the end reached here is the
      // least a chunk can span.
      if (i == 4)
      {
        EXPECT_GE(layout.mnChunkSize, end) << "a chunk holds the five arrays OpenGL reads";
      }
    }
    EXPECT_GE(layout.mnSize, end) << c.mnVerts << (c.mbBump ? " with bump" : "");
    // Together with the check above this pins the size to the end of the last array plus less than
    // one alignment step.
    EXPECT_LT(layout.mnSize - end, 32u);
  }
  // With some odd vertex counts the bump arrays need more padding than a
  // closed formula of the sizes allows for.
  const SGLRBLayout odd = GLRBLayout(5, 3, true);
  // Aligning each array of this case in turn puts the last bump array at 1696 and its end at 1808,
  // while the formula gives 420 + 36 + 352 + 896 = 1704.
  EXPECT_GT(odd.mnSize, size_t(84 * 5 + 12 * 3 + 352 + 128 * (5 + 2)));
}

// --- Batches ------------------------------------------------------------------

TEST_F(CGLRBTest, OverflowCheckIsStrict)
{
  // The limits are read when the buffers are made, so both variables are set before the init call.
  // Small limits let three quads come close to both.
  HostVarSet("gl_RB_Verts", "16");
  HostVarSet("gl_RB_Tris", "8");
  mpGL->mfRB_Init();
  // Three quads of 6 indices each make the 18 of the expected call. Both flushes below draw the
  // same amount.
  const TLines draw = {"glDrawElements (0x4, 18, 0x1405, MEM)"};
  mpGL->mfRB_Start(&mEffector.mEf, nullptr);
  for (int i = 0; i < 3; i++)
    mfAddQuad(0, 0, 1);
  EXPECT_EQ(mfRB().mnVerts, 12);
  // 12 + 4 is not below 16: the batch is drawn and started again.
  mfTakeCalls();
  mpGL->mfRB_CheckOverflow(4, 1);
  EXPECT_EQ(mfCallsNamed({"glDrawElements"}), draw);
  // The flush empties the batch but keeps its effector, so an element can reserve room in
  // mid-batch and go on adding vertices.
  EXPECT_EQ(mfRB().mnVerts, 0);
  EXPECT_EQ(mfRB().mpEffector, &mEffector.mEf);
  // 3 more vertices fit; 2 more triangles after 6 do not (3 x 8 = 24).
  for (int i = 0; i < 3; i++)
    mfAddQuad(0, 0, 1);
  // 12 + 3 = 15 is below 16 and 18 + 3 = 21 is below 24, so nothing may be drawn yet.
  mpGL->mfRB_CheckOverflow(3, 1);
  EXPECT_TRUE(mfCallsNamed({"glDrawElements"}).empty());
  mpGL->mfRB_CheckOverflow(0, 2);
  EXPECT_EQ(mfCallsNamed({"glDrawElements"}), draw);
  // The last slots were never written, so the sentinels stay clear.
  EXPECT_EQ(mfRB().mpPositions[15][0], 0.0f);
  EXPECT_EQ(mfRB().mpIndices[23], 0u);
}

TEST_F(CGLRBTest, ElementsLargerThanTheBufferAndOverrunsAreFatal)
{
  struct SCase
  {
    int mnVerts, mnTris;
    const char* mszFatal;
  };
  // Each request equals the full capacity, 1024 vertices or 2048 x 3 = 6144 indices. The strict
  // check could not accept it even in an empty buffer, so a flush would not help.
  const SCase kCases[] = {
      {1024, 1, "CRender3D::mfRB_CheckOverflow: verts > MAX (1024 > 1024)\n"},
      {4, 2048, "CRender3D::mfRB_CheckOverflow: indices > MAX (6144 > 6144)\n"},
  };
  for (const SCase& c : kCases)
  {
    mpGL->mfRB_Start(&mEffector.mEf, nullptr);
    EXPECT_THROW(mpGL->mfRB_CheckOverflow(c.mnVerts, c.mnTris), CHostError);
    EXPECT_EQ(mHost.mLog.mfLastFatal(), c.mszFatal);
  }
  // An element that wrote past its reservation trips a sentinel.
  mpGL->mfRB_Start(&mEffector.mEf, nullptr);
  mfAddQuad(0, 0, 1);
  // Index 6143 is the last slot of the index array. The strict check keeps well-behaved elements
  // out of it, so a nonzero value there means an overrun.
  mfRB().mpIndices[3 * 2048 - 1] = 1;
  EXPECT_THROW(mpGL->mfRB_End(), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "CRender3DOpenGL::mfRB_End: Effector MAX_RENDTRIS hit\n");
  // The index sentinel is cleared before the vertex one is set, so the second fatal can only come
  // from the positions. The batch is still open, since the first end threw.
  mfRB().mpIndices[3 * 2048 - 1] = 0;
  mfRB().mpPositions[1023][0] = 2.0f;
  EXPECT_THROW(mpGL->mfRB_End(), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "CRender3DOpenGL::mRB_End: Effector MAX_RENDVERTS hit\n");
  mfRB().mpPositions[1023][0] = 0.0f;
}

TEST_F(CGLRBTest, OneLayerBatchPointsArraysOnceAndLocksThem)
{
  mpGL->mfRB_Start(&mEffector.mEf, nullptr);
  mfAddQuad(0, 0, 1);
  mfTakeCalls();
  mpGL->mfRB_End();
  const TLines calls = mfCallsNamed({"glTexCoordPointer", "glColorPointer", "glVertexPointer", "glLockArraysEXT",
                                     "glBindTexture", "glDrawElements", "glUnlockArraysEXT"});
  // The pointers are set before the lock, and the lock covers just the 4 vertices in use.
  // Positions are three floats with a stride of 16, which skips the fourth float of each element.
  // The unlock comes only after the draw.
  EXPECT_EQ(calls, (TLines{"glTexCoordPointer (2, 0x1406, 0, MEM)", "glColorPointer (4, 0x1401, 0, MEM)",
                           "glVertexPointer (3, 0x1406, 16, MEM)", "glLockArraysEXT (0, 4)",
                           "glBindTexture (0xde1, 0x7)", "glDrawElements (0x4, 6, 0x1405, MEM)",
                           "glUnlockArraysEXT ()"}));
  EXPECT_EQ(mpGL->mRBStats.mnEffectors, 1);
  // Six indices times one layer; the figure is counted by pass.
  EXPECT_EQ(mpGL->mRBStats.mnIndicesByPass, 6);
  // Evaluated for the layer: white, and the base coordinates.
  EXPECT_EQ(mfRB().mpOutColors[2][0], 255);
  EXPECT_EQ(mfRB().mpOutTexCoords[0][2][0], 1.0f);
}

// Two triangles sharing the strip's last edge, then one that does not.
void AddStripTriangles(SRenderBuffer& rb)
{
  // The first two triangles follow the strip 0, 1, 2, 3. The third also holds vertices 2 and 3,
  // but lists 0 first, so the expected calls open a new strip for it.
  const uint32_t tris[] = {0, 1, 2, 2, 1, 3, 0, 2, 3};
  for (int i = 0; i < 4; i++)
  {
    rb.mpPositions[i][0] = float(i);
    rb.mpOutColors[i][0] = uint8_t(i);
  }
  memcpy(rb.mpIndices, tris, sizeof tris);
  // The counts are written by hand because the callers pass the buffer straight to the triangle
  // drawer, without a batch start or end.
  rb.mnVerts = 4;
  rb.mnIndices = 9;
}

TEST_F(CGLRBTest, PrimitivesChooseTheTrianglePath)
{
  const TLines indexed = {"glDrawElements (0x4, 9, 0x1405, MEM)"};
  const TLines elements = {"glBegin (0x5)",        "glArrayElement (0)", "glArrayElement (1)", "glArrayElement (2)",
                           "glArrayElement (3)",   "glEnd ()",           "glBegin (0x5)",      "glArrayElement (0)",
                           "glArrayElement (2)",   "glArrayElement (3)", "glEnd ()"};
  TLines explicitCalls;
  // The -1 marks the break between the strips. The list grows to 25 calls: 7 vertices of 3 calls
  // each, plus two begins and two ends.
  for (int v : {0, 1, 2, 3, -1, 0, 2, 3})
  {
    if (v < 0)
    {
      explicitCalls.insert(explicitCalls.end(), {"glEnd ()", "glBegin (0x5)"});
      continue;
    }
    // The vertex call comes last because in OpenGL it emits the vertex with the colour and
    // coordinates current at that moment.
    explicitCalls.insert(explicitCalls.end(), {"glColor4ubv (MEM)", "glTexCoord2fv (MEM)", "glVertex3fv (MEM)"});
  }
  explicitCalls.insert(explicitCalls.begin(), "glBegin (0x5)");
  explicitCalls.push_back("glEnd ()");
  struct SCase
  {
    const char* mszValue;
    TLines mCalls;
  };
  // With compiled arrays advertised, 0 ends in the same single indexed call as 2. The value 4
  // draws nothing at all, hence its empty list.
  const SCase kCases[] = {{"0", indexed}, {"1", elements}, {"2", indexed}, {"3", explicitCalls}, {"4", {}}};
  const std::vector<std::string> names = {"glDrawElements", "glBegin", "glEnd", "glArrayElement", "glColor4ubv",
                                          "glTexCoord2fv", "glVertex3fv"};
  for (const SCase& c : kCases)
  {
    HostVarSet("gl_Primitives", c.mszValue);
    AddStripTriangles(mfRB());
    mfTakeCalls();
    GLRBDrawTriangles(mfRB(), false);
    EXPECT_EQ(mfCallsNamed(names), c.mCalls) << "gl_Primitives " << c.mszValue;
  }
}

class CGLRBNoCompiledArraysTest : public CGLRBTest
{
protected:
  const char* mfExtensions() const override { return ""; }
  // As after the open's extension check: unadvertised entry points go.
  void mfCreate() override
  {
    // This has to precede the base creation, so that the setup already finds the entry points
    // gone.
    GLClearUnfoundExtensions();
    CGLRBTest::mfCreate();
  }
};

TEST_F(CGLRBNoCompiledArraysTest, AutomaticPrimitivesFallBackToImmediateStrips)
{
  AddStripTriangles(mfRB());
  GLRBDrawTriangles(mfRB(), false);
  // The indexed call is in the filter too, so the list would differ if the drawer still chose it.
  EXPECT_EQ(mfCallsNamed({"glDrawElements", "glBegin"}), (TLines{"glBegin (0x5)", "glBegin (0x5)"}));
}

// With two units the explicit path sends both coordinate sets, each to the
// unit whose texture uses it.
TEST_F(CGLRBTest, ExplicitVerticesOfTwoUnitsCarryBothCoordinateSets)
{
  STexture lightmap{};
  lightmap.mbLoaded = 1;
  lightmap.mnGLId = 9;
  mEffector[0].mSlots[1].mpTexture = &lightmap;
  mEffector[0].mSlots[1].meTexGen = eTG_Lightmap;
  HostVarSet("gl_Primitives", "3");
  mpGL->mfRB_Start(&mEffector.mEf, nullptr);
  mfAddQuad(0, 0, 1);
  for (int i = 0; i < 4; i++)
  {
    // The two sets get different values, so a swap between the units would show in the calls.
    mfRB().mpBaseTexCoords[i][0] = 0.25f;
    mfRB().mpLmTexCoords[i][0] = 0.75f;
  }
  mfTakeCalls();
  mpGL->mfRB_End();
  const TLines calls = mfCallsNamed({"glMultiTexCoord2fARB", "glTexCoord2fv", "glBindTexture", "glActiveTextureARB"});
  // Stops the test here if calls are absent, since the next lines index the list up to 5.
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(calls[0], "glActiveTextureARB (0x84c1)");
  EXPECT_EQ(calls[1], "glBindTexture (0xde1, 0x7)") << "slot 0 on unit 1";
  EXPECT_EQ(calls[2], "glActiveTextureARB (0x84c0)");
  EXPECT_EQ(calls[3], "glBindTexture (0xde1, 0x9)") << "the lightmap on unit 0";
  // The lightmap was bound to unit 0, so its 0.75 must go there and the base 0.25 to unit 1, the
  // reverse of the slot order.
  EXPECT_EQ(calls[4], "glMultiTexCoord2fARB (0x84c0, 0.75, 0)");
  EXPECT_EQ(calls[5], "glMultiTexCoord2fARB (0x84c1, 0.25, 0)");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "glTexCoord2fv (MEM)"), 0);
}

TEST_F(CGLRBTest, StripListsDrawOneElementCallPerEntry)
{
  // Each entry is a count followed by its indices: positive for a strip, negative for a fan, and
  // zero ends the list. Here 4 gives a strip of four and -3 a fan of three. The indices are 16-bit
  // and drawn in place.
  const int16_t strips[] = {4, 0, 1, 2, 3, -3, 0, 2, 3, 0};
  GLRBDrawStrips(strips);
  EXPECT_EQ(mfCallsNamed({"glDrawElements"}),
            (TLines{"glDrawElements (0x5, 4, 0x1403, MEM)", "glDrawElements (0x6, 3, 0x1403, MEM)"}));
}

// --- Fog layers ---------------------------------------------------------------

TEST_F(CGLRBTest, FogLayersAreAppendedWhileTheyFit)
{
  SLevelFog fog{};
  CEffector fogEffector{};
  fog.mpEffector = &fogEffector;
  fog.mnIndex = 3;
  const char* kOverflow = "overflowed Effector layer in Effector 'test/effector'\n";
  struct SCase
  {
    int mnLayers;
    const char* mszTwoPart;
    int mnPasses;
    bool mbOverflow;
  };
  // Fog is added only if the total stays below 32. With one part, 30 + 1 = 31 fits and 31 + 1 = 32
  // does not; with two parts, 29 + 2 fits and 30 + 2 does not. A refused fog leaves the effector's
  // own layers, and 40 of those are cut to 32.
  const SCase kCases[] = {{1, "0", 2, false},  {30, "0", 31, false}, {31, "0", 31, true}, {29, "1", 31, false},
                          {30, "1", 30, true}, {40, "0", 32, true}};
  for (const SCase& c : kCases)
  {
    HostVarSet("r_TwoPartFog", c.mszTwoPart);
    mEffector.mfMake(c.mnLayers, &mTexture, kStateDepthWrite, mpGL->mfGetDrawFunc(0));
    // Clearing the log ties the warning to this case; otherwise an earlier overflow would satisfy
    // the later checks.
    mHost.mLog.mfClear();
    mpGL->mfRB_Start(&mEffector.mEf, &fog);
    const SRenderBuffer& rb = mfRB();
    EXPECT_EQ(rb.mnPasses, c.mnPasses) << c.mnLayers << " layers, two-part " << c.mszTwoPart;
    EXPECT_EQ(mHost.mLog.mfContains(kOverflow, eLogWarning), c.mbOverflow) << c.mnLayers;
    // With fog the batch draws from its own copies, so the appended layers never touch the
    // effector's array.
    EXPECT_EQ(rb.mpLayers, rb.mLayerCopies);
    EXPECT_EQ(rb.mnFog, 3);
  }
  // One fog layer: the fog colour blended by alpha over the white texture.
  HostVarSet("r_TwoPartFog", "0");
  mEffector.mfMake(1, &mTexture, kStateDepthWrite, mpGL->mfGetDrawFunc(0));
  mpGL->mfRB_Start(&mEffector.mEf, &fog);
  // The effector has one layer, so index 1 is the first appended one.
  const SEfLayer& layer = mfRB().mLayerCopies[1];
  EXPECT_EQ(layer.meRgbGen, 7);
  EXPECT_EQ(layer.meAlphaGen, 8);
  EXPECT_EQ(layer.mState, 0x65u);
  EXPECT_EQ(layer.mfCloudsSpeed, 1.0f);
  EXPECT_EQ(layer.mSlots[0].meColorOp, eCO_Modulate);
  EXPECT_NE(layer.mSlots[0].mpTexture, nullptr);
  // Without fog the effector's own layers are drawn.
  mpGL->mfRB_Start(&mEffector.mEf, nullptr);
  // The pointer itself is compared: without fog no copy is made.
  EXPECT_EQ(mfRB().mpLayers, mEffector.mEf.mLayers.mpData);
  EXPECT_EQ(mfRB().mnFog, 0);
}

// --- Texture environments -------------------------------------------------------

struct SEnvCase
{
  // A plain int, because one case passes 5 to cover a value outside the named operations.
  int mnColorOp;
  bool mbCombine4;
  TLines mCalls;
};

TEST_F(CGLRBTest, ColorOperationsSetTheEnvironmentThroughTheCache)
{
  // The four sources make a sum of two products: texture times the primary colour's alpha, plus
  // the primary colour times one minus that alpha. With alpha 0.25, texture 0.8 and colour 0.4
  // this gives 0.2 + 0.3 = 0.5.
  const TLines combineDiffuse = {
      "glTexEnvi (0x2300, 0x2200, 34051)", "glTexEnvi (0x2300, 0x8571, 260)",   "glTexEnvi (0x2300, 0x8580, 5890)",
      "glTexEnvi (0x2300, 0x8590, 768)",   "glTexEnvi (0x2300, 0x8581, 34167)", "glTexEnvi (0x2300, 0x8591, 770)",
      "glTexEnvi (0x2300, 0x8582, 34167)", "glTexEnvi (0x2300, 0x8592, 768)",   "glTexEnvi (0x2300, 0x8583, 34167)",
      "glTexEnvi (0x2300, 0x8593, 771)"};
  const SEnvCase kCases[] = {
      {eCO_None, false, {"glTexEnvi (0x2300, 0x2200, 7681)"}},
      {eCO_Modulate, false, {}},
      {eCO_Add, false, {}},
      {eCO_BlendDiffuseAlpha, false, {}},  // no combine4: modulate, as cached
      {5, false, {}},
      {eCO_BlendDiffuseAlpha, true, combineDiffuse},
  };
  for (const SEnvCase& c : kCases)
  {
    // Only the cached mode is written, not the driver's. Starting from modulate explains the empty
    // lists: those operations resolve to the mode already cached.
    mpGL->mTexEnvModes[0] = kTexEnvModulate;
    mpGL->mGLC.mgl_Combine4 = c.mbCombine4;
    mfTakeCalls();
    GLRBSetColorOp(mpGL, c.mnColorOp);
    EXPECT_EQ(mfCallsNamed({"glTexEnvi"}), c.mCalls) << c.mnColorOp << (c.mbCombine4 ? " combine4" : "");
    GLRBSetColorOp(mpGL, c.mnColorOp);
    // Reading the calls by name also empties the record, so this sees only what the second request
    // sent.
    EXPECT_TRUE(mfCallsNamed({"glTexEnvi"}).empty()) << "a repeated mode is cached";
  }
}

// --- Direct drawers and debug drawing --------------------------------------------

class CCountingElement : public CREBase
{
public:
  std::vector<SEfLayer*> mDrawn;
  // Records the layer and draws nothing, so any draw call in the log would come from the batch
  // code itself.
  void mfDraw(CEffector*, SEfLayer* layer) override { mDrawn.push_back(layer); }
};

TEST_F(CGLRBTest, DirectElementsDrawEveryLayerThemselves)
{
  mEffector.mfMake(3, &mTexture, kStateDepthWrite, mpGL->mfGetDrawFunc(0));
  CCountingElement element;
  mpGL->mfRB_Start(&mEffector.mEf, nullptr);
  // Set between start and end: the end then hands every layer to this element in order and skips
  // the arrays.
  mfRB().mpDirect = &element;
  mpGL->mfRB_End();
  EXPECT_EQ(element.mDrawn, (std::vector<SEfLayer*>{&mEffector[0], &mEffector[1], &mEffector[2]}));
  EXPECT_TRUE(mfCallsNamed({"glDrawElements", "glVertexPointer"}).empty());
  // A direct element is not counted as a batch.
  EXPECT_EQ(mpGL->mRBStats.mnEffectors, 0);
}

TEST_F(CGLRBTest, OutlineOverlayDrawsTheBatchAgainInWhiteLines)
{
  HostVarSet("r_ShowLines", "1");
  mpGL->mfRB_Start(&mEffector.mEf, nullptr);
  mfAddQuad(0, 0, 1);
  mpGL->mfRB_End();
  HostVarSet("r_ShowLines", "0");
  const TLines calls = mfCallsNamed({"glDrawElements", "glPolygonMode", "glColor4f"});
  // The second draw repeats the same 6 indices after the colour and polygon mode change. Nothing
  // in the list switches filling back on, which is why the cached state below must still be the
  // overlay's.
  EXPECT_EQ(calls, (TLines{"glDrawElements (0x4, 6, 0x1405, MEM)", "glColor4f (1, 1, 1, 1)",
                           "glPolygonMode (0x408, 0x1b01)", "glDrawElements (0x4, 6, 0x1405, MEM)"}));
  EXPECT_EQ(mpGL->mnCurState, kStateOverlay);
}

TEST_F(CGLRBTest, DebugLinesAndPoints)
{
  SDebugSegment segments[2] = {{{255, 0, 0, 255}, {0, 0, 0}, {0, 255, 0, 255}, {1, 2, 3}},
                               {{1, 2, 3, 4}, {4, 5, 6}, {5, 6, 7, 8}, {7, 8, 9}}};
  struct SCase
  {
    int meKind, mnFlags;
    float mfSize;
    TLines mCalls;
  };
  // Two segments with two ends each, a colour before each position, make eight calls.
  const TLines lineVerts = {"glColor4ubv (MEM)", "glVertex3fv (MEM)", "glColor4ubv (MEM)", "glVertex3fv (MEM)",
                            "glColor4ubv (MEM)", "glVertex3fv (MEM)", "glColor4ubv (MEM)", "glVertex3fv (MEM)"};
  auto concat = [](std::initializer_list<TLines> parts) {
    TLines all;
    for (const TLines& part : parts)
      all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // A size of 0 sends no width before the drawing, yet the defaults are restored afterwards in
  // every case. Points take one vertex per segment, so two segments give two pairs instead of
  // four.
  const SCase kCases[] = {
      {eDebugLines, 0, 0.0f,
       concat({{"glBegin (0x1)"}, lineVerts, {"glEnd ()", "glDisable (0xb20)", "glLineWidth (1)"}})},
      {eDebugLines, kDebugLineSmooth, 3.0f,
       concat({{"glEnable (0xb20)", "glHint (0xc52, 0x1102)", "glLineWidth (3)", "glBegin (0x1)"}, lineVerts,
               {"glEnd ()", "glDisable (0xb20)", "glLineWidth (1)"}})},
      {eDebugPoints, kDebugLineSmooth, 2.0f,
       {"glEnable (0xb10)", "glHint (0xc51, 0x1102)", "glPointSize (2)", "glBegin (0x0)", "glColor4ubv (MEM)",
        "glVertex3fv (MEM)", "glColor4ubv (MEM)", "glVertex3fv (MEM)", "glEnd ()", "glDisable (0xb10)",
        "glPointSize (1)"}},
  };
  for (const SCase& c : kCases)
  {
    SDebugLine line = {&mEffector.mEf, c.meKind, c.mfSize, 2, segments};
    mfTakeCalls();
    mpGL->mfDrawLine(&line, c.mnFlags);
    EXPECT_EQ(mfCallsNamed({"glEnable", "glDisable", "glHint", "glLineWidth", "glPointSize", "glBegin", "glEnd",
                            "glColor4ubv", "glVertex3fv"}),
              c.mCalls)
        << c.meKind << " " << c.mnFlags;
  }
  // A null record must return before any driver call. The log is already empty here, as the last
  // case consumed it.
  mpGL->mfDrawLine(nullptr, 0);
  EXPECT_TRUE(mfTakeCalls().empty());
}

// --- Fast memory --------------------------------------------------------------

class CGLRBFastTest : public CGLRBTest
{
protected:
  const char* mfExtensions() const override
  {
    return "GL_EXT_compiled_vertex_array GL_NV_vertex_array_range GL_NV_fence";
  }
  void mfCreate() override
  {
    const SGLRBLayout layout = GLRBLayout(1024, 2048, false);
    // Room for seven chunks: eight are refused, six are given.
    mFake.mfConfigure("agp.max", std::to_string(layout.mnChunkSize * 7).c_str());
    mFake.mfConfigure("fence.busy", "3");
    // The wanted number of chunks is a global read by the init call, so it is set first. The
    // teardown returns it to 0 so that later tests do not ask for fast memory.
    gnGLRBFences = 8;
    mpGL->mfRB_Init();
  }
  void TearDown() override
  {
    gnGLRBFences = 0;
    CGLRBTest::TearDown();
  }
};

TEST_F(CGLRBFastTest, SixChunksAfterARefusedEightAreUsedInTurn)
{
  const TLines startup = [&] {
    TLines lines;
    for (const SLogEntry& entry : mHost.mLog.mfEntries())
      if (entry.mnLevel == eLogStartup)
        lines.push_back(entry.mText);
    return lines;
  }();
  const SGLRBLayout layout = GLRBLayout(1024, 2048, false);
  auto kbytes = [&](int chunks) {
    char text[128];
    // Kilobytes here are 1000 bytes, and the text is compared whole, so the divisor and the six
    // decimals of the format matter.
    snprintf(text, sizeof text, "  Allocating %f kbytes of fast AGP memory for NVidia cards (%d fences)...",
             double(layout.mnChunkSize * size_t(chunks)) / 1000.0, chunks);
    return std::string(text);
  };
  EXPECT_EQ(startup, (TLines{"\nInit render buffer for NVidia (1024 verts, 2048 tris)...\n", kbytes(8), "Failed\n",
                             kbytes(6), "Ok\n"}));
  SGLRenderBuffer& glrb = *mpGL->mpGLRB;
  ASSERT_EQ(glrb.mnFences, 6);
  // This flag is what lets a batch use a chunk; clearing it further down sends the batch to the
  // system arrays.
  mEffector.mEf.mFlags2 = EF2_SIMPLELAYER;
  // Thirteen batches go round the six chunks twice and start a third round, so each chunk is
  // reused at least once.
  for (int batch = 0; batch < 13; batch++)
  {
    mpGL->mfRB_Start(&mEffector.mEf, nullptr);
    EXPECT_EQ(mfRB().mpPositions, glrb.mChunks[batch % 6].mpPositions) << batch;
    mfAddQuad(0, 0, 1);
    mpGL->mfRB_End();
    // Fence names start at 1, one above the chunk index. Writing the decimal digit after 0x is
    // right only because the names stay below 10.
    const std::string fence = "glSetFenceNV (0x" + std::to_string(batch % 6 + 1) + ", 0x84f2)";
    const TLines calls = mfCallsNamed({"glSetFenceNV", "glFinishFenceNV"});
    // Batch 8 is the first reuse of chunk 2, as 8 % 6 = 2. In the first round no fence had been
    // set yet, so there was nothing to wait for. The wait comes before the new fence.
    TLines expected = batch == 8 ? TLines{"glFinishFenceNV (0x3)"} : TLines{};
    expected.push_back(fence);
    EXPECT_EQ(calls, expected) << batch;
  }
  // Fence 3 (chunk 2) was still busy when it came round at batch 8.
  EXPECT_EQ(mpGL->mRBStats.mnFences, 13);
  EXPECT_EQ(mpGL->mRBStats.mnFenceWaits, 1);
  // A batch of another effector goes back to the system arrays.
  mEffector.mEf.mFlags2 = 0;
  mpGL->mfRB_Start(&mEffector.mEf, nullptr);
  // Leaving the fast chunks has to switch the vertex array range off before system memory is used.
  EXPECT_EQ(mfCallsNamed({"glDisableClientState"}), TLines{"glDisableClientState (0x851d)"});
  EXPECT_EQ(mfRB().mpPositions, glrb.mSystem.mpPositions);
  // The counter does not wrap at 32 bits.
  glrb.mnFenceCounter = (uint64_t(1) << 32) + 1;
  mEffector.mEf.mFlags2 = EF2_SIMPLELAYER;
  mpGL->mfRB_Start(&mEffector.mEf, nullptr);
  EXPECT_EQ(mfRB().mpPositions, glrb.mChunks[((uint64_t(1) << 32) + 1) % 6].mpPositions);
}

class CGLRBNoFastMemoryTest : public CGLRBFastTest
{
protected:
  void mfCreate() override
  {
    // One byte refuses both the first and the smaller request. The parent's creation is not
    // called, since it would set a limit with room for six chunks.
    mFake.mfConfigure("agp.max", "1");
    gnGLRBFences = 8;
    mpGL->mfRB_Init();
  }
};

TEST_F(CGLRBNoFastMemoryTest, FallsBackToSystemMemory)
{
  EXPECT_TRUE(mHost.mLog.mfContains("\nInit render buffer in system memory (1024 verts, 2048 tris)...\n"));
  EXPECT_EQ(mpGL->mpGLRB->mnFences, 0);
  mEffector.mEf.mFlags2 = EF2_SIMPLELAYER;
  mpGL->mfRB_Start(&mEffector.mEf, nullptr);
  // Even an effector flagged for the chunks gets the system arrays when there are none.
  EXPECT_EQ(mfRB().mpPositions, mpGL->mpGLRB->mSystem.mpPositions);
}
}  // namespace
