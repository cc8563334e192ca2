// Fixture for tests of the OpenGL back-end against the test driver fakegl.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Lumex_dll/GLBind.h"
#include "RenderDll/Lumex_dll/GLLog.h"
#include "tests/fakegl/FakeGL.h"
#include "tests/unit/CoreTest.h"

// Names found in one loaded library, as the open sequence finds them.
inline void* FindInLibrary(void* library, const char* name)
{
  return PlatGetProc(library, name);
}

inline SGLLookup LookupIn(const CFakeGL& fake)
{
  return {FindInLibrary, fake.mfLibrary()};
}

// The entry points of one feature.
inline std::vector<EGLProc> ProcsOf(EGLFeature feature)
{
  std::vector<EGLProc> procs;
  for (int p = 0; p < eGLProcCount; p++)
    if (gGLEntries[p].meFeature == feature)
      procs.push_back(EGLProc(p));
  return procs;
}

// Each test starts and ends with nothing bound and no wrappers.
class CGLTest : public CCoreTest
{
protected:
  void SetUp() override
  {
    CCoreTest::SetUp();
    GLUnbindAll();
  }
  void TearDown() override { GLUnbindAll(); }

  // Both binding passes against `fake`, advertising `extensions`.
  static int mfBind(CFakeGL& fake, const char* extensions)
  {
    fake.mfConfigure("GL_EXTENSIONS", extensions);
    if (!GLFindProcs(LookupIn(fake), 0, nullptr))
      return 0;
    return GLFindProcs(LookupIn(fake), 1, extensions);
  }
};

// The smallest renderer: the log only needs its file.
class CLogRenderer : public CRender3D
{
public:
  CLogRenderer() : CRender3D(0, 0) {}
  ~CLogRenderer() = default;
  CRender3D* mfDestroy(int) override { return this; }
};

// A log renderer in zero-filled storage, as the plug-in's export makes one.
class CLogRendererHolder
{
public:
  CLogRendererHolder()
  {
    memset(mBytes, 0, sizeof mBytes);
    mpRenderer = new (mBytes) CLogRenderer;
  }
  ~CLogRendererHolder()
  {
    if (mpRenderer->mpLogFile)
      fclose(mpRenderer->mpLogFile);
    mpRenderer->~CLogRenderer();
  }
  CLogRenderer* operator->() const { return mpRenderer; }
  CLogRenderer* mfGet() const { return mpRenderer; }

private:
  alignas(CLogRenderer) unsigned char mBytes[sizeof(CLogRenderer)];
  CLogRenderer* mpRenderer;
};
