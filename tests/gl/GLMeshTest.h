// Fixture for mesh models drawn into the system's OpenGL: one object that
// uses the model, a world-less view of it from the origin looking along x,
// and the quadrant picture whose corners show how a skin maps.
#pragma once

#include "GLImageTest.h"
#include "RenderDll/Common/Models/ModelMesh.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Renderer/RenderVars.h"

// Four blocks: red top left, green top right, blue bottom left, white
// bottom right.
inline std::vector<uint32_t> Quadrants()
{
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      pixels.push_back(ImgArgb(y < 4 ? (x < 4 ? kImgRed : kImgGreen) : (x < 4 ? kImgBlue : kImgWhite)));
  return pixels;
}

class CGLMeshTest : public CGLImageTest
{
protected:
  SRenderObject mObject{};
  SRenderObject* mpObjects[1] = {&mObject};

  void SetUp() override
  {
    CGLImageTest::SetUp();
    mfWriteImage("meshskin", 8, 8, Quadrants());
    mfWriteImage("meshfar", 8, 8, std::vector<uint32_t>(64, ImgArgb(kImgGreen)));
    gHost.mszModelsPath = mTexDir.c_str();
    for (int a = 0; a < 3; a++)
      mObject.mAxes[a][a] = 1.0f;
    mfBeforeOpen();
    mfOpenFrame();
  }

  void TearDown() override
  {
    for (int i = gModels.Num() - 1; i >= 0; i--)
      if (gModels[i])
        gModels[i]->mfDestroy(1);
    gModels.Free();
    CGLImageTest::TearDown();
  }

  // Files the renderer reads when it opens (effector scripts) go here.
  virtual void mfBeforeOpen() {}

  std::vector<SDynLight> mLights;

  void Render(float x)
  {
    SRenderView view = mfWorldlessView();
    mObject.mOrigin[0] = x;
    view.mnObjects = 1;
    view.mpObjects = mpObjects;
    view.mnLights = int(mLights.size());
    view.mpLights = mLights.data();
    mfClear(kImgBlack);
    mpGL->mfRenderFrame(&view);
    mfRead();
  }
};

// Without a level an object takes the fixed ambient light (150 plus the
// floor of 32); a skin made from its picture alone is lit by the object's
// light.
inline constexpr int kAmbient = 182;

inline TRGB Lit(const TRGB& c, int light)
{
  return {c[0] * light / 255, c[1] * light / 255, c[2] * light / 255};
}

