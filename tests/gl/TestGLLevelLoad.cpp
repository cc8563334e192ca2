// A level loaded the way the host loads it, through the renderer's model
// slot, on fakegl: its lightmap pages reach the OpenGL uploader and the
// effectors take the uploaded textures.
#include <cstdio>

#include "GLTexturesTest.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Lumex_dll/GLLight.h"
#include "RenderDll/Lumex_dll/GLTextures.h"
#include "tests/support/LevelFixtures.h"

namespace
{
class CGLLevelLoad : public CGLTexturesTest
{
protected:
  void TearDown() override
  {
    for (int i = gModels.Num() - 1; i >= 0; i--)
      if (gModels[i])
        gModels[i]->mfDestroy(1);
    gModels.Free();
    remove((mTexDir + "/rooms.tlv").c_str());
    CGLTexturesTest::TearDown();
  }

  // The uploads of 128 x 128 level-0 images (the effectors' own textures
  // are smaller).
  std::vector<std::string> PageUploads()
  {
    std::vector<std::string> found;
    for (const std::string& call : mfTakeCalls())
      if (call.rfind("glTexImage2D (0xde1, 0, 3, 128, 128,", 0) == 0)
        found.push_back(call);
    return found;
  }
};

TEST_F(CGLLevelLoad, LightmapPagesReachTheUploader)
{
  ASSERT_EQ(mfOpenFake(), 1) << mHost.mLog.mfLastFatal();
  ASSERT_TRUE(LevelTwoRooms().mfWrite(mTexDir + "/rooms.tlv"));
  gHost.mszMapsPath = mTexDir.c_str();
  mfTakeCalls();
  CModel* model = mpGL->mfLoadModel("rooms.tlv", 0);
  ASSERT_NE(model, nullptr) << mHost.mLog.mfLastFatal();
  CModelBsp* level = static_cast<CModelBsp*>(model);
  EXPECT_TRUE(level->mbValid);
  EXPECT_EQ(PageUploads(), std::vector<std::string>{"glTexImage2D (0xde1, 0, 3, 128, 128, 0, 0x1908, 0x1401, MEM)"});
  ASSERT_EQ(gnEfLevelLightmaps, 1);
  EXPECT_EQ(gpEfLevelLightmaps[0], mpGL->mpLights->mpTextures[0]);
  EXPECT_EQ(gpEfLevelLightmaps[0]->mnGLId, 4352);
  EXPECT_STREQ(gpEfLevelLightmaps[0]->mName, "$lightmap0");
  ASSERT_NE(level->mSurfaces[0].mpEffector, nullptr);
  EXPECT_EQ(level->mSurfaces[0].mpEffector->mnLightmap, 0) << "the effector is asked for lightmap 0";
  EXPECT_EQ(mpGL->mPipe.mpWorldModel, model);
  EXPECT_EQ(mpGL->mfLoadModel("rooms.tlv", 0), model) << "loaded once";
  EXPECT_TRUE(PageUploads().empty());

  // The uploader keeps the level's texels for reloads and light styles,
  // until the level goes.
  CLightOGL& lights = *mpGL->mpLights;
  EXPECT_EQ(lights.mpLevelTexels, level->mpLightmaps);
  EXPECT_EQ(lights.mnLevelTexels, 1);
  GLLightmapHooks().mfnReupload(0, 4352);
  EXPECT_EQ(PageUploads(), std::vector<std::string>{"glTexImage2D (0xde1, 0, 3, 128, 128, 0, 0x1908, 0x1401, MEM)"});
  model->mfDestroy(1);
  gModels.Remove(1, 1);
  EXPECT_EQ(lights.mpLevelTexels, nullptr);
  EXPECT_EQ(gnEfLevelLightmaps, 0);
  EXPECT_EQ(mpGL->mPipe.mpWorldModel, nullptr);
}
}  // namespace
