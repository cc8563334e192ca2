// The frame pipeline on the null back-end: the stages and their log lines,
// occlusion of objects, sprites and beams, the batch walk and object light.
#include <cmath>
#include <cstring>

#include "PipelineTest.h"
#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Renderer/Poly2D.h"

namespace
{
using CFramePipeline = CPipelineTest;

// Gives only position along x, size and effector, with all four colour channels at 255. The rest
// stays zero: y and z, rotation, flags and the beam count, so a test that wants a beam or a turned
// sprite sets those fields itself.
SSprite MakeSprite(float x, float size, int16_t effector)
{
  SSprite sprite{};
  sprite.mOrigin[0] = x;
  sprite.mfSize = size;
  sprite.mnEffector = effector;
  for (int c = 0; c < 4; c++)
    sprite.mColor[c] = 255;
  return sprite;
}

// Positions get a tolerance because they come out of products with the view axes; texture
// coordinates must match to float precision. Each mismatch prints the name of the corner.
void ExpectVert(const SPolyVert& v, float x, float y, float z, float s, float t, const char* what)
{
  EXPECT_NEAR(v.mfX, x, 1e-4f) << what;
  EXPECT_NEAR(v.mfY, y, 1e-4f) << what;
  EXPECT_NEAR(v.mfZ, z, 1e-4f) << what;
  EXPECT_FLOAT_EQ(v.mfS, s) << what;
  EXPECT_FLOAT_EQ(v.mfT, t) << what;
}

// The fixture's view passes without a world model here, which it would not do with its flags
// cleared. The one object with its one element must come out as one render item and one batch.
TEST_F(CFramePipeline, ViewWithoutWorldDrawsObjectsAndLogsNoWorldTime)
{
  SRenderObject object{};
  object.mnModel = 1;
  CTestElement element;
  mModel.mItems = {{&element, 0}};
  mObjects = {&object};
  mfLinkView();
  const std::string log = mfLogOf([&] { mpRender->mfRenderFrame(&mView); });
  EXPECT_EQ(log.find("OccludeBspWorld"), std::string::npos) << log;
  // The first and last of these lines bracket the frame, and the item count of 1 is the object's
  // single element. Times vary from run to run, so the search stops just before the number or
  // starts just after it.
  for (const char* line : {"\n--Start Render frame 0\n", " Time 'OccludeObjects': ", "ms (1 RendItems)\n",
                           "  Time 'RenderEffectors': ", "TotalTime 'RenderWorld': ", "--End Render frame\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
  ASSERT_EQ(mpRender->mBatches.size(), 1u);
  EXPECT_EQ(mpRender->mBatches[0].mpObject, &object);
  EXPECT_EQ(mpRender->mBatches[0].mnVerts, 3);
  EXPECT_TRUE(mpRender->mBatches[0].mbEnded);
  // The item list is used up by the frame, so nothing may be left over for the next one.
  EXPECT_EQ(RendItemCount(), 0);
}

TEST_F(CFramePipeline, WorldViewLogsTheWorldTime)
{
  // With the flags cleared the view needs a world, and the test model stands in as one.
  mView.mnFlags = 0;
  mpRender->mPipe.mpWorldModel = &mModel;
  const std::string log = mfLogOf([&] { mpRender->mfRenderFrame(&mView); });
  EXPECT_NE(log.find(" Time 'OccludeBspWorld': "), std::string::npos) << log;
  // The checks above are EXPECT and not ASSERT, so this reset is reached even when one of them
  // fails.
  mpRender->mPipe.mpWorldModel = nullptr;
}

TEST_F(CFramePipeline, NoWorldWithoutFlag2IsFatal)
{
  mView.mnFlags = 0;
  EXPECT_THROW(mpRender->mfRenderFrame(&mView), CHostError);
  EXPECT_EQ(mHost.mLog.mfLastFatal(), "CRender3D::mfRenderView: NULL world model");
  // The history runs from the innermost function outwards, in the order in which the error leaves
  // them.
  EXPECT_EQ(mHost.mLog.mfUnwindHistory(),
            (std::vector<std::string>{"CRender3D::mfRenderView", "CRender3D::mfRenderFrame"}));
}

// Numbers past either end of the model list are warned about and drawn as
// nothing; the model count itself is past the end.
TEST_F(CFramePipeline, ModelNumbersOutsideTheListAreSkipped)
{
  // Model 0 means no model: it draws nothing, but unlike the other undrawn numbers it gives no
  // warning. The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int
  // literal.
  CTestElement element;
  mModel.mItems = {{&element, 0}};
  const int count = gModels.Num();
  struct SCase
  {
    int mnModel;
    bool mbDrawn;
  } cases[] = {{count, false}, {count + 7, false}, {-1, false}, {-2147483647 - 1, false}, {1, true}, {0, false}};
  for (const SCase& c : cases)
  {
    SRenderObject object{};
    object.mnModel = c.mnModel;
    mObjects = {&object};
    mfLinkView();
    // The log, the batches and the occlusion counter are emptied per case, so each check sees just
    // its own frame.
    mHost.mLog.mfClear();
    mpRender->mBatches.clear();
    mModel.mnOccludes = 0;
    mpRender->mfRenderFrame(&mView);
    // The text stops before whatever follows the count, so this matches a part of the message.
    // Negative numbers are reported with the same "(>" wording as those that are too large.
    const std::string warning = "Model number: " + std::to_string(c.mnModel) + " (> " + std::to_string(count);
    EXPECT_EQ(mHost.mLog.mfContains(warning.c_str(), eLogWarning), !c.mbDrawn && c.mnModel != 0) << c.mnModel;
    EXPECT_EQ(mpRender->mBatches.size(), c.mbDrawn ? 1u : 0u) << c.mnModel;
    EXPECT_EQ(mModel.mnOccludes, c.mbDrawn ? 1 : 0) << c.mnModel;
  }
}

TEST_F(CFramePipeline, ALightmapChangeStartsABatch)
{
  CTestElement a, b, c, d;
  // Lightmaps alternate 1, 2, 1, 2. Drawn in this order they would need four batches; sorting by
  // key brings a next to c and b next to d, which leaves two batches of two elements.
  mModel.mItems = {{&a, 1}, {&b, 2}, {&c, 1}, {&d, 2}};
  SRenderObject object{};
  object.mnModel = 1;
  mObjects = {&object};
  mfLinkView();
  mpRender->mfRenderFrame(&mView);
  ASSERT_EQ(mpRender->mBatches.size(), 2u);
  EXPECT_EQ(mpRender->mBatches[0].mnLightmap, 1);
  EXPECT_EQ(mpRender->mBatches[1].mnLightmap, 2);
  for (const SNullBatch& batch : mpRender->mBatches)
  {
    EXPECT_EQ(batch.mnElements, 2);
    EXPECT_EQ(batch.mpEffector, &mOpaque);
  }
}

// Batches follow the key: sort class before object, object before effector.
TEST_F(CFramePipeline, BatchesRunInKeyOrder)
{
  CTestModel blendModel;
  blendModel.mpEffector = &mBlend;
  gModels.AddElem(&blendModel);
  CTestElement e0, e1, e2;
  blendModel.mItems = {{&e0, 0}};
  mModel.mItems = {{&e1, 0}};
  SRenderObject first{}, second{};
  // Models are numbered by their place in the list, so the one just added is Num() - 1. The object
  // using it stands first in the view yet has to be drawn last, which shows that sort class
  // outranks object order.
  first.mnModel = gModels.Num() - 1;  // additive
  second.mnModel = 1;                 // opaque
  SSprite sprite = MakeSprite(100, 8, 12);  // banner, no object
  mObjects = {&first, &second};
  mSprites = {&sprite};
  mfLinkView();
  mpRender->mfRenderFrame(&mView);
  ASSERT_EQ(mpRender->mBatches.size(), 3u);
  EXPECT_EQ(mpRender->mBatches[0].mpEffector, &mOpaque);
  EXPECT_EQ(mpRender->mBatches[0].mpObject, &second);
  EXPECT_EQ(mpRender->mBatches[1].mpEffector, &mSprite);
  EXPECT_EQ(mpRender->mBatches[1].mpObject, nullptr);
  EXPECT_EQ(mpRender->mBatches[2].mpEffector, &mBlend);
  EXPECT_EQ(mpRender->mBatches[2].mpObject, &first);
  // One element from each of the two models and one for the sprite.
  EXPECT_EQ(mpRender->mRBStats.mnElements, 3);
  // The counters start again with the next frame.
  mObjects = {};
  mSprites = {};
  mfLinkView();
  mpRender->mfRenderFrame(&mView);
  EXPECT_EQ(mpRender->mRBStats.mnElements, 0);
}

TEST_F(CFramePipeline, DrawObjectsOffLeavesObjectsOut)
{
  CVarScope off(CV_r_DrawObjects, 0.0f);
  CTestElement element;
  mModel.mItems = {{&element, 0}};
  SRenderObject object{};
  object.mnModel = 1;
  SSprite sprite = MakeSprite(100, 8, 12);
  mObjects = {&object};
  mSprites = {&sprite};
  mfLinkView();
  mpRender->mfRenderFrame(&mView);
  // The model is not even asked to occlude itself; the object is dropped before that, while the
  // sprite goes its own way and is still drawn.
  EXPECT_EQ(mModel.mnOccludes, 0);
  ASSERT_EQ(mpRender->mBatches.size(), 1u);
  EXPECT_EQ(mpRender->mBatches[0].mpEffector, &mSprite);
}

// Objects a model adds are occluded after the view's own, under numbers of
// their own, and never written into the host's array.
TEST_F(CFramePipeline, ObjectsAddedByModelsGoToAListOfOurOwn)
{
  CTestModel extraModel;
  extraModel.mpEffector = &mBlend;
  CTestElement main, extra;
  extraModel.mItems = {{&extra, 0}};
  gModels.AddElem(&extraModel);
  SRenderObject added{};
  added.mnModel = gModels.Num() - 1;
  mModel.mItems = {{&main, 0}};
  // When mModel is occluded it adds this object, which uses the second model. The view itself
  // lists a single object, so the second batch can come only from the added one.
  mModel.mpAddObject = &added;
  SRenderObject object{};
  object.mnModel = 1;
  mObjects = {&object};
  mfLinkView();
  mpRender->mfRenderFrame(&mView);
  // The host's count and pointer must read as before the frame, although two objects were drawn.
  EXPECT_EQ(mView.mnObjects, 1);
  EXPECT_EQ(mObjects[0], &object);
  ASSERT_EQ(mpRender->mBatches.size(), 2u);
  // The batch points at the very object the model handed over. It follows the main one, whose
  // opaque effector sorts before the blended one.
  EXPECT_EQ(mpRender->mBatches[1].mpObject, &added);
  EXPECT_EQ(extraModel.mnOccludes, 1);
}

TEST_F(CFramePipeline, BadSortClassIsFatalAndNamesTheEffector)
{
  struct SCase
  {
    // Sort classes 1 to 15 are accepted, and 0, 16 and negative values are fatal. The good values
    // come after the bad ones, so they also show that a frame runs normally after earlier ones
    // were cut short by an error.
    int mnSort;
    bool mbFatal;
  } cases[] = {{0, true}, {16, true}, {-1, true}, {1, false}, {15, false}};
  CTestElement element;
  mModel.mItems = {{&element, 0}};
  SRenderObject object{};
  object.mnModel = 1;
  mObjects = {&object};
  mfLinkView();
  for (const SCase& c : cases)
  {
    mOpaque.mnSort = c.mnSort;
    mHost.mLog.mfClear();
    if (!c.mbFatal)
    {
      EXPECT_NO_THROW(mpRender->mfRenderFrame(&mView)) << c.mnSort;
      continue;
    }
    EXPECT_THROW(mpRender->mfRenderFrame(&mView), CHostError) << c.mnSort;
    EXPECT_EQ(mHost.mLog.mfLastFatal(), "ERROR: bad eSort (" + std::to_string(c.mnSort) + ") in Effector 'opaque'\n");
    // The effector's name is an entry of its own in the history, right after the function that
    // rejected it, so a report tells which effector is at fault.
    EXPECT_EQ(mHost.mLog.mfUnwindHistory(),
              (std::vector<std::string>{"CRender3D::mfFillEffector", "(Effector: 'opaque')",
                                        "CRender3D::mfRenderView", "CRender3D::mfRenderFrame"}));
  }
}

TEST_F(CFramePipeline, ViewAxesMatricesAndViewport)
{
  mView.mnX = 40;
  mView.mnY = 30;
  mView.mnWidth = 560;
  mView.mnHeight = 400;
  mView.mEye[0] = 10;
  mView.mEye[1] = 20;
  mView.mEye[2] = 30;
  mView.mAngles[1] = 90.0f;  // yaw: looking down +y
  mpRender->mfBuildView(mView);
  const SViewState& v = mpRender->mView;
  // mnY counts down from the top of the screen while the viewport counts up from the bottom: on
  // 480 rows, a view 400 high that starts at row 30 has its lower edge at 480 - 30 - 400 = 50.
  EXPECT_EQ(v.mViewport[1], 480 - 30 - 400);
  EXPECT_NEAR(v.mForward.y, 1.0f, 1e-6f);
  EXPECT_NEAR(v.mLeft.x, -1.0f, 1e-6f);
  EXPECT_NEAR(v.mUp.z, 1.0f, 1e-6f);
  // forward goes to -z, left to -x, up to +y
  struct SCase
  {
    // With the eye at (10, 20, 30) looking along +y, the point (10, 30, 30) is 10 ahead and lands
    // at z = -10; (5, 20, 30) is 5 to the left and lands at x = -5; (10, 20, 32) is 2 above and
    // lands at y = 2.
    SVec3 mWorld, mEye;
  } cases[] = {{{10, 30, 30}, {0, 0, -10}}, {{5, 20, 30}, {-5, 0, 0}}, {{10, 20, 32}, {0, 2, 0}}};
  for (const SCase& c : cases)
    for (int r = 0; r < 3; r++)
    {
      const float* m = v.mViewMatrix;
      // The matrix is stored by columns, as OpenGL wants it: element (row r, column c) is m[4 * c
      // + r], and the translation sits in m[12] to m[14].
      const float got = m[r] * c.mWorld.x + m[4 + r] * c.mWorld.y + m[8 + r] * c.mWorld.z + m[12 + r];
      EXPECT_NEAR(got, c.mEye[r], 1e-4f) << r;
    }
  // Plane normals point into the frustum. A point 100 ahead of the eye is on the inner side of
  // each plane, and one 100 behind is on the outer side of each.
  for (const SPlane& plane : v.mFrustum)
  {
    EXPECT_GT(Dot(plane.mNormal, SVec3{10, 120, 30}), plane.mfDist);
    EXPECT_LT(Dot(plane.mNormal, SVec3{10, -80, 30}), plane.mfDist);
  }
}

// Slot 0 un-projects a screen rectangle's corners through the view's
// matrices: over the whole view it gives the field-of-view frustum, type and
// sign bits included; over a part (a portal's bounds) it narrows to it.
TEST_F(CFramePipeline, CalcFrustumBuildsThePlanesOfAScreenRectangle)
{
  mView.mAngles[0] = 10.0f;
  mView.mAngles[1] = 30.0f;
  mView.mEye[0] = 5;
  mView.mEye[2] = -7;
  mpRender->mfBuildView(mView);
  // A copy, because slot 0 writes its planes into the same mView.
  const SViewState fov = mpRender->mView;
  using TfnSlot0 = void (*)(CRender3D*, SRenderView*);
  // Takes the first entry of the object's virtual table and calls it as a plain function with the
  // object as first argument. This relies on the compiler's ABI and on the order of the virtual
  // methods: declaring another one ahead of it would make this call the wrong function.
  const auto slot0 = reinterpret_cast<TfnSlot0>((*reinterpret_cast<void***>(mpRender))[0]);
  SRenderView whole = mView;
  // The planes are blanked so that a match below can come only from slot 0 and not from
  // mfBuildView.
  for (SPlane& plane : mpRender->mView.mFrustum)
    plane = {};
  slot0(mpRender, &whole);
  for (int k = 0; k < 4; k++)
  {
    const SPlane& got = mpRender->mView.mFrustum[k];
    const SPlane& want = fov.mFrustum[k];
    for (int a = 0; a < 3; a++)
      EXPECT_NEAR(got.mNormal[a], want.mNormal[a], 1e-4f) << k << " " << a;
    EXPECT_NEAR(got.mfDist, want.mfDist, 1e-3f) << k;
    EXPECT_EQ(got.mnType, want.mnType) << k;
    EXPECT_EQ(got.mnSignBits, want.mnSignBits) << k;
  }

  // The right half of the screen, and the top 240 rows in it.
  SRenderView part = mView;
  // mnY is kept from the full view, so the rectangle is the upper right quarter of a 640 by 480
  // screen.
  part.mnX = 320;
  part.mnWidth = 320;
  part.mnHeight = 240;
  slot0(mpRender, &part);
  const SVec3 ahead = fov.mEye + fov.mForward * 100.0f;
  struct SCase
  {
    // A negative left value means right. The first point is right and up, inside the quarter; the
    // next two lie in the left half and the lower half; the last two are past the screen's right
    // edge and above its top.
    float mfLeft, mfUp;  // units along the view's left and up axes, 100 ahead
    bool mbInside;
  } cases[] = {{-50, 30, true}, {50, 30, false}, {-50, -30, false}, {-110, 30, false}, {-50, 80, false}};
  for (const SCase& c : cases)
  {
    const SVec3 p = ahead + fov.mLeft * c.mfLeft + fov.mUp * c.mfUp;
    bool inside = true;
    // A point counts as inside only when it is in front of every plane, so one failing plane is
    // enough to reject it.
    for (const SPlane& plane : mpRender->mView.mFrustum)
      inside = inside && Dot(plane.mNormal, p) > plane.mfDist;
    EXPECT_EQ(inside, c.mbInside) << c.mfLeft << ", " << c.mfUp;
  }
}

// Without rotation the texture's left edge is on the view's left; a rotated
// sprite takes forward x the turned up axis as its side.
TEST_F(CFramePipeline, SpriteCornersFollowTheViewAxes)
{
  mpRender->mfBuildView(mView);  // forward +x, left +y, up +z
  struct SCase
  {
    float mfRotation;
    // At 180 degrees up turns to (0, 0, -1), and forward x up is (0, 1, 0). S is then (0, 10, 0)
    // and U is (0, 0, -10), which gives (100, 10, -10). The side is the same as without rotation,
    // so the turned sprite is mirrored and not just upside down.
    SVec3 mCorner0;  // o + S + U, texture (0, 0)
  } cases[] = {{0.0f, {100, 10, 10}}, {90.0f, {100, -10, -10}}, {180.0f, {100, 10, -10}}};
  for (const SCase& c : cases)
  {
    SSprite sprite = MakeSprite(100, 10, 12);
    sprite.mfRotation = c.mfRotation;
    mpRender->mfClearPolys();
    mfSpritesToPolys({&sprite});
    ASSERT_EQ(Poly2DCount(), 1);
    const SPoly2D& poly = *Poly2DGet(0);
    EXPECT_EQ(poly.mnEffector, 12);
    ExpectVert(poly.mVerts[0], c.mCorner0.x, c.mCorner0.y, c.mCorner0.z, 0, 0, "corner 0");
    const SVec3 o = {100, 0, 0};
    const SVec3 s = (c.mCorner0 - o);
    // Corner 2 lies diagonally across from corner 0, so its offset from the origin is the same
    // with the sign turned.
    ExpectVert(poly.mVerts[2], o.x - s.x, o.y - s.y, o.z - s.z, 1, 1, "corner 2");
  }
}

TEST_F(CFramePipeline, BeamsAddThreePolygons)
{
  mpRender->mfBuildView(mView);
  STexture* tall = mpRender->mfAddTexture("beamtex", 16, 32);
  // Neither this layer nor slot 0 of the next one has a texture, so the search has to pass both
  // before it finds the one in slot 1.
  mSprite.mLayers.AddElem(SEfLayer{});  // a layer without textures comes first
  SEfLayer* layer = mSprite.mLayers.AddElem(SEfLayer{});
  layer->mSlots[1].mpTexture = tall;  // the first texture found, layer by layer
  struct SCase
  {
    uint32_t mnFlags;
    bool mbTexture;
    // With the repeat flag, T at the far end is the beam's length over the texture's height: 100 /
    // 32 = 3.125 repeats. Without the flag, or without a texture to take the height from, the
    // texture is stretched once over the beam.
    float mfT;
  } cases[] = {{0, true, 1.0f}, {kSpriteRepeat, true, 100.0f / 32.0f}, {kSpriteRepeat, false, 1.0f}};
  for (const SCase& c : cases)
  {
    layer->mSlots[1].mpTexture = c.mbTexture ? tall : nullptr;
    SSprite beam = MakeSprite(100, 5, 12);
    beam.mnBeam = 1;
    beam.mnFlags = c.mnFlags;
    beam.mnEndEffector = 13;
    // The beam runs from o = (100, 0, 0) to q = (200, 0, 0); y and z of both ends stay zero.
    beam.mEnd[0] = 200;
    beam.mEndColor[0] = 7;
    mpRender->mfClearPolys();
    mfSpritesToPolys({&beam});
    ASSERT_EQ(Poly2DCount(), 3);
    // Two polygons run the whole length, crossing at right angles: this one is widened by 5 along
    // the view's left axis, the next by 5 along up. Thus the beam keeps some width when one of
    // them is seen edge on.
    const SPoly2D& across = *Poly2DGet(0);
    ExpectVert(across.mVerts[0], 100, -5, 0, 0, 0, "o - S");
    ExpectVert(across.mVerts[2], 200, 5, 0, 1, c.mfT, "q + S");
    EXPECT_EQ(across.mVerts[0].mColor[0], 255);
    // Corners at q take the end colour, so the beam fades from red 255 at its origin to 7 at its
    // end.
    EXPECT_EQ(across.mVerts[2].mColor[0], 7);
    const SPoly2D& up = *Poly2DGet(1);
    ExpectVert(up.mVerts[1], 100, 0, 5, 1, 0, "o + U");
    ExpectVert(up.mVerts[3], 200, 0, -5, 0, c.mfT, "q - U");
    EXPECT_EQ(up.mnEffector, 12);
    // The third polygon faces the view like a plain sprite. It sits at the beam's origin, not at
    // q, and uses the end effector.
    const SPoly2D& end = *Poly2DGet(2);
    EXPECT_EQ(end.mnEffector, 13);
    ExpectVert(end.mVerts[0], 100, -5, -5, 0, 0, "o - S - U");
    ExpectVert(end.mVerts[2], 100, 5, 5, 1, 1, "o + S + U");
  }
}

TEST_F(CFramePipeline, SpritesStopAtThePolygonLimit)
{
  mpRender->mfBuildView(mView);
  SPolyVert tri[3] = {};
  // Fills the list with triangles until one place is left. The beam alone would need three places
  // and the plain sprite a fourth.
  while (Poly2DCount() < kPoly2DMax - 1)
    mpRender->mfAddPoly(12, 3, tri);
  SSprite beam = MakeSprite(100, 5, 12);
  beam.mnBeam = 1;
  SSprite plain = MakeSprite(100, 5, 12);
  mfSpritesToPolys({&beam, &plain});
  EXPECT_EQ(Poly2DCount(), kPoly2DMax);
  // Four vertices tell a sprite's polygon from the triangles used as filler, so the last place was
  // really taken and not just counted.
  EXPECT_EQ(Poly2DGet(kPoly2DMax - 1)->mnVerts, 4);
}

TEST_F(CFramePipeline, SpriteFillsTheBufferThroughTheView)
{
  SSprite sprite = MakeSprite(100, 10, 12);
  // With the eye at the origin looking along +x, this one is behind the view and must give neither
  // a batch nor vertices.
  SSprite behind = MakeSprite(-100, 10, 12);
  mSprites = {&sprite, &behind};
  mfLinkView();
  mpRender->mfRenderFrame(&mView);
  ASSERT_EQ(mpRender->mBatches.size(), 1u);
  EXPECT_EQ(mpRender->mBatches[0].mnVerts, 4);
  // A quad goes into the buffer as two triangles, hence six indices for four vertices.
  EXPECT_EQ(mpRender->mBatches[0].mnIndices, 6);
  const std::vector<float> first = {mpRender->mFilledPositions.begin(), mpRender->mFilledPositions.begin() + 3};
  EXPECT_EQ(first, (std::vector<float>{100, 10, 10}));
  EXPECT_EQ(Poly2DCount(), 0);
}

// Only 32 lights reach the world; the detail light is a 33rd of our own,
// and the host's array is never written.
TEST_F(CFramePipeline, FortyLightsLightTheWorldWithThirtyTwo)
{
  std::vector<SDynLight> lights(40);
  // The radius doubles as a mark: each light has a different one, so a write to any of them would
  // show in the comparison at the end.
  for (int i = 0; i < 40; i++)
    lights[i].mfRadius = (float)i;
  const std::vector<SDynLight> before = lights;
  mView.mnLights = 40;
  mView.mpLights = lights.data();
  mpRender->mfBuildView(mView);
  mpRender->mfTakeViewLights(mView);
  EXPECT_EQ(mpRender->mPipe.mnLights, 32);
  CTestElement face(eREType_FlatSurf);
  face.mpEffector = &mOpaque;
  face.mnLightmap = 3;
  CREBase* faces[] = {&face};
  mpRender->mPipe.mnViewNum = 1;
  mpRender->mfQueueLeafFaces(faces, 1, mpRender->mPipe.mnAllLights);
  // All 32 bits are set: every light that was taken reached the face.
  EXPECT_EQ(face.mnApplied, 0xFFFFFFFFull);
  ASSERT_EQ(RendItemCount(), 1);
  // The last two fields are the face's lightmap, 3, and the mark that dynamic lights touch it.
  EXPECT_EQ(RendItems()[0].mnSortKey, RendItemKey(eS_Opaque, 1023, 10, 3, 1));

  CVarScope detail(CV_r_DetailTextures, 1.0f);
  CVarScope distance(CV_r_DetailDistance, 200.0f);
  mpRender->mnCombine4 = 1;
  mpRender->mfOccludeBspWorld();
  EXPECT_EQ(mpRender->mPipe.mnLights, 33);
  // The 33rd light takes bit 32, so the mask no longer fits 32 bits. Any variable that carries it
  // must be 64 bits wide or the detail light is lost.
  EXPECT_EQ(mpRender->mPipe.mnAllLights, 0x1FFFFFFFFull);
  EXPECT_EQ(mpRender->mPipe.mLights[32].mfRadius, 200.0f);
  // The flag keeps the detail light off objects, so it affects the world alone.
  EXPECT_EQ(mpRender->mPipe.mLights[32].mnFlags, kLightNoObjects);
  for (int i = 0; i < 40; i++)
    EXPECT_EQ(lights[i].mfRadius, before[i].mfRadius);
}

TEST_F(CFramePipeline, LeafFacesQueueByKind)
{
  CVarScope curves(CV_r_Curves, 0.0f);
  CTestElement flat(eREType_FlatSurf), culled(eREType_FlatSurf), sky(eREType_FlatSurf), curve(eREType_Curve),
      effect(eREType_ClientEffect), other(eREType_MeshModel);
  for (CTestElement* e : {&flat, &culled, &sky, &curve, &effect, &other})
    e->mpEffector = &mOpaque;
  culled.mbCulled = 1;
  sky.mnSurfFlags = 4;
  // The flat face is listed twice, as happens when one surface touches several leaves. Its frame
  // stamp must stop the second entry from being queued again.
  CREBase* faces[] = {&flat, &culled, &sky, &curve, &effect, &other, &flat};
  mpRender->mPipe.mnViewNum = 5;
  mpRender->mPipe.mnRenderFrame = 9;
  mpRender->mfQueueLeafFaces(faces, 7, 0x6);
  EXPECT_EQ(RendItemCount(), 2);  // the flat face once, the client effect
  EXPECT_EQ(flat.mnFrame, 9);
  EXPECT_EQ(flat.mnLightMask, 0x6u);
  // A culled face is stamped as visited, so it is not tested again this frame, but it gets no
  // lights and no render item.
  EXPECT_EQ(culled.mnFrame, 9);
  EXPECT_EQ(culled.mnApplied, 0u);
  // Sky faces, and curves while r_Curves is 0, are passed over before the stamp.
  EXPECT_EQ(sky.mnFrame, 0);
  EXPECT_EQ(curve.mnFrame, 0);
  EXPECT_EQ(effect.mnApplied, 0u);
  // Element types the walk does not handle itself are asked to queue themselves. This test element
  // only counts the request, so it adds nothing to the two items above.
  EXPECT_EQ(other.mnSelfQueued, 1);
  EXPECT_EQ(KeyDynLight(RendItems()[0].mnSortKey), 1);
}

// Without a light grid: 150 in every channel, the ambient raised by 32, the
// frame's light direction (set by a sun object) bent by the view's lights.
TEST_F(CFramePipeline, ObjectLightWithoutAGrid)
{
  std::vector<SDynLight> lights(2);
  lights[0].mOrigin[2] = 50.0f;  // straight above the object
  lights[0].mColor[0] = 1.0f;
  lights[0].mfRadius = 100.0f;
  // An exact twin of the first light apart from the flag. If the flag were ignored, red would gain
  // 64 twice.
  lights[1] = lights[0];
  lights[1].mnFlags = kLightNoObjects;
  mView.mnLights = 2;
  mView.mpLights = lights.data();
  mView.mEye[0] = 1;
  mView.mEye[1] = 2;
  mView.mEye[2] = 3;
  CTestElement element;
  mModel.mItems = {{&element, 0}};
  SRenderObject sun{}, object{};
  sun.mnFlags = kObjSunLit;
  sun.mOrigin[0] = 10;
  sun.mOrigin[1] = 20;
  object.mnModel = 1;
  object.mAxes[0][1] = 1;  // forward +y, right -x, up +z
  object.mAxes[1][0] = -1;
  object.mAxes[2][2] = 1;
  // The sun comes first, so the direction it sets is already there when the object is lit. It has
  // no model and is not drawn.
  mObjects = {&sun, &object};
  mfLinkView();
  mpRender->mfRenderFrame(&mView);
  const SObjectLight& light = mpRender->mPipe.mObjLight;
  EXPECT_EQ(light.mAmbient, (SVec3{182, 182, 182}));
  // The light adds radius squared times 16 over distance squared: 10000 * 16 / 2500 = 64, in red
  // only because that is its colour.
  EXPECT_EQ(light.mDirected, (SVec3{150 + 64, 150, 150}));  // 100^2 * 16 / 50^2
  // The sum of the sun's origin (10, 20, 0) and the eye (1, 2, 3), with a further 2000 upwards.
  SVec3 sunDir = {11, 22, 2003};
  MathNormalize(sunDir);
  // The sun's direction is weighted by the length of the directed light, about 259.8, and the
  // dynamic light pulls straight up with its 64. The stronger a light is against the base, the
  // more it bends the result.
  SVec3 expected = sunDir * Length(SVec3{150, 150, 150}) + SVec3{0, 0, 64};
  MathNormalize(expected);
  for (int a = 0; a < 3; a++)
    EXPECT_NEAR(object.mLightDir[a], expected[a], 1e-5f) << a;
  // The same direction in the object's own axes, one dot product for each: along +y it is
  // expected.y, along -x it is -expected.x, and along +z it stays expected.z.
  EXPECT_NEAR(object.mObjLightDir[0], expected.y, 1e-5f);
  EXPECT_NEAR(object.mObjLightDir[1], -expected.x, 1e-5f);
  EXPECT_NEAR(object.mObjLightDir[2], expected.z, 1e-5f);
}

TEST_F(CFramePipeline, BordersTileTheStripsAroundASmallerView)
{
  mpRender->mfAddTexture("Detail/darkgrn");
  for (bool smaller : {false, true})
  {
    mView.mnX = smaller ? 40 : 0;
    mView.mnY = smaller ? 30 : 0;
    mView.mnWidth = smaller ? 560 : 640;
    mView.mnHeight = smaller ? 400 : 480;
    mpRender->mCalls.clear();
    mpRender->mfRenderFrame(&mView);
    const std::vector<SNullCall> strips = mpRender->mfCallsOf("mfDrawPartialPicForNum");
    if (!smaller)
    {
      EXPECT_TRUE(strips.empty());
      continue;
    }
    // Top, bottom, left, right, each as x, y, width and height. The lower strip starts at 30 + 400
    // = 430 and has 50 rows left, the right one starts at 40 + 560 = 600. The side strips span
    // only the view's 400 rows, so no corner is drawn twice.
    const float expected[4][4] = {{0, 0, 640, 30}, {0, 430, 640, 50}, {0, 30, 40, 400}, {600, 30, 40, 400}};
    ASSERT_EQ(strips.size(), 4u);
    for (int i = 0; i < 4; i++)
    {
      const std::vector<float> dst(expected[i], expected[i] + 4);
      EXPECT_EQ(std::vector<float>(strips[i].mArgs.begin() + 1, strips[i].mArgs.begin() + 5), dst) << i;
      // The texture rectangle equals the screen rectangle in pixels, so the pattern repeats at its
      // own size and lines up from strip to strip.
      EXPECT_EQ(std::vector<float>(strips[i].mArgs.begin() + 5, strips[i].mArgs.begin() + 9), dst) << i;
      EXPECT_EQ(strips[i].mArgs[10], 0.0f);
    }
  }
}

TEST_F(CFramePipeline, FlushDrawsTwoDimensionalItemsByEffector)
{
  CEffector text{};
  mfEffector(text, "text", 20, eS_SeeThrough);
  SPolyVert quad[4] = {};
  for (bool sort : {false, true})
  {
    // Batches and counters are reset by hand because no frame is started between the two rounds.
    mpRender->mBatches.clear();
    mpRender->mRBStats = {};
    mpRender->mfAddPoly(20, 4, quad);
    mpRender->mfAddPoly(10, 4, quad);
    mpRender->mfAddPoly(20, 4, quad);
    EXPECT_EQ(mpRender->mfFlushItems(sort), 3);
    EXPECT_EQ(mpRender->mRBStats.mnElements, 3);
    std::vector<CEffector*> order;
    for (const SNullBatch& batch : mpRender->mBatches)
      order.push_back(batch.mpEffector);
    // Unsorted, the items keep the order they were added in, and the opaque one splits the text
    // into two batches. Sorted, the opaque effector goes first and both text quads share one
    // batch. The element count is 3 either way.
    EXPECT_EQ(order, sort ? (std::vector<CEffector*>{&mOpaque, &text})
                          : (std::vector<CEffector*>{&text, &mOpaque, &text}));
    EXPECT_EQ(Poly2DCount(), 0);
    EXPECT_EQ(RendItemCount(), 0);
  }
}

}  // namespace

// The evaluation sees the eye, and takes fog planes, in the drawn object's
// own space; the world's space is the world's.
TEST_F(CFramePipeline, EvaluationEyeAndMatrixFollowTheDrawnObject)
{
  CRender3DNull& r = *mpRender;
  r.mView.mEye = {100, 50, 10};
  SRenderObject object{};
  object.mOrigin[0] = 100, object.mOrigin[1] = 40, object.mOrigin[2] = 0;
  // Turned a quarter about z: its forward axis is the world's +y.
  const float axes[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  memcpy(object.mAxes, axes, sizeof axes);
  r.mfSetDrawObject(&object);
  // The eye is (0, 10, 10) away from the object's origin. Projected on the axes (0, 1, 0), (-1, 0,
  // 0) and (0, 0, 1) this gives 10, 0 and 10.
  EXPECT_FLOAT_EQ(gEval.mEye[0], 10.0f) << "10 units ahead along the object's forward axis";
  EXPECT_FLOAT_EQ(gEval.mEye[1], 0.0f);
  EXPECT_FLOAT_EQ(gEval.mEye[2], 10.0f);
  EXPECT_FLOAT_EQ(gEval.mOrigin[1], 40.0f);
  EXPECT_FLOAT_EQ(gEval.mAxes[1][0], -1.0f);
  // Without an object the axes go back to identity and the origin to zero, so the eye is the
  // view's own again. Values left from the last object would put world surfaces in the wrong
  // space.
  r.mfSetDrawObject(nullptr);
  EXPECT_FLOAT_EQ(gEval.mEye[0], 100.0f);
  EXPECT_FLOAT_EQ(gEval.mEye[1], 50.0f);
  EXPECT_FLOAT_EQ(gEval.mOrigin[1], 0.0f);
  EXPECT_FLOAT_EQ(gEval.mAxes[1][1], 1.0f);
}
