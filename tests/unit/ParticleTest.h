// Particle sprays on the null back-end: a spray compiled from a block into
// the pipeline's additive effector, and an object in front of the eye (the
// view looks down +x with +z up) that draws it.
#pragma once

#include <string>

#include "PipelineTest.h"
#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "RenderDll/Common/Renderer/RenderRandom.h"
#include "RenderDll/Common/rendelements/CREParticleSpray.h"

void EfCompileDeclaration(CEffector* ef, int keyword, char* name, char* data);

class CParticleTest : public CPipelineTest
{
protected:
  SRenderObject mObject{};
  int mbSavedBGR = 0;

  void SetUp() override
  {
    CPipelineTest::SetUp();
    mbSavedBGR = gColorsBGR;
    gColorsBGR = 0;
    RenderSeedRandom(1);
    mObject = mfObjectAt(100.0f, 0.0f, 0.0f);
    mObjects = {&mObject};
    mfLinkView();
  }

  void TearDown() override
  {
    EfFreeClientEffect(&mBlend);
    gColorsBGR = mbSavedBGR;
    CPipelineTest::TearDown();
  }

  // An object with unit axes whose effector is the spray's.
  SRenderObject mfObjectAt(float x, float y, float z)
  {
    SRenderObject object{};
    object.mOrigin[0] = x;
    object.mOrigin[1] = y;
    object.mOrigin[2] = z;
    for (int a = 0; a < 3; a++)
      object.mAxes[a][a] = 1.0f;
    object.mpEffector = &mBlend;
    return object;
  }

  // Compiles "ClientEffect 'ParticleSpray' { block }" into the effector.
  CREParticleSpray* mfCompile(const std::string& block)
  {
    std::string name = "ParticleSpray", text = block;
    EfCompileDeclaration(&mBlend, eBK_ClientEffect, name.data(), text.data());
    return dynamic_cast<CREParticleSpray*>(mBlend.mpClientEffect);
  }

  // Frames through the whole pipeline.
  void mfFrames(int count)
  {
    for (int i = 0; i < count; i++)
      mpRender->mfRenderFrame(&mView);
  }

  // Vertices and indices the frame's batches received.
  int mfBatchVerts() const
  {
    int n = 0;
    for (const SNullBatch& batch : mpRender->mBatches)
      n += batch.mnVerts;
    return n;
  }

  static int LiveCount(const CREParticleSpray& spray, bool sparks)
  {
    int n = 0;
    for (const SParticle* p = spray.mpFirst; p; p = p->mpNext)
      n += p->mbSpark == sparks;
    return n;
  }
};
