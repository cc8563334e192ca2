// The procedures' registry, their update schedule and the upload of what
// they draw through the texture's palette.
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/ProcTextures/TexProcSparks.h"
#include "RenderDll/Common/ProcTextures/TexProcWater.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "Shared/Util/Text.h"

// Owns every procedure mfAlloc makes, until mfClearAll deletes them.
TArray<CTexProcedure*> CTexProcedure::mList;

namespace
{
float LimitRate(float rate)
{
  // Keeps the intervals mfAdvance derives between 0.01 and 100 seconds and its divisions away from
  // zero.
  return rate < 0.01f ? 0.01f : (rate > 100.0f ? 100.0f : rate);
}
}  // namespace

CTexProcedure::CTexProcedure(int kind) : meKind(kind)
{
  if (kind > eTPK_Unknown)
    mnFlags |= kTexProcActive;
}

CTexProcedure::~CTexProcedure()
{
  if (mpPixels)
    HostFree(mpPixels);
}

void* CTexProcedure::operator new(size_t size)
{
  // Paired with the operator delete below: the block comes from the host's allocator and must go
  // back there. Derived classes inherit both.
  return HostAlloc(size, "new CTexProcedure");
}

void CTexProcedure::operator delete(void* block)
{
  if (block)
    HostFree(block);
}

void CTexProcedure::mfLoad(char*, const char*) {}

void CTexProcedure::mfReadInt(int* out, const char* arg)
{
  int value = 0;
  // %i also takes hexadecimal and octal, so "010" reads as 8. A missing or unreadable argument
  // leaves the old value in place.
  if (arg && sscanf(arg, "%i", &value) == 1)
    *out = value;
}

void CTexProcedure::mfMissing(const char* what, const char* effector) const
{
  char full[2 * kTexProcNameSize + 8];
  mfGetName(full, sizeof full);
  HostLog(eLogWarning, "missing %s argument for Procedure '%s' for Effector '%s'\n", what, full,
          effector ? effector : "");
}

namespace
{
// The log2 of a power of two; -1 for anything else or a side too large for
// the buffers a procedure keeps.
int SideShift(int side)
{
  // A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64 and is
  // refused.
  if (side <= 0 || side > kTexProcMaxSize || (side & (side - 1)))
    return -1;
  int shift = 0;
  while ((1 << shift) != side)
    shift++;
  return shift;
}
}  // namespace

void CTexProcedure::mfPostLoad()
{
  char full[2 * kTexProcNameSize + 8];
  int* sides[2] = {&mnUSize, &mnVSize};
  uint8_t* shifts[2] = {&mnUShift, &mnVShift};
  for (int i = 0; i < 2; i++)
  {
    // A refused side becomes 0. No pixel buffer is then allocated, and mfSourceFits turns down
    // every texture, so mfSetTexture only binds.
    const int shift = SideShift(*sides[i]);
    if (shift < 0)
    {
      mfGetName(full, sizeof full);
      HostLog(eLogWarning, "Procedure '%s': %s %d is not a power of two from 1 to %d (the procedure stays still)\n",
              full, i ? "VSize" : "USize", *sides[i], kTexProcMaxSize);
      *sides[i] = 0;
    }
    *shifts[i] = uint8_t(shift < 0 ? 0 : shift);
  }
  // Clamped after the sides are settled, so a refused side brings its second size to 0 as well.
  mnUSize2 = mnUSize2 < 0 ? 0 : (mnUSize2 > mnUSize ? mnUSize : mnUSize2);
  mnVSize2 = mnVSize2 < 0 ? 0 : (mnVSize2 > mnVSize ? mnVSize : mnVSize2);
  if (mfFrameRate == 0.0f)
    mfFrameRate = 15.0f;
  // Must follow the frame rate's default: with neither rate given, both become 15.
  if (mfMinRate == 0.0f)
    mfMinRate = mfFrameRate;
  mfTimeAcc = 0.0f;
  mdLastTime = 0.0;
  // Frees the buffer of an earlier load, whose size may differ.
  if (mpPixels)
    HostFree(mpPixels);
  mpPixels = nullptr;
  if (mnUSize && mnVSize)
    mpPixels = static_cast<uint32_t*>(HostAlloc(size_t(mnUSize) * mnVSize * 4, "CTexProcedure pixels"));
  mbDirty = true;
}

void CTexProcedure::mfFrame(int) {}

void CTexProcedure::mfAdvance(float seconds)
{
  // A zero interval comes from a forced update at an unchanged time: the picture is redrawn
  // without advancing the simulation.
  if (seconds == 0.0f)
    mfFrame(1);
  mfTimeAcc += seconds;
  // The minimum rate decides when a step is due, the frame rate how much time it uses up. With
  // both at 15, 0.1 s takes one step and carries about 0.033 s over.
  const float minInterval = 1.0f / LimitRate(mfMinRate);
  const float stepInterval = 1.0f / LimitRate(mfFrameRate);
  if (mfTimeAcc < minInterval)
    return;
  mfFrame(0);
  // Reached when the minimum rate is the higher one: at 30 and 15, 0.04 s is enough for a step but
  // less than its cost, so nothing is carried.
  if (mfTimeAcc < stepInterval)
    mfTimeAcc = 0.0f;
  else
  {
    mfTimeAcc -= stepInterval;
    // At most one step is owed after a stall. One second at 15 leaves 0.93 s, cut to 0.067 s,
    // instead of a burst of catching up.
    if (mfTimeAcc > stepInterval)
      mfTimeAcc = stepInterval;
  }
}

void CTexProcedure::mfUpdate(double time, bool force)
{
  // A texture bound several times at one clock value steps once.
  if (time == mdLastTime && !force)
  {
    mnFlags &= ~kTexProcAdvanced;
    return;
  }
  // A clock that went back (a new game, a reset timer) restarts the
  // schedule instead of owing the procedure the lost time.
  if (time < mdLastTime)
  {
    mnFlags &= ~kTexProcAdvanced;
    mdLastTime = time;
    mfTimeAcc = 0.0f;
    return;
  }
  if (mnFlags & kTexProcActive)
    mnFlags |= kTexProcAdvanced;
  const double delta = time - mdLastTime;
  mdLastTime = time;
  mfAdvance(float(delta));
}

bool CTexProcedure::mfSourceFits(const STexture* tex) const
{
  // The size must match exactly because Data is walked by this procedure's own sides, and the
  // palette is needed to turn its indices into texels.
  return tex && tex->Data && tex->mpPalette && mnUSize >= kTexProcMinSide && mnVSize >= kTexProcMinSide &&
         tex->mnWidth == mnUSize && tex->mnHeight == mnVSize;
}

void CTexProcedure::mfBind()
{
  if (gRenderer && mSource)
    gRenderer->mfBindTexture(mSource, gRenderer->mnCurUnit);
}

void CTexProcedure::mfSetTexture(STexture* tex, float time)
{
  const bool force = tex != mSource;
  // Stored before the check, since mfBind binds mSource even when the texture can't be drawn into.
  mSource = tex;
  if (!mfSourceFits(tex))
  {
    // Stepping would read or write past the texture's pixels: it is shown
    // as it stands.
    if (!mbWarnedSource && tex)
    {
      char full[2 * kTexProcNameSize + 8];
      mfGetName(full, sizeof full);
      HostLog(eLogWarning, "Procedure '%s' can't draw into texture '%s' (size, pixels or palette)\n", full,
              tex->mName);
      mbWarnedSource = true;
    }
    mfBind();
    return;
  }
  // A newly attached texture needs the picture even if no step is due.
  if (force)
    mbDirty = true;
  mfUpdate(time, force);
  if (mbBindOnly)
    mfBind();
  else
    mfUpload();
}

void CTexProcedure::mfFillPixels(uint32_t* out) const
{
  const int count = mnUSize * mnVSize;
  // Looks up each index without checks; mfUpload calls this only after mfSourceFits has passed.
  for (int i = 0; i < count; i++)
    out[i] = mSource->mpPalette[mSource->Data[i]];
}

void CTexProcedure::mfUpload()
{
  if (!mbDirty || !mpPixels || !mfSourceFits(mSource) || !gRenderer)
  {
    mfBind();
    return;
  }
  mfFillPixels(mpPixels);
  gRenderer->mfUpdateTexture2(mSource, reinterpret_cast<const uint8_t*>(mpPixels), mnUSize, mnVSize);
  // Until a step marks the picture changed again, further calls only bind.
  mbDirty = false;
}

const char* CTexProcedure::mfKindName(int kind)
{
  switch (kind)
  {
    case eTPK_WaterBase: return "WaterBase";
    case eTPK_Water: return "Water";
    case eTPK_WaterPhong: return "WaterPhong";
    case eTPK_Sparks: return "Sparks";
    default: return "Unknown";
  }
}

void CTexProcedure::mfGetName(char* out, size_t size) const
{
  snprintf(out, size, "%s::%s", mfKindName(meKind), mName);
}

CTexProcedure* CTexProcedure::mfCreate(const char* className, const char* name)
{
  static const struct
  {
    const char* mszName;
    int meKind;
  } kClasses[] = {{"Water", eTPK_Water},
                  {"WaterPhong", eTPK_WaterPhong},
                  {"WaterBase", eTPK_WaterBase},
                  {"Sparks", eTPK_Sparks},
                  {"Unknown", eTPK_Unknown}};
  // Case is ignored, and a class not listed here creates nothing.
  for (const auto& entry : kClasses)
    if (TextEqualNoCase(className, entry.mszName))
      return mfForName(name, entry.meKind);
  return nullptr;
}

CTexProcedure* CTexProcedure::mfForName(const char* name, int kind)
{
  if (!name)
    return nullptr;
  // An existing name wins whatever its kind: asking for a Water called like an existing Sparks
  // returns the Sparks.
  for (int i = 0; i < mList.Num(); i++)
    if (TextEqualNoCase(mList[i]->mName, name))
      return mList[i];
  // eTPK_None falls below the range, which is what makes TexProcFind a pure lookup.
  if (kind < eTPK_Unknown || kind > eTPK_Sparks)
    return nullptr;
  CTexProcedure* procedure = mfAlloc(kind);
  TextCopy(procedure->mName, name);
  return procedure;
}

CTexProcedure* CTexProcedure::mfAlloc(int kind)
{
  // Runs before any procedure exists, because their steps index the shared tables.
  TexProcInitTables();
  // Only a warning; the procedure is still created.
  if (mList.Num() >= kTexProcWarnCount)
    HostLog(eLogWarning, "MAX_PROCEDURES hit\n");
  CTexProcedure* procedure;
  switch (kind)
  {
    case eTPK_WaterBase:
    case eTPK_Water: procedure = new CWaterProcedure(kind); break;
    case eTPK_WaterPhong: procedure = new CWaterPhongProcedure(); break;
    case eTPK_Sparks: procedure = new CSparksProcedure(); break;
    default: procedure = new CTexProcedure(kind); break;
  }
  procedure->mnNumber = mList.Num();
  mList.AddElem(procedure);
  return procedure;
}

void CTexProcedure::mfClearAll()
{
  // Pointers handed out by mfCreate or TexProcFind dangle after this.
  for (int i = 0; i < mList.Num(); i++)
    delete mList[i];
  mList.Free();
}

CTexProcedure* TexProcFind(const char* name)
{
  return CTexProcedure::mfForName(name, eTPK_None);
}
