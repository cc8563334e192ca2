// The effector record: its shared state, copying and freeing, and the small
// helpers every part of the compiler uses.
#include <cctype>
#include <cstring>

#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Parser/Script.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "RenderDll/Common/rendelements/RendElement.h"

SEfScriptFile CEffector::mScripts[kMaxEffectorFiles];
int CEffector::mnScripts;
SEfSky CEffector::mSky;
SEfLightning CEffector::mLightning;
CEffector* CEffector::mpTemplate;
int CEffector::mnMaxEffectors;
int CEffector::mnFirstCopy;
bool CEffector::mbInitialized;
bool CEffector::mbSystemLogged;
char* CEffector::mpScriptNames[kMaxEffectorFiles + 1];

STexture** gpEfLevelLightmaps;
int gnEfLevelLightmaps;

// A sequence that does not loop plays until its last frame has been shown;
// anything else plays for ever. `time` counts from the object's start (the
// pipeline keeps the start time with the object).
int CEffector::mfIsPlaying(SRenderObject*, float time)
{
  for (int i = 0; i < mLayers.Num(); i++)
  {
    const SEfTexSlot& slot = mLayers[i].mSlots[0];
    if (!slot.mpFirstFrame || slot.mbLoop || !(slot.mfFrameTime > 0) || slot.mnFrames <= 0)
      continue;
    const double frames = (double)time / (double)slot.mfFrameTime;
    return frames < (double)slot.mnFrames ? 1 : 0;
  }
  return 1;
}

void CEffector::mfFreeLayer(SEfLayer& layer)
{
  for (SEfTexSlot& slot : layer.mSlots)
  {
    slot.mSeqName.Free();
    slot.mFrames.Free();
  }
}

void CEffector::mfCopyFrom(const CEffector& src)
{
  if (this == &src)
    return;
  const int slot = mnSlot;
  const int efClass = meClass;
  EfFreeClientEffect(this);
  for (int i = 0; i < mLayers.Num(); i++)
    mfFreeLayer(mLayers[i]);
  mLayers.Free();
  mDeforms.Free();
  if (mpMapInfo)
    HostFree(mpMapInfo);
  // Everything after the table of operations is plain data but the arrays
  // and the map record, which get blocks of their own below.
  char* to = reinterpret_cast<char*>(mName);
  const size_t size = sizeof(CEffector) - (size_t)(to - reinterpret_cast<char*>(this));
  memcpy(to, src.mName, size);
  new (&mLayers) TArray<SEfLayer>();
  new (&mDeforms) TArray<SEfDeform>();
  mLayers.mfCopyFrom(src.mLayers);
  for (int i = 0; i < mLayers.Num(); i++)
    for (int s = 0; s < kEfLayerSlots; s++)
    {
      SEfTexSlot& to = mLayers[i].mSlots[s];
      const SEfTexSlot& from = src.mLayers[i].mSlots[s];
      new (&to.mSeqName) TArray<char>();
      to.mSeqName.mfCopyFrom(from.mSeqName);
      new (&to.mFrames) TArray<STexture*>();
      to.mFrames.mfCopyFrom(from.mFrames);
    }
  mDeforms.mfCopyFrom(src.mDeforms);
  // The client effect is the copy's own, so each effector frees its own.
  mpClientEffect = src.mpClientEffect ? src.mpClientEffect->mfDuplicate() : nullptr;
  if (src.mpMapInfo)
  {
    mpMapInfo = static_cast<SEfMapInfo*>(HostAlloc(sizeof(SEfMapInfo), "SEfMapInfo"));
    *mpMapInfo = *src.mpMapInfo;
  }
  mnSlot = slot;
  meClass = efClass;
}

void CEffector::mfFree(CEffector* ef)
{
  if (!ef)
    return;
  EfFreeClientEffect(ef);
  for (int i = 0; i < ef->mLayers.Num(); i++)
    mfFreeLayer(ef->mLayers[i]);
  if (ef->mpMapInfo)
    HostFree(ef->mpMapInfo);
  ef->CEffector::~CEffector();
  HostFree(ef);
}

bool EffectorHasScript(const CEffector* ef)
{
  return ef && !(ef->mFlags & EF_NOSCRIPT);
}

bool EffectorImageSize(const CEffector* ef, int* width, int* height)
{
  if (!ef || ef->mLayers.Num() <= 0)
    return false;
  const STexture* tex = ef->mLayers[0].mSlots[0].mpTexture;
  if (!tex)
    return false;
  // Glyph and picture rectangles are in the image's own pixels; the upload
  // may have been resized to a power of two, made square or halved.
  const bool source = tex->mnSrcWidth > 0 && tex->mnSrcHeight > 0;
  *width = source ? tex->mnSrcWidth : tex->mnWidth;
  *height = source ? tex->mnSrcHeight : tex->mnHeight;
  return *width > 0 && *height > 0;
}

STexture* EfLoadTexture(const char* name, int flags, int mode)
{
  if (!gRenderer || !name)
    return nullptr;
  return gRenderer->mfLoadTexture(name, flags, mode);
}

STexture* EfWhiteTexture()
{
  return EfLoadTexture("T00/white", kEfLoadDefault, 0);
}

STexture* EfNotFoundTexture()
{
  return EfLoadTexture("T00/notex", kEfLoadDefault, 0);
}

STexture* EfMissingLightmap(const CEffector* ef)
{
  if (ef->meClass == eEfWorld && !gHost.mbNoDisplay)
    HostLog(eLogWarning, "$Lightmap specified in '%s', no lightmap found in Level file (probably need to re-BSP)\n",
            ef->mName);
  return EfWhiteTexture();
}

// A number equal to the level's count is past its table too.
STexture* EfLightmapTexture(const CEffector* ef, int number)
{
  if (number == kEfLightmapWhite)
    return EfWhiteTexture();
  if (number < 0 || number >= gnEfLevelLightmaps || !gpEfLevelLightmaps)
    return nullptr;
  (void)ef;
  return gpEfLevelLightmaps[number];
}

void EfGetColor(const char* text, float* color)
{
  ScrGetColor(text, color);
  if (gColorsBGR)
  {
    const float red = color[0];
    color[0] = color[2];
    color[2] = red;
  }
}

bool EfHasText(const char* text)
{
  return text && *text;
}

char* EfArg(char* name, char* data)
{
  if (EfHasText(name))
    return name;
  return EfHasText(data) ? data : nullptr;
}

bool EfIs(const char* text, const char* word)
{
  if (!text)
    return false;
  for (; *text && *word; text++, word++)
    if (tolower((unsigned char)*text) != tolower((unsigned char)*word))
      return false;
  return !*text && !*word;
}

bool EfStartsWith(const char* text, const char* prefix)
{
  if (!text)
    return false;
  for (; *prefix; text++, prefix++)
    if (tolower((unsigned char)*text) != tolower((unsigned char)*prefix))
      return false;
  return true;
}

SEfLayer* EfAddLayer(CEffector* ef)
{
  const int index = ef->mLayers.Num();
  ef->mLayers.Add(1);
  SEfLayer* layer = &ef->mLayers[index];
  memset(static_cast<void*>(layer), 0, sizeof(SEfLayer));
  layer->mState = eES_DepthWrite;
  layer->mPortalState = eES_DepthWrite;
  return layer;
}

void EfCutLayers(CEffector* ef, int first)
{
  for (int i = first; i < ef->mLayers.Num(); i++)
    CEffector::mfFreeLayer(ef->mLayers[i]);
  if (first < ef->mLayers.Num())
    ef->mLayers.Remove(first, ef->mLayers.Num() - first);
}

void EfRemoveLayer(CEffector* ef, int index)
{
  CEffector::mfFreeLayer(ef->mLayers[index]);
  ef->mLayers.Remove(index, 1);
}
