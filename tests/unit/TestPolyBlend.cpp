// Poly blends on the null back-end: quad placement and size, colours and
// their ramps, beams, orients, the animated variant's frames, culling and
// liveness, the host's own elements, copies, and the status counters.
#include <cmath>
#include <cstring>
#include <string>

#include "EffectorTest.h"
#include "PipelineTest.h"
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "RenderDll/Common/Renderer/RenderColors.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "tests/support/StatusLines.h"

namespace
{
// One vertex as the element wrote it, its position and normal turned back
// into the world the way the object's matrix does.
struct SQuadVert
{
  SVec3 mPos, mNormal;
  uint8_t mColor[4];
  float mS, mT;
};

struct SFill
{
  std::vector<SQuadVert> mVerts;
  std::vector<uint32_t> mIndices;
};

constexpr float kTol = 1e-3f;

void ExpectVec(const SVec3& v, const SVec3& want, const std::string& what)
{
  EXPECT_NEAR(v.x, want.x, kTol) << what;
  EXPECT_NEAR(v.y, want.y, kTol) << what;
  EXPECT_NEAR(v.z, want.z, kTol) << what;
}

class CPolyBlendTest : public CPipelineTest
{
protected:
  SRenderObject mObject{};

  void SetUp() override
  {
    CPipelineTest::SetUp();
    FastSqrtBuildTable();
    memset(gOrients, 0, sizeof(gOrients));  // earlier tests may have declared some
    // Eye at the origin looking down +x: left is +y, up is +z.
    mpRender->mfBuildView(mView);
    mfPlace(mObject, 100, 0, 0);
    memset(mObject.mColor, 255, 4);
  }

  void TearDown() override
  {
    EfFreeDeclarations();
    CPipelineTest::TearDown();
  }

  // At a position, with the world's axes.
  static void mfPlace(SRenderObject& object, float x, float y, float z)
  {
    object.mOrigin[0] = x, object.mOrigin[1] = y, object.mOrigin[2] = z;
    memset(object.mAxes, 0, sizeof(object.mAxes));
    for (int a = 0; a < 3; a++)
      object.mAxes[a][a] = 1.0f;
  }

  static void mfDeclareOrient(int number, const char* block)
  {
    std::string name = std::to_string(number), text = block;
    EfDeclareStatement(nullptr, eBK_Orient, name.data(), text.data());
  }

  // Compiles a ClientEffect block of `kind` into `ef`, which owns it.
  static CREPolyBlend* mfCompile(CEffector& ef, const char* kind, const char* block)
  {
    std::string name = kind, text = block;
    strcpy(ef.mName, "blend");
    EfDeclareStatement(&ef, eBK_ClientEffect, name.data(), text.data());
    return dynamic_cast<CREPolyBlend*>(ef.mpClientEffect);
  }

  static SVec3 mfToWorld(const SRenderObject& o, const float* v, bool point)
  {
    SVec3 w = point ? SVec3{o.mOrigin[0], o.mOrigin[1], o.mOrigin[2]} : SVec3{0, 0, 0};
    for (int a = 0; a < 3; a++)
      w += SVec3{o.mAxes[a][0], o.mAxes[a][1], o.mAxes[a][2]} * v[a];
    return w;
  }

  // What `element` writes for `object` at `time` into a batch of its own
  // drawn with `ef`.
  SFill mfFill(CREBase& element, float time, SRenderObject* object = nullptr, CEffector* ef = nullptr)
  {
    SRenderObject& o = object ? *object : mObject;
    mpRender->mfFrameTime = time;
    mpRender->mpCurObject = &o;
    mpRender->mfRB_Start(ef ? ef : &mBlend, nullptr);
    element.mfFillRB();
    const SRenderBuffer& rb = *mpRender->mpRB;
    SFill fill;
    for (int i = 0; i < rb.mnVerts; i++)
    {
      SQuadVert v{mfToWorld(o, rb.mpPositions[i], true), mfToWorld(o, rb.mpNormals[i], false), {}, 0, 0};
      memcpy(v.mColor, rb.mpClientColors[i], 4);
      v.mS = rb.mpBaseTexCoords[i][0];
      v.mT = rb.mpBaseTexCoords[i][1];
      fill.mVerts.push_back(v);
    }
    fill.mIndices.assign(rb.mpIndices, rb.mpIndices + rb.mnIndices);
    return fill;
  }

  // Half-width and half-height of a quad from its corners.
  static void mfHalfSize(const SFill& fill, int quad, float& sx, float& sy)
  {
    const SQuadVert* v = &fill.mVerts[(size_t)quad * 4];
    sx = Length(v[0].mPos - v[1].mPos) / 2;
    sy = Length(v[1].mPos - v[2].mPos) / 2;
  }
};

// Corners go right-up, left-up, left-down, right-down around the centre
// with texture coordinates (0,0), (1,0), (1,1), (0,1), and two triangles
// 3-0-2 and 2-0-1. A camera-facing quad spreads along the view's right and
// up and faces the eye; a fixed orient uses its own axes and offset. The
// object's own axes change nothing in the world.
TEST_F(CPolyBlendTest, QuadCornersForCameraFacingAndFixedOrients)
{
  mfDeclareOrient(1, "X (0 1 0)\nY (0 0 1)\nOrigin (0 0 10)");
  CREPolyBlend blend;
  blend.mfScaleX = 4, blend.mfScaleY = 2;
  blend.mnOrients = 2;
  blend.mpOrients[0] = &gOrients[0];  // never declared: faces the camera
  blend.mpOrients[1] = &gOrients[1];
  SRenderObject turned = mObject;
  const float yaw90[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  memcpy(turned.mAxes, yaw90, sizeof(yaw90));
  for (SRenderObject* object : {&mObject, &turned})
  {
    const SFill fill = mfFill(blend, 0, object);
    ASSERT_EQ(fill.mVerts.size(), 8u);
    const SVec3 camera[4] = {{100, -4, 2}, {100, 4, 2}, {100, 4, -2}, {100, -4, -2}};
    const SVec3 fixed[4] = {{100, 4, 12}, {100, -4, 12}, {100, -4, 8}, {100, 4, 8}};
    const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; i++)
    {
      ExpectVec(fill.mVerts[(size_t)i].mPos, camera[i], "camera corner " + std::to_string(i));
      ExpectVec(fill.mVerts[(size_t)i + 4].mPos, fixed[i], "fixed corner " + std::to_string(i));
      ExpectVec(fill.mVerts[(size_t)i].mNormal, {-1, 0, 0}, "camera normal");
      ExpectVec(fill.mVerts[(size_t)i + 4].mNormal, {-1, 0, 0}, "fixed normal: -(X x Y)");
      EXPECT_EQ(fill.mVerts[(size_t)i].mS, st[i][0]);
      EXPECT_EQ(fill.mVerts[(size_t)i].mT, st[i][1]);
    }
    EXPECT_EQ(fill.mIndices, (std::vector<uint32_t>{3, 0, 2, 2, 0, 1, 7, 4, 6, 6, 4, 5}));
  }
}

// A mirrored portal view turns the up axis over; any portal view reflects
// the centre in the portal's plane first.
TEST_F(CPolyBlendTest, PortalViewsReflectTheCentreAndMirrorsFlipUp)
{
  CREPolyBlend blend;
  blend.mfScaleX = blend.mfScaleY = 1;
  blend.mnOrients = 1;
  mpRender->mView.mbPortal = 1;
  const float plane[4] = {0, 0, 1, 50};  // z = 50
  memcpy(mpRender->mView.mPortalPlane, plane, sizeof(plane));
  SFill fill = mfFill(blend, 0);
  ExpectVec(fill.mVerts[0].mPos, {100, -1, 101}, "reflected to z = 100, up still +z");
  mpRender->mView.mbMirror = 1;
  fill = mfFill(blend, 0);
  ExpectVec(fill.mVerts[0].mPos, {100, -1, 99}, "mirror: up is -z");
}

// Positive scales are half-sizes; none gives 10; negative ones scale with
// the distance from the eye to the quad's centre (times -0.1).
TEST_F(CPolyBlendTest, QuadSizeFollowsTheScales)
{
  const struct
  {
    float mfScaleX, mfScaleY, mfDistance, mfWantX, mfWantY;
  } cases[] = {{3, 5, 100, 3, 5}, {0, 7, 100, 10, 10}, {-1, -1, 100, 10, 10}, {-0.5f, -2, 200, 10, 40}};
  for (const auto& c : cases)
  {
    CREPolyBlend blend;
    blend.mfScaleX = c.mfScaleX, blend.mfScaleY = c.mfScaleY;
    blend.mnOrients = 1;
    mfPlace(mObject, c.mfDistance, 0, 0);
    float sx, sy;
    mfHalfSize(mfFill(blend, 0), 0, sx, sy);
    EXPECT_NEAR(sx, c.mfWantX, 1e-2f) << c.mfScaleX << " at " << c.mfDistance;
    EXPECT_NEAR(sy, c.mfWantY, 1e-2f) << c.mfScaleY << " at " << c.mfDistance;
  }
}

// The colour written on every vertex, by object colour, palette, corona
// and ramps (blends started at time 0, drawn at time 1).
TEST_F(CPolyBlendTest, ColourComesFromPaletteObjectOrRamps)
{
  const uint8_t* red = RenderDefaultColor(1);
  const struct
  {
    const char* mszWhat;
    uint8_t mColor[4];
    int mnCorona;
    int mbRgb, mbAlpha;
    float mRamp[3];
    uint8_t mWant[4];
  } cases[] = {
      {"no ramp: the palette entry, the object's colour ignored", {10, 200, 30, 40}, 0, 0, 0, {}, {red[0], red[1], red[2], red[3]}},
      {"alpha ramp only, black object: white", {0, 0, 0, 77}, 0, 0, 1, {1, 0.5f, 2}, {255, 255, 255, 191}},
      {"alpha ramp only: the object's colour", {200, 100, 50, 77}, 0, 0, 1, {0, 1, 4}, {200, 100, 50, 63}},
      {"rgb ramp: grey rising to 252/255, opaque", {200, 100, 50, 77}, 0, 1, 0, {1, 0, 2}, {126, 126, 126, 255}},
      {"corona seen in full: its own colour, opaque", {200, 100, 50, 77}, 128, 0, 0, {}, {200, 100, 50, 255}},
  };
  for (const auto& c : cases)
  {
    CREPolyBlend blend;
    blend.mnOrients = 1;
    blend.mbRgbDecay = c.mbRgb, blend.mbAlphaDecay = c.mbAlpha;
    memcpy(c.mbRgb ? blend.mRgbDecay : blend.mAlphaDecay, c.mRamp, sizeof(c.mRamp));
    memcpy(mObject.mColor, c.mColor, 4);
    mObject.mnPalette = 1;
    mObject.mnCorona = c.mnCorona;
    const SFill fill = mfFill(blend, 1.0f);
    ASSERT_EQ(fill.mVerts.size(), 4u) << c.mszWhat;
    for (const SQuadVert& v : fill.mVerts)
      EXPECT_EQ(std::vector<int>(v.mColor, v.mColor + 4), std::vector<int>(c.mWant, c.mWant + 4)) << c.mszWhat;
  }
  // Coronas turned off draw nothing.
  mVars.emplace_back(CV_r_Coronas, 0.0f);
  CV_r_Coronas.mszValue = "0";
  CREPolyBlend blend;
  blend.mnOrients = 1;
  EXPECT_TRUE(mfFill(blend, 1.0f).mVerts.empty());
}

// RGBStyle Decay 1 0 2 brightens from black to 252 over two seconds and
// then reports the blend over; AlphaStyle Decay 1 0 0.5 fades to 0 and
// stays there without ending the blend. Ramps of no length are complete at
// once rather than dividing by zero.
TEST_F(CPolyBlendTest, RampsOverTimeAndLiveness)
{
  CEffector ef{};
  CREPolyBlend* rgb = mfCompile(ef, "PolyBlend", "RGBStyle 'Decay' (1 0 2)");
  ASSERT_NE(rgb, nullptr);
  rgb->mnOrients = 1;
  mObject.mfStartTime = 10;
  const struct
  {
    float mfTime;
    int mnGrey, mbPlaying;
  } rgbSteps[] = {{10, 0, 1}, {11, 126, 1}, {12, 252, 1}, {12.01f, 253, 0}};
  for (const auto& s : rgbSteps)
  {
    EXPECT_EQ(mfFill(*rgb, s.mfTime).mVerts[0].mColor[1], s.mnGrey) << s.mfTime;
    EXPECT_EQ(rgb->mfIsPlaying(&mObject, s.mfTime), s.mbPlaying) << s.mfTime;
  }
  EfFreeClientEffect(&ef);

  CREPolyBlend* alpha = mfCompile(ef, "PolyBlend", "AlphaStyle 'Decay' (1 0 0.5)");
  alpha->mnOrients = 1;
  const struct
  {
    float mfTime;
    int mnAlpha;
  } alphaSteps[] = {{10, 255}, {10.25f, 127}, {10.5f, 0}, {20, 0}};
  for (const auto& s : alphaSteps)
  {
    EXPECT_EQ(mfFill(*alpha, s.mfTime).mVerts[0].mColor[3], s.mnAlpha) << s.mfTime;
    EXPECT_EQ(alpha->mfIsPlaying(&mObject, s.mfTime), 1) << "no brightness ramp: stays";
  }
  EfFreeClientEffect(&ef);

  CREPolyBlend* instant = mfCompile(ef, "PolyBlend", "RGBStyle 'Decay' (1 0 0)\nAlphaStyle 'Decay' (1 0.5 0)");
  instant->mnOrients = 1;
  const SQuadVert v = mfFill(*instant, 9.9995f).mVerts[0];
  EXPECT_EQ(std::vector<int>(v.mColor, v.mColor + 4), (std::vector<int>{252, 252, 252, 127}));
  EXPECT_EQ(instant->mfIsPlaying(&mObject, 1000), 1) << "a brightness ramp of no time never ends the blend";
  EfFreeClientEffect(&ef);
}

// A beam spans from the object's start position to its position, as wide as
// the view's up axis makes it across the beam; with both ends at one point
// it collapses to a line of no width.
TEST_F(CPolyBlendTest, BeamsRunFromTheStartPosition)
{
  CREPolyBlend beam;
  beam.mbBeam = 1;
  beam.mfScaleX = 3, beam.mfScaleY = 5;
  beam.mnOrients = 1;
  const float start[3] = {100, -50, 0};
  memcpy(mObject.mCamOrigin, start, sizeof(start));
  mfPlace(mObject, 100, 50, 0);
  SFill fill = mfFill(beam, 0);
  // d = +y, w = d x up(+z) = +x.
  const SVec3 want[4] = {{103, -50, 0}, {97, -50, 0}, {95, 50, 0}, {105, 50, 0}};
  for (int i = 0; i < 4; i++)
    ExpectVec(fill.mVerts[(size_t)i].mPos, want[i], "beam corner " + std::to_string(i));

  mfPlace(mObject, 100, -50, 0);
  fill = mfFill(beam, 0);
  for (const SQuadVert& v : fill.mVerts)
    ExpectVec(v.mPos, {100, -50, 0}, "coinciding ends");
}

// An orient number past the declared ones is logged and the blend falls
// back to orient 0; a blend given no orient list, and an element the host
// made and gave no orient, draw with orient 0 too.
TEST_F(CPolyBlendTest, MissingOrientsFallBackToOrientZero)
{
  mfDeclareOrient(0, "X (0 0 0)\nY (0 0 0)\nOrigin (0 0 5)");
  mfDeclareOrient(1, "X (0 1 0)\nY (0 0 1)");
  CEffector ef{};
  CREPolyBlend* blend = mfCompile(ef, "PolyBlend", "Scale = 2\nOrients (1 3)");
  ASSERT_NE(blend, nullptr);
  EXPECT_TRUE(mHost.mLog.mfContains("Can't declare 3 orient (Use Ortho mode)\n", eLogWarning));
  ASSERT_EQ(blend->mnOrients, 1);
  EXPECT_EQ(blend->mpOrients[0], &gOrients[0]);
  ExpectVec(mfFill(*blend, 0).mVerts[0].mPos, {100, -2, 7}, "orient 0: camera-facing, 5 up");
  EfFreeClientEffect(&ef);
  blend = mfCompile(ef, "AnimPolyBlend", "Scale = 3");
  ASSERT_EQ(blend->mnOrients, 0);
  const SFill listless = mfFill(*blend, 0);
  ASSERT_EQ(listless.mVerts.size(), 4u);
  ExpectVec(listless.mVerts[0].mPos, {100, -3, 8}, "no list: orient 0");
  EfFreeClientEffect(&ef);

  CREBase* made = mpRender->mfCreateClientEffect(kREPolyBlend);
  const SFill fill = mfFill(*made, 0);
  ASSERT_EQ(fill.mVerts.size(), 4u);
  ExpectVec(fill.mVerts[0].mPos, {100, -8, 13}, "size 8 around orient 0");
  delete made;
}

// Kinds 5 and 6 are blocks of their classes' tags, 8 x 8 with one orient;
// other kinds give nothing.
TEST_F(CPolyBlendTest, HostMadeElementsByKind)
{
  const struct
  {
    int mnKind;
    const char* mszTag;
  } cases[] = {{kREPolyBlend, "new CREPolyBlend"}, {kREAnimPolyBlend, "new CREAnimPolyBlend"}};
  for (const auto& c : cases)
  {
    const int before = mHost.mMemory.mfLiveWithTag(c.mszTag);
    auto* blend = dynamic_cast<CREPolyBlend*>(mpRender->mfCreateClientEffect(c.mnKind));
    ASSERT_NE(blend, nullptr) << c.mnKind;
    EXPECT_EQ(blend->mnType, c.mnKind);
    EXPECT_EQ(mHost.mMemory.mfLiveWithTag(c.mszTag), before + 1) << c.mszTag;
    EXPECT_EQ(blend->mfScaleX, 8.0f);
    EXPECT_EQ(blend->mfScaleY, 8.0f);
    EXPECT_EQ(blend->mnOrients, 1);
    EXPECT_EQ(blend->mpOrients[0], nullptr);
    delete blend;
    EXPECT_EQ(mHost.mMemory.mfLiveWithTag(c.mszTag), before);
  }
  for (int kind : {-1, 0, 4, 7, 9, 12})
    EXPECT_EQ(mpRender->mfCreateClientEffect(kind), nullptr) << kind;
}

// A duplicate is the same kind with the same parameters and lives on its own.
TEST_F(CPolyBlendTest, DuplicatesAreIndependent)
{
  mfDeclareOrient(1, "X (0 1 0)\nY (0 0 1)");
  for (bool animated : {false, true})
  {
    CEffector ef{};
    CREPolyBlend* blend =
        mfCompile(ef, animated ? "AnimPolyBlend" : "PolyBlend", "Scale = 6\nOrients (1 0)\nAlphaStyle 'Decay' (1 0 3)");
    CREBase* copy = blend->mfDuplicate();
    auto* dup = dynamic_cast<CREPolyBlend*>(copy);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->mnType, blend->mnType);
    EXPECT_EQ(dynamic_cast<CREAnimPolyBlend*>(copy) != nullptr, animated);
    EXPECT_EQ(dup->mfScaleX, 6.0f);
    EXPECT_EQ(dup->mnOrients, 2);
    EXPECT_EQ(dup->mpOrients[0], &gOrients[1]);
    EXPECT_EQ(dup->mAlphaDecay[2], 3.0f);
    blend->mfScaleX = 1;
    blend->mnOrients = 1;
    EfFreeClientEffect(&ef);
    EXPECT_EQ(dup->mfScaleX, 6.0f);
    EXPECT_EQ(mfFill(*dup, 0).mVerts.size(), 8u) << "the copy still draws after the original is gone";
    delete copy;
  }
}

// Plain blends never cull; animated ones cull a sphere of radius 100 around
// the object against the view (unless culling is off). Each test counts.
TEST_F(CPolyBlendTest, AnimatedBlendsCullASphereOfRadius100)
{
  CREPolyBlend plain;
  CREAnimPolyBlend anim;
  const struct
  {
    float mPos[3];
    int mbCulled;
  } cases[] = {{{100, 0, 0}, 0}, {{-120, 0, 0}, 0}, {{-200, 0, 0}, 1}, {{0, 500, 0}, 1}, {{50, 0, -180}, 1}};
  PolyBlendStatsClear();
  for (const auto& c : cases)
  {
    mfPlace(mObject, c.mPos[0], c.mPos[1], c.mPos[2]);
    EXPECT_EQ(anim.mfCullTest(&mObject), c.mbCulled) << c.mPos[0] << " " << c.mPos[1] << " " << c.mPos[2];
    EXPECT_EQ(plain.mfCullTest(&mObject), 0);
  }
  mVars.emplace_back(CV_r_NoCull, 1.0f);
  EXPECT_EQ(anim.mfCullTest(&mObject), 0) << "r_NoCull";
  EXPECT_EQ(gPolyBlendStats.mnAnimCullTests, 6);
  EXPECT_EQ(gPolyBlendStats.mnCullTests, 5);
}

// An effector whose layers play sequences, for the animated blend.
class CAnimBlendTest : public CPolyBlendTest
{
protected:
  CEffector mEf{}, mPlainEf{};
  std::vector<STexture*> mFrames;

  void SetUp() override
  {
    CPolyBlendTest::SetUp();
    mfEffector(mEf, "anim", 14, eS_Additive);
  }

  void TearDown() override
  {
    EfFreeClientEffect(&mEf);
    EfFreeClientEffect(&mPlainEf);
    CPolyBlendTest::TearDown();
  }

  // A chain of `count` frame textures.
  std::vector<STexture*> mfChain(const char* name, int count)
  {
    std::vector<STexture*> chain;
    for (int i = 0; i < count; i++)
      chain.push_back(mpRender->mfAddTexture((name + std::to_string(i)).c_str()));
    for (int i = 0; i + 1 < count; i++)
      chain[(size_t)i]->mpNextFrame = chain[(size_t)i + 1];
    return chain;
  }

  // A layer whose first slot plays `chain`.
  void mfSequenceLayer(const std::vector<STexture*>& chain, float frameTime, bool loop)
  {
    SEfTexSlot& slot = mEf.mLayers.AddElem(SEfLayer{})->mSlots[0];
    slot.mpFirstFrame = slot.mpTexture = chain[0];
    slot.mnFrames = (int)chain.size();
    slot.mfFrameTime = frameTime;
    slot.mbLoop = loop;
    if (loop)
      chain.back()->mpNextFrame = chain[0];
  }
};

// Over once any layer's sequence has run off its last frame; a looping one
// never ends, nor does a chain bent into a ring by mistake hang the walk.
TEST_F(CAnimBlendTest, LivenessFollowsTheSequences)
{
  CREAnimPolyBlend anim;
  mfSequenceLayer(mfChain("loop", 4), 0.1f, true);
  mfSequenceLayer(mfChain("once", 3), 0.5f, false);
  mObject.mpEffector = &mEf;
  mObject.mfStartTime = 2;
  const struct
  {
    float mfTime;
    int mbPlaying;
  } steps[] = {{1, 1}, {2, 1}, {3.4f, 1}, {3.5f, 0}, {1e9f, 0}};
  for (const auto& s : steps)
    EXPECT_EQ(anim.mfIsPlaying(&mObject, s.mfTime), s.mbPlaying) << s.mfTime;

  std::vector<STexture*> bent = mfChain("bent", 3);
  bent[2]->mpNextFrame = bent[1];
  mEf.mLayers[1].mSlots[0].mpFirstFrame = bent[0];
  EXPECT_EQ(anim.mfIsPlaying(&mObject, 1e9f), 1);
  mObject.mpEffector = nullptr;
  EXPECT_EQ(anim.mfIsPlaying(&mObject, 1e9f), 1) << "no effector: nothing to end";
}

// Each quad is recorded, per layer, under the frame its sequence shows for
// the object; quads of one frame in a row make one run.
TEST_F(CAnimBlendTest, QuadsAreRecordedUnderTheirFramesPerLayer)
{
  mFrames = mfChain("f", 8);
  const std::vector<STexture*> other = mfChain("g", 8);
  mfSequenceLayer(mFrames, 1.0f, false);
  mEf.mLayers.AddElem(SEfLayer{});  // no sequence: nothing recorded
  mfSequenceLayer(other, 0.5f, false);
  CREAnimPolyBlend anim;
  anim.mnOrients = 2;
  SRenderObject later = mObject;
  later.mfStartTime = -3;
  mfFill(anim, 2.2f, &mObject, &mEf);
  anim.mfFillRB();  // the same object again: the run grows
  mpRender->mpCurObject = &later;
  anim.mfFillRB();
  const SRenderBuffer& rb = *mpRender->mpRB;
  ASSERT_EQ(rb.mnSeqRuns[0], 2);
  EXPECT_EQ(rb.mSeqRuns[0][0].mpTexture, mFrames[2]);
  EXPECT_EQ(rb.mSeqRuns[0][0].mnFirstIndex, 0);
  EXPECT_EQ(rb.mSeqRuns[0][0].mnIndices, 24);
  EXPECT_EQ(rb.mSeqRuns[0][1].mpTexture, mFrames[5]);
  EXPECT_EQ(rb.mSeqRuns[0][1].mnFirstIndex, 24);
  EXPECT_EQ(rb.mSeqRuns[0][1].mnIndices, 12);
  EXPECT_EQ(rb.mnSeqRuns[1], 0);
  // 5.2 s at 0.5 s a frame is past the last of 8: that object's quad shows
  // no frame of the third layer, which is skipped for it.
  ASSERT_EQ(rb.mnSeqRuns[2], 1);
  EXPECT_EQ(rb.mSeqRuns[2][0].mpTexture, other[4]);
  EXPECT_EQ(rb.mSeqRuns[2][0].mnIndices, 24);
  EXPECT_EQ(later.mbSeqFinished, 1);
  EXPECT_EQ(mObject.mbSeqFinished, 0);
  EXPECT_EQ(rb.mnIndices, 36);
}

// Once a layer has 32 runs, a quad of a 33rd frame first has the batch drawn
// and starts the next one, so no quad is drawn with another frame.
TEST_F(CAnimBlendTest, AFullRunTableStartsANewBatch)
{
  mFrames = mfChain("f", 40);
  mfSequenceLayer(mFrames, 1.0f, false);
  CREAnimPolyBlend anim;
  anim.mnOrients = 1;
  mpRender->mBatches.clear();
  mfFill(anim, 0, &mObject, &mEf);
  std::vector<SRenderObject> objects(33, mObject);
  for (int i = 1; i < 33; i++)
  {
    objects[(size_t)i].mfStartTime = (float)-i;
    mpRender->mpCurObject = &objects[(size_t)i];
    anim.mfFillRB();
  }
  ASSERT_EQ(mpRender->mBatches.size(), 2u);
  EXPECT_EQ(mpRender->mBatches[0].mnIndices, 32 * 6);
  EXPECT_TRUE(mpRender->mBatches[0].mbEnded);
  const SRenderBuffer& rb = *mpRender->mpRB;
  ASSERT_EQ(rb.mnSeqRuns[0], 1);
  EXPECT_EQ(rb.mSeqRuns[0][0].mpTexture, mFrames[32]);
  EXPECT_EQ(rb.mSeqRuns[0][0].mnFirstIndex, 0);
  EXPECT_EQ(rb.mnIndices, 6);
}

using CPolyBlendEffectorTest = CEffectorTest;

// A copied effector draws through a copy of its own: each effector frees
// its blend once, whichever goes first.
TEST_F(CPolyBlendEffectorTest, EffectorCopiesOwnTheirBlends)
{
  const char* tag = "new CREAnimPolyBlend";
  CEffector* ef = mfCompile("ClientEffect 'AnimPolyBlend'\n{\n  Scale = 3\n}");
  auto* blend = dynamic_cast<CREAnimPolyBlend*>(ef->mpClientEffect);
  ASSERT_NE(blend, nullptr);
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag(tag), 1);
  CEffector* copy = CEffector::mfCopyEffector(ef);
  ASSERT_NE(copy, nullptr);
  auto* copied = dynamic_cast<CREAnimPolyBlend*>(copy->mpClientEffect);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, blend);
  EXPECT_EQ(copied->mfScaleX, 3.0f);
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag(tag), 2);
  mpRender->mfDeleteEffector(copy);
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag(tag), 1);
  EXPECT_EQ(ef->mpClientEffect, blend);
  ASSERT_NE(CEffector::mfCopyEffector(ef), nullptr);
  EfShutdown();
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag(tag), 0) << "the original and the remaining copy, once each";
}

// Through a whole frame: both kinds are culled, filled and counted; the
// report prints the counters and the next frame starts them at 0.
TEST_F(CAnimBlendTest, FramesCountForTheStatusReport)
{
  mfSequenceLayer(mfChain("f", 4), 1.0f, true);
  mfCompile(mPlainEf, "PolyBlend", "Scale = 5");
  mfEffector(mPlainEf, "plain", 15, eS_Additive);
  mEf.mpClientEffect = new CREAnimPolyBlend;
  static_cast<CREPolyBlend*>(mEf.mpClientEffect)->mnOrients = 2;
  SRenderObject a = mObject, b = mObject;
  a.mpEffector = &mPlainEf;
  b.mpEffector = &mEf;
  mView.mEye[0] = -100;
  mObjects = {&a, &b};
  mfLinkView();
  mpRender->mfRenderFrame(&mView);
  ASSERT_EQ(mpRender->mBatches.size(), 2u);
  EXPECT_EQ(mpRender->mBatches[0].mpEffector, &mPlainEf);
  EXPECT_NEAR(mpRender->mFilledPositions[0], 0, kTol) << "object space: at the object";
  EXPECT_NEAR(mpRender->mFilledPositions[1], -5, kTol);
  EXPECT_EQ(StatusLinesOf(PolyBlendStatusLines), (std::vector<std::string>{"Num Indices: 18\n", "Num Verts: 12\n", "Num Render AnimPolys: 1\n",
                                              "Num Occluding AnimPolys: 1\n", "Num Render Polys: 1\n",
                                              "Num Occluding Polys: 1\n", "\nBlended Polygons status info:\n"}));
  mObjects.clear();
  mfLinkView();
  mpRender->mfRenderFrame(&mView);
  std::vector<std::string> lines = StatusLinesOf(PolyBlendStatusLines);
  EXPECT_EQ(lines[0], "Num Indices: 0\n");
  EXPECT_EQ(lines[4], "Num Render Polys: 0\n");
}
}  // namespace
