// Procedures as the effector system declares and uses them: the
// "Procedures" system effectors, a layer's `Procedure`, and the refusals.
#include <gtest/gtest.h>

#include "EffectorTest.h"
#include "RenderDll/Common/ProcTextures/TexProcSparks.h"
#include "RenderDll/Common/ProcTextures/TexProcWater.h"

namespace
{
class CTexProcDeclareTest : public CEffectorTest
{
protected:
  std::vector<uint8_t> mPixels = std::vector<uint8_t>(64 * 64);
  uint32_t mPalette[256] = {};

  // A procedural texture record of the null renderer.
  STexture* mfProcTexture(const char* name, int width, int height)
  {
    STexture* tex = mpRender->mfAddTexture(name, width, height);
    tex->Data = mPixels.data();
    tex->mpPalette = mPalette;
    return tex;
  }
};
}  // namespace

// Both system files declare; a layer finds its procedure by name (case
// ignored) and takes the texture of the procedure's size.
TEST_F(CTexProcDeclareTest, LayerDrawsTheDeclaredProcedure)
{
  mfProcTexture("Tex/pool", 32, 32);
  mfProcTexture("Tex/wrong", 64, 32);
  mfWrite("procs.tes", mfScript({{"Procedures", "TexProcedure 'Water::Pool' { USize = 32 VSize = 32 }"},
                                 {"Procedures1", "TexProcedure 'Sparks::Torch' { USize = 32 VSize = 32 }"}}));
  mfWrite("test.tes", mfScript({{"Pool", "Layer { Map = Tex/pool Procedure = pool }"},
                                {"Wrong", "Layer { Map = Tex/wrong Procedure = Torch }"}}));
  mfStart();
  ASSERT_EQ(CTexProcedure::mList.Num(), 2);
  EXPECT_EQ(CTexProcedure::mList[1]->meKind, eTPK_Sparks);
  CEffector* pool = CEffector::mfForName("Pool", -1, eEfWorld, 0);
  ASSERT_GT(pool->mLayers.Num(), 0);
  EXPECT_EQ(pool->mLayers[0].mSlots[0].mpProcedure, CTexProcedure::mList[0]);
  EXPECT_STREQ(pool->mLayers[0].mSlots[0].mpTexture->mName, "Tex/pool");
  // Looked up by name: no table slot is asked for.
  for (const SNullCall& call : mpRender->mfCallsOf("mfLoadProcTexture"))
    EXPECT_EQ(call.mArgs[1], -1.0f) << call.mName;
  CEffector* wrong = CEffector::mfForName("Wrong", -1, eEfWorld, 0);
  EXPECT_EQ(wrong->mLayers[0].mSlots[0].mpProcedure, nullptr);
  EXPECT_TRUE(mfLogged("Texture 'Tex/wrong' size not correspond to Procedure 'Torch' size in Effector 'Wrong'"));
  // The binding runs the procedure and uploads its first picture, unless
  // procedures are switched off.
  mpRender->mfFrameTime = 1.0f;
  const int saved = CV_r_TexProcedures.mnValue;
  CV_r_TexProcedures.mnValue = 0;
  EXPECT_EQ(pool->mLayers[0].mSlots[0].mfSet(0), 1);
  EXPECT_EQ(mpRender->mfCallsOf("mfUpdateTexture2").size(), 0u);
  CV_r_TexProcedures.mnValue = 1;
  EXPECT_EQ(pool->mLayers[0].mSlots[0].mfSet(0), 1);
  EXPECT_EQ(mpRender->mfCallsOf("mfUpdateTexture2").size(), 1u);
  CV_r_TexProcedures.mnValue = saved;
}

// A name declared again with another class keeps the first; sizes that are
// not powers of two leave the procedure still; missing values are named.
TEST_F(CTexProcDeclareTest, DeclarationRefusals)
{
  mfWrite("procs.tes",
          mfScript({{"Procedures", "TexProcedure 'Water::Pool' { USize = 32 VSize = 32 }\n"
                                   "TexProcedure 'Sparks::Pool' { USize = 8 VSize = 8 Spark 'Burn' { X = 1 } }\n"
                                   "TexProcedure 'Water::Odd' { USize = 48 VSize = 32 WaveAmplitude }\n"
                                   "TexProcedure 'Lava::Flow' { USize = 32 }\n"
                                   "TexProcedure 'Sparks::Hot' { USize = 32 VSize = 32 LimitSparks Heat = -3 }"}}));
  mfStart();
  ASSERT_EQ(CTexProcedure::mList.Num(), 3);
  CTexProcedure* pool = CTexProcedure::mList[0];
  EXPECT_EQ(pool->meKind, eTPK_Water);
  EXPECT_EQ(pool->mnUSize, 32);
  EXPECT_TRUE(mfLogged("Procedure 'Sparks::Pool' in Effector 'Procedures' is already declared as 'Water::Pool'"));
  EXPECT_EQ(CTexProcedure::mList[1]->mnUSize, 0);
  EXPECT_TRUE(mfLogged("Procedure 'Water::Odd': USize 48 is not a power of two from 1 to 2048"));
  EXPECT_TRUE(mfLogged("missing WaveAmplitude argument for Procedure 'Water::Odd' for Effector 'Procedures'"));
  EXPECT_TRUE(mfLogged("unknown procedure class (Lava::Flow) in Procedure Effector (skipping)!"));
  EXPECT_TRUE(mfLogged("missing SparksLimit argument for Procedure 'Sparks::Hot' for Effector 'Procedures'"));
  EXPECT_EQ(static_cast<CSparksProcedure*>(CTexProcedure::mList[2])->mnHeat, 4);
}
