/*
 * Records what the renderer is asked to do, so tests can check it without a display: calls go into
 * a list, and several then continue into the base renderer so that its logic runs too. Creation
 * wires vectors into a render buffer; starting opens a batch, the overflow check may split it, and
 * ending copies its contents out for inspection. Effectors and textures are looked up by name,
 * ignoring case, in lists the test fills. The fixture puts its own renderer and effector table
 * into the globals and restores the previous ones afterwards.
 */
#include "NullRender.h"

#include "RenderDll/Common/ProcTextures/TexProcs.h"
#include "RenderDll/Common/Renderer/RenderVars.h"

#include <cstring>
#include <new>

#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfEval.h"
#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Renderer/Poly2D.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "Shared/Interface/DebugLine.h"
#include "Shared/Util/Text.h"

namespace
{
constexpr int kNullRBVerts = 4096;
constexpr int kNullRBTris = 8192;
}  // namespace

CRender3DNull* CRender3DNull::mfCreate(int width, int height)
{
  void* block = HostAlloc(sizeof(CRender3DNull), "new CRender3DNull");
  // The block comes from the host and is zeroed before the constructor runs in place, so the
  // object has to be released through mfDestroy, not with delete.
  memset(block, 0, sizeof(CRender3DNull));
  CRender3DNull* renderer = new (block) CRender3DNull(0, 0);
  renderer->mnWidth = width;
  renderer->mnHeight = height;
  renderer->mfRB_Init();
  return renderer;
}

CRender3DNull::CRender3DNull(int a, int b) : CRender3D(a, b)
{
  gRenderer = this;
}

CRender3DNull::~CRender3DNull()
{
  // The check matters when a newer renderer has registered itself since: destroying the older one
  // must leave that registration alone.
  if (gRenderer == this)
    gRenderer = nullptr;
}

int CRender3DNull::mfPrintText(const char* text, int flags, int flush)
{
  // The text position is noted before the base class prints, because printing may move it. Null
  // text is recorded as an empty string.
  mPrinted.push_back({text ? text : "", flags, flush, *gHost.mpTextX, *gHost.mpTextY});
  return CRender3D::mfPrintText(text, flags, flush);
}

CRender3D* CRender3DNull::mfDestroy(int deleteFlag)
{
  // The counterpart of the placement new in mfCreate. With a zero flag the memory stays with the
  // caller; with any other the returned pointer must not be dereferenced.
  this->~CRender3DNull();
  if (deleteFlag)
    HostFree(this);
  return this;
}

CEffector* CRender3DNull::mfForName(const char* name, int lightmap, int efClass, int createFlags)
{
  if (!name)
    name = "";
  CEffector* found = nullptr;
  // The loop has no early exit, so among effectors of equal name the one added last wins.
  for (CEffector& ef : mEffectors)
    if (TextEqualNoCase(ef.mName, name))
      found = &ef;
  // Names the test did not add reach the base lookup once the effector system is initialized;
  // before that they resolve to the default effector.
  if (!found)
    found = CEffector::mbInitialized ? CRender3D::mfForName(name, lightmap, efClass, createFlags) : gpDefaultEffector;
  mCalls.push_back({"mfForName", name, found, {(float)lightmap, (float)efClass, (float)createFlags}});
  return found;
}

int CRender3DNull::mfDrawEf(CEffector* ef, float x, float y, float width, float height, const float* color)
{
  // Four values mean no colour was passed, eight mean the colour follows the rectangle.
  SNullCall call{"mfDrawEf", "", ef, {x, y, width, height}};
  if (color)
    call.mArgs.insert(call.mArgs.end(), color, color + 4);
  mCalls.push_back(call);
  return CRender3D::mfDrawEf(ef, x, y, width, height, color);
}

int CRender3DNull::mfDrawPartialEf(CEffector* ef, float x, float y, const float* src, const float* color,
                                   float scaleX, float scaleY)
{
  // The position comes first and the two scales last, with the optional source and colour between.
  // Neither gives 4 values, both give 12, and either one alone gives 8, so the count does not tell
  // those two apart.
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

// Each back-end binds a layer's texture slot its own way; the null one hands
// the slot's texture to its recording bind.
int SEfTexSlot::mfSet(int unit)
{
  // An empty slot reports 0 before the current unit is touched.
  if (!mpTexture)
    return 0;
  gRenderer->mnCurUnit = unit;
  // A slot with a procedure leaves the binding to it, timed by the renderer's frame time, unless
  // the console variable turns procedures off; then the texture is bound like an ordinary one.
  if (mpProcedure && CV_r_TexProcedures.mnValue)
  {
    mpProcedure->mfSetTexture(mpTexture, gRenderer->mfFrameTime);
    return 1;
  }
  gRenderer->mfBindTexture(mpTexture, unit);
  return 1;
}

int CRender3DNull::mfUpdateTexture2(STexture* tex, const uint8_t* pixels, int width, int height)
{
  mCalls.push_back({"mfUpdateTexture2", tex ? tex->mName : "", nullptr, {(float)width, (float)height}});
  mpLastUpdated = tex;
  // Copied at four bytes per texel, so tests can look at the pixels after the caller's buffer is
  // gone; an 8 by 8 update must supply 256 bytes.
  mLastPixels.assign(pixels, pixels + size_t(width) * height * 4);
  return 1;
}

void CRender3DNull::mfClearItems()
{
  mCalls.push_back({"mfClearItems", "", nullptr, {}});
  CRender3D::mfClearItems();
}

int CRender3DNull::mfFlushItems(int sort)
{
  // Recorded before the base class runs, so calls made during the flush come after this entry in
  // mCalls.
  mCalls.push_back({"mfFlushItems", "", nullptr, {(float)sort}});
  return CRender3D::mfFlushItems(sort);
}

void CRender3DNull::mfRB_Init()
{
  mRBPositions.resize(kNullRBVerts * 4);
  mRBNormals.resize(kNullRBVerts * 4);
  mRBColors.resize(kNullRBVerts * 4);
  mRBTexCoords.resize(kNullRBVerts * 2);
  mRBLmCoords.resize(kNullRBVerts * 2);
  mRBIndices.resize(kNullRBTris * 3);
  // The buffer holds raw pointers into these vectors, so they must not be resized once this has
  // run.
  mRB.mpPositions = reinterpret_cast<TRBVec4*>(mRBPositions.data());
  mRB.mpNormals = reinterpret_cast<TRBVec4*>(mRBNormals.data());
  mRB.mpClientColors = reinterpret_cast<TRBColor*>(mRBColors.data());
  mRB.mpBaseTexCoords = reinterpret_cast<TRBVec2*>(mRBTexCoords.data());
  mRB.mpLmTexCoords = reinterpret_cast<TRBVec2*>(mRBLmCoords.data());
  mRB.mpIndices = mRBIndices.data();
  mRB.mnMaxVerts = kNullRBVerts;
  mRB.mnMaxTris = kNullRBTris;
  mpRB = &mRB;
  // As a back-end does when it makes its buffer: waves read these tables.
  EvalInitTables();
}

void CRender3DNull::mfRB_Start(CEffector* ef, SLevelFog*)
{
  mRB.mpEffector = ef;
  // The counters restart, but limits set through mfSetRBLimits stay in force for later batches.
  mRB.mnVerts = mRB.mnIndices = 0;
  mRB.mnLightMask = 0;
  mRB.mpDirect = nullptr;
  for (int& runs : mRB.mnSeqRuns)
    runs = 0;
  // The overflow check and mfRB_End both work on the last entry of mBatches, so a start has to
  // come before either.
  mBatches.push_back({ef, mpCurObject, mPipe.mnCurLightmap});
}

void CRender3DNull::mfSetRBLimits(int verts, int tris)
{
  // Clamped to what was allocated: asking for 10000 vertices gives 4096.
  mRB.mnMaxVerts = verts < kNullRBVerts ? verts : kNullRBVerts;
  mRB.mnMaxTris = tris < kNullRBTris ? tris : kNullRBTris;
}

// The back-end's rule: strict, so the last slots stay free, and an element
// larger than the whole buffer is fatal.
void CRender3DNull::mfRB_CheckOverflow(int verts, int tris)
{
  // With a limit of 100 vertices and 90 in the buffer, 9 more fit, while 10 more reach the limit
  // and split the batch.
  if (mRB.mnVerts + verts >= mRB.mnMaxVerts || mRB.mnIndices + tris * 3 >= mRB.mnMaxTris * 3)
  {
    mfRB_End();
    if (verts >= mRB.mnMaxVerts)
      HostFatal("CRender3D::mfRB_CheckOverflow: verts > MAX (%d > %d)\n", verts, mRB.mnMaxVerts);
    if (3 * tris >= 3 * mRB.mnMaxTris)
      HostFatal("CRender3D::mfRB_CheckOverflow: indices > MAX (%d > %d)\n", 3 * tris, 3 * mRB.mnMaxTris);
    // The new batch keeps the effector, but the light mask, direct pointer and run counts set for
    // the previous one are cleared.
    mfRB_Start(mRB.mpEffector, nullptr);
  }
  // Counted after a possible split, so the element belongs to the batch that will hold its
  // vertices.
  mBatches.back().mnElements++;
}

void CRender3DNull::mfRB_End()
{
  SNullBatch& batch = mBatches.back();
  batch.mnVerts = mRB.mnVerts;
  batch.mnIndices = mRB.mnIndices;
  batch.mnLightMask = mRB.mnLightMask;
  batch.mbEnded = true;
  batch.mpDirect = mRB.mpDirect;
  // Successive batches run on in the same two lists, three floats per position and two per
  // coordinate: after a first batch of 4 vertices, the second one's positions begin at float 12.
  for (int i = 0; i < mRB.mnVerts; i++)
  {
    mFilledPositions.insert(mFilledPositions.end(), mRB.mpPositions[i], mRB.mpPositions[i] + 3);
    mFilledTexCoords.insert(mFilledTexCoords.end(), mRB.mpBaseTexCoords[i], mRB.mpBaseTexCoords[i] + 2);
  }
}

void CRender3DNull::mfSetupView(int clip)
{
  mCalls.push_back({"mfSetupView", "", nullptr, {(float)clip}});
}

void CRender3DNull::mfDrawSunFlares(SFlareGroup* group)
{
  mCalls.push_back({"mfDrawSunFlares", group->mName, nullptr, {}});
}

void CRender3DNull::mfDrawLine(SDebugLine* line, int flags)
{
  SNullCall call{"mfDrawLine", "", line->mpEffector,
                 {(float)line->meKind, line->mfSize, (float)line->mnSegments, (float)flags}};
  // Each segment adds six values after the leading four, start point then end point, so two
  // segments make 16.
  for (int i = 0; i < line->mnSegments; i++)
  {
    const SDebugSegment& segment = line->mpSegments[i];
    call.mArgs.insert(call.mArgs.end(), segment.mStart, segment.mStart + 3);
    call.mArgs.insert(call.mArgs.end(), segment.mEnd, segment.mEnd + 3);
  }
  mCalls.push_back(call);
}

int CRender3DNull::mfGetTexNumForName(const char* name, int)
{
  mCalls.push_back({"mfGetTexNumForName", name ? name : "", nullptr, {}});
  STexture* tex = name ? mfFindTexture(name) : nullptr;
  return tex ? tex->mnNumber : 0;
}

int CRender3DNull::mfDrawPartialPicForNum(int num, const int* dst, const int* src, const float* color, int flags)
{
  SNullCall call{"mfDrawPartialPicForNum", "", nullptr, {(float)num}};
  call.mArgs.insert(call.mArgs.end(), dst, dst + 4);
  call.mArgs.insert(call.mArgs.end(), src, src + 4);
  // Only the presence of a colour is recorded, as 1 or 0, which keeps the list at 11 values in
  // either case.
  call.mArgs.push_back(color ? 1.0f : 0.0f);
  call.mArgs.push_back((float)flags);
  mCalls.push_back(call);
  return 1;
}

CEffector* CRender3DNull::mfAddEffector(const char* name, int id, int imageWidth, int imageHeight, bool hasScript)
{
  // Tests hold on to the returned address while they add more effectors, so the container must not
  // move its elements.
  CEffector& ef = mEffectors.emplace_back();
  TextCopy(ef.mName, name);
  ef.mnSlot = id;
  if (!hasScript)
    ef.mFlags |= EF_NOSCRIPT;
  // Without a positive image size the effector gets no layer. With one, its first slot receives an
  // unnamed texture that carries just the dimensions.
  if (imageWidth > 0 && imageHeight > 0)
  {
    SEfLayer& layer = *ef.mLayers.AddElem(SEfLayer{});
    layer.mSlots[0].mpTexture = &mTextures.emplace_back();
    layer.mSlots[0].mpTexture->mnWidth = imageWidth;
    layer.mSlots[0].mpTexture->mnHeight = imageHeight;
  }
  return &ef;
}

STexture* CRender3DNull::mfFindTexture(const char* name)
{
  for (STexture& tex : mTextures)
    if (TextEqualNoCase(tex.mName, name))
      return &tex;
  return nullptr;
}

STexture* CRender3DNull::mfAddTexture(const char* name, int width, int height)
{
  // A known name reuses its record, so pointers handed out earlier see the new size and the
  // cleared flags.
  STexture* tex = mfFindTexture(name);
  if (!tex)
    tex = &mTextures.emplace_back();
  TextCopy(tex->mName, name);
  tex->mbLoaded = 1;
  // The count is taken after insertion and is therefore at least 1, which leaves 0 free to mean
  // "not found" in mfGetTexNumForName.
  tex->mnNumber = (int)mTextures.size();
  tex->mnWidth = width;
  tex->mnHeight = height;
  tex->mnFlags = 0;
  return tex;
}

STexture* CRender3DNull::mfLoadProcTexture(const char* name, int flags, int, int number)
{
  mCalls.push_back({"mfLoadProcTexture", name ? name : "", nullptr, {(float)flags, (float)number}});
  STexture* tex = name ? mfFindTexture(name) : nullptr;
  // A procedural texture is found when the test has added it by name and also given it Data; a
  // bare record counts as absent.
  return tex && tex->Data ? tex : nullptr;
}

STexture* CRender3DNull::mfMissTexture(const char* name)
{
  STexture* tex = mfAddTexture(name, 64, 64);
  tex->mnFlags = 0x20000 | 0x4000;
  return tex;
}

STexture* CRender3DNull::mfLoadTexture(const char* name, int flags, int param)
{
  mCalls.push_back({"mfLoadTexture", name ? name : "", nullptr, {(float)flags, (float)param}});
  if (!name)
    return nullptr;
  if (STexture* tex = mfFindTexture(name))
    return tex;
  // An unknown name gets a record with mnMissingFlags, which is how a test decides what becomes of
  // textures it did not add. A second load finds that record.
  STexture* tex = mfAddTexture(name, 64, 64);
  tex->mnFlags = mnMissingFlags;
  return tex;
}

TfnDrawLayer CRender3DNull::mfGetDrawFunc(int kind)
{
  mCalls.push_back({"mfGetDrawFunc", "", nullptr, {(float)kind}});
  return nullptr;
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
  // The base set-up fills the gHost table, which the renderer reads for the text position among
  // other things, so it runs first.
  CCoreTest::SetUp();
  mpSavedTable = gpEffectors;
  mpSavedDefault = gpDefaultEffector;
  // Saved before mfCreate below, because the constructor overwrites gRenderer.
  mpSavedRenderer = gRenderer;
  // The null back-end takes colours in RGB order, whatever back-end an
  // earlier test constructed through the plug-in entry.
  gColorsBGR = 0;
  TextCopy(mDefault.mName, "<default>");
  mDefault.mnSlot = kDefaultSlot;
  mDefault.mFlags = EF_NOSCRIPT;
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
  RendItemsFree();
  // These globals still point at members of this fixture, which go away with it, so the earlier
  // values have to be back before then.
  gpEffectors = mpSavedTable;
  gpDefaultEffector = mpSavedDefault;
  gRenderer = mpSavedRenderer;
}

STexture* CRender3DNull::mfUploadLightmap(const uint8_t* pixels)
{
  constexpr size_t kPageBytes = 128 * 128 * 4;
  // The caller must supply 128 * 128 * 4 = 65536 bytes, which are copied. Pages are named from
  // zero, so the third upload becomes "$lightmap2".
  mLightmapPages.emplace_back(pixels, pixels + kPageBytes);
  const std::string name = "$lightmap" + std::to_string(mLightmapPages.size() - 1);
  return mfAddTexture(name.c_str(), 128, 128);
}
