// The real thing: the system's OpenGL library ("opengl32"). On Linux that is
// libGL.so.1 with a context from the platform layer (Mesa's llvmpipe through
// SDL's offscreen driver when there is no display); on Windows, and under
// Wine, opengl32.dll through WGL.
#include "GLOpenTest.h"

namespace
{
using CGLOpenSystem = CGLOpenTest;

TEST_F(CGLOpenSystem, OpensClosesAndReopensTheSystemLibrary)
{
  mfUseSystemLibrary();
  for (int round = 0; round < 2; round++)
  {
    SCOPED_TRACE(round);
    mHost.mLog.mfClear();
    ASSERT_EQ(mfOpen("Lumex.opengl32"), 1);
    EXPECT_EQ(mpGL->mbOpened, 1);
    const SGLContext& glc = mpGL->mGLC;
    ASSERT_NE(glc.mszRenderer, nullptr);
    EXPECT_NE(glc.mszRenderer[0], 0);
#ifndef _WIN32
    EXPECT_NE(std::string(glc.mszRenderer).find("llvmpipe"), std::string::npos) << glc.mszRenderer;
#endif
    EXPECT_EQ(glc.mbDriverPixelFormat, 0);
    EXPECT_NE(gGL.glGetString, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(gGL.glGetString(GL_RENDERER)), glc.mszRenderer);
    EXPECT_GT(mpGL->mnMaxTextureSize, 0);
    EXPECT_TRUE(mHost.mLog.mfContains(("GL_RENDERER: " + std::string(glc.mszRenderer) + "\n").c_str(), 4));
    mpGL->mfClose(0);
    EXPECT_EQ(mpGL->mbOpened, 0);
    EXPECT_EQ(glc.mhLibHandle, nullptr);
    EXPECT_EQ(glc.mhWnd, nullptr);
    EXPECT_FALSE(mHost.mLog.mfContains("WARNING", eLogTeardown));
    EXPECT_EQ(mHost.mMemory.mfLiveWithTag("GLDriverString"), 0);
  }
}
}  // namespace
