// Fixture for tests of the Direct3D back-end against faked3d: a renderer as
// the plug-in makes one (zero-filled storage), over a fake machine the test
// may change before it opens, with a font it can load and every variable at
// its default.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Quarn_dll/D3DRender.h"
#include "RenderDll/Quarn_dll/D3DVars.h"
#include "host/HostConsole.h"
#include "tests/faked3d/FakeD3D.h"
#include "tests/support/FontFixture.h"
#include "tests/unit/CoreTest.h"

using TLines = std::vector<std::string>;

class CD3DTest : public CCoreTest
{
protected:
  CFakeD3D mFake;
  CRender3DD3D* mpD3D = nullptr;
  STestFontDirs mDirs;

  void SetUp() override
  {
    CCoreTest::SetUp();
    D3DSetLayer(&mFake);
    mfResetVariables();
    mDirs = InstallTestFont("tavro_d3d_");
    gHost.mszSystemPath = mDirs.mSystemDir.c_str();
    gHost.mszEffectorsPath = mDirs.mEffectorsDir.c_str();
    EfShutdown();
    mHost.mhWnd = nullptr;
    memset(mStorage, 0, sizeof mStorage);
    mpD3D = new (mStorage) CRender3DD3D(0, 0);
    mHost.mLog.mfClear();
  }

  void TearDown() override
  {
    if (mpD3D)
    {
      mpD3D->mfClose(0);
      mpD3D->mfDestroy(0);
    }
    EfShutdown();
    D3DSetLayer(nullptr);
    std::filesystem::remove_all(mDirs.mSystemDir);
  }

  static void mfSet(const char* name, const char* value)
  {
    HostVarSet(name, value);
    if (SConsoleVar* var = HostVar(name))
      var->mnFlags &= ~kVarModified;
  }

  static void mfResetVariables()
  {
    for (TVarList list : {CommonVarList(), D3DVarList()})
      for (SConsoleVar* var : list)
        mfSet(var->mszName, var->mszDefault);
    for (const auto& pair : CHostConsole::kHostVars)
      mfSet(pair[0], pair[1]);
  }

  int mfOpen(const char* device = "Quarn.primary")
  {
    HostSetDeviceName(device);
    return mpD3D->mfOpen("Tavro test");
  }

  // The messages of one level logged since the test began, in order.
  TLines mfLines(int level = eLogStartup) const
  {
    TLines lines;
    for (const SLogEntry& entry : mHost.mLog.mfEntries())
      if (entry.mnLevel == level)
        lines.push_back(entry.mText);
    return lines;
  }

  bool mfLogged(const std::string& line, int level = eLogStartup) const
  {
    const TLines lines = mfLines(level);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  int mfCount(const std::string& line, int level = eLogStartup) const
  {
    const TLines lines = mfLines(level);
    return (int)std::count(lines.begin(), lines.end(), line);
  }

private:
  alignas(CRender3DD3D) unsigned char mStorage[sizeof(CRender3DD3D)];
};
