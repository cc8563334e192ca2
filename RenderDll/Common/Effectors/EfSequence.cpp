// Animated textures of a layer: a folder of images, one texture, or frames
// numbered by a pattern, chained through the textures' next-frame links.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RenderDll/Common/Effectors/EfDir.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "RenderDll/Common/Effectors/EfLayerRead.h"
#include "RenderDll/Common/Renderer/RenderRandom.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "Shared/Util/Text.h"

namespace
{
constexpr int kMaxDigits = 9;       // a frame number an int holds
constexpr int kMaxFrames = 4096;    // every texture slot there is
constexpr int kLoadAllImages = 3;

const char* const kImageExtensions[] = {"jpg", "jpeg", "png", "tga", "pcx", "gif"};

// A frame the texture manager could not find: a record it marks as failed,
// or its not-found copy (which carries the default flag nobody asked for).
bool FrameFailed(const STexture* tex)
{
  return !tex || (tex->mnFlags & (kEfTexFailed | kEfTexNotFound));
}

// Appends a frame to the slot's own list, and links it after the last one
// in the texture records as well (whose links another sequence over the
// same textures may change again); false when the list cannot take it.
bool AddFrame(SEfTexSlot* slot, STexture*& last, STexture* tex, int& count)
{
  if (count >= kMaxFrames)
    return false;
  if (last)
    last->mpNextFrame = tex;
  else
    slot->mpFirstFrame = tex;
  tex->mpNextFrame = nullptr;
  slot->mFrames.AddElem(tex);
  last = tex;
  count++;
  return true;
}

struct SPattern
{
  char mPrefix[kEfMapNameSize];
  char mSuffix[kEfMapNameSize];
  int mnDigits;
  long mnFirst;
  long mnLast;
};

// prefix, a run of '#', first number, one separator, last number, suffix;
// every part is read within the text.
bool ParsePattern(const char* text, SPattern& out)
{
  const char* hash = strchr(text, '#');
  if (!hash)
    return false;
  snprintf(out.mPrefix, sizeof out.mPrefix, "%.*s", (int)(hash - text), text);
  const char* p = hash;
  while (*p == '#')
    p++;
  out.mnDigits = (int)(p - hash);
  if (out.mnDigits > kMaxDigits)
    out.mnDigits = kMaxDigits;
  char* end = nullptr;
  out.mnFirst = isdigit((unsigned char)*p) ? strtol(p, &end, 10) : 0;
  p = end ? end : p;
  if (*p)
    p++;  // the separator
  end = nullptr;
  out.mnLast = isdigit((unsigned char)*p) ? strtol(p, &end, 10) : out.mnFirst;
  p = end ? end : p;
  TextCopy(out.mSuffix, p);
  return true;
}

// The folder a "*.*" pattern names: one of the host's folders by its alias
// (holding a folder named after the effector), or the text before the '%'.
std::string AllImagesDir(CEffector* ef, const char* pattern)
{
  static const struct
  {
    const char* mszAlias;
    const char* const SPackageInterface::*mpDir;
  } kAliases[] = {{"ModelsPath", &SPackageInterface::mszModelsPath},
                  {"TexturesPath", &SPackageInterface::mszTexturesPath},
                  {"SystemPath", &SPackageInterface::mszSystemPath}};
  std::string text = pattern;
  std::string first = text.substr(0, text.find('%'));
  for (const auto& alias : kAliases)
    if (EfIs(first.c_str(), alias.mszAlias) && gHost.*alias.mpDir)
    {
      THostPath dir;
      HostMakePath(ef->mName, gHost.*alias.mpDir, dir);
      return dir;
    }
  const size_t star = first.find("*.*");
  return star == std::string::npos ? first : first.substr(0, star);
}

bool IsImageName(const std::string& name, std::string* stem)
{
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos)
    return false;
  for (const char* ext : kImageExtensions)
    if (EfIs(name.c_str() + dot + 1, ext))
    {
      *stem = name.substr(0, dot + 1);
      return true;
    }
  return false;
}

void PickStartFrame(SEfTexSlot* slot)
{
  STexture* frame = slot->mpFirstFrame;
  if (slot->mnRandom < 0 && slot->mnFrames > 0)
  {
    const long long limit = -(long long)slot->mnRandom;
    const int n = (int)(limit < slot->mnFrames ? limit : slot->mnFrames);
    if (STexture* picked = slot->mfFrameAt(RenderRand() % n))
      frame = picked;
  }
  slot->mpTexture = frame;
}

void MissingSequenceArg(CEffector* ef, int layer, const char* what)
{
  HostLog(eLogWarning, "missing %s Sequence argument for layer %d in Effector '%s'\n", what, layer, ef->mName);
}
}  // namespace

int CEffector::mfReadAllImgFiles(CEffector* ef, SEfTexSlot* slot, const char* pattern)
{
  const std::string dir = AllImagesDir(ef, pattern);
  if (dir.empty())
    return 0;
  const std::string real = EfRealPath(dir);
  const std::string base = real.empty() ? dir : real;
  int count = 0;
  STexture* last = nullptr;
  for (const std::string& file : EfListFiles(dir))
  {
    std::string stem;
    if (!IsImageName(file, &stem))
      continue;
    // The texture manager tries the image extensions after the name.
    STexture* tex = EfLoadTexture((base + "/" + stem).c_str(), kLoadAllImages, 0);
    if (FrameFailed(tex) || !AddFrame(slot, last, tex, count))
      continue;
  }
  return count;
}

int CEffector::mfReadTexSequence(CEffector*, SEfTexSlot* slot, const char* pattern, int mode)
{
  SPattern parsed;
  if (!ParsePattern(pattern, parsed))
    return 0;
  int count = 0;
  STexture* last = nullptr;
  for (long k = parsed.mnFirst; k <= parsed.mnLast && count < kMaxFrames; k++)
  {
    char name[2 * kEfMapNameSize + 16];
    snprintf(name, sizeof name, "%s%.*ld%s", parsed.mPrefix, parsed.mnDigits, k, parsed.mSuffix);
    STexture* tex = EfLoadTexture(name, 0, mode);
    if (FrameFailed(tex) || !AddFrame(slot, last, tex, count))
      break;
  }
  return count;
}

int CEffector::mfCompileSequence(CEffector* ef, SEfTexSlot* slot, int layer, char* text)
{
  TGUARD("CEffector::mfCompileSequence")
  const char* maps = nullptr;
  float time = 0.0f;
  int random = 0, loop = 0;
  char empty[1] = {0};
  char* buf = text ? text : empty;
  char *name, *data;
  int keyword;
  while ((keyword = ScrNextStatement(&buf, gEfSequenceKeywords, &name, &data)) > 0)
  {
    const char* arg = EfArg(name, data);
    if (keyword == eQK_Loop)
      loop = 1;
    else if (keyword == eQK_Maps)
      maps = arg;
    else if (!arg)
    {
      MissingSequenceArg(ef, layer, keyword == eQK_Time ? "Time" : "Random");
      return 0;
    }
    else if (keyword == eQK_Time)
      time = ScrGetFloat(arg);
    else
      random = ScrGetInt(arg);
  }
  if (!maps)
  {
    MissingSequenceArg(ef, layer, "Maps");
    return 0;
  }
  const int length = (int)strlen(maps);
  slot->mFrames.Free();
  slot->mSeqName.Free();
  slot->mSeqName.Add(length + 1);
  memcpy(slot->mSeqName.mpData, maps, (size_t)length + 1);
  const int mode = (int)ef->mLayers[layer].mState;
  int count = 0;
  if (strstr(maps, "*.*"))
    count = mfReadAllImgFiles(ef, slot, maps);
  else if (!strchr(maps, '#'))
    slot->mpTexture = EfLoadTexture(maps, 0, mode);
  else
    count = mfReadTexSequence(ef, slot, maps, mode);
  if (!slot->mpTexture && !slot->mpFirstFrame)
    return 0;
  if (slot->mpFirstFrame)
  {
    slot->mnFrames = count;
    slot->mnRandom = random;
    slot->mfFrameTime = time;
    PickStartFrame(slot);
    if (loop)
    {
      slot->mbLoop = 1;
      STexture* tail = slot->mpFirstFrame;
      for (int i = 1; i < count && tail->mpNextFrame; i++)
        tail = tail->mpNextFrame;
      tail->mpNextFrame = slot->mpFirstFrame;
    }
  }
  return 1;
  TUNGUARD
}
