// What follows the members: the lightmap conversion and upload, the world's
// effectors and texture coordinates, and the normals of deformed faces.
#include <bit>
#include <cstring>

#include "LevelTest.h"
#include "PipelineTest.h"
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Models/BspLoad.h"
#include "RenderDll/Common/Models/BspReader.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"

namespace
{
// Checks what the load does beyond reading members: light conversion, the choice of effectors,
// scaled texture coordinates and the normals of deformed faces. BspConvertTexel is tried alone on
// a table of texels. The other tests run on CLevelPost, which saves the global sky and lightning
// state and puts it back afterwards. They edit the LevelTwoRooms bytes or the effectors before
// Load, then read the surfaces and the calls mpRender recorded. SharedEdge makes two faces meet
// along one edge for the deformation tests.
struct STexelCase
{
  const char* mName;
  SLightConvert mConvert;
  int mbBGR;
  uint8_t mIn[3];
  uint8_t mOut[4];
};

TEST(LevelLightConvert, TexelsBecomeWhatTheDisplayShows)
{
  // When a shifted channel passes 255, all three are scaled by 255 / largest: (100, 50, 10)
  // shifted by 2 is (400, 200, 40), which becomes (255, 127, 25) with fractions dropped.
  const STexelCase cases[] = {
      {"shift 1", {1, false, false, 0}, 0, {100, 50, 10}, {200, 100, 20, 255}},
      {"past 255 scales all three, hue kept", {2, false, false, 0}, 0, {100, 50, 10}, {255, 127, 25, 255}},
      {"negative shift goes right", {-1, false, false, 0}, 0, {100, 51, 10}, {50, 25, 5, 255}},
      {"white stays white", {0, false, false, 0}, 0, {255, 255, 255}, {255, 255, 255, 255}},
      {"vertex lighting keeps the stored texel", {2, false, true, 0}, 0, {100, 50, 10}, {100, 50, 10, 255}},
      {"false colour of black is the last sector", {2, true, false, 0}, 0, {0, 0, 0}, {127, 0, 127, 255}},
      {"false colour past 255", {0, true, false, 0}, 0, {255, 255, 255}, {127, 0, 127, 255}},
      {"false colour hue 1 / b", {0, true, false, 0}, 0, {10, 10, 10}, {127, 59, 0, 255}},
      {"BGR swaps red and blue", {1, false, false, 0}, 1, {1, 2, 3}, {6, 4, 2, 255}},
  };
  // The order is a global, so it is restored after the loop. A failing EXPECT does not leave the
  // test, so the restore is reached.
  const int savedBGR = gColorsBGR;
  for (const STexelCase& c : cases)
  {
    gColorsBGR = c.mbBGR;
    // A copy, because the conversion can write mnBrightest and the table is const.
    SLightConvert convert = c.mConvert;
    uint8_t out[4] = {};
    BspConvertTexel(convert, c.mIn, out);
    EXPECT_EQ((std::vector<int>(out, out + 4)), (std::vector<int>(c.mOut, c.mOut + 4))) << c.mName;
  }
  gColorsBGR = savedBGR;
  SLightConvert falseColor = {0, true, false, 0};
  uint8_t out[4];
  const uint8_t dim[3] = {10, 10, 10};
  BspConvertTexel(falseColor, dim, out);
  // The weighted brightness is 10.78, and 255 / 10.78 is cut to 23. A dimmer texel gives a larger
  // number.
  EXPECT_EQ(falseColor.mnBrightest, int(255.0f / (0.33f * 10 + 0.685f * 10 + 0.063f * 10)));
}

class CLevelPost : public CLevelTest
{
protected:
  void SetUp() override
  {
    CLevelTest::SetUp();
    mSavedSky = CEffector::mSky.mbGiven;
    mSavedLightning = CEffector::mLightning;
    mpSavedSky = gpLevelSkyEffector;
  }
  void TearDown() override
  {
    CEffector::mSky.mbGiven = mSavedSky;
    CEffector::mLightning = mSavedLightning;
    gpLevelSkyEffector = mpSavedSky;
    CLevelTest::TearDown();
  }
  int mSavedSky = 0;
  // Kept whole, since a test writes into its mMap and the load sets its effector.
  SEfLightning mSavedLightning{};
  CEffector* mpSavedSky = nullptr;

  // The mfForName calls for `name`: lightmap, class, flags each.
  std::vector<std::vector<float>> Asked(const char* name) const
  {
    std::vector<std::vector<float>> asked;
    // Repeated requests are kept, so the result also tells how often a name was asked for.
    for (const SNullCall& call : mpRender->mfCallsOf("mfForName"))
      if (call.mName == name)
        asked.push_back(call.mArgs);
    return asked;
  }
};

TEST_F(CLevelPost, LightmapsGoToTheBackEndAndTheEffectors)
{
  CVarScope overbright(CV_r_MapOverbrightBits, 2);
  mpRender->mnDisplayOverbright = 1;
  CModelBsp* level = Load(LevelTwoRooms());
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(mpRender->mLightmapPages.size(), 1u);
  // The stored (180, 200, 64) doubles to (360, 400, 128) and is scaled by 255 / 400 to (229, 255,
  // 81).
  const uint8_t* texel = mpRender->mLightmapPages[0].data() + (size_t(100) * 128 + 90) * 4;  // x 90, y 100
  EXPECT_EQ((std::vector<int>{texel[0], texel[1], texel[2], texel[3]}),
            (std::vector<int>{360 * 255 / 400, 255, 128 * 255 / 400, 255}))
      << "one bit left after the display's own; 2x, 2y, 64 shifted, past 255 scaled";
  EXPECT_EQ(gnEfLevelLightmaps, 1);
  ASSERT_NE(gpEfLevelLightmaps, nullptr);
  EXPECT_STREQ(gpEfLevelLightmaps[0]->mName, "$lightmap0");
  EXPECT_TRUE(mHost.mLog.mfContains("Upload static lightmaps (1 lightmaps)", eLogLoading));
}

TEST_F(CLevelPost, SurfacesGetTheirEffectorsAndNormalisedCoordinates)
{
  CModelBsp* level = Load(LevelTwoRooms());
  ASSERT_NE(level, nullptr);
  // One request per surface, with lightmap 0.
  EXPECT_EQ(Asked("textures/wall"), (std::vector<std::vector<float>>{{0, 1, 0}, {0, 1, 0}}));
  const SLevelSurface& surface = level->mSurfaces[1];
  EXPECT_EQ(surface.mpEffector, mpWall);
  EXPECT_EQ(surface.mpTexInfo->mpEffector, mpWall);
  EXPECT_EQ(surface.mpElement->mpEffector, mpWall);
  const CREFlatSurf& face = *static_cast<CREFlatSurf*>(surface.mpElement);
  EXPECT_FLOAT_EQ(face.mVerts[0].mST[0], 8.0f / 32) << "texels over the first texture's 32 x 16";
  EXPECT_FLOAT_EQ(face.mVerts[0].mST[1], -64.0f / 16);
  EXPECT_TRUE(mHost.mLog.mfContains("Created 2 Effectors!", eLogLoading));
  EXPECT_TRUE(mHost.mLog.mfContains("2 Faces loaded", eLogLoading));
}

TEST_F(CLevelPost, FullBrightAsksForUnlitEffectors)
{
  CVarScope fullBright(CV_r_FullBright, 1);
  CModelBsp* level = Load(LevelTwoRooms());
  ASSERT_NE(level, nullptr);
  // The surface loses its lightmap number, and the effector is requested with -2 in its place.
  EXPECT_EQ(level->mSurfaces[0].mnLightmap, kLevelNoLightmap);
  EXPECT_EQ(Asked("textures/wall")[0], (std::vector<float>{-2, 1, 0}));
}

TEST_F(CLevelPost, SkySurfacesTakeTheSkyEffectorWhileASkyBoxIsGiven)
{
  CLevelFixture fixture = LevelTwoRooms();
  // Byte 32 follows the eight floats of the texture vectors and is the low byte of the flags.
  fixture["STexInfo"][32] = 4;  // texinfo 0 is sky
  strcpy(CEffector::mLightning.mMap, "fx/bolt");
  CEffector* bolt = mpRender->mfAddEffector("fx/bolt", 12);
  // The effector compiled its sky box: the manager's flag is down again by
  // then, the effector keeps the mark.
  CEffector::mSky.mbGiven = 0;
  // This mark decides: the surfaces become sky although mbGiven is 0.
  mpWall->mFlags |= EF_SKY;
  CModelBsp* level = Load(fixture);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Asked("textures/wall"), (std::vector<std::vector<float>>{{-1, 1, 0}})) << "only the sky effector";
  EXPECT_EQ(gpLevelSkyEffector, mpWall);
  EXPECT_EQ(level->mTexInfos[0].mpEffector, mpWall);
  EXPECT_EQ(level->mSurfaces[1].mpEffector, nullptr);
  EXPECT_EQ(CEffector::mLightning.mpEffector, bolt);
  EXPECT_EQ(level->mSurfaces[1].mpElement->mnSurfFlags & 4, 4) << "the world walk leaves it to the sky";
}

TEST_F(CLevelPost, WithoutASkyBoxSkySurfacesAreOrdinary)
{
  CLevelFixture fixture = LevelTwoRooms();
  fixture["STexInfo"][32] = 4;
  CEffector::mSky.mbGiven = 1;  // the manager's flag alone makes no sky
  mpWall->mFlags &= ~EF_SKY;
  CEffector::mLightning.mMap[0] = 0;
  CModelBsp* level = Load(fixture);
  ASSERT_NE(level, nullptr);
  // The load takes the sky bit off again, so the surface gets its effector in the ordinary way.
  EXPECT_EQ(level->mTexInfos[0].mnFlags & 4, 0);
  EXPECT_EQ(level->mSurfaces[1].mpEffector, mpWall);
  EXPECT_EQ(CEffector::mLightning.mpEffector, nullptr);
}

// The second room's floor moved against the first: x from -8 to 64, so the
// edge x = -8 is shared. Its face normal leans to y.
CLevelFixture SharedEdge()
{
  CLevelFixture level = LevelTwoRooms();
  std::vector<uint8_t>& verts = level["SVertexes"];
  const float x = -8.0f;
  // These are corners 0 and 3 of the second floor. A vertex record is 44 bytes and begins with x,
  // so only x changes.
  for (int v : {4, 7})
    memcpy(&verts[size_t(v) * 44], &x, 4);
  // A unit normal, 0.36 + 0.64 = 1, written at offset 100 of the surface record.
  const float lean[3] = {0, 0.6f, 0.8f};
  memcpy(&level["SSurfaces"][kBspSurfaceSize + 100], lean, 12);
  // Becomes texinfo 2, unused until a test puts that number into a surface.
  level.mfAdd("STexInfo", CLevelRecord().mfFloats({1, 0, 0, 0, 0, 1, 0, 0}).mfInts({0, 0}).mfName("textures/water", 36));
  return level;
}

TEST_F(CLevelPost, SharedVerticesOfADeformedEffectorTakeTheFirstFacesNormal)
{
  mpWall->mDeforms.AddElem(SEfDeform{});
  CModelBsp* level = Load(SharedEdge());
  ASSERT_NE(level, nullptr);
  const CREFlatSurf& first = *static_cast<CREFlatSurf*>(level->mSurfaces[0].mpElement);
  const CREFlatSurf& second = *static_cast<CREFlatSurf*>(level->mSurfaces[1].mpElement);
  // Corners 0 and 3 lie on the shared edge and take the first face's (0, 0, 1) whole. An average
  // of both normals would have a z below 1.
  for (int v : {0, 3})
  {
    EXPECT_EQ(second.mVerts[v].mnDeform, 1u) << v;
    EXPECT_EQ(second.mVerts[v].mNormal[2], 1.0f) << v << ": the first face's normal";
  }
  for (int v : {1, 2})
  {
    EXPECT_EQ(second.mVerts[v].mnDeform, 1u) << v;
    EXPECT_FLOAT_EQ(second.mVerts[v].mNormal[1], 0.6f) << v << ": its own face's normal";
  }
  EXPECT_EQ(first.mVerts[1].mNormal[2], 1.0f);
  // Both faces have the same effector, so their common edge is not marked.
  EXPECT_EQ(first.mVerts[1].mnEdge, 0u);
}

TEST_F(CLevelPost, EdgesSharedWithAnotherEffectorStayInPlace)
{
  CEffector* water = mpRender->mfAddEffector("textures/water", 13, 32, 32);
  water->mDeforms.AddElem(SEfDeform{});
  water->mFlags |= EF_NODEFORMEDGES;
  CLevelFixture fixture = SharedEdge();
  // Only the low byte of the texinfo number has to change. The edge x = -8 now separates deforming
  // water from the still wall.
  fixture["SSurfaces"][0] = 2;  // the first room's floor is water
  CModelBsp* level = Load(fixture);
  ASSERT_NE(level, nullptr);
  const CREFlatSurf& pool = *static_cast<CREFlatSurf*>(level->mSurfaces[0].mpElement);
  // Corners 1 and 2 touch the wall's face, so they get 2 where the free corners 0 and 3 get 1.
  EXPECT_EQ(pool.mVerts[1].mnDeform, 2u);
  EXPECT_EQ(pool.mVerts[2].mnDeform, 2u);
  EXPECT_NE(pool.mVerts[1].mnEdge, 0u) << "the fill carries it to the deformation";
  EXPECT_NE(pool.mVerts[2].mnEdge, 0u);
  for (int v : {0, 3})
  {
    EXPECT_EQ(pool.mVerts[v].mnDeform, 1u) << v;
    EXPECT_EQ(pool.mVerts[v].mnEdge, 0u) << v;
  }

  // An effector that asks for edge marks finds them in the buffer.
  water->mnPassFlags = 2;
  // The pass flags and the start come before the fill, which then writes the four corners from
  // position 0 on.
  mpRender->mfRB_Start(water, nullptr);
  level->mSurfaces[0].mpElement->mfFillRB();
  const TRBVec4* positions = mpRender->mpRB->mpPositions;
  // The mark is a bit pattern in the fourth component, so it is compared as an integer: as a
  // float, 0x80000000 is -0 and would equal zero.
  for (int v = 0; v < 4; v++)
    EXPECT_EQ(std::bit_cast<uint32_t>(positions[v][3]) != 0, v == 1 || v == 2) << v;
}
}  // namespace
