#include "NullRender.h"

#include <cstring>
#include <new>

#include "RenderDll/Common/Renderer/Poly2D.h"
#include "Shared/Util/Text.h"

CRender3DNull* CRender3DNull::mfCreate(int width, int height)
{
  void* block = HostAlloc(sizeof(CRender3DNull), "new CRender3DNull");
  memset(block, 0, sizeof(CRender3DNull));
  CRender3DNull* renderer = new (block) CRender3DNull(0, 0);
  renderer->mnWidth = width;
  renderer->mnHeight = height;
  return renderer;
}

CRender3DNull::CRender3DNull(int a, int b) : CRender3D(a, b)
{
  gRenderer = this;
}

CRender3DNull::~CRender3DNull()
{
  if (gRenderer == this)
    gRenderer = nullptr;
}

CRender3D* CRender3DNull::mfDestroy(int deleteFlag)
{
  this->~CRender3DNull();
  if (deleteFlag)
    HostFree(this);
  return this;
}

CEffector* CRender3DNull::mfForName(const char* name, int lightmap, int efClass, int createFlags)
{
  if (!name)
    name = "";
  CEffector* found = gpDefaultEffector;
  for (CEffector& ef : mEffectors)
    if (TextEqualNoCase(ef.mszName, name))
      found = &ef;
  mCalls.push_back({"mfForName", name, found, {(float)lightmap, (float)efClass, (float)createFlags}});
  return found;
}

int CRender3DNull::mfDrawEf(CEffector* ef, float x, float y, float width, float height, const float* color)
{
  SNullCall call{"mfDrawEf", "", ef, {x, y, width, height}};
  if (color)
    call.mArgs.insert(call.mArgs.end(), color, color + 4);
  mCalls.push_back(call);
  return CRender3D::mfDrawEf(ef, x, y, width, height, color);
}

int CRender3DNull::mfDrawPartialEf(CEffector* ef, float x, float y, const float* src, const float* color,
                                   float scaleX, float scaleY)
{
  SNullCall call{"mfDrawPartialEf", "", ef, {x, y}};
  if (src)
    call.mArgs.insert(call.mArgs.end(), src, src + 4);
  if (color)
    call.mArgs.insert(call.mArgs.end(), color, color + 4);
  call.mArgs.push_back(scaleX);
  call.mArgs.push_back(scaleY);
  mCalls.push_back(call);
  return CRender3D::mfDrawPartialEf(ef, x, y, src, color, scaleX, scaleY);
}

void CRender3DNull::mfBindTexture(STexture* tex, int unit)
{
  mCalls.push_back({"mfBindTexture", "", nullptr, {(float)unit}});
  mpLastBound = tex;
}

void CRender3DNull::mfClearItems()
{
  mCalls.push_back({"mfClearItems", "", nullptr, {}});
  mfClearPolys();
}

int CRender3DNull::mfFlushItems(int sort)
{
  mCalls.push_back({"mfFlushItems", "", nullptr, {(float)sort}});
  mfClearItems();
  return 1;
}

CEffector* CRender3DNull::mfAddEffector(const char* name, int id, int imageWidth, int imageHeight, bool hasScript)
{
  CEffector& ef = mEffectors.emplace_back();
  TextCopy(ef.mszName, name);
  ef.mnId = id;
  ef.mbHasScript = hasScript;
  ef.mnImageWidth = imageWidth;
  ef.mnImageHeight = imageHeight;
  return &ef;
}

std::vector<SNullCall> CRender3DNull::mfCallsOf(const char* kind) const
{
  std::vector<SNullCall> calls;
  for (const SNullCall& call : mCalls)
    if (call.mKind == kind)
      calls.push_back(call);
  return calls;
}

std::vector<std::string> CRender3DNull::mfKinds() const
{
  std::vector<std::string> kinds;
  for (const SNullCall& call : mCalls)
    kinds.push_back(call.mKind);
  return kinds;
}

void CNullRenderTest::SetUp()
{
  CCoreTest::SetUp();
  mpSavedTable = gpEffectors;
  mpSavedDefault = gpDefaultEffector;
  mpSavedRenderer = gRenderer;
  TextCopy(mDefault.mszName, "<default>");
  mDefault.mnId = kDefaultSlot;
  mTable[kDefaultSlot] = &mDefault;
  gpEffectors = mTable.data();
  gpDefaultEffector = &mDefault;
  mHost.mnTextX = mHost.mnTextY = 0;
  mpRender = CRender3DNull::mfCreate(kScreenWidth, kScreenHeight);
}

void CNullRenderTest::TearDown()
{
  mpRender->mfDestroy(1);
  Poly2DFree();
  gpEffectors = mpSavedTable;
  gpDefaultEffector = mpSavedDefault;
  gRenderer = mpSavedRenderer;
}
