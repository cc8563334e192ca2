// Sparks: the declaration, the pool, the cooling and the stars.
#include <cstdlib>
#include <cstring>

#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Package/HostServices.h"
#include "RenderDll/Common/Parser/Script.h"
#include "RenderDll/Common/ProcTextures/TexProcSparks.h"
#include "RenderDll/Common/Textures/Texture.h"
#include "Shared/Util/Text.h"

namespace
{
// Turns a spark texture's declaration into a pool of records and runs its steps. mfLoad reads the
// keywords and mfCompileSpark adds an emitter for each accepted Spark; mfPostLoad then sets the
// masks, fade table, pool size and scratch image that the steps depend on, so it has to follow a
// load. mfFrame runs the rules, cools the heat image and lights the stars, in that order. The
// first mnLive entries of mPool are the records in use, emitters and thrown sparks mixed, and the
// slots past them are spare.
enum ESparksKw { eSK_USize = 1, eSK_VSize, eSK_Spark, eSK_FrameRate, eSK_Heat, eSK_Rising, eSK_LimitSparks, eSK_BumpOnly };

const SScrKeyword kSparksKeywords[] = {{eSK_USize, "USize"},         {eSK_VSize, "VSize"},   {eSK_Spark, "Spark"},
                                       {eSK_FrameRate, "FrameRate"}, {eSK_Heat, "Heat"},     {eSK_Rising, "Rising"},
                                       {eSK_LimitSparks, "LimitSparks"}, {eSK_BumpOnly, "BumpOnly"}, {0, nullptr}};

// The values index fields and kNames in mfCompileSpark, so all three must keep one order.
enum ESparkKw { eSB_X = 1, eSB_Y, eSB_Heat, eSB_A, eSB_B, eSB_C, eSB_D };
const SScrKeyword kSparkKeywords[] = {{eSB_X, "X"}, {eSB_Y, "Y"}, {eSB_Heat, "Heat"}, {eSB_A, "A"},
                                      {eSB_B, "B"}, {eSB_C, "C"}, {eSB_D, "D"},       {0, nullptr}};

// A name's position is the kind number that SRules::Emitter switches on, so reordering the list
// changes what declarations do.
const char* const kEmitterNames[kSparkEmitterKinds] = {
    "Burn",        "Sparkle",     "Pulse",         "Signal",       "Blaze",         "OzHasSpoken",
    "Cone",        "BlazeRight",  "BlazeLeft",     "Cylinder",     "Cylinder3D",    "Lissajous",
    "Jugglers",    "Emit",        "Fountain",      "Flocks",       "Eels",          "Organic",
    "WanderOrganic", "RandomCloud", "CustomCloud", "LocalCloud",   "Stars",         "LineLightning",
    "RampLightning", "SphereLightning", "Wheel",   "Gametes",      "Sprinkler"};

// A negative v gives belowLow, not low: Clamp(-1, 0, 255, 4) is 4, while 300 gives 255.
int Clamp(int v, int low, int high, int belowLow)
{
  return v < 0 ? belowLow : (v > high ? high : (v < low ? low : v));
}
}  // namespace

CSparksProcedure::CSparksProcedure() : CTexProcedure(eTPK_Sparks) {}

CSparksProcedure::~CSparksProcedure()
{
  if (mpScratch)
    HostFree(mpScratch);
}

bool CSparksProcedure::mfCompileSpark(const char* type, char* block, const char* effector)
{
  int kind = -1;
  for (int i = 0; i < kSparkEmitterKinds && kind < 0; i++)
    if (TextEqualNoCase(type, kEmitterNames[i]))
      kind = i;
  if (kind < 0)
  {
    HostLog(eLogWarning, "Unknown Spark name '%s' (Ignoring)\n", type);
    return false;
  }
  char full[2 * kTexProcNameSize + 8];
  mfGetName(full, sizeof full);
  SSpark spark{};
  spark.mnKind = uint8_t(kind);
  uint8_t* const fields[] = {nullptr, &spark.mnX, &spark.mnY, &spark.mnHeat, &spark.mnA,
                             &spark.mnB, &spark.mnC, &spark.mnD};
  static const char* const kNames[] = {"", "X", "Y", "Heat", "HorSpeed", "VertSpeed", "C", "D"};
  char *name, *data;
  int keyword;
  while (block && (keyword = ScrNextStatement(&block, kSparkKeywords, &name, &data)) > 0)
  {
    const char* arg = EfArg(name, data);
    if (!arg)
      HostLog(eLogWarning, "missing %s Spark argument in Procedure '%s' for Effector '%s'\n", kNames[keyword], full,
              effector);
    else
      *fields[keyword] = uint8_t(atoi(arg));
  }
  // mfLoad resets mnLive but not the pool, so slots from an earlier load are reused before the
  // pool grows.
  if (mnLive >= mPool.Num())
    mPool.Add(1);
  mPool[mnLive++] = spark;
  return true;
}

void CSparksProcedure::mfLoad(char* block, const char* effector)
{
  mnLive = 0;
  char *name, *data;
  int keyword;
  static const char* const kNames[] = {"", "USize", "VSize", "Spark", "FrameRate", "Heat", "", "SparksLimit"};
  while (block && (keyword = ScrNextStatement(&block, kSparksKeywords, &name, &data)) > 0)
  {
    char* arg = EfArg(name, data);
    // The flags take no value, so they are handled ahead of the check for a missing argument.
    if (keyword == eSK_Rising)
    {
      mbRising = true;
      continue;
    }
    if (keyword == eSK_BumpOnly)
    {
      mbBindOnly = 1;
      continue;
    }
    if (keyword == eSK_Spark)
    {
      if (!EfHasText(name))
        mfMissing("Spark", effector);
      else
        mfCompileSpark(name, data, effector);
      continue;
    }
    if (!arg)
    {
      mfMissing(kNames[keyword], effector);
      continue;
    }
    switch (keyword)
    {
      case eSK_USize: mfReadInt(&mnUSize, arg); break;
      case eSK_VSize: mfReadInt(&mnVSize, arg); break;
      case eSK_FrameRate: mfFrameRate = mfMinRate = ScrGetFloat(arg); break;
      case eSK_Heat: mnHeat = uint8_t(Clamp(atoi(arg), 0, 255, 4)); break;
      case eSK_LimitSparks: mnLimitSparks = Clamp(atoi(arg), 0, kSparksMaxDeclared, 4); break;
    }
  }
}

void CSparksProcedure::mfFitPool()
{
  // With ten emitters in a new pool and no LimitSparks, the limit of 0 becomes 4 here and the last
  // six emitters are cut below.
  if (mPool.Num() != mnLimitSparks)
    mnLimitSparks = Clamp(mnLimitSparks, kSparksMinPool, kSparksMaxPool, kSparksMinPool);
  if (mPool.Num() < mnLimitSparks)
  {
    const int old = mPool.Num();
    mPool.Add(mnLimitSparks - old);
    memset(&mPool[old], 0, sizeof(SSpark) * size_t(mnLimitSparks - old));
  }
  if (mPool.Num() <= mnLimitSparks)
    return;
  // Thrown sparks go before declared emitters.
  for (int i = mnLive - 1; i >= 0 && mnLive > mnLimitSparks; i--)
  {
    if (mPool[i].mnKind < kSparkFirstCreated)
      continue;
    // mfDie moves the last live record into slot i; going down from the end, a record moved this
    // way has already been looked at and kept.
    mfDie(i);
    if (i <= mnLimitSparks)
      break;
  }
  if (mnLive > mnLimitSparks)
    mnLive = mnLimitSparks;
  // Pool size and limit end up equal, so whenever mfRoom holds, mPool[mnLive] exists for mfSpawn.
  mPool.Remove(mnLimitSparks, mPool.Num() - mnLimitSparks);
}

void CSparksProcedure::mfPostLoad()
{
  CTexProcedure::mfPostLoad();
  // Size - 1 works as a wrapping mask only for sides that are powers of two.
  mnUMask = mnUSize ? mnUSize - 1 : 0;
  mnVMask = mnVSize ? mnVSize - 1 : 0;
  if (mnHeat != mnFadeHeat)
  {
    mnFadeHeat = mnHeat;
    for (int s = 0; s < 1024; s++)
    {
      // s is the sum of four cells, at most 1020. Heat 239 keeps their average, less cools it and
      // more warms it: at heat 207 a sum of 400 gives 98.
      const float v = s / 4.0f + 1.0f - (255 - mnHeat) / 16.0f;
      mFadeTab[s] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : int(v)));
    }
  }
  mfFitPool();
  // The rules write at a record's own cell as stored: declared positions
  // outside a small texture are wrapped into it.
  for (int i = 0; i < mnLive; i++)
  {
    mPool[i].mnX = uint8_t(mPool[i].mnX & mnUMask);
    mPool[i].mnY = uint8_t(mPool[i].mnY & mnVMask);
  }
  if (mpScratch)
    HostFree(mpScratch);
  mpScratch = nullptr;
  if (mnUSize && mnVSize)
    mpScratch = static_cast<uint8_t*>(HostAlloc(size_t(mnUSize) * (mnVSize + 2), "CSparksProcedure cooling"));
}

SSpark& CSparksProcedure::mfSpawn(int kind)
{
  SSpark& spark = mPool[mnLive++];
  spark.mnKind = uint8_t(kind);
  return spark;
}

void CSparksProcedure::mfDie(int index)
{
  mPool[index] = mPool[mnLive - 1];
  mnLive--;
}

void CSparksProcedure::mfFrame(int renderOnly)
{
  if (mnUSize < kTexProcMinSide || mnVSize < kTexProcMinSide || renderOnly || !mpScratch || !mfSourceFits(mSource))
    return;
  mpHeat = mSource->Data;
  mnFrame++;
  mfRunRules();
  mfCool();
  mfStars();
  mbDirty = true;
}

void CSparksProcedure::mfCool()
{
  uint8_t* image = mpHeat;
  const size_t bytes = size_t(mnUSize) * mnVSize;
  // The pass writes into the image it averages, so it reads from a copy; rows 0 and 1 repeated
  // below let the last rows read past the bottom as if wrapped.
  memcpy(mpScratch, image, bytes);
  memcpy(mpScratch + bytes, image, size_t(mnUSize) * 2);
  // Reading one row lower makes the whole image climb a row each step.
  const int first = mbRising ? 1 : 0;
  const int m = mnUMask;
  for (int y = 0; y < mnVSize; y++)
  {
    const uint8_t* row = mpScratch + size_t(y + first) * mnUSize;
    const uint8_t* next = row + mnUSize;
    uint8_t* out = image + size_t(y) * mnUSize;
    for (int x = 0; x < mnUSize; x++)
      out[x] = mFadeTab[row[(x - 1) & m] + row[x] + row[(x + 1) & m] + next[x]];
  }
}

void CSparksProcedure::mfStars()
{
  if (!mbStars)
    return;
  bool found = false;
  for (int i = 0; i < mnLive; i++)
  {
    SSpark& star = mPool[i];
    if (star.mnKind != kSparkKindStars)
      continue;
    found = true;
    uint8_t& cell = mfCell(star.mnX, star.mnY);
    // The cooled value is saved before the star covers it, and the next step's rule puts it back.
    // A cell at 38 or above hides the star and stays as it is.
    star.mnB = cell;
    if (cell < 38)
      cell = star.mnA;
  }
  if (!found)
    mbStars = 0;
}
