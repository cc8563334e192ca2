// A 3D view through the frame pipeline into the system's OpenGL: the side a
// sprite's texture faces by rotation, where a beam's quads and texture land,
// the view model's depth slice, and the border strips around a smaller view.
#include "GLImageTest.h"
#include "RenderDll/Common/Models/Model.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/RendElement.h"
#include "Shared/Interface/ViewRecords.h"

namespace
{
constexpr int kQuadSlot = 1500;
constexpr int kRedSlot = 1501;
constexpr TRGB kYellow = {255, 255, 0};

// An 8 x 8 picture in four blocks: red top left, green top right, blue
// bottom left, white bottom right.
std::vector<uint32_t> Quadrants()
{
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      pixels.push_back(ImgArgb(y < 4 ? (x < 4 ? kImgRed : kImgGreen) : (x < 4 ? kImgBlue : kImgWhite)));
  return pixels;
}

// A square facing -x in the object's own space, half-size `mfHalf`, drawn
// in the element's effector.
class CSquareElement final : public CREBase
{
public:
  float mfHalf = 40.0f;

  void mfFillRB() override
  {
    gRenderer->mfRB_CheckOverflow(4, 2);
    SRenderBuffer& rb = *gRenderer->mpRB;
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const int base = rb.mnVerts;
    for (int i = 0; i < 4; i++)
    {
      float* p = rb.mpPositions[base + i];
      p[0] = 0.0f;
      p[1] = corners[i][0] * mfHalf;
      p[2] = corners[i][1] * mfHalf;
      p[3] = 0.0f;
    }
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i++)
      rb.mpIndices[rb.mnIndices + i] = uint32_t(base + quad[i]);
    rb.mnVerts += 4;
    rb.mnIndices += 6;
  }
};

// A model that queues its square for the current object.
class CSquareModel final : public CModel
{
public:
  CSquareElement mElement;
  CEffector* mpEffector = nullptr;

  CModel* mfDestroy(int) override { return this; }
  void mfOcclude() override { gRenderer->mfAddRendItem(&mElement, mpEffector, 0, 0); }
};

class CGLViewSystem : public CGLImageTest
{
protected:
  CTestEffector mQuadrants, mRed;
  SRenderView mView{};
  std::vector<SSprite*> mSprites;
  std::vector<SRenderObject*> mObjects;
  CSquareModel mModel;
  int mnSavedModels = -1;

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfWriteImage("quadrants", 8, 8, Quadrants());
    mfOpenFrame();
    mQuadrants.mfMake(1, mpGL->mfLoadTexture("quadrants", 0, 0), kStateDepthWrite, mpGL->mfGetDrawFunc(0));
    mfRegister(mQuadrants, kQuadSlot, eS_Banner);
    mfFixed(mRed, mfWhite(), kStateDepthWrite, kImgRed);
    mfRegister(mRed, kRedSlot, eS_Banner);
    mfViewport(0, 0, mpGL->mnWidth, mpGL->mnHeight);
    mView.mnFlags = kViewNoWorld;
  }

  void TearDown() override
  {
    if (mnSavedModels >= 0)
      gModels.Remove(mnSavedModels, gModels.Num() - mnSavedModels);
    CGLImageTest::TearDown();
  }

  // The square model's number in the model list.
  int mfAddModel()
  {
    mnSavedModels = gModels.Num();
    if (gModels.Num() == 0)
      gModels.AddElem(nullptr);  // model 0 is never drawn
    gModels.AddElem(&mModel);
    return gModels.Num() - 1;
  }

  // The view looks down +x from the origin, up +z, left +y, 90 degrees
  // across its width.
  void mfViewport(int x, int y, int width, int height)
  {
    mView.mnX = x;
    mView.mnY = y;
    mView.mnWidth = width;
    mView.mnHeight = height;
    mView.mfFovX = 90.0f;
    mView.mfFovY = 2.0f * atanf(float(height) / float(width)) * 57.29578f;
  }

  void mfRender()
  {
    mView.mnSprites = int(mSprites.size());
    mView.mpSprites = mSprites.data();
    mView.mnObjects = int(mObjects.size());
    mView.mpObjects = mObjects.data();
    mfClear(kImgBlue);
    mpGL->mfRenderFrame(&mView);
    mfRead();
  }

  // Expects the four blocks of the quadrant picture around (x, y), `d`
  // pixels out, in the order top left, top right, bottom left, bottom right.
  void mfExpectBlocks(int x, int y, int d, const std::array<TRGB, 4>& blocks, const std::string& what)
  {
    const int at[4][2] = {{x - d, y - d}, {x + d, y - d}, {x - d, y + d}, {x + d, y + d}};
    for (int i = 0; i < 4; i++)
      EXPECT_TRUE(mfNear(at[i][0], at[i][1], blocks[i])) << what << ", block " << i;
  }
};

SSprite Sprite(float x, float y, float z, float size, int effector)
{
  SSprite sprite{};
  sprite.mOrigin[0] = x;
  sprite.mOrigin[1] = y;
  sprite.mOrigin[2] = z;
  sprite.mfSize = size;
  sprite.mnEffector = int16_t(effector);
  sprite.mnEndEffector = int16_t(effector);
  memset(sprite.mColor, 255, 4);
  memset(sprite.mEndColor, 255, 4);
  return sprite;
}

// A sprite of half-size 20 at distance 100 covers 64 pixels each way from
// the centre. Without rotation the picture's left edge is on the view's left
// (the side axis is the left axis); with a rotation r the up axis turns
// clockwise on the screen and the side axis is forward x up, so any rotation
// mirrors the picture against the unrotated one.
TEST_F(CGLViewSystem, SpritePictureFacesByItsRotation)
{
  const TRGB R = kImgRed, G = kImgGreen, B = kImgBlue, W = kImgWhite;
  const struct
  {
    float mfRotation;
    std::array<TRGB, 4> mBlocks;
  } cases[] = {
      {0, {R, G, B, W}},    // as the picture is
      {1, {G, R, W, B}},    // side axis to the right: mirrored
      {90, {W, G, B, R}},   // up to the right, side down
      {180, {B, W, R, G}},  // up down, side left: upside down
  };
  for (const auto& c : cases)
  {
    SSprite sprite = Sprite(100, 0, 0, 20, kQuadSlot);
    sprite.mfRotation = c.mfRotation;
    mSprites = {&sprite};
    mfRender();
    mfExpectBlocks(320, 240, 32, c.mBlocks, "rotation " + std::to_string(c.mfRotation));
    EXPECT_TRUE(mfNear(320 + 80, 240, kImgBlue)) << "outside, rotation " << c.mfRotation;
  }
}

// A beam 20 below the eye from x 60 to x 300, half-width 6. Its quad across
// the side axis lies flat and runs from the start (low on the screen) up to
// the end; t grows from the start, s from the right (-S) to the left. The
// quad across the up axis is seen edge on. The end quad is a square around
// the start, its picture turned half round.
TEST_F(CGLViewSystem, BeamQuadsAndTheirPictures)
{
  SSprite beam = Sprite(60, 0, -20, 6, kQuadSlot);
  beam.mnBeam = 1;
  beam.mEnd[0] = 300;
  beam.mEnd[2] = -20;
  mSprites = {&beam};
  mfRender();
  // At x 100 (screen y 304, half-width 19): the picture's top half.
  EXPECT_TRUE(mfNear(320 + 9, 304, kImgRed)) << "near the start, right";
  EXPECT_TRUE(mfNear(320 - 9, 304, kImgGreen)) << "near the start, left";
  // At x 250 (screen y 265.6, half-width 7.7): the bottom half.
  EXPECT_TRUE(mfNear(320 + 4, 265, kImgBlue)) << "near the end, right";
  EXPECT_TRUE(mfNear(320 - 4, 265, kImgWhite)) << "near the end, left";
  EXPECT_TRUE(mfNear(320 + 20, 265, kImgBlue)) << "beside the far part";
  EXPECT_TRUE(mfNear(320, 200, kImgBlue)) << "nothing past the end";
  // The end quad: centre (320, 346.7), half-size 32.
  mfExpectBlocks(320, 347, 16, {kImgWhite, kImgBlue, kImgGreen, kImgRed}, "end quad");
  EXPECT_TRUE(mfNear(320, 347 + 40, kImgBlue)) << "below the end quad";
}

// The same beam in a white picture coloured by its vertices: red at the
// start (and on the end quad around it), blue at the end, blended along t.
TEST_F(CGLViewSystem, BeamColoursRunFromStartToEnd)
{
  CTestEffector client;
  client.mfMake(1, mfWhite(), kStateDepthWrite, mpGL->mfGetDrawFunc(0));
  client[0].meRgbGen = eRGB_FromClient;
  client[0].meAlphaGen = eALPHA_FromClient;
  mfRegister(client, 1502, eS_Banner);
  SSprite beam = Sprite(60, 0, -20, 6, 1502);
  beam.mnBeam = 1;
  beam.mEnd[0] = 300;
  beam.mEnd[2] = -20;
  const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
  memcpy(beam.mColor, red, 4);
  memcpy(beam.mEndColor, blue, 4);
  mSprites = {&beam};
  mfRender();
  // Row y is seen at x = 6400 / (y + 0.5 - 240): t is 0.163 on row 304 (x
  // 99.2) and 0.796 on row 265 (x 251).
  EXPECT_TRUE(mfNear(320 + 9, 304, {213, 0, 42}, 4)) << "near the start";
  EXPECT_TRUE(mfNear(320 + 4, 265, {52, 0, 203}, 4)) << "near the end";
  EXPECT_TRUE(mfNear(320 + 16, 347 + 16, kImgRed)) << "the end quad, around the start";
}

// A red sprite at distance 50 and a green square object at distance 100 that
// is larger on the screen. As a view model the object is drawn in the
// nearest part of the depth range and shows over the nearer sprite.
TEST_F(CGLViewSystem, ViewModelShowsOverNearerWorld)
{
  CTestEffector green;
  mfFixed(green, mfWhite(), kStateDepthWrite, kImgGreen);
  mfRegister(green, 1502, eS_Opaque);
  mModel.mpEffector = &green.mEf;
  SRenderObject object{};
  object.mnModel = mfAddModel();
  object.mOrigin[0] = 100;
  for (int a = 0; a < 3; a++)
    object.mAxes[a][a] = 1.0f;
  SSprite sprite = Sprite(50, 0, 0, 10, kRedSlot);
  mSprites = {&sprite};
  mObjects = {&object};
  const struct
  {
    int mnFlags;
    TRGB mCentre;
  } cases[] = {{0, kImgRed}, {kObjViewModel, kImgGreen}};
  for (const auto& c : cases)
  {
    object.mnFlags = c.mnFlags;
    mfRender();
    EXPECT_TRUE(mfNear(320, 240, c.mCentre)) << "flags " << c.mnFlags;
    EXPECT_TRUE(mfNear(320 + 100, 240, kImgGreen)) << "beside the sprite, flags " << c.mnFlags;
    EXPECT_TRUE(mfNear(320 + 140, 240, kImgBlue)) << "outside both, flags " << c.mnFlags;
  }
}

// A view of 400 x 300 at (40, 60): its centre is at (240, 210) on the
// screen, and the strips around it show the border picture, a checker of
// 4-pixel blocks tiled at its own size from the screen's corner.
TEST_F(CGLViewSystem, BordersAroundASmallerView)
{
  std::vector<uint32_t> checker;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      checker.push_back(ImgArgb(((x < 4) != (y < 4)) ? kYellow : kImgRed));
  mfWriteImage("border", 8, 8, checker);
  HostVarSet("r_BorderTexture", "border");
  mfViewport(40, 60, 400, 300);
  SSprite sprite = Sprite(100, 0, 0, 10, kRedSlot);  // 20 pixels each way
  mSprites = {&sprite};
  mfRender();
  EXPECT_TRUE(mfNear(240, 210, kImgRed)) << "the sprite at the view's centre";
  EXPECT_TRUE(mfNear(240 + 60, 210, kImgBlue)) << "the view around it is not covered";
  EXPECT_TRUE(mfNear(41, 61, kImgBlue)) << "the view's top left pixel";
  EXPECT_TRUE(mfNear(438, 358, kImgBlue)) << "the view's bottom right pixel";
  // One point in each strip, at block phases (1, 1) red and (5, 1) yellow.
  const struct
  {
    int mnX, mnY;
    const char* mszStrip;
  } strips[] = {{0, 8, "top"}, {16, 400, "bottom"}, {8, 200, "left"}, {560, 200, "right"}};
  for (const auto& s : strips)
  {
    EXPECT_TRUE(mfNear(s.mnX + 1, s.mnY + 1, kImgRed)) << s.mszStrip;
    EXPECT_TRUE(mfNear(s.mnX + 5, s.mnY + 1, kYellow)) << s.mszStrip;
    EXPECT_TRUE(mfNear(s.mnX + 5, s.mnY + 5, kImgRed)) << s.mszStrip;
  }
  EXPECT_TRUE(mfNear(38, 200, kYellow)) << "the left strip's last column";
  EXPECT_TRUE(mfNear(440, 200, kImgRed)) << "the right strip's first column";
  mfViewport(0, 0, mpGL->mnWidth, mpGL->mnHeight);
  mfRender();
  EXPECT_TRUE(mfNear(1, 9, kImgBlue)) << "a view over the whole screen has no border";
  HostVarSet("r_BorderTexture", CV_r_BorderTexture.mszDefault);
}
}  // namespace
