// The sky box, lightning and map-compiler blocks of an effector's
// parameters.
#include <cstdio>
#include <cstring>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "Shared/Util/Text.h"

namespace
{
// Turns an effector's sky box and lightning settings into the two shared records CEffector::mSky
// and CEffector::mLightning. Each compile function writes straight into its record, so a later
// call replaces what an earlier one stored. The effector passed in serves only the lightning part,
// for its warnings and the EF_LIGHTNING flag.
constexpr float kScriptWhite = 0.988235f;
const char* const kSkySuffixes[kEfSkySides] = {"rt", "bk", "lf", "ft", "up", "dn"};

void SetWhite(float* color)
{
  color[0] = color[1] = color[2] = kScriptWhite;
  color[3] = 1.0f;
}

// "%f %f" as minimum and maximum; one number sets both.
void ReadRange(const char* arg, float* min, float* max)
{
  float v[3];
  const int read = ScrGetVec3(arg, v);
  // With no number read, both bounds keep the caller's defaults. "5" gives 5 and 5; "2 10" gives 2
  // and 2 first, then raises the maximum to 10.
  if (read >= 1)
    *min = *max = v[0];
  if (read >= 2)
    *max = v[1];
}

// Indexed by the eLK_ keyword, so the order must follow those values; 0 is a filler because the
// reading loop ends there.
const char* const kLightningNames[] = {"", "Map", "Distance", "Delay", "SndDelay", "SndVolume"};
}  // namespace

void EfCompileSkyBox(CEffector* ef, const char* name)
{
  (void)ef;
  SEfSky& sky = CEffector::mSky;
  sky.mbGiven = 1;
  for (int i = 0; i < kEfSkySides; i++)
  {
    // The name is cut to kEffectorNameSize - 1 characters; the suffix with its underscore adds
    // three and the terminator one, so the result fits.
    char texName[kEffectorNameSize + 4];
    snprintf(texName, sizeof texName, "%.*s_%s", kEffectorNameSize - 1, name, kSkySuffixes[i]);
    sky.mpBox[i] = EfLoadTexture(texName, kEfLoadSky, kEfModeSky);
  }
  // Only layer 0 of each colour table is set; the other seven keep what they held.
  SetWhite(sky.mPointColor[0]);
  SetWhite(sky.mCornerColor[0]);
  SetWhite(sky.mSmoothCornerColor0[0]);
  SetWhite(sky.mSmoothCornerColor1[0]);
  SetWhite(sky.mBorderColor);
  sky.mTessPoint[0] = sky.mTessPoint[1] = sky.mTessPoint[2] = 0.0f;
  sky.mfSmoothZone0 = 2048.0f;
  sky.mfSmoothZone1 = 16384.0f;
  sky.mnSmoothLayersMask = 1;
}

void EfCompileLightning(CEffector* ef, char* text)
{
  SEfLightning& l = CEffector::mLightning;
  // Set before the null check, so a range the block leaves out gets these values and not those of
  // an earlier effector.
  l.mfDistanceMin = 8192.0f;
  l.mfDistanceMax = 16384.0f;
  l.mfDelayMin = 2.0f;
  l.mfDelayMax = 10.0f;
  l.mfSndDelayMin = 0.2f;
  l.mfSndDelayMax = 4.0f;
  l.mfSndVolumeMin = 0.5f;
  l.mfSndVolumeMax = 1.0f;
  l.mnReserved = 0;
  if (!text)
    return;
  char* buf = text;
  char *name, *data;
  int keyword;
  while ((keyword = ScrNextStatement(&buf, gEfLightningKeywords, &name, &data)) > 0)
  {
    const char* arg = EfArg(name, data);
    if (!arg)
    {
      if (keyword == eLK_Map)
        HostLog(eLogWarning, "missing Map name in Lightning stage (Effector: '%s')\n", ef->mName);
      else
        HostLog(eLogWarning, "missing %s parms in Lightning stage (Effector: '%s')\n", kLightningNames[keyword],
                ef->mName);
      continue;
    }
    switch (keyword)
    {
      case eLK_Map:
        TextCopy(l.mMap, arg);
        ef->mFlags |= EF_LIGHTNING;
        break;
      case eLK_Distance: ReadRange(arg, &l.mfDistanceMin, &l.mfDistanceMax); break;
      case eLK_Delay: ReadRange(arg, &l.mfDelayMin, &l.mfDelayMax); break;
      case eLK_SndDelay: ReadRange(arg, &l.mfSndDelayMin, &l.mfSndDelayMax); break;
      case eLK_SndVolume: ReadRange(arg, &l.mfSndVolumeMin, &l.mfSndVolumeMax); break;
      default: break;
    }
  }
}
