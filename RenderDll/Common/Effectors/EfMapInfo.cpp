// The map compiler's data of an effector (TavroMap), kept in edit mode.
// Text fields are cut to their sizes.
#include <cstring>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "Shared/Util/Text.h"

namespace
{
// Fills an effector's SEfMapInfo from the text of one block. EfCompileMapInfo clears the record
// and walks the statements: keywords that are mere switches are stored on the spot, the others
// must have an argument and go to ReadValue, which converts it by keyword. ReadLFType stores 1 for
// colour, 2 for alpha and 3 for both; an unknown word is logged and leaves the field alone.
void ReadLFType(CEffector* ef, SEfMapInfo& info, const char* arg)
{
  if (EfIs(arg, "Color"))
    info.meLFType = 1;
  else if (EfIs(arg, "Alpha"))
    info.meLFType = 2;
  else if (EfIs(arg, "AlphaColor") || EfIs(arg, "ColorAlpha"))
    info.meLFType = 3;
  else
    HostLog(eLogWarning, "Unknown LFType '%s' in Effector '%s'\n", arg, ef->mName);
}

void ReadValue(CEffector* ef, SEfMapInfo& info, int keyword, const char* arg)
{
  switch (keyword)
  {
    case eMK_LMRes: info.mnLMRes = ScrGetInt(arg); break;
    case eMK_SurfLight: info.mfSurfLight = ScrGetFloat(arg); break;
    case eMK_SurfLStyle: info.mnSurfLStyle = ScrGetInt(arg); break;
    case eMK_SurfColor: EfGetColor(arg, info.mSurfColor); break;
    case eMK_SunParms: TextCopy(info.mSunParms, arg); break;
    case eMK_MapTexture: TextCopy(info.mMapTexture, arg); break;
    case eMK_LFType: ReadLFType(ef, info, arg); break;
    case eMK_LFScale: info.mfLFScale = ScrGetFloat(arg); break;
    // An unknown function leaves the field at the 0 set when the record was cleared.
    case eMK_LFFunc:
      if (EfIs(arg, "Modulate"))
        info.meLFFunc = 1;
      else
        HostLog(eLogWarning, "Unknown LFFunc '%s' in Effector '%s'\n", arg, ef->mName);
      break;
    default: break;
  }
}

bool TakesValue(int keyword)
{
  return keyword != eMK_TransHole && keyword != eMK_NoLightmap && keyword != eMK_NoSkyLight &&
         keyword != eMK_LFPerPixel && keyword != eMK_LFNormalizedColor;
}
}  // namespace

void EfCompileMapInfo(CEffector* ef, char* text)
{
  // Allocated for the first block and reused by later ones.
  if (!ef->mpMapInfo)
    ef->mpMapInfo = static_cast<SEfMapInfo*>(HostAlloc(sizeof(SEfMapInfo), "SEfMapInfo"));
  SEfMapInfo& info = *ef->mpMapInfo;
  // Clearing a reused record too keeps values of an earlier block from mixing with this one.
  memset(&info, 0, sizeof info);
  char* buf = text;
  char *name, *data;
  int keyword;
  while ((keyword = ScrNextStatement(&buf, gEfMapKeywords, &name, &data)) > 0)
  {
    const char* arg = EfArg(name, data);
    switch (keyword)
    {
      // In these cases `continue` goes straight to the next statement, past the argument check
      // below.
      case eMK_TransHole: info.mFlags |= eMI_TransHole; continue;
      case eMK_NoLightmap: info.mFlags |= eMI_NoLightmap; continue;
      case eMK_NoSkyLight: info.mbNoSkyLight = 1; continue;
      case eMK_LFPerPixel: info.mbLFPerPixel = 1; continue;
      case eMK_LFNormalizedColor: info.mbLFNormalizedColor = 1; continue;
      default: break;
    }
    // ReadValue passes arg on without a null test, so a statement lacking one has to end here.
    if (TakesValue(keyword) && !arg)
    {
      HostLog(eLogWarning, "missing TavroMap value in Effector '%s'\n", ef->mName);
      continue;
    }
    ReadValue(ef, info, keyword, arg);
  }
}
