// Portal records and frames: grouping the leading portal items by plane and
// object within the records' limits, the mirror's reflection and the camera
// object's view.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "PipelineTest.h"
#include "RenderDll/Common/Renderer/RenderPortals.h"
#include "RenderDll/Common/rendelements/CREWorldSurf.h"

namespace
{
constexpr int kPortalSlot = 20;

class CPortalTest : public CPipelineTest
{
protected:
  CEffector mPortal{};
  std::vector<std::unique_ptr<CREFlatSurf>> mFaces;
  std::vector<SRendItem> mItems;

  void SetUp() override
  {
    CPipelineTest::SetUp();
    mfEffector(mPortal, "portal", kPortalSlot, eS_Portal);
  }

  // A portal face in the plane x = dist (normal +x) of `object` (-1 the world).
  void mfPortalItem(float dist, int object = -1)
  {
    mFaces.push_back(std::make_unique<CREFlatSurf>());
    CREFlatSurf* face = mFaces.back().get();
    face->mPlane.mNormal = {1, 0, 0};
    face->mPlane.mfDist = dist;
    face->mpEffector = &mPortal;
    const int keyObject = object < 0 ? kKeyWorldObject : object;
    mItems.push_back({RendItemKey(eS_Portal, keyObject, kPortalSlot, 0, 0), face});
  }

  int mfCollect(SPortal* records, int* count, const SPortal* skip = nullptr)
  {
    return PortalCollect(mItems.data(), (int)mItems.size(), skip, records, count);
  }
};

void ExpectNear(const SVec3& got, const SVec3& want, const char* what)
{
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

// Faces group by (plane, object) in order of first appearance; the walk
// stops at the first item sorted after the portals; inside a portal's view
// the faces of that portal are left out.
TEST_F(CPortalTest, FacesGroupByPlaneAndObject)
{
  mfPortalItem(100);
  mfPortalItem(200);
  mfPortalItem(100.01f);  // the same plane within rounding
  mfPortalItem(100, 3);
  CTestElement opaque(eREType_FlatSurf);
  mItems.push_back({RendItemKey(eS_Opaque, kKeyWorldObject, 10, 0, 0), &opaque});
  SPortal records[kPortalMaxRecords];
  int count = 0;
  EXPECT_EQ(mfCollect(records, &count), 4) << "the opaque item is not walked";
  ASSERT_EQ(count, 3);
  EXPECT_EQ(records[0].mnObject, -1);
  EXPECT_EQ(records[0].mnSurfaces, 2);
  EXPECT_EQ(records[0].mpSurfaces[1], mFaces[2].get());
  EXPECT_FLOAT_EQ(records[1].mPlane.mfDist, 200);
  EXPECT_EQ(records[2].mnObject, 3);

  const SPortal inside = records[0];
  EXPECT_EQ(mfCollect(records, &count, &inside), 4);
  ASSERT_EQ(count, 2);
  EXPECT_FLOAT_EQ(records[0].mPlane.mfDist, 200);
  EXPECT_EQ(records[1].mnObject, 3);
}

// At most 8 records, 128 surfaces each, from the first 1024 items; the
// items past the limits are still walked, so they are not drawn as faces.
TEST_F(CPortalTest, RecordsStopAtTheirLimits)
{
  for (int p = 0; p < kPortalMaxRecords + 2; p++)
    mfPortalItem(float(p) * 10);
  for (int i = 0; i < kPortalMaxSurfaces + 5; i++)
    mfPortalItem(0);
  SPortal records[kPortalMaxRecords];
  int count = 0;
  EXPECT_EQ(mfCollect(records, &count), int(mItems.size()));
  EXPECT_EQ(count, kPortalMaxRecords);
  EXPECT_EQ(records[0].mnSurfaces, kPortalMaxSurfaces);

  mItems.clear();
  for (int i = 0; i < kPortalMaxItems; i++)
    mfPortalItem(0);
  mfPortalItem(500);
  EXPECT_EQ(mfCollect(records, &count), kPortalMaxItems + 1);
  EXPECT_EQ(count, 1) << "the plane met after 1024 items is not looked at";
}

// A mirror in the plane x = 100 facing the eye: points and directions are
// reflected, the visible set is found from just this side of the glass and
// the view is mirrored.
TEST_F(CPortalTest, MirrorReflectsInItsPlane)
{
  SPlane plane{};
  plane.mNormal = {-1, 0, 0};
  plane.mfDist = -100;
  SPortalCamera cam;
  const SVec3 eye{20, 30, 40};
  PortalCamera(plane, nullptr, eye, 0.0f, cam);
  EXPECT_EQ(cam.mbMirror, 1);
  ExpectNear(PortalCarryPoint(cam, eye), {180, 30, 40}, "the eye behind the glass");
  ExpectNear(PortalCarryPoint(cam, {90, -50, 7}), {110, -50, 7}, "a point near the glass");
  ExpectNear(PortalCarryVector(cam, {1, 0, 0}), {-1, 0, 0}, "looking at the mirror looks back");
  ExpectNear(PortalCarryVector(cam, {0, 1, 0}), {0, 1, 0}, "across the glass unchanged");
  ExpectNear(cam.mVisOrigin, {20 + 160 * 0.499f, 30, 40}, "the visible set from this side");
}

// A screen on an object (the plane x = 0 in the object's space, the object
// at y = 64 facing -x) shows the camera's view: the eye in front of the
// screen is carried in front of the camera, looking back along its forward
// axis, up kept; a turning camera rolls its view 30 degrees a second.
TEST_F(CPortalTest, CameraObjectCarriesTheViewToTheCamera)
{
  SRenderObject object{};
  object.mnFlags = kObjCamera;
  object.mOrigin[1] = 64;
  const float axes[3][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}};  // turned half a turn
  memcpy(object.mAxes, axes, sizeof axes);
  object.mCamOrigin[0] = 1000, object.mCamOrigin[1] = 2000, object.mCamOrigin[2] = 50;
  object.mCamAngles[1] = 90;  // forward +y
  SPlane plane{};
  plane.mNormal = {1, 0, 0};
  SPortalCamera cam;
  PortalCamera(plane, &object, {-300, 64, 0}, 0.0f, cam);
  EXPECT_EQ(cam.mbMirror, 0);
  ExpectNear(cam.mSurfOrigin, {0, 64, 0}, "the object's position on the screen");
  ExpectNear(cam.mVisOrigin, {1000, 2000, 50}, "the visible set from the camera");
  ExpectNear(PortalCarryPoint(cam, {-300, 64, 0}), {1000, 2300, 50}, "300 ahead of the camera");
  ExpectNear(PortalCarryVector(cam, {1, 0, 0}), {0, -1, 0}, "looking back at the camera");
  ExpectNear(PortalCarryVector(cam, {0, 0, 1}), {0, 0, 1}, "up stays up");

  object.mnRotateSpeed = 30;
  PortalCamera(plane, &object, {-300, 64, 0}, 1.0f, cam);
  const SVec3 up = PortalCarryVector(cam, {0, 0, 1});
  EXPECT_NEAR(std::acos(up.z) * 57.29578f, 30.0f, 0.05f) << "turned 30 degrees about the forward axis";
  EXPECT_NEAR(up.y, 0.0f, 1e-4f);
  EXPECT_NEAR(Dot(PortalCarryVector(cam, {0, 1, 0}), up), 0.0f, 1e-5f) << "the frame stays square";
}
}  // namespace
