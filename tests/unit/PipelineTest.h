// A null renderer with a view record, effectors of each kind the pipeline
// tells apart, test models and elements, for tests of the frame pipeline.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "NullRender.h"
#include "RenderDll/Common/Models/Model.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "RenderDll/Common/Renderer/RenderVars.h"
#include "RenderDll/Common/rendelements/RendElement.h"
#include "Shared/Interface/ViewRecords.h"

// An element that fills one triangle and remembers what it was given.
class CTestElement final : public CREBase
{
public:
  explicit CTestElement(int kind = eREType_Base) : CREBase(kind) {}
  void mfFillRB() override;
  int mfCullTest(SRenderObject*) override { return mbCulled; }
  uint64_t mfApplyDynLights(uint64_t mask) override
  {
    mnApplied = mask;
    return mask;
  }
  void mfAddToList() override { mnSelfQueued++; }

  int mbCulled = 0;
  uint64_t mnApplied = 0;
  int mnSelfQueued = 0;
};

// A model that queues its elements for the current object, and may add an
// object of its own for the frame.
class CTestModel final : public CModel
{
public:
  CModel* mfDestroy(int) override { return this; }
  void mfOcclude() override;

  std::vector<std::pair<CTestElement*, int>> mItems;  // element, lightmap
  CEffector* mpEffector = nullptr;
  SRenderObject* mpAddObject = nullptr;
  int mnOccludes = 0;
};

// Sets a console variable's value for the life of the scope.
class CVarScope
{
public:
  CVarScope(SConsoleVar& var, float value) : mVar(var), mSaved(var)
  {
    var.mfValue = value;
    var.mnValue = (int)value;
  }
  ~CVarScope() { mVar = mSaved; }

private:
  SConsoleVar& mVar;
  SConsoleVar mSaved;
};

class CPipelineTest : public CNullRenderTest
{
protected:
  CEffector mOpaque{}, mBlend{}, mSprite{}, mBeamEnd{};
  CTestModel mModel;  // model number 1
  SRenderView mView{};
  std::vector<SRenderObject*> mObjects;
  std::vector<SSprite*> mSprites;
  std::deque<CVarScope> mVars;

  void SetUp() override;
  void TearDown() override;

  CEffector& mfEffector(CEffector& ef, const char* name, int slot, int sort);
  // Points the view at the objects and sprites given so far.
  void mfLinkView();
  // The polygons the view's sprites add, for a view built already.
  void mfSpritesToPolys(std::vector<SSprite*> sprites);
  // The call log written during `run`.
  template <typename F>
  std::string mfLogOf(F run);

private:
  int mnSavedModels = 0;
};

template <typename F>
std::string CPipelineTest::mfLogOf(F run)
{
  mpRender->mpLogFile = tmpfile();
  run();
  std::string text;
  fflush(mpRender->mpLogFile);
  rewind(mpRender->mpLogFile);
  for (int c; (c = fgetc(mpRender->mpLogFile)) != EOF;)
    text += (char)c;
  fclose(mpRender->mpLogFile);
  mpRender->mpLogFile = nullptr;
  return text;
}
