/*
 * Builds the fixture for frame pipeline tests on top of the null renderer's. SetUp registers the
 * effectors, models and console variables, and TearDown takes the variables and models back before
 * the base gives up the renderer. Tests fill the object and sprite lists, then link them to the
 * view.
 */
#include "PipelineTest.h"

#include "RenderDll/Common/Renderer/Poly2D.h"
#include "Shared/Util/Text.h"

void CTestElement::mfFillRB()
{
  gRenderer->mfRB_CheckOverflow(3, 1);
  SRenderBuffer& rb = *gRenderer->mpRB;
  for (int i = 0; i < 3; i++)
  {
    rb.mpPositions[rb.mnVerts + i][0] = (float)i;
    // Indices count from the buffer's start: with 6 vertices already held, this triangle gets 6,
    // 7, 8.
    rb.mpIndices[rb.mnIndices + i] = (uint32_t)(rb.mnVerts + i);
  }
  rb.mnVerts += 3;
  rb.mnIndices += 3;
}

void CTestModel::mfOcclude()
{
  mnOccludes++;
  for (auto& [element, lightmap] : mItems)
    gRenderer->mfAddRendItem(element, mpEffector, lightmap, 0);
  if (mpAddObject)
    gRenderer->mfAddFrameObject(mpAddObject);
}

CEffector& CPipelineTest::mfEffector(CEffector& ef, const char* name, int slot, int sort)
{
  TextCopy(ef.mName, name);
  ef.mnSlot = slot;
  ef.mnSort = sort;
  mTable[slot] = &ef;
  return ef;
}

void CPipelineTest::SetUp()
{
  CNullRenderTest::SetUp();
  mDefault.mnSort = eS_Opaque;
  mfEffector(mOpaque, "opaque", 10, eS_Opaque);
  mfEffector(mBlend, "blend", 11, eS_Additive);
  mfEffector(mSprite, "sprite", 12, eS_Banner);
  mfEffector(mBeamEnd, "beamend", 13, eS_Banner);
  mModel.mpEffector = &mOpaque;
  mnSavedModels = gModels.Num();
  gModels.AddElem(nullptr);  // the null model's place
  gModels.AddElem(&mModel);
  // A deque builds each scope in place; a growing vector would copy scopes and destroy the old
  // ones, restoring the variables too early.
  mVars.emplace_back(CV_r_DrawObjects, 1.0f);
  mVars.emplace_back(CV_r_Curves, 1.0f);
  mVars.emplace_back(CV_r_ZNear, 4.0f);
  mVars.emplace_back(CV_r_ZFar, 32768.0f);
  mView.mnWidth = kScreenWidth;
  mView.mnHeight = kScreenHeight;
  mView.mfFovX = 90.0f;
  mView.mfFovY = 73.74f;
  mView.mnFlags = kViewNoWorld;
}

void CPipelineTest::TearDown()
{
  mVars.clear();
  // Also drops models a test registered after SetUp.
  gModels.Remove(mnSavedModels, gModels.Num() - mnSavedModels);
  CNullRenderTest::TearDown();
}

void CPipelineTest::mfLinkView()
{
  // The view borrows the vectors' storage, so link again after changing either list.
  mView.mnObjects = (int)mObjects.size();
  mView.mpObjects = mObjects.data();
  mView.mnSprites = (int)mSprites.size();
  mView.mpSprites = mSprites.data();
}

void CPipelineTest::mfSpritesToPolys(std::vector<SSprite*> sprites)
{
  mSprites = std::move(sprites);
  mfLinkView();
  mpRender->mPipe.mHostView = mView;
  mpRender->mfOccludeSprites();
}
