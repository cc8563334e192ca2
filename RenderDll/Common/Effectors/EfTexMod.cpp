// Texture-coordinate modifier stages of a texture slot (tcMod blocks).
#include <cstring>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"

namespace
{
// Reads tcMod blocks into the fixed array of modifier stages in a texture slot.
// mfCompileTexModulate takes each stage keyword, finds its row in kStages, and lets ReadStage
// parse the inner block with that row's keyword table. A stage is built in a local record and
// stored only if it is complete, so a faulty one takes no place in the slot.
struct SStage
{
  int mnKeyword;
  const char* mszName;
  int meType;
  const SScrKeyword* mpKeywords;
};

// Scroll and ConstScroll share one keyword table and so take the same parms; only the stored type
// tells them apart.
const SStage kStages[] = {
    {eTK_Turbulence, "Turbulence", eTM_Turbulence, gEfTurbulenceKeywords},
    {eTK_Scale, "Scale", eTM_Scale, gEfScaleKeywords},
    {eTK_Scroll, "Scroll", eTM_Scroll, gEfScrollKeywords},
    {eTK_ConstScroll, "ConstScroll", eTM_ConstScroll, gEfScrollKeywords},
    {eTK_Stretch, "Stretch", eTM_Stretch, gEfStretchKeywords},
    {eTK_Transform, "Transform", eTM_Transform, gEfTransformKeywords},
    {eTK_Rotate, "Rotate", eTM_Rotate, gEfRotateKeywords},
};

const SStage* StageFor(int keyword)
{
  for (const SStage& stage : kStages)
    if (stage.mnKeyword == keyword)
      return &stage;
  return nullptr;
}

// Stage kinds share the record's fields: mfU holds a U scale, a U scroll or a rotation angle,
// depending on meType. Freq and Time both write mfFreq, so the later one in a block wins.
void SetValue(SEfTexMod& mod, int keyword, const char* arg)
{
  switch (keyword)
  {
    case eSK_Const: mod.mWave.mfLevel = ScrGetFloat(arg); break;
    case eSK_Scale: mod.mWave.mfAmp = ScrGetFloat(arg); break;
    case eSK_Start: mod.mWave.mfPhase = ScrGetFloat(arg); break;
    case eSK_Freq:
    case eSK_Time: mod.mWave.mfFreq = ScrGetFloat(arg); break;
    case eSK_UScale:
    case eSK_UScroll:
    case eSK_Angle: mod.mfU = ScrGetFloat(arg); break;
    case eSK_VScale:
    case eSK_VScroll: mod.mfV = ScrGetFloat(arg); break;
    case eSK_Form: mod.mWave.meForm = ScrGetInt(arg); break;
    case eSK_VecsU: ScrGetVec3(arg, mod.mVecU); break;
    case eSK_VecsV: ScrGetVec3(arg, mod.mVecV); break;
    default: break;
  }
}

// Reads one stage's block; false when the stage is not to be kept.
bool ReadStage(CEffector* ef, const SStage& stage, char* text, SEfTexMod& mod)
{
  // Parms the block does not name stay 0.
  memset(&mod, 0, sizeof mod);
  char* buf = text;
  char *name, *data;
  int keyword;
  bool complete = true;
  while ((keyword = ScrNextStatement(&buf, stage.mpKeywords, &name, &data)) > 0)
  {
    const char* arg = EfArg(name, data);
    if (!arg)
    {
      HostLog(eLogWarning, "missing TexMod %s parm in Effector '%s'\n", stage.mszName, ef->mName);
      // Reading goes on after a missing value, so one pass reports every missing parm before the
      // stage is dropped.
      complete = false;
      continue;
    }
    SetValue(mod, keyword, arg);
  }
  // Stretch draws its wave through the wave evaluator: it needs a form.
  if (complete && stage.meType == eTM_Stretch && !EfIsWaveForm(mod.mWave.meForm))
  {
    HostLog(eLogWarning, "unknown wave form %d in TexMod Stretch of Effector '%s'\n", mod.mWave.meForm, ef->mName);
    complete = false;
  }
  mod.meType = stage.meType;
  return complete;
}

int NextFreeStage(const SEfTexSlot& slot)
{
  // A type of eTM_None marks a free entry; kEfTexMods means the slot is full.
  for (int i = 0; i < kEfTexMods; i++)
    if (slot.mTexMods[i].meType == eTM_None)
      return i;
  return kEfTexMods;
}
}  // namespace

void CEffector::mfCompileTexModulate(CEffector* ef, SEfTexSlot* slot, char* text)
{
  TGUARD("CEffector::mfCompileTexModulate")
  int stage = NextFreeStage(*slot);
  // Stages add up over several blocks for one slot, so it may already be full on entry.
  if (stage >= kEfTexMods)
  {
    HostLog(eLogWarning, "too many TexMod stages in Effector '%s'\n", ef->mName);
    return;
  }
  if (!text)
  {
    HostLog(eLogWarning, "missing TexMod block in Effector '%s'\n", ef->mName);
    return;
  }
  char* buf = text;
  char *name, *data;
  int keyword;
  while ((keyword = ScrNextStatement(&buf, gEfTexModKeywords, &name, &data)) > 0)
  {
    const SStage* kind = StageFor(keyword);
    if (!kind)
      continue;
    // The inner block must be in data; unlike for single parms, a name is not accepted in its
    // place.
    if (!data)
    {
      HostLog(eLogWarning, "missing TexMod %s parms in Effector '%s'\n", kind->mszName, ef->mName);
      continue;
    }
    // Tested only when another stage turns up, so a block that fills the last entry exactly gives
    // no warning. Stages stored before the overflow remain.
    if (stage >= kEfTexMods)
    {
      HostLog(eLogWarning, "too many TexMod stages in Effector '%s'\n", ef->mName);
      return;
    }
    SEfTexMod mod;
    if (ReadStage(ef, *kind, data, mod))
    {
      // Storing the type occupies the entry, and the search then moves on. After a rejected stage
      // the index stays, and the next stage uses it.
      slot->mTexMods[stage] = mod;
      stage = NextFreeStage(*slot);
    }
  }
  TUNGUARD
}
