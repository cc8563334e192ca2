// Fixture for tests of the effector system: a null renderer whose textures
// are records of its own, an effectors folder of the test's own that the
// test fills with script files before the system starts, and a clean
// effector system afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NullRender.h"
#include "tests/support/Files.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Parser/Script.h"
#include "RenderDll/Common/Renderer/RenderVars.h"

class CEffectorTest : public CNullRenderTest
{
protected:
  std::filesystem::path mDir;

  void SetUp() override
  {
    CNullRenderTest::SetUp();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mDir = ScratchPath(("efs_" + name).c_str(), "");
    std::filesystem::remove_all(mDir);
    std::filesystem::create_directories(mDir);
    mEffectorsPath = mDir.string();
    gHost.mszEffectorsPath = mEffectorsPath.c_str();
    gHost.mbEditMode = 0;
    gHost.mbNoDisplay = 0;
    gColorsBGR = 0;  // a back-end made by an earlier test may have left its order
    // Every texture loads unless a test says it is missing.
    mpRender->mnMissingFlags = 0;
    mpRender->mfAddTexture("T00/white", 8, 8);
    mpRender->mfAddTexture("T00/notex", 8, 8)->mnFlags = 0x4000;
  }

  void TearDown() override
  {
    EfShutdown();
    gpEfLevelLightmaps = nullptr;
    gnEfLevelLightmaps = 0;
    ScrErrorHeader = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(mDir, ec);
    CNullRenderTest::TearDown();
  }

  // Writes a file under the effectors folder (folders made as needed).
  void mfWrite(const std::string& relative, const std::string& text)
  {
    const std::filesystem::path path = mDir / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // A script file holding one effector per pair (name, body).
  static std::string mfScript(const std::vector<std::pair<std::string, std::string>>& effectors)
  {
    std::string text = ".StartScript\n";
    for (const auto& [name, body] : effectors)
      text += ".Effector '" + name + "'\n{\n" + body + "\n}\n";
    return text + ".EndScript\n";
  }

  void mfStart() { CEffector::mfInit(); }

  // Starts the system with one script holding `body` as "Test" and gives
  // that effector for a class and lightmap.
  CEffector* mfCompile(const std::string& body, int efClass = eEfWorld, int lightmap = -1, int createFlags = 0)
  {
    mfWrite("test.tes", mfScript({{"Test", body}}));
    mfStart();
    return CEffector::mfForName("Test", lightmap, efClass, createFlags);
  }

  // Lightmaps of a level with `count` of them.
  void mfSetLevelLightmaps(int count)
  {
    mLightmaps.clear();
    for (int i = 0; i < count; i++)
      mLightmaps.push_back(mpRender->mfAddTexture(("$lightmap" + std::to_string(i)).c_str(), 16, 16));
    gpEfLevelLightmaps = mLightmaps.data();
    gnEfLevelLightmaps = count;
  }

private:
  std::string mEffectorsPath;
  std::vector<STexture*> mLightmaps;
};
