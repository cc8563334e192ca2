// One layer block of an effector body.
#include <cstring>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "RenderDll/Common/Effectors/EfLayerRead.h"
#include "Shared/Util/Text.h"

namespace
{
// Statements that need an argument, with their "missing" message.
struct SNeeds
{
  int mnKeyword;
  const char* mszFormat;  // "%d" is the layer, "%s" the effector
};
// Every format takes the layer number first and the effector name second, since one call serves
// them all. The statements listed use their argument without a test of their own, so an entry
// taken out would let a null reach the text copy or the number reader.
const SNeeds kNeedsArg[] = {
    {eLY_Map, "missing Map argument for layer %d in Effector '%s'\n"},
    {eLY_TexType, "missing TexType argument for layer %d in Effector '%s'\n"},
    {eLY_Procedure, "missing Procedure argument for layer %d in Effector '%s'\n"},
    {eLY_CloudsDepth, "missing CloudsDepth argument for layer %d in Effector '%s'\n"},
    {eLY_CloudsSize, "missing CloudsSize argument for layer %d in Effector '%s'\n"},
    {eLY_CloudsSpeed, "missing CloudsSpeed argument for layer %d in Effector '%s'\n"},
};

// Sky colours, which need an argument too but whose message names no layer.
struct SSkyColor
{
  int mnKeyword;
  const char* mszName;
  // Points to one colour array within SEfSky, which lets one function fill all four; the layer
  // picks the row of four floats.
  float (SEfSky::*mpColors)[kEfSkyLayers][4];
};
const SSkyColor kSkyColors[] = {
    {eLY_SkyPointColor, "SkyPointColor", &SEfSky::mPointColor},
    {eLY_SkyCornerColor, "SkyCornerColor", &SEfSky::mCornerColor},
    {eLY_SkySmoothCornerColor0, "SkySmoothCornerColor0", &SEfSky::mSmoothCornerColor0},
    {eLY_SkySmoothCornerColor1, "SkySmoothCornerColor1", &SEfSky::mSmoothCornerColor1},
};

// True only when the argument is null and the statement is in the table. Others go on without one:
// a bare DepthMask, for example, has a meaning.
bool MissingArg(CEffector* ef, int index, int keyword, const char* arg)
{
  if (arg)
    return false;
  for (const SNeeds& needs : kNeedsArg)
    if (needs.mnKeyword == keyword)
    {
      HostLog(eLogWarning, needs.mszFormat, index, ef->mName);
      return true;
    }
  return false;
}

// The sky has colours for layers 0 to 7 only; later layers' colours are
// refused rather than written past the arrays.
void ReadSkyColor(CEffector* ef, int index, const SSkyColor& sky, const char* arg)
{
  if (!arg)
  {
    HostLog(eLogWarning, "missing %s argument in Effector '%s'\n", sky.mszName, ef->mName);
    return;
  }
  if (index >= kEfSkyLayers)
  {
    HostLog(eLogWarning, "%s for layer %d ignored in Effector '%s' (sky colours exist for layers 0-7)\n",
            sky.mszName, index, ef->mName);
    return;
  }
  EfGetColor(arg, (CEffector::mSky.*sky.mpColors)[index]);
}

// Compares beginnings, so "BumpMap" gives eTT_Bump. An unknown word is logged and treated as Base.
// The argument is never null here, as MissingArg has turned that away.
int ReadTexType(CEffector* ef, int index, const char* arg)
{
  if (EfStartsWith(arg, "Base"))
    return eTT_Base;
  if (EfStartsWith(arg, "Bump"))
    return eTT_Bump;
  if (EfStartsWith(arg, "Env"))
    return eTT_Env;
  HostLog(eLogWarning, "unknown TexType argument (%s) for layer %d in Effector '%s'\n", arg, index, ef->mName);
  return eTT_Base;
}

// "LEqual" is the state with the bit clear, so it undoes an earlier "Equal" in the same block. An
// unknown name leaves the choice as it was.
void ReadDepthFunc(CEffector* ef, SEfLayerRead& read, const char* arg)
{
  if (EfIs(arg, "LEqual"))
    read.mnSharedBits &= ~eES_DepthEqual;
  else if (EfIs(arg, "Equal"))
    read.mnSharedBits |= eES_DepthEqual;
  else
    HostLog(eLogWarning, "unknown DepthFunc name '%s' in Effector '%s'\n", arg ? arg : "", ef->mName);
}

void ReadAlphaFunc(CEffector* ef, SEfLayerRead& read, const char* arg)
{
  static const SEfNamed kFuncs[] = {{"GT0", (int)eES_AlphaGT0},
                                    {"LT128", (int)eES_AlphaLT128},
                                    {"GE128", (int)eES_AlphaGE128},
                                    {nullptr, 0}};
  // Zero can stand for "not found" because each of the three codes is a nonzero bit.
  const int bits = EfLookup(kFuncs, arg, 0);
  if (!bits)
  {
    HostLog(eLogWarning, "invalid AlphaFunc name '%s' in Effector '%s'\n", arg ? arg : "", ef->mName);
    return;
  }
  // The old test is cleared first: GT0 followed by LT128 must give 0x20000000, not the two bits
  // together as 0x30000000.
  read.mnSharedBits = (read.mnSharedBits & ~eES_AlphaMask) | (uint32_t)bits;
}

// Some statements change the layer at once; others are only noted in `read`, which EfFinishLayer
// receives after the last statement. When a noted one is repeated, the later value replaces the
// earlier or is merged into the shared bits.
void ReadStatement(CEffector* ef, int index, SEfLayerRead& read, int keyword, char* name, char* data)
{
  SEfLayer& layer = ef->mLayers[index];
  SEfTexSlot& slot = layer.mSlots[0];
  char* arg = EfArg(name, data);
  // With a name, that name is the argument and the data is its block. Without one, the data itself
  // becomes the argument, so there is no block left to pass on.
  char* block = EfHasText(name) ? data : nullptr;
  if (MissingArg(ef, index, keyword, arg))
    return;
  // Handled before the switch, which has no cases for these keywords.
  for (const SSkyColor& sky : kSkyColors)
    if (sky.mnKeyword == keyword)
      return ReadSkyColor(ef, index, sky, arg);
  switch (keyword)
  {
    case eLY_Map: TextCopy(read.mMap, arg); break;
    case eLY_TexType: read.meTexType = ReadTexType(ef, index, arg); break;
    case eLY_Blend: EfReadBlend(ef, &layer.mState, arg); break;
    case eLY_NoPortalBlend: EfReadBlend(ef, &layer.mPortalState, arg); break;
    case eLY_DepthFunc: ReadDepthFunc(ef, read, arg); break;
    case eLY_AlphaFunc: ReadAlphaFunc(ef, read, arg); break;
    case eLY_ClampTexCoords: read.mnSharedBits |= eES_ClampTexCoords; break;
    case eLY_rgbGen: EfReadRgbGen(ef, layer, arg, block); break;
    case eLY_AlphaGen: EfReadAlphaGen(ef, layer, arg, block); break;
    case eLY_TexGen:
    case eLY_tcGen: EfReadTexGen(ef, slot, arg); break;
    case eLY_TexCoordMod:
    // Takes the raw data and not `arg`, which would be the name when there is one.
    case eLY_tcMod: CEffector::mfCompileTexModulate(ef, &slot, data); break;
    case eLY_DepthMask:
      // Without an argument the statement turns depth writing on; only a false value turns it off.
      if (arg && !ScrGetBool(arg))
        layer.mState &= ~eES_DepthWrite;
      else
        layer.mState |= eES_DepthWrite;
      break;
    // Also drops depth writing, so order counts: a DepthMask after this line in the script brings
    // the write bit back, one before it is undone.
    case eLY_NoDepthTest: layer.mState = (layer.mState & ~eES_DepthWrite) | eES_NoDepthTest; break;
    case eLY_Sequence: CEffector::mfCompileSequence(ef, &slot, index, data); break;
    case eLY_Procedure: TextCopy(read.mProcedure, arg); break;
    case eLY_NoMipmaps: read.mbNoMipmaps = true; break;
    case eLY_BumpDetect: read.mnBumpBits = EfReadBumpDetect(ef, index, arg); break;
    case eLY_TexColorOp: EfReadColorOp(ef, slot, arg); break;
    case eLY_CloudsDepth: layer.mfCloudsDepth = ScrGetFloat(arg); break;
    case eLY_CloudsSize: layer.mfCloudsSize = ScrGetFloat(arg); break;
    case eLY_CloudsSpeed: layer.mfCloudsSpeed = ScrGetFloat(arg); break;
    default: break;
  }
}
}  // namespace

// Layers are compiled strictly in sequence: with two layers present only index 2 is accepted, and
// any other gives 0 with nothing added.
int CEffector::mfCompileLayer(CEffector* ef, int index, char* text)
{
  TGUARD("CEffector::mfCompileLayer")
  if (index != ef->mLayers.Num())
    return 0;
  // Added before reading, because ReadStatement reaches the layer through its index.
  EfAddLayer(ef);
  SEfLayerRead read;
  // The zeros are the defaults: empty map and procedure names, eTT_Base as the type and no shared
  // bits.
  memset(&read, 0, sizeof read);
  char* buf = text;
  char *name, *data;
  int keyword;
  // Stops at the first result that is not above 0, and the layer is finished with what was read up
  // to there.
  while ((keyword = ScrNextStatement(&buf, gEfLayerKeywords, &name, &data)) > 0)
    ReadStatement(ef, index, read, keyword, name, data);
  return EfFinishLayer(ef, index, read) ? 1 : 0;
  TUNGUARD
}
