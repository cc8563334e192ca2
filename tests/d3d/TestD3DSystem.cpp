// The back-end on the system's DirectDraw/Direct3D (Windows and Wine only):
// open a window, clear it, read the pixels back, close and open again.
#ifdef _WIN32
#include "D3DTest.h"

CD3DLayer* D3DSystemLayer();

class CD3DSystem : public CD3DTest
{
protected:
  void SetUp() override
  {
    CD3DTest::SetUp();
    D3DSetLayer(D3DSystemLayer());
    mpD3D->mpLayer = D3DSystemLayer();
    gColorsBGR = 1;
  }
  void TearDown() override
  {
    gColorsBGR = 0;
    CD3DTest::TearDown();
  }

  // The pixel at (x, y) of a 32-bit back surface as 0xRRGGBB.
  uint32_t mfBackPixel(int x, int y)
  {
    CD3DLayer* layer = mpD3D->mpLayer;
    SD3DLocked locked{};
    EXPECT_FALSE(D3DFailed(layer->mfLock(mpD3D->mD3D.mBackSurface7, &locked)));
    if (!locked.mpBits)
      return 0xDEADBEEF;
    uint32_t pixel = 0;
    memcpy(&pixel, locked.mpBits + (size_t)y * (size_t)locked.mnPitch + (size_t)x * 4, 4);
    layer->mfUnlock(mpD3D->mD3D.mBackSurface7);
    return pixel & 0xFFFFFF;
  }
};

TEST_F(CD3DSystem, OpenClearReadBackCloseAndOpenAgain)
{
  for (int pass = 0; pass < 2; pass++)
  {
    ASSERT_EQ(mfOpen("Quarn.primary"), 1) << mHost.mLog.mfLastFatal();
    EXPECT_EQ(mpD3D->mnWidth, 640);
    mpD3D->mfLock(1, 0.0f, 0.0f);
    ASSERT_EQ(mpD3D->mbInFrame, 1);
    // The test display is a 24-bit screen: the desktop, and so the window, is 32 bits.
    ASSERT_EQ(mpD3D->mnColorBits, 32);
    mpD3D->mfClearScreen(1.0f, 0.5f, 0.25f, 1.0f, 1);
    EXPECT_EQ(mfBackPixel(10, 10), 0xFF7F3Fu);
    mpD3D->mfClearScreen(0.0f, 1.0f, 0.0f, 1.0f, 1);
    EXPECT_EQ(mfBackPixel(639, 479), 0x00FF00u);
    mpD3D->mfUnLock();
    mpD3D->mfClose(0);
    EXPECT_EQ(mpD3D->mD3D.mDirectDraw7, nullptr);
  }
}
#endif
