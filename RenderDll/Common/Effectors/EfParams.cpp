// The general parameters of an effector (the Params block).
#include <cctype>
#include <cstring>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "RenderDll/Common/Effectors/EfLayerRead.h"
#include "RenderDll/Common/Textures/Texture.h"

namespace
{
// Reads a Params block statement by statement into the effector, or, for the sky keywords, into
// CEffector::mSky, which is static and so shared by all effectors. mfCompileParams first offers
// each keyword to SetsFlag, then uses kNeedsArg to drop statements that lack what they need, and
// hands the rest to ReadValue, which stores the value or calls a helper. Later statements
// overwrite earlier ones. CEffector::mfPrepare builds on the flags, sort and culling set here, so
// it has to run afterwards.
const SEfNamed kSorts[] = {
    {"Portal", eS_Portal},     {"Sky", eS_Sky},           {"Opaque", eS_Opaque},         {"Decal", eS_Decal},
    {"SeeThrough", eS_SeeThrough}, {"Banner", eS_Banner}, {"UnderWater", eS_UnderWater}, {"Water", eS_Water},
    {"Additive", eS_Additive}, {"Nearest", eS_Nearest},   {"FogOnly", eS_FogOnly}, {nullptr, 0},
};

// The position in this list is the value stored in meSndEnvironment: GENERIC is 0, CAVE 8 and
// PSYCHOTIC 24. Moving or inserting a name changes the numbers of those after it.
const char* const kSndEnvironments[] = {
    "GENERIC",  "PADDEDCELL", "ROOM",      "BATHROOM", "LIVINGROOM", "STONEROOM",       "AUDITORIUM",
    "CONCERTHALL", "CAVE",    "ARENA",     "CARPETEDHALLWAY", "HALLWAY", "STONECORRIDOR", "ALLEY",
    "FOREST",   "CITY",       "MOUNTAINS", "QUARRY",   "PLAIN",      "PARKINGLOT",      "SEWERPIPE",
    "UNDERWATER", "DRUGGED",  "DIZZY",     "PSYCHOTIC",
};

// Flags a keyword sets on its own, without an argument.
struct SFlagKeyword
{
  int mnKeyword;
  uint32_t mnFlag;
};
const SFlagKeyword kFlagKeywords[] = {
    {ePK_NoMipmaps, EF_NOMIPMAPS},         {ePK_NoSpots, EF_NOSPOTS}, {ePK_PolygonOffset, EF_POLYOFFSET},
    {ePK_NoDeformEdges, EF_NODEFORMEDGES}, {ePK_FogOnly, EF_FOGONLY}, {ePK_NoDetail, EF_NODETAIL},
};

// Keywords whose statement needs an argument, with the word their
// "missing" message names.
struct SNeeds
{
  int mnKeyword;
  const char* mszWhat;
};
// ReadValue uses the arguments of these keywords without testing for null, so a new keyword that
// cannot do without one belongs here. Cull and BumpEval are absent because their readers handle a
// missing word themselves.
const SNeeds kNeedsArg[] = {
    {ePK_Material, "Material name"},
    {ePK_Lightning, "Lightning name"},
    {ePK_TessSize, "TessSize argument"},
    {ePK_SkyBox, "SkyBox argument"},
    {ePK_SkyTessPoint, "SkyTessPoint argument"},
    {ePK_SkySmoothZone0, "SkySmoothZone0 argument"},
    {ePK_SkySmoothZone1, "SkySmoothZone1 argument"},
    {ePK_SkyBorderColor, "SkyBorderColor argument"},
    {ePK_SkySmoothLayersMask, "SkySmoothLayersMask argument"},
    {ePK_Sort, "Sort argument"},
    {ePK_Detail, "Detail argument"},
    {ePK_Normal, "Normal argument"},
    {ePK_BumpScale, "BumpScale argument"},
    {ePK_BumpOffset, "BumpOffset argument"},
    {ePK_SndEnvironment, "SndEnvironment argument"},
    {ePK_LightMaterial, "LightMaterial name"},
    {ePK_FogParms, "FogParms block"},
    {ePK_FogGen, "FogGen block"},
};

// Null means that the keyword may come without an argument.
const char* NeededArg(int keyword)
{
  for (const SNeeds& needs : kNeedsArg)
    if (needs.mnKeyword == keyword)
      return needs.mszWhat;
  return nullptr;
}

// Accepts a name from kSorts or a plain number. Anything else is logged and mnSort keeps its
// value.
void ReadSort(CEffector* ef, const char* arg)
{
  const int sort = EfLookup(kSorts, arg, eS_None);
  if (sort != eS_None)
  {
    ef->mnSort = sort;
    return;
  }
  // A leading minus sign fails this test too, so negative numbers are refused here. The cast is
  // needed because isdigit is undefined for negative char values.
  if (!isdigit((unsigned char)arg[0]))
  {
    HostLog(eLogWarning, "Bad Sort value '%s' in Effector '%s'\n", arg, ef->mName);
    return;
  }
  // Script numbers are shifted by 6 to give the stored sort: "0" becomes 6, "9" becomes 15, and
  // "10" becomes 16 and is refused. The sum is made in 64 bits so that a huge number cannot
  // overflow before the range check.
  const long long value = (long long)ScrGetInt(arg) + 6;
  if (value < 1 || value > 15)
    HostLog(eLogWarning, "Sort value '%s' out of range in Effector '%s'\n", arg, ef->mName);
  else
    ef->mnSort = (int)value;
}

void ReadCull(CEffector* ef, const char* arg)
{
  // Set even when the argument is missing or invalid, so SortAndCull will not apply the creation
  // flags' culling. An invalid word keeps the present meCull, a missing one means Front.
  ef->mFlags |= EF_CULLSET;
  if (!arg)
  {
    HostLog(eLogWarning, "missing Cull argument in Effector '%s'\n", ef->mName);
    ef->meCull = eCULL_Front;
  }
  else if (EfIs(arg, "None") || EfIs(arg, "TwoSided") || EfIs(arg, "Disable"))
    ef->meCull = eCULL_None;
  else if (EfStartsWith(arg, "Back"))
    ef->meCull = eCULL_Back;
  else if (EfStartsWith(arg, "Front"))
    ef->meCull = eCULL_Front;
  else
    HostLog(eLogWarning, "invalid Cull parm '%s' in Effector '%s'\n", arg, ef->mName);
}

void ReadDetail(CEffector* ef, const char* arg)
{
  ef->mFlags |= EF_DETAIL;
  ef->mpDetail = EfLoadTexture(arg, kEfLoadDetail, 0);
  // A failed load can also return the not-found texture, which is a valid pointer, so the flag has
  // to be tested as well.
  if (!ef->mpDetail || (ef->mpDetail->mnFlags & kEfTexNotFound))
  {
    // Pointer and flag go together, which lets DefaultDetail in the preparation try the default
    // detail texture instead.
    ef->mpDetail = nullptr;
    ef->mFlags &= ~EF_DETAIL;
  }
}

// The block matters only for Custom and Wave. Front and Back match by their beginning, the other
// words as a whole, and an unknown word changes nothing and is not logged.
void ReadNormal(CEffector* ef, const char* word, char* block)
{
  if (EfIs(word, "Custom"))
  {
    ef->meNormal = eNRM_Custom;
    if (block)
      ScrGetVec3(block, ef->mNormal);
    else
    {
      HostLog(eLogWarning, "missing RgbStyle Fixed value in Effector '%s' (use 1.0)\n", ef->mName);
      // The fallback normal is (1, 0, 0).
      ef->mNormal[0] = 1.0f;
      ef->mNormal[1] = ef->mNormal[2] = 0.0f;
    }
  }
  else if (EfIs(word, "Wave"))
  {
    // Wave is chosen only if it compiles; otherwise the earlier mode stays.
    if (EfCompileWave(ef, &ef->mNormalWave, block))
      ef->meNormal = eNRM_Wave;
  }
  else if (EfStartsWith(word, "Front"))
    ef->meNormal = eNRM_Front;
  else if (EfStartsWith(word, "Back"))
    ef->meNormal = eNRM_Back;
  else if (EfIs(word, "Edge"))
    ef->meNormal = eNRM_Edge;
  else if (EfIs(word, "InvEdge"))
    ef->meNormal = eNRM_InvEdge;
}

// A missing word resets the mode to none, whereas an unknown word or a wave that fails to compile
// leaves it as it was.
void ReadBumpEval(CEffector* ef, const char* word, char* block)
{
  if (!word)
  {
    HostLog(eLogWarning, "missing BumpEval argument in Effector '%s'\n", ef->mName);
    ef->meBumpEval = eBE_None;
  }
  else if (EfIs(word, "Tavro"))
    ef->meBumpEval = eBE_Tavro;
  else if (EfIs(word, "Eye"))
    ef->meBumpEval = eBE_Eye;
  else if (EfIs(word, "Wave") && EfCompileWave(ef, &ef->mBumpWave, block))
    ef->meBumpEval = eBE_Wave;
}

void ReadSndEnvironment(CEffector* ef, const char* arg)
{
  for (int i = 0; i < (int)(sizeof kSndEnvironments / sizeof kSndEnvironments[0]); i++)
    if (EfIs(arg, kSndEnvironments[i]))
    {
      ef->meSndEnvironment = i;
      return;
    }
  HostLog(eLogWarning, "Bad SndEnvironment value '%s' in Effector '%s'\n", arg, ef->mName);
}

// The block holds statements of its own with a separate keyword table. Fields it does not name
// keep their values, and a statement without an argument is skipped while the rest are still read.
void ReadFogParms(CEffector* ef, char* text)
{
  char* buf = text;
  char *name, *data;
  int keyword;
  while ((keyword = ScrNextStatement(&buf, gEfFogKeywords, &name, &data)) > 0)
  {
    const char* arg = EfArg(name, data);
    if (!arg)
    {
      HostLog(eLogWarning, "missing FogParms value in Effector '%s'\n", ef->mName);
      continue;
    }
    if (keyword == eFG_Color)
      EfGetColor(arg, ef->mFogColor);
    else if (keyword == eFG_Density)
      ef->mfFogDensity = ScrGetFloat(arg);
    else if (keyword == eFG_Axis)
      ef->mnFogAxis = ScrGetInt(arg);
  }
}

// arg can be relied on only for the keywords in kNeedsArg, and data only for FogParms and FogGen.
void ReadValue(CEffector* ef, int keyword, char* name, char* data, char* arg)
{
  SEfSky& sky = CEffector::mSky;
  switch (keyword)
  {
    // Stays null when the host offers no material lookup; DefaultMaterial may fill it in later.
    case ePK_Material:
      ef->mpMaterial = gHost.mfnFindMaterial ? gHost.mfnFindMaterial(arg, 1) : nullptr;
      break;
    case ePK_FogParms: ReadFogParms(ef, data); break;
    case ePK_FogGen:
      // A wave that fails to compile is reset to an empty one, so no half-read values stay behind.
      if (!EfCompileWave(ef, &ef->mFogGen, data))
        ef->mFogGen = SEfWave{};
      break;
    // Short for Sort Portal; whichever of the two statements comes last decides.
    case ePK_Portal: ef->mnSort = eS_Portal; break;
    case ePK_Lightning: EfCompileLightning(ef, data); break;
    case ePK_DeformVertexes: EfCompileDeform(ef, name, data); break;
    case ePK_TessSize: ef->mnTessSize = ScrGetInt(arg); break;
    case ePK_SkyBox: EfCompileSkyBox(ef, arg); break;
    case ePK_SkyTessPoint: ScrGetVec3(arg, sky.mTessPoint); break;
    case ePK_SkySmoothZone0: sky.mfSmoothZone0 = ScrGetFloat(arg); break;
    case ePK_SkySmoothZone1: sky.mfSmoothZone1 = ScrGetFloat(arg); break;
    case ePK_SkyBorderColor: EfGetColor(arg, sky.mBorderColor); break;
    case ePK_SkySmoothLayersMask: sky.mnSmoothLayersMask = ScrGetInt(arg); break;
    case ePK_Cull: ReadCull(ef, arg); break;
    case ePK_Sort: ReadSort(ef, arg); break;
    case ePK_Detail: ReadDetail(ef, arg); break;
    // data is handed on as a block only when the statement's name has text. Otherwise the helper
    // gets null and treats the block as missing.
    case ePK_Normal: ReadNormal(ef, arg, EfHasText(name) ? data : nullptr); break;
    case ePK_BumpEval: ReadBumpEval(ef, arg, EfHasText(name) ? data : nullptr); break;
    case ePK_BumpScale: ef->mfBumpScale = ScrGetFloat(arg); break;
    case ePK_BumpOffset: ef->mfBumpOffset = ScrGetFloat(arg); break;
    case ePK_SndEnvironment: ReadSndEnvironment(ef, arg); break;
    case ePK_LightMaterial: ef->mpLightMaterial = EfFindLightMaterial(arg); break;
    default: break;
  }
}

// True tells the caller that the statement is finished and its argument need not be looked at.
bool SetsFlag(CEffector* ef, int keyword)
{
  for (const SFlagKeyword& flag : kFlagKeywords)
    if (flag.mnKeyword == keyword)
    {
      ef->mFlags |= flag.mnFlag;
      return true;
    }
  return false;
}
}  // namespace

void CEffector::mfCompileParams(CEffector* ef, char* text)
{
  TGUARD("CEffector::mfCompileParams")
  char* buf = text;
  char *name, *data;
  int keyword;
  // A keyword of 0 or less ends the block.
  while ((keyword = ScrNextStatement(&buf, gEfParamKeywords, &name, &data)) > 0)
  {
    if (SetsFlag(ef, keyword))
      continue;
    char* arg = EfArg(name, data);
    // FogParms and FogGen read their block; the others their argument.
    char* needed = keyword == ePK_FogParms || keyword == ePK_FogGen ? data : arg;
    const char* what = NeededArg(keyword);
    // The statement is dropped before ReadValue sees it, so the field keeps its earlier value.
    if (what && !needed)
    {
      HostLog(eLogWarning, "missing %s in Effector '%s'\n", what, ef->mName);
      continue;
    }
    ReadValue(ef, keyword, name, data, arg);
  }
  TUNGUARD
}
