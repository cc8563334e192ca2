// Client effects: the Flare stage and the ClientEffect blocks of poly blends.
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Effectors/EfDeclareInternal.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/rendelements/CREClientEffects.h"

namespace
{
// Builds the client effect an effector owns, from a Flare stage or a ClientEffect block. The entry
// points create an element, attach it to the effector through SetClientEffect and then feed it the
// block's statements one by one. A Flare stage can name another effector, whose compilation may
// come back into this code, so such lookups go through EfNamedByClientEffect and its shared depth
// counter. An effector holds one client effect at a time, and attaching a new one deletes the old.
enum EFlareKw { eFK_Flare = 1, eFK_RgbStyle, eFK_ColorScale, eFK_Offset, eFK_EmitType, eFK_NoBreakable };
const SScrKeyword gFlareStageKeywords[] = {
    {eFK_Flare, "Flare"},       {eFK_RgbStyle, "RgbStyle"},   {eFK_ColorScale, "ColorScale"},
    {eFK_Offset, "Offset"},     {eFK_EmitType, "EmitType"},   {eFK_NoBreakable, "NoBreakable"},
    {0, nullptr}};

enum EPolyBlendKw { ePB_Trace = 1, ePB_Scale, ePB_ScalX, ePB_ScalY, ePB_Orients, ePB_RGBStyle, ePB_AlphaStyle,
                    ePB_Type };
// The order must follow the enum with Type last, because CompilePolyBlend takes the first entries
// by count.
const SScrKeyword gPolyBlendKeywords[] = {
    {ePB_Trace, "Trace"},       {ePB_Scale, "Scale"},           {ePB_ScalX, "ScalX"},
    {ePB_ScalY, "ScalY"},       {ePB_Orients, "Orients"},       {ePB_RGBStyle, "RGBStyle"},
    {ePB_AlphaStyle, "AlphaStyle"}, {ePB_Type, "Type"},         {0, nullptr}};
// The animated kind knows no Type: its list ends before it.
constexpr int kAnimPolyBlendKeywords = ePB_Type - 1;

const float kFlareFixedDefault = 0.988235f;

CEffector* FlareEffector(CEffector* owner, const char* name)
{
  CEffector* ef = EfNamedByClientEffect(owner, name, eEfWorldEffect, "Flare");
  // The default effector and one without a script count as not found. The null makes
  // EfClEfCompileFlareProp drop the whole flare.
  if (!ef || ef == gpDefaultEffector || (ef->mFlags & EF_NOSCRIPT))
    return nullptr;
  return ef;
}

// "Fixed = colour", "LightStyle = n" or a bare style word.
void FlareRgbStyle(CEffector* ef, CREFlare* flare, const char* word, const char* value)
{
  if (EfIs(word, "Poly"))
    flare->meRgbStyle = eFRS_Poly;
  else if (EfIs(word, "LightStyle"))
  {
    flare->meRgbStyle = eFRS_LightStyle;
    // Without a number the style still applies, with light style 0.
    if (!EfHasText(value))
      HostLog(eLogWarning, "missing RgbStyle LightStyle value in Effector '%s' (use 0)\n", ef->mName);
    flare->mnLightStyle = EfHasText(value) ? ScrGetInt(value) : 0;
  }
  else if (EfIs(word, "Fixed"))
  {
    flare->meRgbStyle = eFRS_Fixed;
    if (EfHasText(value))
      EfGetColor(value, flare->mColor);
    else
    {
      HostLog(eLogWarning, "missing RgbStyle Fixed value in Effector '%s' (use 1.0)\n", ef->mName);
      const float fixed[4] = {kFlareFixedDefault, kFlareFixedDefault, kFlareFixedDefault, 1.0f};
      memcpy(flare->mColor, fixed, sizeof(fixed));
    }
  }
  else
    flare->meRgbStyle = eFRS_Identity;
}

void FlareStatement(CEffector* ef, CREFlare* flare, int keyword, char* name, char* data)
{
  // Indexed by keyword number, so the order must follow EFlareKw from eFK_Flare = 1 to
  // eFK_EmitType = 5; entry 0 is a filler.
  static const char* const missing[] = {
      "", "missing Flare argument for Flare Stage in Effector '%s'\n",
      "missing RgbStyle argument for Light Stage in Effector '%s'\n",
      "missing ColorScale argument for Light Stage in Effector '%s'\n",
      "missing Offset argument for Light Stage in Effector '%s'\n",
      "missing EmitType argument for Light Stage in Effector '%s'\n"};
  char* word = EfArg(name, data);
  // Handled before the argument test: it needs no argument, and its number 6 lies past the end of
  // the message table.
  if (keyword == eFK_NoBreakable)
  {
    ef->mFlags |= EF_NOBREAKABLE;
    return;
  }
  if (!word)
  {
    HostLog(eLogWarning, missing[keyword], ef->mName);
    return;
  }
  switch (keyword)
  {
    case eFK_Flare: flare->mpFlareEffector = FlareEffector(ef, word); break;
    // When the name is empty the style word itself sits in the data, so there is no separate value
    // to pass on.
    case eFK_RgbStyle: FlareRgbStyle(ef, flare, word, EfHasText(name) ? data : nullptr); break;
    case eFK_ColorScale: flare->mfColorScale = ScrGetFloat(word); break;
    case eFK_Offset: flare->mfOffset = ScrGetFloat(word); break;
    case eFK_EmitType:
      if (EfIs(word, "Poly"))
        flare->meEmitType = eFE_Poly;
      else if (EfIs(word, "Point"))
        flare->meEmitType = eFE_Point;
      break;
  }
}

// "Decay" with three values; `style` names the statement in messages. The
// values a shorter list gives are kept, the others stay as they were.
void DecayStyle(CEffector* ef, const char* style, const char* word, const char* value, int* flag, float* decay)
{
  if (!EfIs(word, "Decay"))
  {
    HostLog(eLogWarning, "unknown %s parameter '%s' in Effector '%s' (CREPolyBlend)\n", style, word, ef->mName);
    return;
  }
  *flag = 1;
  // sscanf fills the values in order: "0.5 2" sets the first two and leaves the third. With no
  // readable number it returns 0 or less, and the defaults 1, 0, 1 are stored.
  if (EfHasText(value) && sscanf(value, "%f %f %f", &decay[0], &decay[1], &decay[2]) >= 1)
    return;
  HostLog(eLogWarning, "missing %s Decay value in Effector '%s' (skipped) (CREPolyBlend)\n", style, ef->mName);
  decay[0] = 1.0f;
  decay[1] = 0.0f;
  decay[2] = 1.0f;
}

void PolyBlendOrients(CEffector* ef, CREPolyBlend* blend, const char* text)
{
  blend->mnOrients = EfReadOrientList(ef, text, blend->mpOrients);
  // Only the first entry counts: "0 3" sets the flag, "3 0" does not. A faulty list sets it as
  // well, since it falls back to orient 0 alone.
  if (blend->mpOrients[0] == &gOrients[0])
    blend->mnFlags |= kPolyBlendOrient0;
}

void PolyBlendStatement(CEffector* ef, CREPolyBlend* blend, int keyword, char* name, char* data)
{
  char* word = EfArg(name, data);
  const char* value = EfHasText(name) ? data : nullptr;
  // Trace is a bare switch, so it comes before the argument test; the other statements are ignored
  // when they have no argument.
  if (keyword == ePB_Trace)
  {
    blend->mnFlags |= kPolyBlendTrace;
    return;
  }
  if (!word)
    return;
  switch (keyword)
  {
    // The last statement wins: Scale 2 followed by ScalX 3 gives 3 by 2, while the reverse order
    // gives 2 by 2.
    case ePB_Scale: blend->mfScaleX = blend->mfScaleY = ScrGetFloat(word); break;
    case ePB_ScalX: blend->mfScaleX = ScrGetFloat(word); break;
    case ePB_ScalY: blend->mfScaleY = ScrGetFloat(word); break;
    case ePB_Orients: PolyBlendOrients(ef, blend, word); break;
    case ePB_RGBStyle: DecayStyle(ef, "RgbStyle", word, value, &blend->mbRgbDecay, blend->mRgbDecay); break;
    case ePB_AlphaStyle:
      DecayStyle(ef, "AlphaStyle", word, value, &blend->mbAlphaDecay, blend->mAlphaDecay);
      break;
    case ePB_Type:
      if (EfIs(word, "Beam"))
        blend->mbBeam = 1;
      else
        HostLog(eLogWarning, "unknown Type parameter '%s' in Effector '%s' (CREPolyBlend)\n", word, ef->mName);
      break;
  }
}

void CompilePolyBlend(CEffector* ef, CREPolyBlend* blend, const SScrKeyword* keywords, int count, char* block)
{
  // Room for all eight keywords and the end mark. With a count of 7 the copy stops after
  // AlphaStyle and list[7] ends the list, so the parser is not given Type.
  SScrKeyword list[ePB_Type + 1];
  memcpy(list, keywords, sizeof(SScrKeyword) * (size_t)count);
  list[count] = {0, nullptr};
  char *name, *data;
  int keyword;
  while (block && (keyword = ScrNextStatement(&block, list, &name, &data)) > 0)
    PolyBlendStatement(ef, blend, keyword, name, data);
}

void SetClientEffect(CEffector* ef, CREBase* element)
{
  // The effector owns its element, so the old one is deleted before its pointer is overwritten.
  EfFreeClientEffect(ef);
  ef->mpClientEffect = element;
}
// An effector a client effect names is compiled when first named, and its
// own client effect may name the next one: the chain is followed this deep
// and no further, so a long chain of scripts cannot exhaust the stack.
constexpr int kMaxClientEffectDepth = 32;
// Counts the lookups now in progress, not the total made. It returns to 0 once the outermost one
// is done.
int gnClientEffectDepth;

// Counts in the constructor and back in the destructor, so the depth is right again on every way
// out, an exception included.
struct SClientEffectDepth
{
  SClientEffectDepth() { gnClientEffectDepth++; }
  ~SClientEffectDepth() { gnClientEffectDepth--; }
};
}  // namespace

CEffector* EfNamedByClientEffect(CEffector* owner, const char* name, int efClass, const char* stage)
{
  // The outermost lookup sees 0 and the 32nd nested one sees 31; the next sees 32 and gets null.
  // The test comes before the guard, so a refused lookup is not counted.
  if (gnClientEffectDepth >= kMaxClientEffectDepth)
  {
    HostLog(eLogWarning, "%s '%s' in Effector '%s' is nested deeper than %d %s stages (skipping)\n", stage, name,
            owner->mName, kMaxClientEffectDepth, stage);
    return nullptr;
  }
  SClientEffectDepth depth;
  return gRenderer ? gRenderer->mfForName(name, kEfLightmapNone, efClass, 0) : nullptr;
}

// Gives zero-filled memory from the host's allocator, to be returned through REClientFree.
void* REClientAlloc(size_t size, const char* tag)
{
  void* block = HostAlloc(size, tag);
  memset(block, 0, size);
  return block;
}

void REClientFree(void* block)
{
  HostFree(block);
}

void EfFreeClientEffect(CEffector* ef)
{
  // Deleting null does nothing, and the pointer is cleared, so this may be called for an effector
  // without a client effect or twice in a row.
  delete ef->mpClientEffect;
  ef->mpClientEffect = nullptr;
}

void EfClEfCompileFlareProp(CEffector* ef, char* block)
{
  CREFlare* flare = new CREFlare;
  // Attached before the block is read, so the effector already owns the flare if a statement
  // throws.
  SetClientEffect(ef, flare);
  char *name, *data;
  int keyword;
  while (block && (keyword = ScrNextStatement(&block, gFlareStageKeywords, &name, &data)) > 0)
    FlareStatement(ef, flare, keyword, name, data);
  // Written as a negated test so that zero, negative values and NaN all become 1.
  if (!(flare->mfColorScale > 0.0f))
    flare->mfColorScale = 1.0f;
  // A flare with nothing to draw is removed again: no Flare statement, an empty block or a name
  // that was not found all end here. EF_NOBREAKABLE, if given, stays on the effector.
  if (!flare->mpFlareEffector)
    EfFreeClientEffect(ef);
}

void EfClEfCompile(CEffector* ef, const char* kind, char* block)
{
  if (!EfHasText(kind))
  {
    HostLog(eLogWarning, "missing parameter in ClientEffect for Effector '%s' (skipping)\n", ef->mName);
    return;
  }
  if (EfIs(kind, "PolyBlend"))
  {
    CREPolyBlend* blend = new CREPolyBlend;
    SetClientEffect(ef, blend);
    CompilePolyBlend(ef, blend, gPolyBlendKeywords, ePB_Type, block);
  }
  else if (EfIs(kind, "AnimPolyBlend"))
  {
    CREAnimPolyBlend* blend = new CREAnimPolyBlend;
    SetClientEffect(ef, blend);
    // The animated kind is passed as a CREPolyBlend and shares its statement code; only the
    // shorter keyword count differs.
    CompilePolyBlend(ef, blend, gPolyBlendKeywords, kAnimPolyBlendKeywords, block);
  }
  else if (EfIs(kind, "ParticleSpray"))
    EfClEfCompileParticleSpray(ef, block);
  else if (EfIs(kind, "Tree"))
    EfClEfCompileTree(ef, block);
  else
    HostLog(eLogWarning, "unknown ClientEffect (%s) in Effector '%s' (skipping)\n", kind, ef->mName);
}
