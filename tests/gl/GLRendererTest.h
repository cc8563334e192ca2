// Fixture for tests of the OpenGL renderer's own operations against fakegl:
// a renderer in zero-filled storage (as the plug-in's export makes one), its
// variables at their defaults, the driver bound, no window.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "GLTest.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Lumex_dll/GLGamma.h"
#include "RenderDll/Lumex_dll/GLRender.h"
#include "RenderDll/Lumex_dll/GLVars.h"
#include "tests/support/TempDir.h"

class CGLRendererTest : public CGLTest
{
protected:
  CFakeGL mFake;
  CRender3DOpenGL* mpGL = nullptr;

  void SetUp() override
  {
    CGLTest::SetUp();
    ASSERT_TRUE(mFake.mfLoaded());
    ASSERT_EQ(mfBind(mFake, mfExtensions()), 1);
    memset(mStorage, 0, sizeof mStorage);
    mpGL = new (mStorage) CRender3DOpenGL(0, 0);
    mfResetVariables();
    mpGL->mnWidth = 640;
    mpGL->mnHeight = 480;
    // The units the open would read from a driver with multitexture.
    if (gGL.glActiveTextureARB)
      gGL.glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &mpGL->mGLC.mnMaxActiveTextures);
    mFake.mfClearCalls();
  }

  void TearDown() override
  {
    if (mpGL)
    {
      GLLogClose(mpGL);
      mpGL->mfDestroy(0);
    }
    GLSetGammaDevice(nullptr);
    CGLTest::TearDown();
  }

  // What the driver advertises to this fixture's tests.
  virtual const char* mfExtensions() const { return ""; }

  // The calls recorded since the last look, and a fresh record.
  std::vector<std::string> mfTakeCalls()
  {
    std::vector<std::string> calls = mFake.mfCalls();
    mFake.mfClearCalls();
    return calls;
  }

  // Host values outlive a renderer; each test starts from the defaults.
  static void mfResetVariables()
  {
    for (TVarList list : {CommonVarList(), GLVarList()})
      for (SConsoleVar* var : list)
      {
        HostVarSet(var->mszName, var->mszDefault);
        var->mnFlags &= ~kVarModified;
      }
    const char* const kHostDefaults[][2] = {{"vid_gamma", "1.0"}, {"vid_colordepth", "32"}};
    for (const auto& pair : kHostDefaults)
    {
      HostVarSet(pair[0], pair[1]);
      if (SConsoleVar* var = HostVar(pair[0]))
        var->mnFlags &= ~kVarModified;
    }
  }

private:
  alignas(CRender3DOpenGL) unsigned char mStorage[sizeof(CRender3DOpenGL)];
};
