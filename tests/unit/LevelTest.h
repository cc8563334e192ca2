// A null renderer with the fixture level's effectors, a maps folder in the
// scratch directory and the registry given back after each test.
#pragma once

#include <string>

#include "NullRender.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "tests/support/Files.h"
#include "tests/support/LevelFixtures.h"

class CLevelTest : public CNullRenderTest
{
protected:
  std::string mMapsDir = "/tmp";
  std::string mName;  // the level's file name inside the maps folder
  CEffector* mpWall = nullptr;
  CEffector* mpFog = nullptr;
  int mnSavedModels = 0;

  void SetUp() override
  {
    CNullRenderTest::SetUp();
    mnSavedModels = gModels.Num();
    const std::string path = ScratchPath("level", ".tlv");
    mName = path.substr(mMapsDir.size() + 1);
    gHost.mszMapsPath = mMapsDir.c_str();
    mpWall = mpRender->mfAddEffector("textures/wall", 10, 32, 16);
    mpFog = mpRender->mfAddEffector("fog/thick", 11);
    mpFog->mFogColor[0] = 1.0f;
    mpFog->mFogColor[1] = 0.5f;
    mpFog->mFogColor[3] = 1.0f;
    mpFog->mfFogDensity = 20.0f;
    mpFog->mnFogAxis = 1;
  }

  void TearDown() override
  {
    for (int i = gModels.Num() - 1; i >= mnSavedModels; i--)
      if (gModels[i])
        gModels[i]->mfDestroy(1);
    gModels.Remove(mnSavedModels, gModels.Num() - mnSavedModels);
    if (!gModels.Num())
      gModels.Free();
    remove((mMapsDir + "/" + mName).c_str());
    CNullRenderTest::TearDown();
  }

  // Writes the level and loads it through the registry as the host would.
  CModelBsp* Load(const CLevelFixture& level, int fatal = 0)
  {
    EXPECT_TRUE(level.mfWrite(mMapsDir + "/" + mName));
    return static_cast<CModelBsp*>(CModel::mfForName(mName.c_str(), fatal));
  }

  // The record as created, loaded or not.
  CModelBsp* Record() { return static_cast<CModelBsp*>(CModel::mfFindName(mName.c_str())); }
};
