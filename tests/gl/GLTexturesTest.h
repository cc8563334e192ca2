// Fixture for texture manager tests: the renderer opened through its device
// name (fakegl, or the system's library), a textures directory of the
// test's own, and helpers that write texture packs into it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "GLOpenTest.h"
#include "RenderDll/Common/Resources/ResFile.h"
#include "RenderDll/Common/Textures/TextureTable.h"
#include "RenderDll/Lumex_dll/GLTextures.h"
#include "tests/support/TexFixtures.h"

class CGLTexturesTest : public CGLOpenTest
{
protected:
  std::string mTexDir;

  void SetUp() override
  {
    CGLOpenTest::SetUp();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mTexDir = (std::filesystem::path(::testing::TempDir()) / ("tavro_tex_" + name)).string();
    std::filesystem::remove_all(mTexDir);
    std::filesystem::create_directories(mTexDir);
    gHost.mszTexturesPath = mTexDir.c_str();
  }

  void TearDown() override
  {
    CGLOpenTest::TearDown();
    ResCloseAll();
    std::filesystem::remove_all(mTexDir);
  }

  void mfPack(const std::string& file, const std::vector<STtxMember>& members)
  {
    ASSERT_TRUE(WriteTtx(mTexDir + "/" + file, members));
  }

  // An RGB member of the pattern's pixels.
  static STtxMember mfRGB(const std::string& name, int width, int height, unsigned seed = 1)
  {
    return {name, TtxMember(width, height, 2, TexPattern(width, height, 3, seed))};
  }

  int mfOpenFake(const char* extensions = "")
  {
    mFake.mfConfigure("GL_EXTENSIONS", extensions);
    return mfOpen(mfFakeDevice());
  }
};
