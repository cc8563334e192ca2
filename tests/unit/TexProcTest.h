// Fixture for the procedural textures: the null renderer, texture records
// with pixels and a palette the test owns, procedures declared from text.
#pragma once

#include <string>
#include <vector>

#include "NullRender.h"
#include "RenderDll/Common/ProcTextures/TexProcSparks.h"
#include "RenderDll/Common/ProcTextures/TexProcWater.h"
#include "RenderDll/Common/Textures/Texture.h"

class CTexProcTest : public CNullRenderTest
{
protected:
  std::vector<uint8_t> mPixels;
  std::vector<uint32_t> mPalette;

  void SetUp() override
  {
    CNullRenderTest::SetUp();
    TexProcInitTables();
    TexProcSeedRandom(1);
  }

  void TearDown() override
  {
    CTexProcedure::mfClearAll();
    CNullRenderTest::TearDown();
  }

  // A texture of palette indices `fill(x, y)`, palette entry i = grey i,
  // opaque.
  template <class F>
  STexture* mfTexture(const char* name, int width, int height, F fill)
  {
    STexture* tex = mpRender->mfAddTexture(name, width, height);
    mPixels.resize(size_t(width) * height);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
        mPixels[size_t(y) * width + x] = uint8_t(fill(x, y));
    mPalette.resize(256);
    for (uint32_t i = 0; i < 256; i++)
      mPalette[i] = 0xff000000u | i << 16 | i << 8 | i;
    tex->Data = mPixels.data();
    tex->mpPalette = mPalette.data();
    return tex;
  }

  // Declares "Class::Name" with `block` as a system effector would.
  template <class T>
  T* mfDeclare(const char* fullName, const std::string& block)
  {
    std::string text = block;
    TexProcDeclare("Procedures", fullName, text.data());
    const char* name = strstr(fullName, "::") + 2;
    return static_cast<T*>(TexProcFind(name));
  }
};
