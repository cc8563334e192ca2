// Wave blocks and vertex deformations. A wave the evaluator cannot draw
// (no form, or a form it does not know) is refused here, with a message,
// rather than at draw time.
#include <cstring>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "RenderDll/Common/Effectors/EfLayerRead.h"

namespace
{
// The inverse forms have two spellings that map to one value. The null name marks the end, as
// lookups receive no count, so new rows go before it.
const SEfNamed kWaveForms[] = {
    {"Sin", eWF_Sin},           {"Square", eWF_Square},          {"Triangle", eWF_Triangle},
    {"SawTooth", eWF_SawTooth}, {"InverseSawTooth", eWF_InvSawTooth}, {"InvSawTooth", eWF_InvSawTooth},
    {"Hill", eWF_Hill},         {"InverseHill", eWF_InvHill},    {"InvHill", eWF_InvHill},
    {nullptr, 0},
};

const SEfNamed kDeformTypes[] = {
    {"Bulge", eDT_Bulge}, {"Wave", eDT_Wave}, {"Squeeze", eDT_Squeeze}, {"FromCenter", eDT_FromCenter}, {nullptr, 0},
};

// Indexed directly by the keyword number in EfCompileWave, so the order has to follow the eWK_
// values.
const char* const kWaveValueNames[] = {"", "Type", "Level", "Amp", "Phase", "Freq", "Clamp"};

// The wave a deformation of this type can be evaluated with: the Wave
// deformation draws Sin, Square and Triangle only; Bulge reads the Sin
// table whatever the form.
bool DeformWaveUsable(int type, int form)
{
  // This also accepts a Bulge without any DeformGen block, whose form is still eWF_None.
  if (type == eDT_Bulge)
    return true;
  if (type == eDT_Wave)
    return form == eWF_Sin || form == eWF_Square || form == eWF_Triangle;
  return form >= eWF_Sin && form <= eWF_InvHill;
}

// Stores the reciprocal: a Div of 4 becomes 0.25. A missing value leaves mfDivInv as it was, which
// is 0 unless an earlier Div set it.
void ReadDiv(CEffector* ef, SEfDeform& deform, const char* arg)
{
  if (!arg)
  {
    HostLog(eLogWarning, "missing Div value in DeformVertexes for Effector '%s'\n", ef->mName);
    return;
  }
  const float div = ScrGetFloat(arg);
  if (div == 0.0f)
  {
    // Avoids dividing by zero; 100 is what a Div of 0.01 would give.
    deform.mfDivInv = 100.0f;
    HostLog(eLogWarning, "illegal div value of 0 in DeformVertexes command for Effector '%s'\n", ef->mName);
  }
  else
    deform.mfDivInv = 1.0f / div;
}
}  // namespace

// The range test relies on the drawable forms being contiguous, from eWF_Sin (1) to eWF_InvHill
// (7).
bool EfIsWaveForm(int form)
{
  return form >= eWF_Sin && form <= eWF_InvHill;
}

// Only mbClamp is reset here. Values the block does not name keep what the caller put there, so
// the caller should initialise the wave first. The result reflects the final form alone: a bad
// number or missing Amp does not make it false.
bool EfCompileWave(CEffector* ef, SEfWave* wave, char* text)
{
  wave->mbClamp = 0;
  if (!text)
  {
    HostLog(eLogWarning, "missing wave block in Effector '%s'\n", ef->mName);
    return false;
  }
  char* buf = text;
  char *name, *data;
  int keyword;
  bool typed = false;
  while ((keyword = ScrNextStatement(&buf, gEfWaveKeywords, &name, &data)) > 0)
  {
    char* arg = EfArg(name, data);
    // Clamp is a bare flag, so it is handled before the check that demands a value.
    if (keyword == eWK_Clamp)
    {
      wave->mbClamp = 1;
      continue;
    }
    if (!arg)
    {
      HostLog(eLogWarning, "missing wave %s value in Effector '%s'\n", kWaveValueNames[keyword], ef->mName);
      continue;
    }
    switch (keyword)
    {
      case eWK_Type:
        // An unknown name stores eWF_None even over a valid earlier Type. Setting typed regardless
        // keeps the missing-Type message from following the unknown-form one.
        wave->meForm = EfLookup(kWaveForms, arg, eWF_None);
        typed = true;
        if (!wave->meForm)
          HostLog(eLogWarning, "unknown wave form '%s' in Effector '%s'\n", arg, ef->mName);
        break;
      case eWK_Level: wave->mfLevel = ScrGetFloat(arg); break;
      case eWK_Amp: wave->mfAmp = ScrGetFloat(arg); break;
      case eWK_Phase: wave->mfPhase = ScrGetFloat(arg); break;
      case eWK_Freq: wave->mfFreq = ScrGetFloat(arg); break;
      default: break;
    }
  }
  if (!typed)
    HostLog(eLogWarning, "missing wave Type in Effector '%s'\n", ef->mName);
  return EfIsWaveForm(wave->meForm);
}

// Appends to mDeforms only after both the type and the wave are accepted; each earlier return
// leaves the effector's list unchanged.
void EfCompileDeform(CEffector* ef, char* type, char* text)
{
  if (!EfHasText(type))
  {
    HostLog(eLogWarning, "missing DeformVertexes type in Effector '%s' (skipping)\n", ef->mName);
    return;
  }
  SEfDeform deform;
  // Zeroing makes the form eWF_None, so a block without DeformGen is refused below for types other
  // than Bulge.
  memset(&deform, 0, sizeof deform);
  deform.meType = EfLookup(kDeformTypes, type, 0);
  if (!deform.meType)
  {
    HostLog(eLogWarning, "Unknown deform type %s in Effector '%s' (skipping)\n", type, ef->mName);
    return;
  }
  // A null block is parsed as empty text, leaving the decision to the wave check.
  char empty[1] = {0};
  char* buf = text ? text : empty;
  char *name, *data;
  int keyword;
  while ((keyword = ScrNextStatement(&buf, gEfDeformKeywords, &name, &data)) > 0)
  {
    if (keyword == eDK_Div)
      ReadDiv(ef, deform, EfArg(name, data));
    else if (keyword == eDK_DeformGen)
      EfCompileWave(ef, &deform.mWave, data);
  }
  // The result of EfCompileWave is not used because usability depends on the type: Hill passes for
  // Squeeze but not for Wave.
  if (!DeformWaveUsable(deform.meType, deform.mWave.meForm))
  {
    HostLog(eLogWarning, "DeformVertexes %s without a usable DeformGen wave in Effector '%s' (skipping)\n", type,
            ef->mName);
    return;
  }
  ef->mDeforms.AddElem(deform);
}
