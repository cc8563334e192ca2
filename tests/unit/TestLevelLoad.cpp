// The level loader on the fixture level and on hand-typed records: every
// member as it lands in memory, and every refusal.
#include <bit>
#include <cmath>
#include <cstring>

#include "LevelTest.h"
#include "RenderDll/Common/Models/BspReader.h"
#include "PipelineTest.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"

namespace
{
// Loads levels built in memory and checks the structures the loader leaves behind, then damages
// the bytes and checks how the load fails. LevelTwoRooms supplies a byte buffer per member, which
// a test may edit before Load turns the set into a CModelBsp. The byte-order test reduces two
// loads to number lists with Summary and compares those, while the other CLevelLoad tests read the
// model directly. The table kBadLevels drives the rest: an entry's function edits a new fixture,
// and CBadLevel expects a thrown CHostError or a logged warning. The edits use byte offsets, so a
// changed record layout has to be followed through here.
class CLevelLoad : public CLevelTest
{
};

// Numbers in the file become pointers into the level's own arrays, so the checks compare addresses
// as well as values.
TEST_F(CLevelLoad, TexinfosPlanesBrushesAndSides)
{
  CModelBsp* level = Load(LevelTwoRooms());
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->mbValid);
  EXPECT_EQ(level->meKind, eMK_Level);
  ASSERT_EQ(level->mTexInfos.Num(), 2);
  EXPECT_STREQ(level->mTexInfos[0].mpName, "textures/wall");
  EXPECT_EQ(level->mTexInfos[1].mnFlags, 0x40000);
  EXPECT_EQ(level->mTexInfos[0].mVecs[1][1], 1.0f);

  ASSERT_EQ(level->mPlanes.Num(), 7);
  // Plane 1 is x = -64: normal (-1, 0, 0), distance 64. It has type 3, not axial, because the
  // types below 3 are for normals along a positive axis, as 2 is for +z. Sign bit 0 stands for the
  // negative x, and the first pad byte holds the normal packed as a direction byte.
  const SPlane& minusX = level->mPlanes[1];
  EXPECT_EQ(minusX.mNormal.x, -1.0f);
  EXPECT_EQ(minusX.mfDist, 64.0f);
  EXPECT_EQ(minusX.mnType, 3);
  EXPECT_EQ(minusX.mnSignBits, 1);
  EXPECT_EQ(minusX.mnPad[0], MathDirToByte({-1, 0, 0}));
  // Spare planes behind the loaded ones are zeroed.
  EXPECT_EQ(level->mPlanes.mnMax >= 7 + 12, true);
  // Index 18 is the last of the 12 spare planes. It lies past Num(), which stays 7, hence the read
  // through mpData.
  EXPECT_EQ(level->mPlanes.mpData[7 + 11].mfDist, 0.0f);

  ASSERT_EQ(level->mBrushSides.Num(), 6);
  EXPECT_STREQ(level->mBrushSides[0].mpTexInfo->mpName, "Clip") << "a negative texinfo is the built-in one";
  EXPECT_EQ(level->mBrushSides[1].mpTexInfo, &level->mTexInfos[1]);
  EXPECT_EQ(level->mBrushSides[5].mpPlane, &level->mPlanes[6]);
  ASSERT_EQ(level->mBrushes.Num(), 1);
  EXPECT_EQ(level->mBrushes[0].mnSides, 6);
  EXPECT_EQ(level->mBrushes[0].mnTexInfo, 1);
  ASSERT_EQ(level->mLeafBrushes.Num(), 1);
  EXPECT_EQ(level->mLeafBrushes[0], 0);
}

// A fog record names a brush, and the box comes from that brush's sides, so the fog depends on the
// brush, its six sides and their planes.
TEST_F(CLevelLoad, FogVolumeTakesItsBrushBoxAndEffector)
{
  CModelBsp* level = Load(LevelTwoRooms());
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->mFogs.Num(), 2) << "index 0 stays unused";
  // Slot 0 means no fog, so fog 0 of the file is found at 1, and a surface holds its file number
  // plus one.
  const SLevelFog& fog = level->mFogs[1];
  for (int a = 0; a < 3; a++)
  {
    EXPECT_EQ(fog.mMins[a], SLevelFixtureInfo::kFogMins[a]) << a;
    EXPECT_EQ(fog.mMaxs[a], SLevelFixtureInfo::kFogMaxs[a]) << a;
  }
  EXPECT_EQ(fog.mpEffector, mpFog);
  EXPECT_EQ(fog.mColor[0], 255);
  EXPECT_EQ(fog.mColor[1], 127);
  EXPECT_EQ(fog.mColor[3], 255);
  // With a depth of 20 this is 2 / 400 = 0.005.
  EXPECT_FLOAT_EQ(fog.mfDistFactor, 2.0f / (20.0f * 20.0f)) << "a fog type makes it 2 / depth^2";
  // Normal -z with distance -32 is the plane z = 32, facing down.
  EXPECT_EQ(fog.mPlaneNormal[2], -1.0f);
  EXPECT_EQ(fog.mfPlaneDist, -32.0f);
  const std::vector<SNullCall> calls = mpRender->mfCallsOf("mfForName");
  bool asked = false;
  // The loop looks for one matching call and tolerates others. The arguments are lightmap, class
  // and flags.
  for (const SNullCall& call : calls)
    asked |= call.mName == "fog/thick" && call.mArgs == std::vector<float>{-1, 1, 0x400};
  EXPECT_TRUE(asked);
  EXPECT_EQ(level->mBrushes[0].mpEffector, gpDefaultEffector) << "a fog brush gets its texinfo's fog effector";
}

// The second face is the telling one: its vertices start at 4, its indices at 6 and its lightmap
// at x 16. A loader that ignored those starting points would go unnoticed on a face that begins at
// 0.
TEST_F(CLevelLoad, PlanarFacesCarryTheirVerticesTrianglesAndLightmapPlace)
{
  CModelBsp* level = Load(LevelTwoRooms());
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->mSurfaces.Num(), 2);
  const SLevelSurface& second = level->mSurfaces[1];
  EXPECT_EQ(second.mnFog, 1);
  EXPECT_EQ(level->mSurfaces[0].mnFog, 0);
  EXPECT_EQ(second.mpTexInfo, &level->mTexInfos[0]);
  EXPECT_EQ(second.mpPlane, &level->mPlanes[0]);
  ASSERT_NE(second.mpElement, nullptr);
  // The tag is asserted first, since the cast below is valid only for a CREFlatSurf.
  ASSERT_EQ(second.mpElement->mnType, eREType_FlatSurf);
  const CREFlatSurf& face = *static_cast<CREFlatSurf*>(second.mpElement);
  ASSERT_EQ(face.mVerts.Num(), 4);
  EXPECT_EQ(face.mVerts[1].mPos[0], 64.0f);
  EXPECT_EQ(face.mVerts[1].mColor[0], 200);
  EXPECT_EQ(face.mVerts[2].mLM[1], 16.0f);
  EXPECT_EQ((std::vector<int>(face.mIndices.mpData, face.mIndices.mpData + 6)), (std::vector<int>{0, 1, 2, 0, 2, 3}))
      << "indices stay relative to the face";
  EXPECT_EQ(face.mPlane.mNormal.z, 1.0f);
  EXPECT_EQ(face.mPlane.mfDist, 0.0f);
  EXPECT_EQ(face.mPlane.mnType, 2);
  EXPECT_EQ(face.mnLMX, 16);
  EXPECT_EQ(face.mnLMWidth, 16);
  // A texel takes 4 bytes in memory, so x 16 is 64 bytes into the page.
  EXPECT_EQ(face.mpTexels, level->mpLightmaps + 16 * 4) << "x 16 of row 0 of page 0";
  EXPECT_EQ(face.mTexMins[0], 0.0f) << "s from 8 floors to 0 on 16s";
  EXPECT_EQ(face.mTexMins[1], -64.0f);
  EXPECT_EQ(face.mTexMaxs[0], 64.0f);
}

// A leaf reaches its faces in two steps: mpFirstFace points into the list made from SLeafFaces,
// and the entries there point at surfaces.
TEST_F(CLevelLoad, LeavesNodesAndSubModels)
{
  CModelBsp* level = Load(LevelTwoRooms());
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->mLeaves.Num(), 2);
  const SLevelLeaf& leaf = level->mLeaves[1];
  EXPECT_EQ(leaf.mnCluster, 1);
  EXPECT_EQ(leaf.mMaxs.x, 128.0f);
  EXPECT_EQ(leaf.mMins.z, -64.0f);
  EXPECT_EQ(leaf.mnFaces, 1);
  EXPECT_EQ(leaf.mpFirstFace[0], &level->mSurfaces[1]);
  EXPECT_EQ(leaf.mnKept[0], 11);
  EXPECT_EQ(leaf.mnKept[1], 21);
  EXPECT_EQ(leaf.mnContents, 1);
  EXPECT_EQ(level->mnClusters, 2);
  EXPECT_EQ(level->mnAreas, 1);
  EXPECT_EQ(level->mAreaMatrix.Num(), 1);

  ASSERT_EQ(level->mNodes.Num(), 1);
  const SLevelNode& root = level->mNodes[0];
  // Contents of -1 mark a node, which lets a walk down the tree tell nodes from leaves behind the
  // same kind of child pointer.
  EXPECT_EQ(root.mnContents, -1);
  EXPECT_EQ(root.mpParent, nullptr);
  // A negative child c stands for leaf -1 - c: -2 gives leaf 1 and -1 gives leaf 0. The raw
  // numbers are kept beside the resolved pointers.
  EXPECT_EQ(root.mpChildren[0], &level->mLeaves[1]);
  EXPECT_EQ(root.mpChildren[1], &level->mLeaves[0]);
  EXPECT_EQ(root.mnChildren[0], -2);
  EXPECT_EQ(level->mLeaves[0].mpParent, &root);
  EXPECT_EQ(level->mLeaves[1].mpParent, &root);

  ASSERT_EQ(level->mSubModels.Num(), 1);
  const SLevelModel& world = level->mSubModels[0];
  // The box is widened by 1, from -128 to -129 and from 128 to 129, but the radius comes from the
  // unwidened corner: sqrt(3 * 128 * 128), about 221.7.
  EXPECT_EQ(world.mMins.x, -129.0f);
  EXPECT_EQ(world.mMaxs.z, 129.0f);
  EXPECT_FLOAT_EQ(world.mfRadius, std::sqrt(128.0f * 128 * 3));
  EXPECT_EQ(world.mnSurfaces, 2);
  EXPECT_EQ(world.mnKept, 7);
}

TEST_F(CLevelLoad, LightmapsStylesGridVisibilityAndObjects)
{
  // The shift is the map's overbright bits less the display's: 1 - 0 = 1, so stored light is
  // doubled.
  CVarScope overbright(CV_r_MapOverbrightBits, 1);
  mpRender->mnDisplayOverbright = 0;
  CModelBsp* level = Load(LevelTwoRooms());
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->mnLightmaps, 1);
  // The fixture's texel at (x, y) is (2x, 2y, 64), so (5, 3) is stored as (10, 6, 64) and doubled
  // to (20, 12, 128). It sits (3 * 128 + 5) * 4 = 1556 bytes into the page.
  const uint8_t* texel = level->mpLightmaps + (size_t(3) * 128 + 5) * 4;  // x 5, y 3
  EXPECT_EQ((std::vector<int>{texel[0], texel[1], texel[2], texel[3]}), (std::vector<int>{20, 12, 128, 255}));
  ASSERT_EQ(mpRender->mLightmapPages.size(), 1u);
  EXPECT_EQ(0, memcmp(mpRender->mLightmapPages[0].data(), level->mpLightmaps, 128 * 128 * 4));
  EXPECT_EQ(level->mLightmapTextures.Num(), 1);

  ASSERT_EQ(level->mLightStyles.Num(), 1);
  EXPECT_EQ(level->mLightStyles[0].mnE, 5);
  EXPECT_EQ(*level->mLightStyles[0].mpData, 'b');

  EXPECT_EQ(level->mGridOrigin.x, -128.0f);
  EXPECT_EQ(level->mGridOrigin.z, 0.0f);
  // That makes 5 * 5 * 2 = 50 points. The member has to hold exactly this many or the grid is
  // dropped with a warning, as the case one point short shows.
  EXPECT_EQ((std::vector<int>(level->mGridBounds, level->mGridBounds + 3)), (std::vector<int>{5, 5, 2}));
  ASSERT_EQ(level->mLightGrid.Num(), SLevelFixtureInfo::kGridPoints);
  const SLevelGridPoint& point = level->mLightGrid[3];
  // The stored 3 is doubled by the shift of 1. The direction below is not light and stays as it
  // was: its odd 9 cannot be a doubled value.
  EXPECT_EQ(point.mAmbient[0], 6) << "shifted like the lightmaps";
  EXPECT_EQ(point.mDirected[0], 200);
  EXPECT_EQ(point.mDir[1], 9);

  ASSERT_NE(level->mpVis, nullptr);
  EXPECT_EQ(level->mpVis->mnClusters, 2);
  EXPECT_EQ(level->mpVis->mfOffset(1, 0), 21);
  ASSERT_NE(level->mpObjects, nullptr);
  EXPECT_STREQ(level->mpObjects, "{ \"classname\" \"worldspawn\" }");
}

// Only the header and one surface, typed byte by byte: the writer above
// cannot hide a misreading it shares with the loader.
TEST_F(CLevelLoad, HandTypedSurfaceRecord)
{
  // The rest of the fixture stays, so the typed surface can point into the vertices and indices of
  // the two rooms.
  CLevelFixture level = LevelTwoRooms();
  // Four identifying bytes, then the version, 0x32 = 50, low byte first.
  level["SHeader"] = {0x54, 0x42, 0x53, 0x50, 0x32, 0x00, 0x00, 0x00};
  // The record is 136 bytes long. The offsets used in kBadLevels can be read off this listing: the
  // lightmap number is at 44, the rectangle at 48, the plane at 124.
  level["SSurfaces"] = {
      0x00, 0x00, 0x00, 0x00,  // texinfo 0
      0xFF, 0xFF, 0xFF, 0xFF,  // fog -1
      0x03, 0x00, 0x00, 0x00,  // type 3: triangle soup
      0x04, 0x00, 0x00, 0x00,  // first vertex 4
      0x03, 0x00, 0x00, 0x00,  // 3 vertices
      0x06, 0x00, 0x00, 0x00,  // first index 6
      0x03, 0x00, 0x00, 0x00,  // 3 indices
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // set B
      0xFF, 0xFF, 0xFF, 0xFF,  // no lightmap
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // rect
      0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,  // centre 1, 2, 3
      0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x40, 0xC0,  // mins -1, -2, -3
      0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x30, 0x41, 0x00, 0x00, 0x40, 0x41,  // maxs 10, 11, 12
      0x00, 0x00, 0xA0, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // radius 5
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // style, style record
      0x01, 0x00, 0x00, 0x00,  // flag: texel coordinates stay
      0xFF, 0xFF, 0xFF, 0xFF,  // no plane
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // patch size
  };
  // With one surface left, both leaf entries have to name surface 0, because a reference to
  // surface 1 would be refused.
  level["SLeafFaces"] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // The world's surface range has to shrink for the same reason: first 0, count 1.
  level["SModels"] = CLevelRecord().mfFloats({-128, -128, -64, 128, 128, 128, 0, 0, 0}).mfInts({0, 1, 0, 0, 0}).mBytes;
  CModelBsp* loaded = Load(level);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->mSurfaces.Num(), 1);
  const SLevelSurface& surface = loaded->mSurfaces[0];
  // Fog -1 plus one is slot 0, no fog.
  EXPECT_EQ(surface.mnFog, 0);
  EXPECT_EQ(surface.mnFlags, 1);
  EXPECT_EQ(surface.mpPlane, nullptr);
  ASSERT_NE(surface.mpElement, nullptr);
  // Triangle soups carry the ClientEffect tag, and the cast to CRETriSurf relies on it.
  ASSERT_EQ(surface.mpElement->mnType, eREType_ClientEffect);
  const CRETriSurf& soup = *static_cast<CRETriSurf*>(surface.mpElement);
  EXPECT_EQ(soup.mCentre.y, 2.0f);
  EXPECT_EQ(soup.mMins.z, -3.0f);
  EXPECT_EQ(soup.mMaxs.x, 10.0f);
  EXPECT_EQ(soup.mfRadius, 5.0f);
  ASSERT_EQ(soup.mVerts.Num(), 3);
  EXPECT_EQ(soup.mVerts[0].mPos[0], 8.0f) << "vertex 4 is the second room's first";
  // Without the flag the coordinate would be divided by the texture's height of 16 and come out as
  // 4.
  EXPECT_EQ(soup.mVerts[2].mST[1], 64.0f) << "flag bit 0 keeps texel coordinates";
  // Index entries 6 to 8 are the second face's first triangle and count from the surface's first
  // vertex, 4.
  EXPECT_EQ((std::vector<int>(soup.mIndices.mpData, soup.mIndices.mpData + 3)), (std::vector<int>{0, 1, 2}));
}

// Every multi-byte field goes through the host's byte-order functions: a
// file written in the other order loads the same through swapping ones.
int32_t SwapLong(int32_t v) { return int32_t(__builtin_bswap32(uint32_t(v))); }
int16_t SwapShort(int16_t v) { return int16_t(__builtin_bswap16(uint16_t(v))); }
// The bytes of the bit pattern are swapped; converting the value to an integer would give a
// different number.
float SwapFloat(float v) { return std::bit_cast<float>(__builtin_bswap32(std::bit_cast<uint32_t>(v))); }

// What a level holds, as numbers, member by member.
std::vector<double> Summary(const CModelBsp& l)
{
  // Expects a level like LevelTwoRooms. It reads the first brush, fog 1, node 0, the first light
  // style and the visibility data without checking that they exist, and treats each surface as a
  // CREFlatSurf.
  std::vector<double> s;
  const auto add = [&](std::initializer_list<double> values) { s.insert(s.end(), values); };
  for (int i = 0; i < l.mTexInfos.Num(); i++)
    add({l.mTexInfos[i].mVecs[0][0], l.mTexInfos[i].mVecs[1][1], double(l.mTexInfos[i].mnFlags)});
  for (int i = 0; i < l.mPlanes.Num(); i++)
    add({l.mPlanes[i].mNormal.x, l.mPlanes[i].mNormal.z, l.mPlanes[i].mfDist, double(l.mPlanes[i].mnType)});
  // The plane pointer is turned into an index, because two loads keep their arrays at different
  // addresses.
  for (int i = 0; i < l.mBrushSides.Num(); i++)
    add({double(l.mBrushSides[i].mpPlane - l.mPlanes.mpData)});
  add({double(l.mBrushes[0].mnFirstSide), double(l.mBrushes[0].mnSides), double(l.mBrushes[0].mnTexInfo)});
  add({l.mFogs[1].mMins[0], l.mFogs[1].mMaxs[2]});
  for (int i = 0; i < l.mSurfaces.Num(); i++)
  {
    const CREFlatSurf& f = *static_cast<CREFlatSurf*>(l.mSurfaces[i].mpElement);
    add({double(l.mSurfaces[i].mnFog), double(l.mSurfaces[i].mnLightmap), double(f.mnLMX), double(f.mnLMHeight),
         f.mPlane.mNormal.z, f.mLMVecs[0].x, f.mVerts[1].mPos[0], f.mVerts[2].mST[1], f.mVerts[2].mLM[0],
         double(f.mIndices[2])});
  }
  for (int i = 0; i < l.mLeaves.Num(); i++)
    add({double(l.mLeaves[i].mnCluster), l.mLeaves[i].mMins.x, l.mLeaves[i].mMaxs.x, double(l.mLeaves[i].mnFaces),
         double(l.mLeaves[i].mnKept[0]), double(l.mLeaves[i].mnKept[1]), double(l.mLeaves[i].mnContents)});
  add({double(l.mNodes[0].mnChildren[0]), double(l.mNodes[0].mnChildren[1]), l.mNodes[0].mMins.z});
  add({l.mSubModels[0].mMins.x, double(l.mSubModels[0].mnSurfaces), double(l.mSubModels[0].mnKept)});
  add({double(l.mLeafBrushes[0]), double(l.mpVis->mnClusters), double(l.mpVis->mfOffset(1, 1))});
  add({double(l.mLightStyles[0].mnA), double(l.mLightStyles[0].mnE), double(l.mLightGrid.Num())});
  return s;
}

TEST_F(CLevelLoad, FieldsPassTheHostsByteOrderFunctions)
{
  CModelBsp* native = Load(LevelTwoRooms());
  ASSERT_NE(native, nullptr);
  // These are plain numbers, so they outlive the native level, which is destroyed next.
  const std::vector<double> expected = Summary(*native);
  // The models this test added are destroyed from the end and then cut from the list in one step,
  // which brings the list back to its saved length before the second load.
  for (int i = gModels.Num() - 1; i >= mnSavedModels; i--)
    gModels[i]->mfDestroy(1);
  gModels.Remove(mnSavedModels, gModels.Num() - mnSavedModels);

  // The switch is static and affects how records are written, so it is up only while this fixture
  // is built. Left up, it would swap later fixtures too.
  CLevelRecord::sbSwapped = true;
  const CLevelFixture swapped = LevelTwoRooms();
  CLevelRecord::sbSwapped = false;
  // A field read without these functions would now keep its swapped value, 16777216 in place of 1
  // for a long, and the lists would differ.
  gHost.mfnLELong = SwapLong;
  gHost.mfnLEShort = SwapShort;
  gHost.mfnLEFloat = SwapFloat;
  CModelBsp* level = Load(swapped);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Summary(*level), expected);
}

TEST_F(CLevelLoad, MembersThatMayBeMissing)
{
  CLevelFixture level = LevelTwoRooms();
  for (const char* member : {"SFog", "SVisibility", "SGridPoints", "SObjects", "SLighting", "SLStyles"})
    level.mfRemove(member);
  // The fixture's second surface names fog 0, which would be refused once SFog is gone, so a
  // single surface replaces both. The leaf entries and the world's range below are cut down to fit
  // it.
  level["SSurfaces"] = LevelPlanarSurface(0, 0, -1, 0).mBytes;
  level["SLeafFaces"] = {0, 0, 0, 0, 0, 0, 0, 0};
  level["SModels"] = CLevelRecord().mfFloats({-128, -128, -64, 128, 128, 128, 0, 0, 0}).mfInts({0, 1, 0, 0, 0}).mBytes;
  CModelBsp* loaded = Load(level);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->mFogs.Num(), 0);
  EXPECT_EQ(loaded->mpVis, nullptr);
  EXPECT_EQ(loaded->mLightGrid.Num(), 0);
  EXPECT_EQ(loaded->mpObjects, nullptr);
  EXPECT_EQ(loaded->mnLightmaps, 0);
  EXPECT_EQ(loaded->mLightStyles.Num(), 0);
  EXPECT_EQ(loaded->mSurfaces[0].mnLightmap, kLevelNoLightmap) << "no lightmaps: none for any surface";
  // An absent grid passes in silence, unlike one whose size does not fit.
  EXPECT_FALSE(mHost.mLog.mfContains("Light grid mismatch"));
}

TEST_F(CLevelLoad, NoDisplayBuildsNoLightingFogGridOrNormals)
{
  gHost.mbNoDisplay = 1;
  CModelBsp* level = Load(LevelTwoRooms());
  // Cleared before the assertion, because a failing ASSERT leaves the test at once and the flag
  // would stay up for the tests that follow.
  gHost.mbNoDisplay = 0;
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->mnLightmaps, 0);
  EXPECT_EQ(level->mLightStyles.Num(), 0);
  EXPECT_EQ(level->mFogs.Num(), 0);
  EXPECT_EQ(level->mLightGrid.Num(), 0);
  // The file gives this surface fog 0, which would be slot 1, so 0 shows that surfaces lose their
  // fog together with the level.
  EXPECT_EQ(level->mSurfaces[1].mnFog, 0);
  EXPECT_FALSE(mHost.mLog.mfContains("Calculate normals"));
  EXPECT_TRUE(mpRender->mLightmapPages.empty());
}

// A level whose file breaks a rule: the loader's fatal error, or the
// message it logs and survives.
struct SBadLevel
{
  // Becomes the test's name, so it has to stay unique after other characters have turned into
  // underscores.
  const char* mName;
  // Edits a complete fixture in place. The lambdas in the table capture nothing, which is what
  // lets them convert to this plain function pointer.
  void (*mfBreak)(CLevelFixture&);
  // Part of the expected log text. For cases that are not fatal the test also reads the kind of
  // failure from it.
  const char* mMessage;
  // True when Load has to throw CHostError, false when it logs a warning and returns.
  bool mbFatal;
};

void SetInt(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
  // Writes the low byte first whatever the host's order: -2 becomes FE FF FF FF. The caller has to
  // keep at + 4 within the buffer, which is not extended here.
  for (int i = 0; i < 4; i++)
    bytes[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

// Adding a field's offset damages the second surface and leaves the first whole: 4 is the fog, 8
// the type, 12 and 16 the first vertex and the count, 20 and 24 the same for indices, 128 and 132
// the patch size.
constexpr size_t kSurf = kBspSurfaceSize;  // the second surface starts here

// One byte more or less means a member no longer divides into whole records. The range cases step
// past an end: vertices 6 + 4 exceed 8, indices 6 + 7 exceed 12, and index 4 is outside a face
// with vertices 0 to 3. Child 0 set to node 0 closes a loop, and set to -1 it makes both children
// leaf 0, so both cases count as an element reached twice.
const SBadLevel kBadLevels[] = {
    {"short header", [](CLevelFixture& l) { l["SHeader"].pop_back(); }, "is not a TLV file", false},
    {"wrong id", [](CLevelFixture& l) { l["SHeader"][0] = 'X'; }, "LoadBSPModel: <", false},
    {"version 49", [](CLevelFixture& l) { SetInt(l["SHeader"], 4, 49); }, "(49 should be 50)", false},
    {"texinfo size", [](CLevelFixture& l) { l["STexInfo"].pop_back(); },
     "CModelBsp::mfLoadTexinfo: funny data size", true},
    {"styles size", [](CLevelFixture& l) { l["SLStyles"].push_back(0); },
     "CModelBsp::mfLoadLightStyles: funny data size", true},
    {"planes size", [](CLevelFixture& l) { l["SPlanes"].pop_back(); }, "CModelBsp::mfLoadPlanes: funny data size",
     true},
    {"sides size", [](CLevelFixture& l) { l["SBrushSides"].pop_back(); },
     "CModelBsp::mfLoadBrushSides: funny data size", true},
    {"brushes size", [](CLevelFixture& l) { l["SBrushes"].push_back(0); },
     "CModelBsp::mfLoadBrushes: funny data size", true},
    {"fog size", [](CLevelFixture& l) { l["SFog"].pop_back(); }, "CModelBsp::mfLoadFog: funny data size", true},
    {"surfaces size", [](CLevelFixture& l) { l["SSurfaces"].pop_back(); },
     "CModelBsp::mfLoadSurfaces: funny data size", true},
    {"leaf faces size", [](CLevelFixture& l) { l["SLeafFaces"].pop_back(); },
     "CModelBsp::mfLoadLeafFaces: funny data size", true},
    {"models size", [](CLevelFixture& l) { l["SModels"].pop_back(); }, "CModelBsp::mfLoadBModels: funny data size",
     true},
    {"leaf brushes size", [](CLevelFixture& l) { l["SLeafBrushes"].push_back(0); },
     "CModelBsp::mfLoadLeafBrushes: funny data size", true},
    {"leaves size", [](CLevelFixture& l) { l["SLeafs"].pop_back(); }, "CModelBsp::mfLoadLeafs: funny data size",
     true},
    {"nodes size", [](CLevelFixture& l) { l["SNodes"].pop_back(); }, "CModelBsp::mfLoadNodes: funny data size", true},
    {"texinfo number", [](CLevelFixture& l) { SetInt(l["SSurfaces"], kSurf, 5); },
     "CModelBsp::mfLoadFaces: Error texinfo number (5 >= 2)", true},
    {"negative texinfo", [](CLevelFixture& l) { SetInt(l["SSurfaces"], kSurf, -1); },
     "Error texinfo number (-1 >= 2)", true},
    {"fog number", [](CLevelFixture& l) { SetInt(l["SSurfaces"], kSurf + 4, 1); }, "bad fog number (1)", true},
    {"vertex range", [](CLevelFixture& l) { SetInt(l["SSurfaces"], kSurf + 12, 6); }, "bad vertex range", true},
    {"index range", [](CLevelFixture& l) { SetInt(l["SSurfaces"], kSurf + 24, 7); }, "bad index range", true},
    {"index value", [](CLevelFixture& l) { SetInt(l["SIndexes"], 4 * 8, 4); }, "bad index 4 in surface 1", true},
    {"face without vertices", [](CLevelFixture& l) { SetInt(l["SSurfaces"], kSurf + 16, 0); },
     "face 1 has no vertices", true},
    {"lightmap number", [](CLevelFixture& l) { SetInt(l["SSurfaces"], kSurf + 44, 1); }, "bad lightmap number (1)",
     true},
    {"lightmap rectangle", [](CLevelFixture& l) { SetInt(l["SSurfaces"], kSurf + 48, 113); },
     "bad lightmap x range (113 + 16 > 128)", true},
    {"style record", [](CLevelFixture& l) {
       // The style at 112 is switched on and the record at 116 set to 1, while the fixture's
       // single style record is number 0.
       SetInt(l["SSurfaces"], kSurf + 112, 1);
       SetInt(l["SSurfaces"], kSurf + 116, 1);
     },
     "bad light style record (1)", true},
    {"style data", [](CLevelFixture& l) { SetInt(l["SLStyles"], 20, 3); }, "bad style data offset (3)", true},
    {"plane number", [](CLevelFixture& l) { SetInt(l["SSurfaces"], kSurf + 124, 7); }, "bad plane number (7)", true},
    {"surface type", [](CLevelFixture& l) { SetInt(l["SSurfaces"], kSurf + 8, 7); }, "Unknown surface type 7", true},
    {"patch size", [](CLevelFixture& l) {
       // A 3 x 3 patch needs 9 points, but the surface still has 4 vertices.
       SetInt(l["SSurfaces"], kSurf + 8, 2);
       SetInt(l["SSurfaces"], kSurf + 128, 3);
       SetInt(l["SSurfaces"], kSurf + 132, 3);
     },
     "Bad Curve patch definition", true},
    {"patch product wraps", [](CLevelFixture& l) {
       // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and would agree with the vertex count
       // of 0 set below. The size has to be refused all the same.
       SetInt(l["SSurfaces"], kSurf + 8, 2);
       SetInt(l["SSurfaces"], kSurf + 128, 65536);
       SetInt(l["SSurfaces"], kSurf + 132, 65536);
       SetInt(l["SSurfaces"], kSurf + 16, 0);
     },
     "Bad Curve patch definition", true},
    {"leaf face", [](CLevelFixture& l) { SetInt(l["SLeafFaces"], 4, 2); }, "mfLoadLeafFaces: bad surface number (2)",
     true},
    {"side texinfo", [](CLevelFixture& l) { SetInt(l["SBrushSides"], 4, 2); },
     "CModelBsp::mfLoadBrushSides: Bad brushside texinfo", true},
    {"side plane", [](CLevelFixture& l) { SetInt(l["SBrushSides"], 0, -1); }, "bad plane number (-1)", true},
    {"brush sides", [](CLevelFixture& l) { SetInt(l["SBrushes"], 4, 7); }, "bad side range (0 + 7 > 6)", true},
    {"fog brush", [](CLevelFixture& l) { SetInt(l["SFog"], 64, 1); }, "fog brushNumber out of range (1) in resource",
     true},
    {"fog brush of five sides", [](CLevelFixture& l) { SetInt(l["SBrushes"], 4, 5); },
     "fog brush sideNumber out of range (0)", true},
    {"sub-model surfaces", [](CLevelFixture& l) { SetInt(l["SModels"], 40, 3); }, "bad surface range (0 + 3 > 2)",
     true},
    {"leaf cluster", [](CLevelFixture& l) { SetInt(l["SLeafs"], 0, -2); }, "bad cluster number (-2)", true},
    {"leaf faces of a leaf", [](CLevelFixture& l) { SetInt(l["SLeafs"], 32, 2); }, "bad leaf face range", true},
    {"no leaves", [](CLevelFixture& l) { l.mfRemove("SLeafs"); }, "no leafs", true},
    {"no nodes", [](CLevelFixture& l) { l.mfRemove("SNodes"); }, "no nodes", true},
    {"child node", [](CLevelFixture& l) { SetInt(l["SNodes"], 4, 1); }, "bad child node (1)", true},
    {"child leaf", [](CLevelFixture& l) { SetInt(l["SNodes"], 8, -3); }, "bad child leaf (2)", true},
    {"node cycle", [](CLevelFixture& l) { SetInt(l["SNodes"], 4, 0); }, "element reached twice", true},
    {"shared leaf", [](CLevelFixture& l) { SetInt(l["SNodes"], 4, -1); }, "element reached twice", true},
    {"vis offsets past the member", [](CLevelFixture& l) { SetInt(l["SVisibility"], 0, 3); },
     "cluster offsets past the data", true},
    {"vis row offset", [](CLevelFixture& l) { SetInt(l["SVisibility"], 8, 23); }, "bad row offset (23)", true},
    {"leaf cluster past the vis data", [](CLevelFixture& l) { SetInt(l["SVisibility"], 0, 1); },
     "leaf cluster past the data (1)", true},
    {"grid one point short", [](CLevelFixture& l) { l["SGridPoints"].resize(l["SGridPoints"].size() - 8); },
     "Light grid mismatch", false},
    {"grid without a world", [](CLevelFixture& l) {
       // The grid's dimensions come from the world's box in this member, so without it the points
       // have nothing to match.
       l.mfRemove("SModels");
     },
     "Light grid mismatch", false},
    {"grid of an inverted box", [](CLevelFixture& l) { SetInt(l["SModels"], 12, int32_t(0xC3480000)); },  // maxs.x -200
     "Light grid mismatch", false},
    {"patch wider than the work grid", [](CLevelFixture& l) {
       // Copied out first, because growing SVertexes may move its storage and a vector must not be
       // given its own range to insert.
       std::vector<uint8_t> vertex(l["SVertexes"].begin(), l["SVertexes"].begin() + kBspVertexSize);
       for (int i = 0; i < 131; i++)
         l["SVertexes"].insert(l["SVertexes"].end(), vertex.begin(), vertex.end());
       // Count and size agree, 131 * 1, so the surface passes the range checks. The patch itself
       // is then turned down with a warning and left empty, and the load goes on.
       SetInt(l["SSurfaces"], kSurf + 8, 2);
       SetInt(l["SSurfaces"], kSurf + 12, 8);
       SetInt(l["SSurfaces"], kSurf + 16, 131);
       SetInt(l["SSurfaces"], kSurf + 128, 131);
       SetInt(l["SSurfaces"], kSurf + 132, 1);
     },
     "Error patch matrix (131 x 1)", false},
    {"patch point not a number", [](CLevelFixture& l) {
       std::vector<uint8_t> vertex(l["SVertexes"].begin(), l["SVertexes"].begin() + kBspVertexSize);
       // The copies become vertices 8 to 16, behind the fixture's eight, so the first surface
       // keeps its own.
       for (int i = 0; i < 9; i++)
         l["SVertexes"].insert(l["SVertexes"].end(), vertex.begin(), vertex.end());
       // Offset 4 is the y of the first patch point, and 0x7FC00000 read as a float is a quiet
       // NaN. One such coordinate is enough to reject the patch.
       SetInt(l["SVertexes"], 8 * kBspVertexSize + 4, int32_t(0x7FC00000));
       SetInt(l["SSurfaces"], kSurf + 8, 2);
       SetInt(l["SSurfaces"], kSurf + 12, 8);
       SetInt(l["SSurfaces"], kSurf + 16, 9);
       SetInt(l["SSurfaces"], kSurf + 128, 3);
       SetInt(l["SSurfaces"], kSurf + 132, 3);
     },
     "Error patch points (3 x 3)", false},
};

class CBadLevel : public CLevelTest, public ::testing::WithParamInterface<SBadLevel>
{
};

TEST_P(CBadLevel, IsRefusedWithItsMessage)
{
  CLevelFixture level = LevelTwoRooms();
  GetParam().mfBreak(level);
  if (GetParam().mbFatal)
  {
    EXPECT_THROW(Load(level), CHostError);
    EXPECT_NE(mHost.mLog.mfLastFatal().find(GetParam().mMessage), std::string::npos) << mHost.mLog.mfLastFatal();
    // Load returned nothing after the throw, so the model is looked up through Record(). It must
    // not be marked valid.
    EXPECT_FALSE(Record()->mbValid);
    return;
  }
  CModelBsp* loaded = Load(level);
  EXPECT_TRUE(mHost.mLog.mfContains(GetParam().mMessage, eLogWarning));
  // The message alone sorts the cases that are not fatal. These three phrases mean the header was
  // refused, "grid" means the level loads without its light grid, and anything else is taken for a
  // curve patch left empty. A new entry of another kind needs a branch of its own.
  const bool headerBad = strstr(GetParam().mMessage, "TLV") || strstr(GetParam().mMessage, "LoadBSPModel") ||
                         strstr(GetParam().mMessage, "should be");
  if (headerBad)
  {
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(gpCurWorld, nullptr);
    EXPECT_EQ(Record()->mSurfaces.Num(), 0) << "nothing loaded";
  }
  else
  {
    ASSERT_NE(loaded, nullptr);
    if (strstr(GetParam().mMessage, "grid"))
      EXPECT_EQ(loaded->mLightGrid.Num(), 0);
    else
      EXPECT_TRUE(mHost.mLog.mfContains("Empty curve patch!", eLogWarning));
  }
}

INSTANTIATE_TEST_SUITE_P(Loader, CBadLevel, ::testing::ValuesIn(kBadLevels),
                         [](const ::testing::TestParamInfo<SBadLevel>& info) {
                           // googletest does not accept spaces in a parameter name, so "short
                           // header" becomes short_header. The cast is there because isalnum is
                           // undefined for a negative char.
                           std::string name = info.param.mName;
                           for (char& c : name)
                             c = isalnum((unsigned char)c) ? c : '_';
                           return name;
                         });
}  // namespace
