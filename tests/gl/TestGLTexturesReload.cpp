// Which records a release keeps for the reload of a display reset, and what
// the reload does with each kind (fakegl).
#include "GLTexturesTest.h"

namespace
{
using CGLTexturesReload = CGLTexturesTest;

// The uploads the lightmap uploader is asked to do again.
struct SReuploads
{
  static inline std::vector<std::pair<int, int>> sCalls;
  static void Reupload(int lightmap, int glName) { sCalls.push_back({lightmap, glName}); }
};

// A release that keeps the effectors (bit 1 clear) keeps every freed
// texture's slot for it: a new texture goes elsewhere, and the reload brings
// back each one, lightmaps through the uploader. A release with bit 1 leaves
// nothing to bring back.
TEST_F(CGLTexturesReload, AReleaseKeepingTheEffectorsKeepsEachSlotForTheReload)
{
  ASSERT_EQ(mfOpenFake(), 1);
  mfPack("R.ttx", {mfRGB("R/wall", 8, 8), mfRGB("R/new", 8, 8)});
  STexture* wall = GL_LoadTexture("R/wall", 0, 0, -1, 0);
  STexture* lightmap = CLight::mfBuildTexImage("$lightmap2", 128, 128, kGLLightmapNameBase + 2);
  const int wallNumber = wall->mnNumber;
  const int wallGL = wall->mnGLId;
  const SGLLightmapHooks hooks = {nullptr, nullptr, nullptr, SReuploads::Reupload};
  GLSetLightmapHooks(&hooks);
  SReuploads::sCalls.clear();

  mpGL->mfFreeResources(0);
  ASSERT_FALSE(wall->mbLoaded);
  ASSERT_FALSE(lightmap->mbLoaded);
  STexture* fresh = GL_LoadTexture("R/new", 0, 0, -1, 0);
  EXPECT_NE(fresh, wall) << "the freed record keeps its slot";
  EXPECT_NE(fresh, lightmap);

  mpGL->mfReloadTextures();
  EXPECT_EQ(gTextures[wallNumber], wall);
  EXPECT_TRUE(wall->mbLoaded);
  EXPECT_EQ(wall->mnGLId, wallGL);
  EXPECT_TRUE(lightmap->mbLoaded);
  EXPECT_EQ(lightmap->mnFlags, FT_LIGHTMAP);
  EXPECT_EQ(SReuploads::sCalls, (std::vector<std::pair<int, int>>{{2, kGLLightmapNameBase + 2}}));

  mpGL->mfFreeResources(1);
  mpGL->mfReloadTextures();
  EXPECT_FALSE(wall->mbLoaded) << "nothing uses it after a release with bit 1";
  EXPECT_FALSE(wall->mbReloadPending) << "so its slot is free for any texture";
  GLSetLightmapHooks(nullptr);
}
}  // namespace
